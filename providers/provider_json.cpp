/*
 * Strict readers that throw RecordFormatError on unusable data, beside has_value, which only asks
 * and never throws for a wrong shape.
 */
#include "providers/provider_json.h"

#include "engine/errors.h"

// The result refers into `object`, so it must not outlive it. A field that is present but null is
// returned, not rejected.
const Json& required_field(const Json& object, const char* field, const std::string& record) {
  if (!object.is_object()) throw RecordFormatError(record, "", "is not a JSON object");
  const auto found = object.find(field);
  if (found == object.end()) throw RecordFormatError(record, field, "is missing");
  return *found;
}

bool has_value(const Json& object, const char* field) {
  if (!object.is_object()) return false;
  const auto found = object.find(field);
  return found != object.end() && !found->is_null();
}

std::string id_text(const Json& value, const char* field, const std::string& record) {
  if (value.is_string()) return value.get<std::string>();
  // Tested first because is_number_integer is also true for unsigned values, and ids above the
  // signed range must keep their value. A fraction such as 1.5 matches neither test and throws.
  if (value.is_number_unsigned()) return std::to_string(value.get<unsigned long long>());
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  throw RecordFormatError(record, field, "is neither text nor a whole number");
}

std::string text_value(const Json& value, const char* field, const std::string& record) {
  if (!value.is_string()) throw RecordFormatError(record, field, "is not text");
  return value.get<std::string>();
}
