#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "engine/tournament.h"
#include "obs/obs_client.h"
#include "obs_screenshot_timer.h"
#include "support/obs_studio_run.h"
#include "stream/label_pass_queue.h"
#include "stream/label_writer.h"
#include "stream/obs_scene_collection.h"

using namespace std::chrono_literals;

namespace {

const char kPassword[] = "zentrel-test-password";

// A real OBS with the exported collection loaded: a win shows in OBS's own
// screenshot of the score source within 300 ms once Zentrel pushes it. OBS runs
// in a network namespace of its own (its server listens on every interface), so
// the test runs itself again inside one.
TEST(ObsStudioPush, AWinShowsInObsWithinThreeHundredMilliseconds) {
  if (!std::getenv("ZENTREL_OBS_TEST")) {
    GTEST_SKIP() << "starts OBS Studio for half a minute; set ZENTREL_OBS_TEST=1 to run it";
  }
  if (const std::string missing = ObsStudioRun::missing(); !missing.empty()) GTEST_SKIP() << missing;
  if (!in_own_network()) {
    std::string error;
    const auto code = run_again_in_own_network(
        {"--gtest_filter=ObsStudioPush.AWinShowsInObsWithinThreeHundredMilliseconds"}, error);
    if (!code) GTEST_SKIP() << error;
    EXPECT_EQ(*code, 0) << "the run inside the namespace failed (its output is above)";
    return;
  }

  QTemporaryDir folder;
  const std::string root = folder.path().toStdString();
  Tournament tournament;
  tournament.output_folder = root + "/streamlabels/";
  tournament.blank_image = ZENTREL_SOURCE_DIR "/static/empty-graphic.png";
  Match match;
  match.teams = {tournament.add_team(Team{"", "Night Owls", "OWL", 0, "", ""}),
                 tournament.add_team(Team{"", "Larks", "LRK", 0, "", ""})};
  match.best_of = 99;
  tournament.add_match(match);
  LabelWriter writer;
  write_to_stream(tournament, writer);

  ObsStudioRun obs(root + "/home");
  obs.prepare(obs_scene_collection(tournament.output_folder, ObsTextSource::freetype2, {}, tournament.matches.size()), kPassword);
  std::string error;
  ASSERT_TRUE(obs.start(error)) << error;

  ObsClient client({});
  client.configure({true, "ws://127.0.0.1:4455", kPassword});
  ASSERT_TRUE(QTest::qWaitFor([&] { return client.ready(); }, 30000)) << client.status().toStdString();
  LabelPassQueue passes(writer, tournament, [] { return false; });
  passes.set_after_pass([&client](const LabelPassFiles& files) {
    QMetaObject::invokeMethod(&client, [&client, files] { client.push(files); }, Qt::QueuedConnection);
  }, LabelPassQueue::Report::current_match_first);
  ObsScreenshotTimer timer(client, "Blue team score");
  QTest::qWait(2500);  // OBS has read the first files

  for (int win = 0; win < 3; ++win) {
    const auto shown = timer.time([&] {
      tournament.game_complete(0);
      passes.request();
    }, 3000ms);
    ASSERT_TRUE(shown.has_value()) << "win " << win << " never showed";
    EXPECT_LE(*shown, 300.0) << "win " << win;
  }
}

}  // namespace
