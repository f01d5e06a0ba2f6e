/*
 * Copies typed fields from a JSON object into variables that already hold their defaults. Each
 * read first asks has(), then checks the JSON type, and assigns only once the value has passed, so
 * a failed read leaves its target unchanged. The reader keeps a reference to the object, which
 * must outlive it.
 */
#include "engine/record_reader.h"

#include <limits>

#include "engine/errors.h"

RecordReader::RecordReader(const Json& object, std::string record) : object_(object), record_(std::move(record)) {
  // The later lookups rely on this check, since at() with a key throws the JSON library's own
  // error on anything but an object.
  if (!object_.is_object()) {
    throw RecordFormatError(record_, "", std::string("expected an object, got ") + object_.type_name());
  }
}

bool RecordReader::has(const char* field) const {
  auto found = object_.find(field);
  return found != object_.end() && !found->is_null();
}

void RecordReader::fail(const char* field, const std::string& expected, const Json& value) const {
  throw RecordFormatError(record_, field, "expected " + expected + ", got " + value.type_name());
}

// Accepts integers that fit an int: 2147483647 passes, 2147483648 is out of range, and 3.0 is
// refused because it is stored as a float.
int RecordReader::whole_number(const char* field, const Json& value) const {
  if (value.is_number_integer()) {
    // The library keeps unsigned and signed integers apart, so each is compared in its own wide
    // type before narrowing; a huge unsigned value would otherwise turn negative.
    if (value.is_number_unsigned()) {
      const auto number = value.get<unsigned long long>();
      if (number <= static_cast<unsigned long long>(std::numeric_limits<int>::max())) return static_cast<int>(number);
    } else {
      const auto number = value.get<long long>();
      if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
        return static_cast<int>(number);
      }
    }
    throw RecordFormatError(record_, field, "the number " + value.dump() + " is out of range");
  }
  // fail() is [[noreturn]], so no return value is needed here.
  fail(field, "a whole number", value);
}

void RecordReader::read(const char* field, std::string& out) const {
  if (!has(field)) return;
  const Json& value = object_.at(field);
  if (!value.is_string()) fail(field, "text", value);
  out = value.get<std::string>();
}

void RecordReader::read(const char* field, int& out) const {
  if (!has(field)) return;
  out = whole_number(field, object_.at(field));
}

void RecordReader::read(const char* field, bool& out) const {
  if (!has(field)) return;
  const Json& value = object_.at(field);
  if (!value.is_boolean()) fail(field, "true or false", value);
  out = value.get<bool>();
}

void RecordReader::read(const char* field, std::vector<std::string>& out) const {
  if (!has(field)) return;
  const Json& value = object_.at(field);
  if (!value.is_array()) fail(field, "a list of texts", value);
  // Collected apart so that a wrong item halfway through doesn't leave out partly filled.
  std::vector<std::string> items;
  items.reserve(value.size());
  for (const Json& item : value) {
    if (!item.is_string()) fail(field, "a list of texts", item);
    items.push_back(item.get<std::string>());
  }
  out = std::move(items);
}

void RecordReader::read(const char* field, std::array<int, 2>& out) const {
  if (!has(field)) return;
  const Json& value = object_.at(field);
  if (!value.is_array() || value.size() != 2) {
    throw RecordFormatError(record_, field, "expected a list of two whole numbers, got " + value.dump());
  }
  // Both numbers are converted before the assignment, so a bad second one leaves the first in out
  // untouched.
  out = {whole_number(field, value[0]), whole_number(field, value[1])};
}
