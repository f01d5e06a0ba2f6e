#pragma once

#include "app/persistence/obs_settings.h"
#include "app/access/web_access_settings.h"

// Everything the program settings panel saves, stored in config.cfg in one
// write. A new setting is one more field here and one more line where the
// service stores it.
struct ProgramSettings {
  // "Write edits to the stream labels at once" ("auto-write-changes-to-stream").
  bool auto_write_labels = true;
  ObsSettings obs;
  // Who may press the web controller's buttons.
  WebAccessSettings web_access;

  bool operator==(const ProgramSettings&) const = default;
};
