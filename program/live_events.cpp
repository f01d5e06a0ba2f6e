#include "program/live_events.h"

#include "app/commands/change.h"
#include "app/commands/change_pipeline.h"
#include "app/commands/stale_views.h"
#include "web/event_hub.h"

int follow_with_live_events(ChangePipeline& pipeline, EventHub& events) {
  // A device edit changes nothing the events show, so it sends none.
  return pipeline.add_observer([&events](const Change& change) {
    if (!devices_only(change.stale)) events.publish(change.stale, change.generation);
  });
}
