#pragma once

class ChangePipeline;
class Config;
class DeviceRegistry;
class ObsConnection;

// The OBS connection and the web's access rule follow the saved program
// settings as pipeline observers: applied at once (start, window or not) and
// again after every change that stored program settings. Either may be null.
// Returns the observer's id for ChangePipeline::remove_observer; both objects
// must outlive it.
int follow_program_settings(ChangePipeline& pipeline, const Config& config, ObsConnection* obs,
                            DeviceRegistry* devices);
