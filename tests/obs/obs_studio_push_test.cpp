#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "engine/tournament.h"
#include "obs/obs_client.h"
#include "obs_screenshot_timer.h"
#include "obs_studio_test.h"
#include "support/obs_studio_run.h"
#include "stream/label_pass_queue.h"
#include "stream/label_writer.h"
#include "obs/obs_scene_collection.h"

using namespace std::chrono_literals;

namespace {

const char kPassword[] = "zentrel-test-password";

// A real OBS with the exported collection loaded: a win shows in OBS's own
// screenshot of the score source within 300 ms once Zentrel pushes it. OBS runs
// in a network namespace of its own (its server listens on every interface), so
// the test runs itself again inside one.
TEST(ObsStudioPush, AWinShowsInObsWithinThreeHundredMilliseconds) {
  if (!obs_studio_test_runs_here("ObsStudioPush.AWinShowsInObsWithinThreeHundredMilliseconds")) return;

  QTemporaryDir folder;
  const std::string root = folder.path().toStdString();
  LabelWriter writer;
  Tournament tournament = one_match_on_stream(root, writer, 99);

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
