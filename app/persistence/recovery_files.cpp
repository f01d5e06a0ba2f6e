/*
 * Names the files of the recovery folder, compares tournament files by content and turns
 * latest.json into a dated copy. The comparison loads both files and renders them in one text
 * form, so spacing or layout does not matter. keep_latest writes the new copy before it removes
 * old ones, so a failed write costs no earlier copy.
 */
#include "app/persistence/recovery_files.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <vector>

#include "base/file_io.h"
#include "app/startup/folders.h"
#include "app/persistence/tournament_file.h"
#include "engine/tournament.h"

namespace fs = std::filesystem;

namespace {

const char kLatestName[] = "latest.json";

std::string normal_form(const std::string& file, const std::string& data_folder) {
  Tournament tournament;
  // Set before the load, so that both files of a comparison are read against the same folder.
  tournament.base_dir = data_folder;
  load_from(tournament, file);
  return tournament_file_text(tournament, true);
}

// Letters, digits, '-', '_' and '.' only: the name ends up in a file name.
std::string copy_name(const std::string& tournament_file) {
  // "cups/Spring Cup.json" has the stem "Spring Cup" and becomes "Spring_Cup". The loop works on
  // bytes, so a UTF-8 letter of two bytes becomes "__".
  std::string name = fs::path(tournament_file).stem().string();
  for (char& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.';
    if (!plain) c = '_';
  }
  return name.empty() ? "tournament" : name;
}

std::string time_text(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  // Gives local time such as "20240305-140709", 15 characters and the closing null, well within
  // the buffer.
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Kept copies sort by name in the order they were made: the name starts with the time.
void remove_oldest_copies(const RecoveryFolder& recovery) {
  std::vector<fs::path> copies;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(recovery.folder, error)) {
    const fs::path& path = entry.path();
    // latest.json must stay out: it would sort behind the dated names and take up one of the kept
    // places. The two markers have no .json extension.
    if (path.extension() == ".json" && path.filename() != kLatestName) copies.push_back(path);
  }
  std::sort(copies.begin(), copies.end());
  // The sizes are unsigned, so 3 - 20 would wrap to a huge number without the test. With 23 copies
  // the excess is 3, and indexes 0 to 2, the oldest, are removed.
  const std::size_t excess = copies.size() > RecoveryFolder::kKeptCopies ? copies.size() - RecoveryFolder::kKeptCopies : 0;
  for (std::size_t index = 0; index < excess; ++index) fs::remove(copies[index], error);
}

}  // namespace

RecoveryFolder RecoveryFolder::in(const std::string& data_folder) {
  RecoveryFolder recovery;
  recovery.data_folder = data_folder;
  recovery.folder = join_path(data_folder, "recovery");
  recovery.latest = recovery.folder + "/" + kLatestName;
  recovery.marker = recovery.folder + "/running";
  recovery.reopen = recovery.folder + "/reopen";
  return recovery;
}

bool same_tournament(const std::string& first_file, const std::string& second_file, const std::string& data_folder) {
  try {
    return normal_form(first_file, data_folder) == normal_form(second_file, data_folder);
  } catch (const std::exception&) {
    return false;
  }
}

std::string keep_latest(const RecoveryFolder& recovery, const std::string& tournament_file,
                        std::chrono::system_clock::time_point now) {
  const std::string base = recovery.folder + "/" + time_text(now) + "-" + copy_name(tournament_file);
  std::string target = base + ".json";
  // Two copies of one tournament within the same second would share a name; the second gets "-2",
  // the next "-3", so none is overwritten.
  for (int twin = 2; path_exists(target); ++twin) target = base + "-" + std::to_string(twin) + ".json";
  write_file_atomically(target, read_whole_file(recovery.latest));
  remove_oldest_copies(recovery);
  return target;
}
