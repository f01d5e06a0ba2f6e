/*
 * Writes the text as given to the chosen standard stream, adding no newline.
 */
#include "program/console_print.h"

#include <iostream>

void console_print(const std::string& text, ConsoleStream stream) {
  (stream == ConsoleStream::output ? std::cout : std::cerr) << text;
}
