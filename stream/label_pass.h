#pragma once

class Tournament;

// One label pass over a tournament that no other thread changes (the pass's own
// copy of the store). Throws LabelPassError, or the store's lookup errors wrapped
// in it, at the first failure; files written before keep their new content.
void write_labels(const Tournament& tournament, bool swap);
