#pragma once

#include <string>

#include "engine/tournament.h"
#include "stream/label_writer.h"

// For the opt-in tests against a real OBS Studio. True when the calling test
// should go on here; else it has been skipped with the reason (not asked for
// with ZENTREL_OBS_TEST=1, OBS or Xvfb missing, no network namespace) or run
// again as `gtest_filter` in a network namespace of its own (OBS's server
// listens on every interface), and its result is recorded.
bool obs_studio_test_runs_here(const std::string& gtest_filter);

// Night Owls against Larks, a best-of-`best_of` match, its labels written into
// `root`/streamlabels/.
Tournament one_match_on_stream(const std::string& root, LabelWriter& writer, int best_of);
