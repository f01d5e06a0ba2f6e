#pragma once

#include <cstdio>
#include <mutex>
#include <string>

enum class LogLevel { Debug, Info, Warning, Error, Critical };

// The program's log file, made once by main (and by each test that reads a log)
// and handed to everything that logs through a Logger. Every record is appended
// and flushed whole under this object's lock, so records from any thread never
// interleave. While closed, records are dropped.
class LogFile {
 public:
  LogFile() = default;
  ~LogFile() { close(); }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Appends to `path` (creating it) from now on. Throws std::runtime_error when
  // the file cannot be opened; the file open before stays open then.
  void open(const std::string& path);
  void close();
  bool is_open() const;
  void append(const std::string& line);

 private:
  mutable std::mutex mutex_;
  std::FILE* file_ = nullptr;
};

// A named writer to a LogFile: each record is one line, "name - LEVEL - message".
// Cheap to copy. A Logger without a file logs nowhere, for code run without a log.
class Logger {
 public:
  Logger() = default;
  Logger(LogFile& file, std::string name) : file_(&file), name_(std::move(name)) {}

  static Logger main(LogFile& file) { return Logger(file, "zentrel_main"); }
  // The same file under "root", for records made without a named logger.
  Logger root() const { return with_name("root"); }
  Logger with_name(std::string name) const;

  void log(LogLevel level, const std::string& message) const;
  void debug(const std::string& message) const { log(LogLevel::Debug, message); }
  void info(const std::string& message) const { log(LogLevel::Info, message); }
  void warning(const std::string& message) const { log(LogLevel::Warning, message); }
  void error(const std::string& message) const { log(LogLevel::Error, message); }
  void critical(const std::string& message) const { log(LogLevel::Critical, message); }

  const std::string& name() const { return name_; }

 private:
  LogFile* file_ = nullptr;
  std::string name_;
};

const char* level_name(LogLevel level);
