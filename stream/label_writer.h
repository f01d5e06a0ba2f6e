#pragma once

#include <functional>
#include <string>

class Tournament;

struct LabelPassResult {
  std::string failure;  // empty when every file was written
  bool ok() const { return failure.empty(); }
};

// What Tournament::write_to_stream runs, for callers that want to know whether
// the pass succeeded. Takes the writer lock, then copies the store under the store
// lock and asks `swap_now` for the sides, then writes from the copy with no store
// lock held. Never throws: a failure ends the pass, is logged as one ERROR record
// and is returned.
LabelPassResult run_label_pass(const Tournament& store, const std::function<bool()>& swap_now);
