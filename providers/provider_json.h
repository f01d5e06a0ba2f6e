#pragma once

#include <string>

#include "engine/json.h"

// Reading the fields of a provider's reply. A record that is not an object, a
// missing field, or a value the import cannot use throws RecordFormatError naming
// the record and the field.

const Json& required_field(const Json& object, const char* field, const std::string& record);

// True when the field is present and not null.
bool has_value(const Json& object, const char* field);

// An id as text: text as it is, a whole number in decimal (services send both).
std::string id_text(const Json& value, const char* field, const std::string& record);

std::string text_value(const Json& value, const char* field, const std::string& record);
