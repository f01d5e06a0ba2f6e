#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

// Runs `program` as cmd runs a window program from a console on Windows: its
// standard output and error lead nowhere, while the program that started it has
// a console of its own. Gives what appeared on that console, one line per row;
// nothing when no console could be made, and always on POSIX, where a program's
// output is its terminal's.
std::optional<std::string> run_from_a_console(const QString& program, const QStringList& arguments);
