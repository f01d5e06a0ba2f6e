#include "stream/label_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "stream/label_image_source.h"
#include "stream/label_pass.h"
#include "stream/label_pass_error.h"

namespace {

// "what: reason" for the error number.
std::string failure_text(std::string_view what, int error) {
  std::string text(what);
  text += ": ";
  text += std::generic_category().message(error);
  return text;
}

void ensure_folder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error && !std::filesystem::is_directory(path)) {
    throw LabelPassError(path, failure_text("cannot create the label folder", error.value()));
  }
}

// Removes the temporary file unless the rename took it over.
class TempFileGuard {
 public:
  TempFileGuard(int directory, const std::string& name) : directory_(directory), name_(name) {}
  ~TempFileGuard() {
    if (armed_) ::unlinkat(directory_, name_.c_str(), 0);
  }
  void disarm() { armed_ = false; }

 private:
  int directory_;
  const std::string& name_;
  bool armed_ = true;
};

// Reads exactly `size` bytes at `offset`; false on an error or an early end.
bool read_exactly(int file, char* data, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t got = ::pread(file, data, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// The later of now and the start of the second after `before`, so that the whole
// seconds always move on, even for two changes within one second.
timespec next_modification_time(const timespec& before) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec > before.tv_sec) return now;
  return timespec{before.tv_sec + 1, 0};
}

// Copy sizes are capped so one call never asks for more than the kernel allows.
constexpr std::size_t kernel_copy_chunk = 1 << 30;
constexpr std::size_t read_buffer_size = 1 << 16;
// Memory a pass may hold for image sources it copies more than once.
constexpr std::uint64_t max_held_bytes = 64ull << 20;

}  // namespace

LabelFolder::LabelFolder(const std::string& path, std::string blank_image, LabelPassFiles* files)
    : path_(path), files_(files), blank_image_(std::move(blank_image)) {
  while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
  ensure_folder(path_);
  directory_.reset(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory_) throw LabelPassError(path_, failure_text("cannot open the label folder", errno));
  if (path_ != "/") path_ += '/';
}

std::string LabelFolder::path_of(std::string_view name) const { return path_ + std::string(name); }

void LabelFolder::fail(std::string_view name, const std::string& reason) const {
  throw LabelPassError(path_of(name), reason);
}

LabelFolder::OnDisk LabelFolder::look_at(std::string_view name) {
  OnDisk disk;
  name_.assign(name);
  struct stat info {};
  if (::fstatat(directory_.get(), name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return disk;
  disk.modified = info.st_mtim;
  if (!S_ISREG(info.st_mode)) return disk;
  disk.size = static_cast<std::uint64_t>(info.st_size);
  // A file that cannot be read is replaced like one that differs.
  disk.file.reset(::openat(directory_.get(), name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return disk;
}

bool LabelFolder::holds(const OnDisk& disk, std::string_view bytes) {
  if (!disk.file || disk.size != bytes.size()) return false;
  buffer_.resize(read_buffer_size);
  for (std::size_t offset = 0; offset < bytes.size(); offset += buffer_.size()) {
    const std::size_t count = std::min(buffer_.size(), bytes.size() - offset);
    if (!read_exactly(disk.file.get(), buffer_.data(), count, offset)) return false;
    if (std::memcmp(buffer_.data(), bytes.data() + offset, count) != 0) return false;
  }
  return true;
}

// A source that cannot be read counts as different: its copy then reports why.
bool LabelFolder::holds_copy_of(const OnDisk& disk, int source, std::uint64_t size) {
  if (!disk.file || disk.size != size) return false;
  buffer_.resize(read_buffer_size);
  other_buffer_.resize(read_buffer_size);
  for (std::uint64_t offset = 0; offset < size; offset += buffer_.size()) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), size - offset));
    if (!read_exactly(disk.file.get(), buffer_.data(), count, offset)) return false;
    if (!read_exactly(source, other_buffer_.data(), count, offset)) return false;
    if (std::memcmp(buffer_.data(), other_buffer_.data(), count) != 0) return false;
  }
  return true;
}

template <typename Fill>
void LabelFolder::replace(std::string_view name, const OnDisk& before, Fill&& fill) {
  temp_name_.clear();
  temp_name_.append(1, '.').append(name).append(".tmp");
  UniqueFd file(::openat(directory_.get(), temp_name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file) fail(name, failure_text("cannot create a temporary file", errno));
  TempFileGuard guard(directory_.get(), temp_name_);
  fill(file.get());
  if (before.modified) {
    const timespec times[2] = {{0, UTIME_OMIT}, next_modification_time(*before.modified)};
    if (::futimens(file.get(), times) != 0) fail(name, failure_text("cannot set the modification time", errno));
  }
  if (::close(file.release()) != 0) fail(name, failure_text("cannot write", errno));
  name_.assign(name);
  if (::renameat(directory_.get(), temp_name_.c_str(), directory_.get(), name_.c_str()) != 0) {
    fail(name, failure_text("cannot replace the file", errno));
  }
  guard.disarm();
  if (files_) files_->replaced.push_back(path_of(name));
}

void LabelFolder::write_all(int file, const char* data, std::size_t size, std::string_view name) {
  while (size > 0) {
    const ssize_t written = ::write(file, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(name, failure_text("cannot write", errno));
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void LabelFolder::write_text(std::string_view name, std::string_view content) { write_bytes(name, content); }

void LabelFolder::write_bytes(std::string_view name, std::string_view bytes) {
  const OnDisk disk = look_at(name);
  if (holds(disk, bytes)) return;
  replace(name, disk, [&](int file) { write_all(file, bytes.data(), bytes.size(), name); });
}

void LabelFolder::write_image(std::string_view stem, const std::string& team_image) {
  const auto [entry, first_use] = images_.try_emplace(team_image);
  RepeatedImage& image = entry->second;
  std::string name(stem);
  if (image.held) {
    name += image.extension;
    if (files_) files_->pictures.push_back(path_of(name));
    write_bytes(name, image.bytes);
    return;
  }
  LabelImageSource source = open_label_image(team_image, blank_image_);
  name += source.extension;
  if (!source.failure.empty()) fail(name, source.failure);
  if (files_) files_->pictures.push_back(path_of(name));
  if (first_use || held_bytes_ + source.size > max_held_bytes) {
    const OnDisk disk = look_at(name);
    if (holds_copy_of(disk, source.file.get(), source.size)) return;
    replace(name, disk, [&](int file) { copy_contents(source.file.get(), source.size, file, name); });
    return;
  }
  read_all(source.file.get(), source.size, image.bytes, name);
  image.extension = source.extension;
  image.held = true;
  held_bytes_ += image.bytes.size();
  write_bytes(name, image.bytes);
}

// One copy inside the kernel, no round trip through a buffer, stopping at the size
// the source had when it was opened (no extra call to find its end). Where the
// file systems cannot copy in the kernel, or report 0 for a file they cannot copy,
// the copy falls back to reading and writing.
void LabelFolder::copy_contents(int source, std::uint64_t size, int target, std::string_view name) {
  std::uint64_t left = size;
  while (left > 0) {
    const ssize_t copied = ::copy_file_range(source, nullptr, target, nullptr, std::min<std::uint64_t>(left, kernel_copy_chunk), 0);
    if (copied > 0) {
      left -= static_cast<std::uint64_t>(copied);
      continue;
    }
    if (copied == 0) break;  // the source shrank, or the file system copies nothing
    if (errno == EINTR) continue;
    const bool unsupported = errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP;
    if (left < size || !unsupported) fail(name, failure_text("cannot copy the image", errno));
    break;
  }
  if (left == size) copy_by_reading(source, target, name);
}

void LabelFolder::read_all(int source, std::uint64_t size, std::string& bytes, std::string_view name) {
  bytes.resize(size);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t count = ::read(source, bytes.data() + got, bytes.size() - got);
    if (count == 0) break;  // the source shrank
    if (count < 0) {
      if (errno == EINTR) continue;
      fail(name, failure_text("cannot read the image", errno));
    }
    got += static_cast<std::size_t>(count);
  }
  bytes.resize(got);
}

void LabelFolder::copy_by_reading(int source, int target, std::string_view name) {
  buffer_.resize(read_buffer_size);
  while (true) {
    const ssize_t got = ::read(source, buffer_.data(), buffer_.size());
    if (got == 0) return;
    if (got < 0) {
      if (errno == EINTR) continue;
      fail(name, failure_text("cannot read the image", errno));
    }
    write_all(target, buffer_.data(), static_cast<std::size_t>(got), name);
  }
}
