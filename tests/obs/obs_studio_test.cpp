/*
 * Decides whether a test that needs a real OBS Studio goes on in this process, and builds the
 * one-match tournament such tests put on screen. A false return means the skip or the inner run's
 * verdict is already recorded, so the calling test has only to return.
 */
#include "obs_studio_test.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/obs_studio_run.h"

namespace {

// GTEST_SKIP returns from a function of no value.
bool skipped(const std::string& reason) {
  [&reason] { GTEST_SKIP() << reason; }();
  return false;
}

}  // namespace

bool obs_studio_test_runs_here(const std::string& gtest_filter) {
  if (!std::getenv("ZENTREL_OBS_TEST")) return skipped("starts OBS Studio for half a minute; set ZENTREL_OBS_TEST=1 to run it");
  if (const std::string missing = ObsStudioRun::missing(); !missing.empty()) return skipped(missing);
  // The inner run started below comes through this function as well; this check lets it go on to
  // the test instead of starting yet another run.
  if (in_own_network()) return true;
  std::string error;
  const auto code = run_again_in_own_network({QString::fromStdString("--gtest_filter=" + gtest_filter)}, error);
  if (!code) return skipped(error);
  EXPECT_EQ(*code, 0) << "the run inside the namespace failed (its output is above)";
  return false;
}

Tournament one_match_on_stream(const std::string& root, LabelWriter& writer, int best_of) {
  Tournament tournament;
  tournament.output_folder = root + "/streamlabels/";
  tournament.blank_image = ZENTREL_SOURCE_DIR "/static/empty-graphic.png";
  Match match;
  match.teams = {tournament.add_team(Team{"", "Night Owls", "OWL", 0, "", ""}),
                 tournament.add_team(Team{"", "Larks", "LRK", 0, "", ""})};
  match.best_of = best_of;
  tournament.add_match(match);
  write_to_stream(tournament, writer);
  return tournament;
}
