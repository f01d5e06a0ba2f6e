#pragma once

#include <string>

enum class LogLevel { Debug, Info, Warning, Error, Critical };

// A named logger writing to the program's one log file. Each record is one line,
// "name - LEVEL - message", appended and flushed at once under the log's own lock,
// so records from any thread never interleave. Records made before the log file
// is opened are dropped.
class Logger {
 public:
  explicit Logger(std::string name) : name_(std::move(name)) {}

  static Logger main();  // "zentrel_main"
  static Logger root();  // "root", for records made without a named logger

  void log(LogLevel level, const std::string& message) const;
  void debug(const std::string& message) const { log(LogLevel::Debug, message); }
  void info(const std::string& message) const { log(LogLevel::Info, message); }
  void warning(const std::string& message) const { log(LogLevel::Warning, message); }
  void error(const std::string& message) const { log(LogLevel::Error, message); }
  void critical(const std::string& message) const { log(LogLevel::Critical, message); }

  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// The log file. open() appends to the file (creating it), close() stops logging.
// Throws std::runtime_error when the file cannot be opened.
namespace log_file {
void open(const std::string& path);
void close();
bool is_open();
}  // namespace log_file

const char* level_name(LogLevel level);
