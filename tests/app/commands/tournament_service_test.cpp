/*
 * Runs the tournament service with a real pipeline, label queue and recovery writer over a
 * temporary folder. A command goes from the service to the store, then through the pipeline, which
 * publishes what is allowed, hands over the recovery copy and tells the observers; the returned
 * Change says what became stale and when the work is done. Labels and the recovery file are
 * written apart from the command, so tests wait for the queue, the writer or Change::done before
 * looking at them. Refused commands throw and do not reach the pipeline.
 */
#include "app/commands/tournament_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/startup/app_errors.h"
#include "app/commands/change_pipeline.h"
#include "app/persistence/config.h"
#include "app/access/device_registry.h"
#include "app/persistence/obs_settings.h"
#include "app/persistence/program_settings.h"
#include "app/imports/provider_import.h"
#include "app/persistence/recovery_writer.h"
#include "app/persistence/tournament_file.h"
#include "base/file_io.h"
#include "support/test_helpers.h"
#include "engine/match_rules.h"
#include "engine/pick_refused.h"
#include "engine/tournament.h"
#include "stream/label_pass_queue.h"
#include "stream/label_writer.h"

namespace {

// Alpha-Bravo best-of-3, then Charlie-Delta best-of-1, through the service and
// the real pipeline: label queue over a temporary label folder, recovery writer,
// and an observer that keeps every Change with what was published when it ran.
class TournamentServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tournament.output_folder = data.path() + "/labels/";
    for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta"}) {
      ids.push_back(tournament.add_team(Team{"", name, "", 0, "", ""}));
    }
    for (int first : {0, 2}) {
      Match match;
      match.teams = {ids[first], ids[first + 1]};
      match.best_of = first == 0 ? 3 : 1;
      tournament.add_match(match);
      // add_match gives the match its id, so the id is read only after the call.
      matches.push_back(match.id);
    }
    pipeline.add_observer([this](const Change& change) {
      seen.push_back(change);
      // Compared inside the observer, because afterwards the published values would match even if
      // the observers had run first.
      published_when_seen.push_back(control.tournament_generation.load() == change.generation &&
                                    control.team1_win_enabled.load() == change.allowed.win &&
                                    control.undo_enabled.load() == change.allowed.undo);
    });
  }

  // The order of these members matters: later ones hold references or pointers to earlier ones,
  // and destruction runs from the last to the first, so the pipeline goes before the label queue,
  // and the queue before its writer and the store.
  TempFolder data;
  Tournament tournament;
  ControlState control;
  // Made from JSON in memory, so no configuration file exists until a command saves one.
  Config config = config_from_json(data.path(), Json{{"openfile", data.file("tournament.json")}});
  LabelWriter label_writer{Logger()};
  // The swap is asked for through a function, so a pass sees the state at the time it runs and not
  // at the time it was queued.
  LabelPassQueue labels{label_writer, tournament, [this] { return control.swapstate.load(); }};
  RecoveryWriter recovery{data.path(), Logger()};
  ChangePipeline pipeline{tournament, control, config, &labels, &recovery};
  TournamentService service{tournament, control, config, pipeline};
  std::vector<std::string> ids;
  std::vector<std::string> matches;
  std::vector<Change> seen;
  std::vector<bool> published_when_seen;
};

struct CommandCase {
  const char* name;
  std::function<Change(TournamentService&)> run;
  StaleViews includes;  // at least these views are stale
  bool tournament_changed;
  bool replaced;
};

bool all_of(StaleViews set, StaleViews parts) {
  // Every bit of parts must be in set: 6 and 5 share only 4, which is not 5, so the answer is
  // false.
  return (static_cast<unsigned>(set) & static_cast<unsigned>(parts)) == static_cast<unsigned>(parts);
}

TEST_F(TournamentServiceTest, EveryCommandGoesThroughThePipelineOnceAndSaysWhatItChanged) {
  // The order of the cases is part of the test, since they share one tournament. The move comes
  // before the win, because a started match cannot change places with one still to play; the pool
  // and veto come before the pick and the veto step; the veto undo needs the step before it. From
  // "new" on the tournament starts empty.
  const std::vector<CommandCase> cases = {
      {"move", [](TournamentService& s) { return s.move_match(0, 1); },
       StaleViews::matches | StaleViews::labels, true, false},
      {"win", [](TournamentService& s) { return s.win(0); },
       StaleViews::standings | StaleViews::labels_now, true, false},
      {"swap", [](TournamentService& s) { return s.swap_sides(); },
       StaleViews::current_match | StaleViews::labels_now, false, false},
      {"add team", [](TournamentService& s) { return s.add_team(Team{"", "Echo", "", 0, "", ""}); },
       StaleViews::teams, true, false},
      {"pick settings",
       [](TournamentService& s) { return s.edit_pick_settings(PickPool{"Map", {{"Dust", ""}, {"Nuke", ""}}}, "ban"); },
       StaleViews::settings | StaleViews::picks | StaleViews::labels, true, false},
      {"set pick", [](TournamentService& s) { return s.set_game_pick("Dust"); },
       StaleViews::picks | StaleViews::current_match | StaleViews::labels_now, true, false},
      {"veto step", [](TournamentService& s) { return s.veto_step(1, "Nuke"); },
       StaleViews::picks | StaleViews::labels_now, true, false},
      {"undo veto step", [](TournamentService& s) { return s.undo_veto_step(); },
       StaleViews::picks | StaleViews::labels_now, true, false},
      {"new", [](TournamentService& s) { return s.new_tournament(); },
       StaleViews::window | StaleViews::replaced, true, true},
      {"refresh views", [](TournamentService& s) { return s.refresh_views(); },
       StaleViews::window, false, false},
      {"refresh labels", [](TournamentService& s) { return s.refresh_labels(); },
       StaleViews::labels_now, false, false},
      {"casters", [](TournamentService& s) { return s.set_casters({{"Ada", "@ada", ""}}); },
       StaleViews::crew | StaleViews::labels, true, false},
      {"break texts", [](TournamentService& s) { return s.set_break_texts("Starting soon", "Back in 5"); },
       StaleViews::crew | StaleViews::labels_now, true, false},
      {"countdown", [](TournamentService& s) { return s.countdown({CountdownCommand::Action::set_duration, 60'000}); },
       StaleViews::crew | StaleViews::labels_now, true, false},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    published_when_seen.clear();
    const std::uint64_t generation = service.generation();
    const Change change = c.run(service);
    ASSERT_EQ(seen.size(), 1u) << "the pipeline runs once per command";
    EXPECT_EQ(seen[0].command, change.command);
    EXPECT_TRUE(published_when_seen[0]) << "observers run after the allowed commands are published";
    EXPECT_TRUE(all_of(change.stale, c.includes));
    EXPECT_EQ(change.tournament_changed, c.tournament_changed);
    EXPECT_EQ(change.generation, generation + (c.replaced ? 1 : 0));
    EXPECT_EQ(service.generation(), change.generation);
  }
}

// The pick commands act on the match in play and go on air with it.
TEST_F(TournamentServiceTest, PicksFollowTheMatchInPlayAndAreRefusedWithoutOne) {
  // The veto's pick step covers game 1 and its decider game 2, which the checks below rely on.
  service.edit_pick_settings(PickPool{"Map", {{"Dust", ""}, {"Nuke", ""}, {"Mirage", ""}}}, "pick, decider");
  service.set_game_pick("Nuke");
  service.win(0);
  EXPECT_EQ(tournament.game_history.back().pick, "Nuke");
  service.veto_step(1, "Dust");
  EXPECT_EQ(tournament.game_pick_of(tournament.get_match(matches[0])), "");  // game 2: the decider's, not yet taken
  service.veto_step(-1, "Mirage");
  EXPECT_EQ(tournament.game_pick_of(tournament.get_match(matches[0])), "Mirage");
  // Undoing the win leads back to game 1, where the pick set by hand still counts and not the
  // veto's later choice.
  service.undo();
  EXPECT_EQ(tournament.game_pick_of(tournament.get_match(matches[0])), "Nuke");
  // These two make it 2-0 in the best-of-3; one more game settles the best-of-1, and no match is
  // left in play.
  service.win(0);
  service.win(0);
  service.win(1);  // every match decided
  seen.clear();
  EXPECT_THROW(service.set_game_pick("Dust"), PickRefused);
  EXPECT_THROW(service.veto_step(0, "Dust"), PickRefused);
  EXPECT_TRUE(seen.empty());
  // A refused veto leaves the one set at the start in place.
  EXPECT_THROW(service.edit_pick_settings(PickPool(), "strike"), PickRefused);
  EXPECT_EQ(tournament.default_veto, "pick, decider");
}

// The countdown's commands on the service's own clock, each named in its
// Change, and the casters without a name left out.
TEST_F(TournamentServiceTest, CrewCommandsChangeTheCrewAndNameThemselves) {
  long long now = 1'800'000'000'000;
  service.set_wall_clock([&now] { return now; });
  using Action = CountdownCommand::Action;
  struct Step {
    CountdownCommand command;
    long long advance_ms;  // the clock moves on before the command
    const char* name;
    bool running;
    long long left_ms;
  };
  // A running countdown loses the time that passes, a paused one does not. After 30 s of running,
  // 5:00 is down to 4:30 and the nudge makes it 5:30; 10 s later the pause keeps 5:20. The 99 s
  // that follow do not count, so taking a minute off gives 4:20. By then the clock has moved 1 +
  // 30 + 10 + 99 = 140 s, and an end 900 s after the start leaves 760 s.
  const std::vector<Step> steps = {
      {{Action::set_duration, 5 * 60'000}, 0, "countdown_set", false, 5 * 60'000},
      {{Action::start, 0}, 1'000, "countdown_start", true, 5 * 60'000},
      {{Action::nudge, 60'000}, 30'000, "countdown_nudge", true, 5 * 60'000 + 30'000},
      {{Action::pause, 0}, 10'000, "countdown_pause", false, 5 * 60'000 + 20'000},
      {{Action::nudge, -60'000}, 99'000, "countdown_nudge", false, 4 * 60'000 + 20'000},
      {{Action::set_end, 1'800'000'900'000}, 0, "countdown_set", true, 1'800'000'900'000 - 1'800'000'140'000},
      {{Action::clear, 0}, 0, "countdown_clear", false, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    now += step.advance_ms;
    const Change change = service.countdown(step.command);
    EXPECT_EQ(change.command, step.name);
    EXPECT_EQ(tournament.crew.countdown.running, step.running);
    EXPECT_EQ(tournament.crew.countdown.remaining_at(now), step.left_ms);
  }
  EXPECT_FALSE(tournament.crew.countdown.set);

  service.set_casters({{"Ada", "@ada", "she/her"}, {"", "@nobody", ""}, {"Bo", "", ""}});
  // The entry without a name is dropped and the next one moves up to index 1.
  ASSERT_EQ(tournament.crew.casters.size(), 2u);
  EXPECT_EQ(tournament.crew.casters[1].name, "Bo");
  service.set_break_texts("Starting soon", "");
  EXPECT_EQ(tournament.crew.break_title, "Starting soon");
  service.new_tournament();
  EXPECT_EQ(tournament.crew, Crew()) << "File → New starts without a crew";
}

TEST_F(TournamentServiceTest, ARefusedCommandThrowsTheRuleAndChangesNothing) {
  service.win(0);  // the first match has started
  seen.clear();
  // Taken after the win, so the comparison at the end covers the refused commands alone.
  const Json before = tournament.get_current_match_data_json();
  Match placeholder_in_started(matches[0]);
  placeholder_in_started.teams = {ids[0], PLACEHOLDER_ID};
  // The best-of stays as it was, so the placeholder is the only thing left for a rule to object
  // to.
  placeholder_in_started.best_of = 3;
  EXPECT_THROW(service.edit_match(matches[0], placeholder_in_started), PlaceholderInStartedMatch);
  Match same_team;
  same_team.teams = {ids[2], ids[2]};
  same_team.best_of = 1;
  EXPECT_THROW(service.add_match(same_team), SameTeamBothSides);
  EXPECT_THROW(service.move_match(0, 1), MatchesNotReorderable) << "a started match and one still to play";
  EXPECT_TRUE(seen.empty()) << "nothing reached the pipeline";
  EXPECT_EQ(tournament.get_current_match_data_json(), before);
  EXPECT_EQ(tournament.schedule.size(), 2u);
}

TEST_F(TournamentServiceTest, LabelsAreAskedForAtOnceOrOnlyWithAutomaticWriting) {
  struct Case {
    const char* name;
    bool auto_write;
    std::function<void()> command;
    bool pass;
  };
  // The cases build on each other: two wins supply the two games that the two undos take back, and
  // the results are already empty when they are cleared, which still asks for a pass.
  const std::vector<Case> cases = {
      {"win, writing off", false, [this] { service.win(0); }, true},
      {"second win, writing off", false, [this] { service.win(1); }, true},
      {"undo, writing off", false, [this] { service.undo(); }, false},
      {"undo, writing on", true, [this] { service.undo(); }, true},
      {"add team, writing off", false, [this] { service.add_team(Team{"", "Echo", "", 0, "", ""}); }, false},
      {"add team, writing on", true, [this] { service.add_team(Team{"", "Foxtrot", "", 0, "", ""}); }, true},
      {"clear results, writing on", true, [this] { service.clear_results(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config.set_auto_write_to_stream(c.auto_write);
    // A pass left from the case before must end first, or it would be counted for this one.
    labels.wait_until_written();
    const auto passes = labels.passes_run();
    c.command();
    labels.wait_until_written();
    EXPECT_EQ(labels.passes_run() > passes, c.pass);
  }
}

// Done means on air and on disk: a game's change resolves only once its label
// pass has written and the recovery file holds it; with automatic writing off an
// undo writes no labels, so it does not wait for a pass.
TEST_F(TournamentServiceTest, AChangeIsDoneOnceItsLabelsAreWrittenAndTheRecoveryFileHoldsIt) {
  using namespace std::chrono_literals;
  config.set_auto_write_to_stream(false);
  Change game;
  {
    // Holding the writer lock stands in for a slow pass. The block must end before the long wait
    // below, or the pass could not start writing and the change would not resolve.
    const auto writer = label_writer.hold();  // the pass waits for the writer
    game = service.win(0);
    EXPECT_FALSE(game.done.wait_for(100ms));
  }
  ASSERT_TRUE(game.done.wait_for(10s));
  EXPECT_EQ(read_whole_file(tournament.output_folder + "current-match-scores-horizontal.txt"), "1 - 0");
  EXPECT_EQ(Json::parse(read_whole_file(recovery.folder().latest))["game_history"].size(), 1u);

  // Held until the test ends: if the undo did wait for a pass, the wait below would run out.
  const auto writer = label_writer.hold();
  const Change undo = service.undo();
  ASSERT_TRUE(undo.done.wait_for(10s)) << "no pass to wait for";
  EXPECT_TRUE(Json::parse(read_whole_file(recovery.folder().latest))["game_history"].empty());
}

TEST_F(TournamentServiceTest, AnObserverThatFailsKeepsNoOtherFromBeingToldAndTheFailureComesBack) {
  int told_after = 0;
  // Added before the counting observer, so an exception let straight through would leave the count
  // at 0.
  pipeline.add_observer([](const Change&) { throw std::runtime_error("a view could not be drawn"); });
  pipeline.add_observer([&told_after](const Change&) { ++told_after; });
  EXPECT_THROW(service.win(0), std::runtime_error);
  EXPECT_EQ(told_after, 1);
  EXPECT_EQ(tournament.game_history.size(), 1u) << "the game counts all the same";
  recovery.wait_until_written();
  EXPECT_GE(recovery.writes(), 1) << "the recovery copy was handed over before the observers ran";
}

TEST_F(TournamentServiceTest, OpenNamesTheNewFileBeforeTheRecoveryCopyIsTaken) {
  const std::string other = data.file("other.json");
  // The file holds the same tournament as the store, and opening it still counts as a replacement:
  // the generation goes from 0 to 1.
  save_to(tournament, other, false);
  service.open_file(other);
  recovery.wait_until_written();
  EXPECT_EQ(config.open_file(), other);
  EXPECT_EQ(service.generation(), 1u);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(includes(seen[0].stale, StaleViews::replaced));
}

// An import built off the store's thread takes its place whole; its labels
// follow as the import says, and where it came from is remembered, not saved.
TEST_F(TournamentServiceTest, AnImportTakesTheStoresPlaceAndItsLabelsFollowAsItSays) {
  struct Case {
    const char* name;
    StaleViews labels;
    bool auto_write;
    bool pass;
  };
  // labels_now asks for a pass whatever the setting, while labels leaves it to automatic writing,
  // so the same stale value appears with both outcomes.
  const std::vector<Case> cases = {
      {"complete Challonge load, writing off", StaleViews::labels_now, false, true},
      {"stopped Challonge load, writing off", StaleViews::labels, false, false},
      {"stopped Challonge load, writing on", StaleViews::labels, true, true},
      {"FACEIT load, writing off", StaleViews::labels, false, false},
      {"FACEIT load, writing on", StaleViews::labels, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config.set_auto_write_to_stream(c.auto_write);
    labels.wait_until_written();
    const auto passes = labels.passes_run();
    const std::uint64_t generation = service.generation();
    BuiltImport built;
    // The import starts from a copy of the store and adds one team, whose id then shows whether
    // the built tournament really took the store's place.
    built.tournament = tournament.snapshot();
    const std::string imported = built.tournament.add_team(Team{"", c.name, "", 0, "", ""});
    built.labels = c.labels;
    built.remembered["imported_from"] = c.name;

    // The import is moved in, so built must not be relied on after this call; the checks use the
    // id kept in imported.
    const Change change = service.take_import(std::move(built));

    labels.wait_until_written();
    EXPECT_EQ(labels.passes_run() > passes, c.pass);
    EXPECT_TRUE(tournament.teams.contains(imported));
    EXPECT_EQ(change.generation, generation + 1);
    EXPECT_TRUE(includes(change.stale, StaleViews::replaced));
    EXPECT_EQ(config.provider_value("imported_from"), Json(c.name));
    EXPECT_FALSE(std::filesystem::exists(config.path())) << "an import does not save the configuration";
  }
}

TEST_F(TournamentServiceTest, ProgramSettingsAreStoredWholeAndChangeNoTournament) {
  ProgramSettings settings;
  settings.auto_write_labels = false;
  settings.obs = {true, "ws://10.0.0.2:4455", "pass-word"};

  const Change change = service.save_program_settings(settings);

  EXPECT_FALSE(change.tournament_changed);
  EXPECT_TRUE(includes(change.stale, StaleViews::program_settings)) << "what the OBS connection and web access follow";
  // Read back from the saved file and not from config in memory, so the values must have reached
  // the disk.
  const Config reread = config_from_json(data.path(), Json::parse(read_whole_file(config.path())));
  EXPECT_FALSE(reread.auto_write_to_stream());
  EXPECT_EQ(reread.obs_settings(), settings.obs);
}

// The window's device edits: each changes the registry (an unknown id nothing)
// and tells the pipeline the device list alone is stale.
TEST_F(TournamentServiceTest, DeviceEditsChangeTheRegistryAndSayTheDevicesAreStale) {
  DeviceRegistry devices(data.file("devices.json"), Logger());
  // A second service over the same store and pipeline, so the observer from SetUp sees its
  // commands too.
  TournamentService with_devices(tournament, control, config, pipeline, Logger(), &devices);
  std::string token;
  std::string code;
  // Looks the id up when called: no device exists yet while the table is built.
  const auto first_id = [&devices] { return devices.devices().at(0).id; };
  struct DeviceCase {
    const char* name;
    std::function<Change()> run;
    std::function<bool()> done;  // the registry shows the edit
  };
  // The cases run in order on one registry: the token creates the device that is renamed and then
  // revoked. An unknown id leaves the registry as it was, yet the command still goes through the
  // pipeline.
  const std::vector<DeviceCase> cases = {
      {"new token", [&] { return with_devices.new_script_token("Stream Deck", &token); },
       [&] { return devices.device_for_token(token, false) == "Stream Deck"; }},
      {"pairing code", [&] { return with_devices.new_pairing_code(&code); },
       [&] { return devices.pairing_code_remaining_ms() > 0 && code.size() == 9; }},
      {"rename", [&] { return with_devices.rename_device(first_id(), "Button box"); },
       [&] { return devices.devices().at(0).name == "Button box"; }},
      {"rename an unknown device", [&] { return with_devices.rename_device("nobody", "X"); },
       [&] { return devices.devices().at(0).name == "Button box"; }},
      {"revoke", [&] { return with_devices.revoke_device(first_id()); },
       [&] { return !devices.device_for_token(token, false) && devices.devices().empty(); }},
      {"revoke an unknown device", [&] { return with_devices.revoke_device("nobody"); },
       [&] { return devices.devices().empty(); }},
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    const std::uint64_t generation = service.generation();
    const Change change = c.run();
    ASSERT_EQ(seen.size(), 1u) << "the pipeline runs once per command";
    EXPECT_TRUE(c.done());
    EXPECT_EQ(change.stale, StaleViews::devices) << "the list is redrawn, and no live event follows";
    EXPECT_FALSE(change.tournament_changed);
    EXPECT_EQ(change.generation, generation);
  }
  EXPECT_THROW(service.revoke_device("nobody"), std::logic_error) << "a service without a registry has no devices";
}

}  // namespace
