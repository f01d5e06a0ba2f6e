#pragma once

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

// A scratch folder for the whole fuzzing run (TMPDIR decides where; the fuzz
// script points it at memory when it can).
class FuzzFolder {
 public:
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  QTemporaryDir folder_;
  std::string path_ = folder_.path().toStdString();
};

inline void write_input(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
}

// The input as text, for the importers, which take the service's reply as a string.
inline std::string input_text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}
