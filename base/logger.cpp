/*
 * Formats log records and appends them to a shared file. A Logger builds the complete line and
 * passes it to its LogFile, whose mutex guards the file handle against writes, reopening and
 * closing from other threads.
 */
#include "base/logger.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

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
  return "UNKNOWN";
}

void LogFile::open(const std::string& path) {
  // Opened before the old handle is touched, so a failure leaves the current log in use.
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) {
    throw std::runtime_error("Cannot open the log file " + path + ": " + std::strerror(errno));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_ != nullptr) std::fclose(file_);
  file_ = file;
}

void LogFile::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_ != nullptr) {
    std::fclose(file_);
    // Makes a second close(), such as the destructor's, do nothing.
    file_ = nullptr;
  }
}

bool LogFile::is_open() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return file_ != nullptr;
}

void LogFile::append(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_ == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

Logger Logger::with_name(std::string name) const {
  // The copy points to the same LogFile, which must outlive both loggers.
  Logger named = *this;
  named.name_ = std::move(name);
  return named;
}

void Logger::log(LogLevel level, const std::string& message) const {
  if (file_ == nullptr) return;
  // Joined into one string so that a single append() call, and thus one hold of the lock, covers
  // the whole record.
  file_->append(name_ + " - " + level_name(level) + " - " + message + "\n");
}
