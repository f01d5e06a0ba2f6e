#pragma once

#include <QStringList>

#include <optional>
#include <string>

// The process's arguments as text, read before any Qt application exists.
QStringList arguments_of(int argc, char** argv);

// Reads the program's own options, --help and --version, without a Qt
// application (and so without a display). Gives the text to print for them, or
// nothing for a normal run. Every other argument is left alone for the Qt
// application (-platform offscreen, -style ...), never refused.
std::optional<std::string> command_line_answer(const QStringList& arguments);
