#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/json.h"

// Reads record fields out of a JSON object. A missing field or null leaves the
// default in place; a value of another type throws RecordFormatError naming the
// record and the field.
class RecordReader {
 public:
  RecordReader(const Json& object, std::string record);

  bool has(const char* field) const;
  void read(const char* field, std::string& out) const;
  void read(const char* field, int& out) const;
  void read(const char* field, bool& out) const;
  void read(const char* field, std::vector<std::string>& out) const;
  void read(const char* field, std::array<int, 2>& out) const;

 private:
  [[noreturn]] void fail(const char* field, const std::string& expected, const Json& value) const;
  int whole_number(const char* field, const Json& value) const;

  const Json& object_;
  std::string record_;
};
