#pragma once

#include <string>

#include "app/reporting/outbox.h"
#include "base/logger.h"
#include "engine/json.h"

// recovery/outbox.json: the outbox in the program's JSON text form, owner-only
// (a report names the tournament and its teams' ids on the service). The
// reports in order under "reports", what each service holds under "confirmed".
Json outbox_json(const Outbox& outbox);
// Throws std::exception (a missing or mistyped field, with its name) for
// anything that is not an outbox.
Outbox outbox_from_json(const Json& file);

// The outbox kept at `path`; empty when there is none. A file that cannot be
// read is kept beside it as "<path>.bad", which the log says, and the outbox
// starts empty.
Outbox read_outbox(const std::string& path, const Logger& log);
// Atomic replace, synced, owner-only. Throws FileWriteError.
void write_outbox(const std::string& path, const Outbox& outbox);
