#include "program/live_events.h"

#include "app/change.h"
#include "app/change_pipeline.h"
#include "web/event_hub.h"

int follow_with_live_events(ChangePipeline& pipeline, EventHub& events) {
  return pipeline.add_observer([&events](const Change& change) { events.publish(change.stale, change.generation); });
}
