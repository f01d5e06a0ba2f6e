#pragma once

#include <atomic>

class Tournament;

// One label pass over a tournament that no other thread changes (the pass's own
// copy of the store). Throws LabelPassError, or the store's lookup errors wrapped
// in it, at the first failure; files written before keep their new content.
//
// When `stop` turns true (a newer state waits to be written) the pass ends after
// the file group it is writing, the current match's files always written first;
// returns false then, true when every file was written.
bool write_labels(const Tournament& tournament, bool swap, const std::atomic<bool>* stop = nullptr);
