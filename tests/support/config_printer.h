#pragma once

#include <ostream>

#include "app/persistence/config.h"

// A failed comparison of two configurations shows them as config.cfg would hold them.
inline void PrintTo(const Config& config, std::ostream* out) { *out << config_json(config).dump(); }
