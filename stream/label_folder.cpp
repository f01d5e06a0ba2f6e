#include "stream/label_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "base/platform_files.h"
#include "stream/label_file_time.h"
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
    if (armed_) remove_in_folder(directory_, name_);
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
    const std::ptrdiff_t got = read_at(file, data, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

std::string sha256(std::string_view bytes) {
  const QByteArray hash = QCryptographicHash::hash(
      QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size())), QCryptographicHash::Sha256);
  return hash.toStdString();
}

constexpr std::size_t read_buffer_size = 1 << 16;

// The label folder's subfolder that holds the temporary files: written outside
// the watched folder, they cost it no events but the rename's.
constexpr const char* temp_folder = ".tmp";

// The second the kernel dated a file written between the two readings of the
// coarse clock, when it is sure: the file's time lies between the first reading
// and the real time of the second, which the coarse clock trails by less than a
// tick.
std::optional<time_t> second_of_write(const timespec& before, const timespec& after) {
  constexpr long margin_ns = 50'000'000;  // well above any kernel's tick
  if (before.tv_sec != after.tv_sec || after.tv_nsec > 1'000'000'000L - margin_ns) return std::nullopt;
  return after.tv_sec;
}

// An identity that holds only a size and the second a label is dated in: it
// never equals one read from the disk (no file has inode 0), so a pass that must
// look at the file compares its bytes.
struct stat dated_only(std::size_t size, time_t second) {
  struct stat info {};
  info.st_size = static_cast<off_t>(size);
  info.st_mtime = second;
  info.st_ctime = second;
  return info;
}

}  // namespace

LabelFolder::LabelFolder(const std::string& path, std::string blank_image, LabelMemory& memory, LabelPassFiles* files,
                         LabelFileReplace replace)
    : path_(path),
      files_(files),
      blank_image_(std::move(blank_image)),
      memory_(memory),
      replace_(replace ? std::move(replace) : LabelFileReplace(rename_in_folder)) {
  while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
  ensure_folder(path_);
  directory_.reset(open_folder(path_));
  if (!directory_) throw LabelPassError(path_, failure_text("cannot open the label folder", errno));
  if (path_ != "/") path_ += '/';
  pass_ = memory_.start_pass(path_, directory_.get());
  started_ = file_clock_now();
}

LabelFolder::~LabelFolder() {
  for (const Held& held : held_) remove_in_folder(directory_.get(), held.temp_name);
}

void LabelFolder::finish() {
  replace_held();
  memory_.end_pass();
}

// One more round of the system's bounded retries, once the rest is written.
void LabelFolder::replace_held() {
  std::vector<Held> waiting = std::move(held_);
  held_.clear();
  for (std::size_t index = 0; index < waiting.size(); ++index) {
    Held& held = waiting[index];
    if (replace_(directory_.get(), held.temp_name, held.name) == 0) {
      replaced(held.name, held.info, held.picture, held.key, held.redate_from);
      continue;
    }
    const int error = errno;
    remove_in_folder(directory_.get(), held.temp_name);
    if (error == EBUSY) {
      if (files_) files_->held.push_back(held.name);
      continue;
    }
    // Not held any more, but failing: the pass fails on it, as on a first try.
    held_.assign(std::make_move_iterator(waiting.begin() + static_cast<std::ptrdiff_t>(index) + 1),
                 std::make_move_iterator(waiting.end()));
    fail(held.name, failure_text("cannot replace the file", error));
  }
}

std::string LabelFolder::path_of(std::string_view name) const { return path_ + std::string(name); }

void LabelFolder::fail(std::string_view name, const std::string& reason) const {
  throw LabelPassError(path_of(name), reason);
}

void LabelFolder::write_text(std::string_view name, std::string_view content) { put(name, Content{content, nullptr}); }

void LabelFolder::write_image(std::string_view stem, const std::string& team_image) {
  const Chosen& chosen = choose(team_image);
  std::string name(stem);
  name += chosen.extension;
  if (!chosen.failure.empty()) fail(name, chosen.failure);
  if (files_) files_->pictures.push_back(path_of(name));
  put(name, Content{{}, chosen.picture});
}

// A source is checked once per pass, however many labels copy it.
const LabelFolder::Chosen& LabelFolder::choose(const std::string& team_image) {
  const auto [entry, fresh] = chosen_.try_emplace(team_image);
  Chosen& chosen = entry->second;
  if (!fresh) return chosen;
  if (!team_image.empty() && memory_.watches_pictures()) {
    SourcePicture* own = memory_.find_picture(team_image);
    if (own && own->known && own->clean) {  // still the regular file it was
      own->pass = pass_;
      chosen.extension = own_image_extension(team_image);
      chosen.picture = own;
      return chosen;
    }
  }
  const LabelImageSource source = choose_label_image(team_image, blank_image_);
  chosen.extension = source.extension;
  if (!source.failure.empty()) {
    chosen.failure = source.failure;
    return chosen;
  }
  SourcePicture& picture = memory_.picture(*source.path);
  if (picture.pass != pass_) {
    picture.pass = pass_;
    if (!picture.known || !picture.settled || picture.identity != identity_of(source.info)) {
      chosen.failure = refresh(picture);
    } else {
      picture.clean = picture.watch >= 0;
    }
  } else if (!picture.known) {
    chosen.failure = refresh(picture);
  }
  if (chosen.failure.empty()) chosen.picture = &picture;
  return chosen;
}

std::string LabelFolder::refresh(SourcePicture& picture) {
  memory_.watch_folder_of(picture);
  std::string bytes;
  struct stat info {};
  const LabelImageSource source{{}, &picture.path, {}, {}};
  const std::string failure = read_label_image(source, blank_image_, bytes, info);
  memory_.drop_bytes(picture);
  if (unheld_ == &picture) unheld_ = nullptr;
  if (!failure.empty()) {
    picture.known = false;
    return failure;
  }
  picture.known = true;
  picture.identity = identity_of(info);
  picture.settled = picture.identity.settled_at(started_);
  picture.hash = sha256(bytes);
  if (memory_.may_hold(bytes.size())) {
    memory_.hold(picture, std::move(bytes));
  } else {
    unheld_ = &picture;
    unheld_bytes_ = std::move(bytes);
  }
  return {};
}

std::string_view LabelFolder::key_of(const Content& content) const {
  return content.picture ? std::string_view(content.picture->hash) : content.text;
}

std::string_view LabelFolder::bytes_of(const Content& content, std::string_view name) {
  SourcePicture* picture = content.picture;
  if (!picture) return content.text;
  if (picture->held) return picture->bytes;
  if (unheld_ != picture) {
    const std::string failure = refresh(*picture);
    if (!failure.empty()) fail(name, failure);
    if (picture->held) return picture->bytes;
  }
  return unheld_bytes_;
}

void LabelFolder::put(std::string_view name, const Content& content) {
  WrittenLabel* known = memory_.label(name);
  const auto same = [&] { return known->picture == (content.picture != nullptr) && known->content == key_of(content); };
  if (known && known->clean && memory_.watches_labels()) {  // as the writer left it
    if (!same()) replace(name, known->identity.modified.tv_sec, content);
    return;
  }
  name_.assign(name);
  struct stat info {};
  const bool exists = stat_in_folder(directory_.get(), name_, info) == 0;
  const bool as_left = exists && known && known->identity == identity_of(info);
  if (as_left) {
    if (same() && known->settled) {
      known->clean = memory_.watches_labels();
      return;
    }
    if (same() && disk_holds(name, content)) {
      remember(name, info, content.picture != nullptr, key_of(content), known->redate_from);
      return;
    }
  } else if (exists && S_ISREG(info.st_mode) && disk_holds(name, content)) {
    remember(name, info, content.picture != nullptr, key_of(content), 0);
    return;
  }
  std::optional<time_t> previous;
  if (exists) {
    previous = modification_time_of(info).tv_sec;
  } else if (known) {
    previous = known->identity.modified.tv_sec;  // a reader may still hold that one
  }
  replace(name, previous, content);
}

// A file that cannot be read counts as different and is replaced.
bool LabelFolder::disk_holds(std::string_view name, const Content& content) {
  name_.assign(name);
  const UniqueFd file(open_in_folder(directory_.get(), name_));
  if (!file) return false;
  struct stat info {};
  if (stat_of_file(file.get(), info) != 0 || !S_ISREG(info.st_mode)) return false;
  const std::uint64_t expected =
      content.picture ? static_cast<std::uint64_t>(content.picture->identity.size) : content.text.size();
  if (static_cast<std::uint64_t>(info.st_size) != expected) return false;
  const std::string_view bytes = bytes_of(content, name);
  if (bytes.size() != static_cast<std::size_t>(info.st_size)) return false;
  buffer_.resize(read_buffer_size);
  for (std::size_t offset = 0; offset < bytes.size(); offset += buffer_.size()) {
    const std::size_t count = std::min(buffer_.size(), bytes.size() - offset);
    if (!read_exactly(file.get(), buffer_.data(), count, offset)) return false;
    if (std::memcmp(buffer_.data(), bytes.data() + offset, count) != 0) return false;
  }
  return true;
}

void LabelFolder::remember(std::string_view name, const struct stat& info, bool picture, std::string_view key,
                           time_t redate_from, bool renamed) {
  WrittenLabel label;
  if (renamed) {
    const WrittenLabel* before = memory_.label(name);
    label.own_renames = (before && before->clean ? before->own_renames : 0) + 1;
  }
  label.identity = identity_of(info);
  label.settled = label.identity.settled_at(started_);
  label.picture = picture;
  label.content = key;
  label.redate_from = redate_from;
  label.clean = memory_.watches_labels();
  memory_.remember(name, std::move(label));
}

void LabelFolder::replace(std::string_view name, std::optional<time_t> previous, const Content& content) {
  const std::string_view bytes = bytes_of(content, name);
  temp_name_.assign(temp_folder).append(1, '/').append(name);
  const timespec now = file_clock_now();  // before the file is dated by its creation
  UniqueFd file(create_in_folder(directory_.get(), temp_name_));
  if (!file && errno == ENOENT) {  // made with the first file a folder's passes replace
    if (make_folder_in(directory_.get(), temp_folder) == 0 || errno == EEXIST) {
      file.reset(create_in_folder(directory_.get(), temp_name_));
    }
  }
  if (!file) fail(name, failure_text("cannot create a temporary file", errno));
  TempFileGuard guard(directory_.get(), temp_name_);
  const LabelFileTime time = label_file_time(previous, now);
  write_all(file.get(), bytes.data(), bytes.size(), name);
  if (time.set) {
    if (set_modification_time(file.get(), *time.set) != 0) {
      fail(name, failure_text("cannot set the modification time", errno));
    }
  }
  // Watched, the rename's own event tells that the file is the one written here,
  // and of its identity a later pass needs only the second it is dated in: the
  // one set, or the clock's when the write stayed well inside one second (see
  // second_of_write). A label to be dated again needs its whole identity (the
  // re-dating checks it), taken before the rename. Unwatched, the identity is
  // taken after the rename (which moves its change time).
  struct stat info {};
  const bool watched = memory_.watches_labels();
  if (watched) {
    const std::optional<time_t> second = time.again_from ? std::nullopt
                                         : time.set     ? std::optional<time_t>(time.set->tv_sec)
                                                        : second_of_write(now, file_clock_now());
    if (second) {
      info = dated_only(bytes.size(), *second);
    } else if (stat_of_file(file.get(), info) != 0) {
      fail(name, failure_text("cannot write", errno));
    }
  }
  if (::close(file.release()) != 0) fail(name, failure_text("cannot write", errno));
  name_.assign(name);
  const time_t redate_from = time.again_from.value_or(0);
  if (replace_(directory_.get(), temp_name_, name_) != 0) {
    if (errno != EBUSY) fail(name, failure_text("cannot replace the file", errno));
    // Held by a reader: the finished file waits for the pass's end; until then
    // the writer knows nothing of what the label holds.
    memory_.forget(name);
    held_.push_back(Held{name_, temp_name_, content.picture != nullptr, std::string(key_of(content)), redate_from, info});
    guard.disarm();
    return;
  }
  guard.disarm();
  replaced(name, info, content.picture != nullptr, key_of(content), redate_from);
}

void LabelFolder::replaced(std::string_view name, struct stat& info, bool picture, std::string_view key,
                           time_t redate_from) {
  const bool watched = memory_.watches_labels();
  name_.assign(name);
  if (watched || stat_in_folder(directory_.get(), name_, info) == 0) {
    remember(name, info, picture, key, redate_from, watched);
  } else {
    memory_.forget(name);
  }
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
