#pragma once

#include <chrono>
#include <string>

// The recovery folder in the data folder: the newest state of the open
// tournament (latest.json, in the tournament file's results form), the marker of
// a run under way, the kept copies of replaced tournaments and of unsaved
// changes at a clean end ("<time>-<name>.json", newest kKeptCopies kept), and
// the note naming the kept copy the next start opens. All but the two markers
// are ordinary tournament files.
struct RecoveryFolder {
  static constexpr int kKeptCopies = 20;

  std::string data_folder;
  std::string folder;
  std::string latest;
  std::string marker;
  std::string reopen;  // holds the file name of a kept copy in `folder`

  static RecoveryFolder in(const std::string& data_folder);
};

// True when both files hold the same tournament and results, each read as the
// program reads it in `data_folder` (a shipped icon named relative to it counts
// as the same icon named in full), so a file saved by Save with Results matches
// the state it was saved from. A file that cannot be read matches nothing.
bool same_tournament(const std::string& first_file, const std::string& second_file, const std::string& data_folder);

// Copies latest.json to "<time>-<name>.json" (name: the stem of `tournament_file`)
// and removes all but the newest kKeptCopies copies. Returns the copy's path.
// Throws FileReadError / FileWriteError.
std::string keep_latest(const RecoveryFolder& recovery, const std::string& tournament_file,
                        std::chrono::system_clock::time_point now);
