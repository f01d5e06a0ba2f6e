#pragma once

#include <string>

// A fresh UUID version 4 in canonical text form (36 characters, no braces).
std::string new_uuid_v4();

// The nil UUID in canonical text form.
std::string nil_uuid();
