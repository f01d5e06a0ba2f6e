#pragma once

#include "base/logger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// A temporary folder for one test, removed with everything in it.
class TempFolder {
 public:
  TempFolder() { EXPECT_TRUE(dir_.isValid()); }
  std::string path() const { return dir_.path().toStdString(); }
  std::string file(const std::string& name) const { return path() + "/" + name; }
  // Names in the folder, sorted, for "nothing else was left behind" checks.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const QString& name : QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
      names.push_back(name.toStdString());
    }
    return names;
  }

 private:
  QTemporaryDir dir_;
};

inline void write_text(const std::string& path, const std::string& text) {
  QDir().mkpath(QString::fromStdString(path).section('/', 0, -2));
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path;
  file.write(text.data(), static_cast<qint64>(text.size()));
}

inline std::string read_text(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return "<unreadable: " + path + ">";
  return file.readAll().toStdString();
}

inline void make_folder(const std::string& path) { ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path))) << path; }

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A log of the test's own on one of its files, open while it lives.
class ScopedLog {
 public:
  explicit ScopedLog(std::string path) : path_(std::move(path)) { file_.open(path_); }
  ScopedLog() = delete;
  Logger main() { return Logger::main(file_); }
  std::vector<std::string> lines() const { return lines_of(read_text(path_)); }

 private:
  std::string path_;
  LogFile file_;
};

// Sets (or with nullopt unsets) an environment variable for one test.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    apply(value);
  }
  ~ScopedEnv() { apply(old_); }

 private:
  // An empty value unsets the variable on Windows, which cannot hold an empty one.
  void apply(const std::optional<std::string>& value) {
    if (value) {
      qputenv(name_.c_str(), QByteArray::fromStdString(*value));
    } else {
      qunsetenv(name_.c_str());
    }
  }
  std::string name_;
  std::optional<std::string> old_;
};

// Why no FIFO can stand for a file that would block its reader; null where one can.
inline const char* fifos_unavailable() {
#ifdef _WIN32
  return "Windows has no FIFOs in the file system";
#else
  return nullptr;
#endif
}

inline bool make_fifo(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  return ::mkfifo(path.c_str(), 0600) == 0;
#endif
}

// Why a test cannot make symbolic links; null where it can.
inline const char* symbolic_links_unavailable() {
#ifdef _WIN32
  return "Windows lets only privileged accounts make symbolic links (and mingw's create_symlink fails under Wine)";
#else
  return nullptr;
#endif
}

// Why a file cannot be made unreadable to this process; null where it can.
inline const char* unreadable_files_unavailable() {
#ifdef _WIN32
  return "Windows has no POSIX permission bits: QFile::setPermissions cannot make a file unreadable there";
#else
  return geteuid() == 0 ? "root reads every file" : nullptr;
#endif
}

// Why a full disk cannot be stood for here; null where ScopedFileSizeLimit works.
inline const char* full_disk_unavailable() {
#ifdef _WIN32
  return "Windows has no per-process file size limit (RLIMIT_FSIZE) to stand for a full disk";
#else
  return nullptr;
#endif
}

#ifdef _WIN32
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(std::uint64_t) {}
};
#else
// While it lives, files larger than `bytes` cannot be written by this process, as
// on a full disk; works for root too, where permission bits stop nothing.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};
#endif
