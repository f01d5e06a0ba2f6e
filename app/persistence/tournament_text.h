#pragma once

#include <string>
#include <unordered_map>

#include "engine/match.h"
#include "engine/team.h"

struct TournamentFields;

// The tournament file's text, remembering the text of each team and match it
// gave last, so that the next text serialises again only the records that
// changed: a win changes one match of hundreds, and the recovery copy is written
// after every change. The text is the same, byte for byte, as a fresh one.
// One owner at a time (not thread-safe).
class TournamentText {
 public:
  // With `savestate` the results go in too (the recovery copy, a saved state).
  std::string text_of(const TournamentFields& fields, bool savestate);

 private:
  template <class Record>
  struct Kept {
    Record record;
    std::string text;
  };
  template <class Record>
  using KeptById = std::unordered_map<std::string, Kept<Record>>;

  template <class Record>
  static void append_records(std::string& text, const char* key, const auto& records, KeptById<Record>& kept,
                             bool savestate);

  KeptById<Team> teams_;
  KeptById<Match> matches_;
  bool savestate_ = false;
};
