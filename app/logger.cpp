/*
 * Writes log records from any thread to one shared file. Loggers carry only a name; the file
 * handle and its mutex live in a single sink that logging, opening and closing all lock.
 */
#include "app/logger.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace {

// The one log file and the lock every record is written under.
struct LogSink {
  std::mutex mutex;
  // Null while no log is open; read and changed only under mutex.
  std::FILE* file = nullptr;
};

LogSink& sink() {
  // Created on first use, so logging works even during static initialisation.
  static LogSink instance;
  return instance;
}

}  // namespace

Logger Logger::main() { return Logger("zentrel_main"); }

Logger Logger::root() { return Logger("root"); }

const char* level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "DEBUG";
    case LogLevel::Info:
      return "INFO";
    case LogLevel::Warning:
      return "WARNING";
    case LogLevel::Error:
      return "ERROR";
    case LogLevel::Critical:
      return "CRITICAL";
  }
  // Reached only by a value outside the enumeration.
  return "UNKNOWN";
}

void Logger::log(LogLevel level, const std::string& message) const {
  const std::string line = name_ + " - " + level_name(level) + " - " + message + "\n";
  LogSink& log = sink();
  std::lock_guard<std::mutex> lock(log.mutex);
  // Tested under the lock, so close() cannot free the file between the test and the write.
  if (log.file == nullptr) {
    return;
  }
  std::fwrite(line.data(), 1, line.size(), log.file);
  std::fflush(log.file);
}

namespace log_file {

void open(const std::string& path) {
  // Opened before the old file is closed, so a failure leaves the current log in use.
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) {
    throw std::runtime_error("Cannot open the log file " + path + ": " + std::strerror(errno));
  }
  LogSink& log = sink();
  std::lock_guard<std::mutex> lock(log.mutex);
  if (log.file != nullptr) {
    std::fclose(log.file);
  }
  log.file = file;
}

void close() {
  LogSink& log = sink();
  std::lock_guard<std::mutex> lock(log.mutex);
  if (log.file != nullptr) {
    std::fclose(log.file);
    // Makes later records drop and a second close() harmless.
    log.file = nullptr;
  }
}

bool is_open() {
  LogSink& log = sink();
  std::lock_guard<std::mutex> lock(log.mutex);
  return log.file != nullptr;
}

}  // namespace log_file
