#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "stream/label_file_replace.h"

class LabelMemory;
class Tournament;

// The files one label pass touched, by full path, in the order it wrote them
// (the current match's files first).
struct LabelPassFiles {
  std::vector<std::string> replaced;  // files whose bytes changed
  std::vector<std::string> pictures;  // every picture label the pass wrote or found unchanged
  // Files a reader kept from being replaced, by name, also when tried again at
  // the pass's end; each keeps its old content whole and is written by the next pass.
  std::vector<std::string> held;
};

// One label pass over a tournament that no other thread changes (the pass's own
// copy of the store). Throws LabelPassError, or the store's lookup errors wrapped
// in it, at the first failure; files written before keep their new content and
// are in `files` all the same.
//
// When `stop` turns true (a newer state waits to be written) the pass ends after
// the file group it is writing, the current match's files always written first;
// returns false then, true when every file was written. `files` lists what was
// written also when the pass stopped early.
//
// `current_match_written`, when given, is called as soon as the current match's
// files are written, before the rest (not when the current position lies
// outside the schedule: those files come last then).
//
// `memory` is what earlier passes wrote (see LabelFolder); without it the pass
// compares every file with the disk. `replace`, when given, stands in for the
// system's replace (see LabelFolder).
bool write_labels(const Tournament& tournament, bool swap, LabelPassFiles* files = nullptr,
                  const std::atomic<bool>* stop = nullptr, const std::function<void()>& current_match_written = {},
                  LabelMemory* memory = nullptr, const LabelFileReplace& replace = {});

// Milliseconds since the epoch: the clock of the countdown's label.
long long wall_clock_ms();
