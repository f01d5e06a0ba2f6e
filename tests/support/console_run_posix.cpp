/*
 * Starts nothing and returns no value, which callers must handle.
 */
#include "console_run.h"

std::optional<std::string> run_from_a_console(const QString&, const QStringList&) { return std::nullopt; }
