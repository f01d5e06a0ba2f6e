#pragma once

// The running version, written into the configuration's "version" at every start.
inline constexpr const char* PROGRAM_VERSION = "0.4";
