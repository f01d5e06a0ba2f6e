/*
 * Hands the saved OBS settings and web access rule to whichever of the two objects exist, first
 * directly, then from a pipeline observer.
 */
#include "obs/program_settings_followers.h"

#include "app/commands/change_pipeline.h"
#include "app/access/device_registry.h"
#include "app/persistence/config.h"
#include "obs/obs_connection.h"

namespace {

void apply(const Config& config, ObsConnection* obs, DeviceRegistry* devices) {
  if (obs) obs->configure(config.obs_settings());
  if (devices) devices->set_access(config.web_access());
}

}  // namespace

int follow_program_settings(ChangePipeline& pipeline, const Config& config, ObsConnection* obs,
                            DeviceRegistry* devices) {
  apply(config, obs, devices);
  // `config` is captured by reference, so it too must stay alive until the observer is removed.
  return pipeline.add_observer([&config, obs, devices](const Change& change) {
    if (includes(change.stale, StaleViews::program_settings)) apply(config, obs, devices);
  });
}
