#pragma once

#include <string>

// A name for one row of a parameter table that GoogleTest accepts and a reader
// can find in its table: letters and digits kept, each run of other ASCII
// characters made one "_", other characters spelled as "U" and their code point
// in hex ("ß" is "U00DF"). Empty text gives "empty".
std::string param_name(const std::string& text);
