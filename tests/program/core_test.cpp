#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/json.h"
#include "engine/match.h"
#include "engine/team.h"
#include "program/core.h"
#include "stream/label_pass.h"
#include "support/fake_service.h"
#include "support/test_helpers.h"

namespace {

namespace fs = std::filesystem;

// A data folder whose store holds a best-of-3 of two teams, with labels going
// to its streamlabels/.
class CoreTest : public ::testing::Test {
 protected:
  CoreOptions options_in_folder() const {
    CoreOptions options = CoreOptions::store_only(data.path());
    options.config = config_from_json(data.path(), Json{{"openfile", data.file("tournament.json")}});
    return options;
  }

  static void fill(Core& core, const std::string& folder) {
    Tournament& tournament = core.tournament();
    tournament.output_folder = folder + "/streamlabels/";
    tournament.blank_image = ZENTREL_SOURCE_DIR "/static/empty-graphic.png";
    Match match;
    for (const char* name : {"Alpha", "Bravo"}) match.teams.push_back(tournament.add_team(Team{"", name, "", 0, "", ""}));
    match.best_of = 3;
    tournament.add_match(match);
    core.service().loaded();
  }

  TempFolder data;
};

TEST_F(CoreTest, WhatAnOptionTurnsOffIsNotBuilt) {
  struct Case {
    const char* name;
    bool in_folder, keep_recovery, keep_devices, connect_obs;
  };
  for (const Case& test : {Case{"no folder", false, true, true, true}, Case{"everything", true, true, true, true},
                           Case{"nothing kept", true, false, false, false}}) {
    SCOPED_TRACE(test.name);
    CoreOptions options = test.in_folder ? options_in_folder() : CoreOptions{};
    options.keep_recovery = test.keep_recovery;
    options.keep_devices = test.keep_devices;
    options.connect_obs = test.connect_obs;
    Core core(std::move(options));
    EXPECT_EQ(core.recovery() != nullptr, test.in_folder && test.keep_recovery) << "recovery needs a folder";
    EXPECT_EQ(core.devices() != nullptr, test.in_folder && test.keep_devices) << "devices need a folder";
    EXPECT_EQ(core.obs() != nullptr, test.connect_obs);
  }
}

// A command let in before the end is applied, its labels and recovery copy are
// on disk and the run is marked ended before the fronts stop; after the end no
// command is let in.
TEST_F(CoreTest, TheCleanEndFinishesWhatWasLetInBeforeTheFrontsStop) {
  CoreOptions options = options_in_folder();
  options.recover_last_run = true;
  Core core(std::move(options));
  fill(core, data.path());
  const RecoveryFolder recovery = core.recovery()->folder();
  ASSERT_TRUE(fs::exists(recovery.marker)) << "the run is marked as under way";

  {  // let in as a web route lets it in, and queued: this thread has not run it
    const CommandAdmission::Ticket ticket = core.control().commands.enter();
    ASSERT_TRUE(ticket);
    const QueuedCommand win{QueuedCommand::Kind::win, 1, core.control().tournament_generation.load(), ""};
    ASSERT_TRUE(core.commands().submit(win).has_value());
  }
  std::string score_when_stopped, history_when_stopped;
  bool marker_when_stopped = true;
  core.shut_down([&] {
    score_when_stopped = read_text_file(core.tournament().output_folder + "current-match-red-score.txt");
    history_when_stopped = Json::parse(read_text_file(recovery.latest))["game_history"].dump();
    marker_when_stopped = fs::exists(recovery.marker);
  });

  EXPECT_EQ(core.tournament().game_history.size(), 1u);
  EXPECT_EQ(score_when_stopped, "1\n");
  EXPECT_NE(history_when_stopped, "[]") << "the recovery file held the game";
  EXPECT_FALSE(marker_when_stopped) << "the run was marked ended before the fronts stopped";
  EXPECT_FALSE(core.control().commands.enter()) << "no command is let in after the end";
}

// A running countdown counts on through a restart: its end time is in the
// recovery file, whether the run was cut short or ended cleanly (then the kept
// copy is opened), and the next run's labels count down from it.
TEST_F(CoreTest, ARunningCountdownKeepsItsEndAcrossARestart) {
  for (const bool clean_end : {false, true}) {
    SCOPED_TRACE(clean_end ? "clean end" : "cut short");
    TempFolder folder;
    const long long ends_at = wall_clock_ms() + 10 * 60'000;
    const auto options_for = [&folder] {
      CoreOptions options = CoreOptions::store_only(folder.path());
      options.config = config_from_json(folder.path(), Json{{"openfile", folder.file("tournament.json")}});
      options.recover_last_run = true;
      return options;
    };
    {
      Core core(options_for());
      fill(core, folder.path());
      core.service().save(std::nullopt, false);
      ASSERT_TRUE(core.service().countdown({CountdownCommand::Action::set_end, ends_at}).done.wait_for(
          std::chrono::seconds(5)));
      if (clean_end) core.shut_down();
    }
    Core core(options_for());
    EXPECT_NE(core.start_recovery().outcome, StartRecovery::Outcome::none);
    const Countdown& countdown = core.tournament().crew.countdown;
    EXPECT_TRUE(countdown.running);
    EXPECT_EQ(countdown.ends_at_ms, ends_at);
    core.tournament().output_folder = folder.path() + "/streamlabels/";
    ASSERT_TRUE(core.service().refresh_labels().done.wait_for(std::chrono::seconds(5)));
    const std::string shown = read_text_file(core.tournament().output_folder + "countdown.txt");
    EXPECT_TRUE(shown == "10:00\n" || shown == "09:59\n") << shown;
  }
}

}  // namespace
