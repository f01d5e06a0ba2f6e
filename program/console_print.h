#pragma once

#include <string>

enum class ConsoleStream { output, errors };

// Prints the text of a run that shows no window (--help, --version, a failed
// start) on standard output or standard error.
//
// On Windows the program is a window program: started from cmd it gets no
// output of its own, so text for a stream that leads nowhere goes to the
// console of the program that started it, if that one has a console. Output
// that was redirected (a file, a pipe) stays where it goes.
void console_print(const std::string& text, ConsoleStream stream);
