// From a win to OBS Studio showing it, in a real OBS (Debian's obs-studio under
// Xvfb with the exported scene collection): the win is recorded in the store
// and the window's label pass queue writes the labels, as after a web win; the
// time runs until OBS's own screenshot of the source (GetSourceScreenshot)
// changes. With push, the label pass's observer asks OBS to show the replaced
// files at once; without, OBS finds them itself. Text: "Blue team name"
// (FreeType 2); image: "Blue team icon". Median and p95 over 30 wins each.
//
// OBS runs in a network namespace of its own (run as root, with unshare and ip);
// without OBS or Xvfb the benchmark says so and ends.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/tournament.h"
#include "obs/obs_client.h"
#include "obs_screenshot_timer.h"
#include "support/obs_studio_run.h"
#include "stream/label_pass_queue.h"
#include "stream/label_writer.h"
#include "stream/obs_scene_collection.h"

using namespace std::chrono_literals;

namespace {

constexpr int wins_per_run = 30;
const char kPassword[] = "zentrel-bench-password";

double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

// Every win ends a best-of-1 match, so the next match brings other teams (and
// the other icon) to the blue side.
void add_schedule(Tournament& tournament, int matches) {
  const std::string icons[] = {ZENTREL_SOURCE_DIR "/static/tbd-team-icon.png", ZENTREL_SOURCE_DIR "/static/qorvi.ico"};
  std::vector<std::string> teams;
  for (int index = 0; index < 4; ++index) {
    const std::string name = "Team " + std::string(1, static_cast<char>('A' + index));
    teams.push_back(tournament.add_team(Team{"", name, name.substr(5) + "XX", 0, "", icons[index / 2]}));
  }
  for (int index = 0; index < matches; ++index) {
    Match match;
    const int pair = index % 2;
    match.teams = {teams[pair * 2], teams[pair * 2 + 1]};
    match.best_of = 1;
    tournament.add_match(match);
  }
}

int run() {
  QTemporaryDir folder;
  const std::string root = folder.path().toStdString();
  Tournament tournament;
  tournament.output_folder = root + "/streamlabels/";
  tournament.blank_image = ZENTREL_SOURCE_DIR "/static/empty-graphic.png";
  add_schedule(tournament, 4 * wins_per_run + 2);
  LabelWriter writer;
  write_to_stream(tournament, writer);

  ObsStudioRun obs(root + "/home");
  obs.prepare(obs_scene_collection(tournament.output_folder, ObsTextSource::freetype2, {}), kPassword);
  std::string error;
  if (!obs.start(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  ObsClient client({});
  client.configure({true, "ws://127.0.0.1:4455", kPassword});
  if (!QTest::qWaitFor([&] { return client.ready(); }, 30000)) {
    std::fprintf(stderr, "%s\n", client.status().toUtf8().constData());
    return 1;
  }
  LabelPassQueue passes(writer, tournament, [] { return false; });
  QTest::qWait(2500);

  std::printf("%-6s %-5s %8s %8s %8s %8s\n", "push", "kind", "median", "p95", "max", "missed");
  for (const bool push : {true, false}) {
    passes.set_after_pass(push ? LabelPassQueue::AfterPass([&client](const LabelPassFiles& files) {
      QMetaObject::invokeMethod(&client, [&client, files] { client.push(files); }, Qt::QueuedConnection);
    })
                               : nullptr);
    for (const char* kind : {"text", "image"}) {
      ObsScreenshotTimer timer(client, std::string(kind) == std::string("text") ? "Blue team name" : "Blue team icon");
      std::vector<double> times;
      int missed = 0;
      for (int win = 0; win < wins_per_run; ++win) {
        const auto shown = timer.time([&] {
          tournament.game_complete(0);
          passes.request();
        }, 5000ms);
        if (shown) {
          times.push_back(*shown);
        } else {
          ++missed;
        }
        QTest::qWait(push ? 100 : 1200);  // OBS's own check of the file times settles
      }
      if (times.empty()) times.push_back(0);
      std::printf("%-6s %-5s %8.1f %8.1f %8.1f %8d\n", push ? "on" : "off", kind, percentile(times, 0.5),
                  percentile(times, 0.95), percentile(times, 1.0), missed);
      std::fflush(stdout);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (const std::string missing = ObsStudioRun::missing(); !missing.empty()) {
    std::printf("obs_push_bench skipped: %s\n", missing.c_str());
    return 0;
  }
  if (!in_own_network()) {
    std::string error;
    const auto code = run_again_in_own_network({}, error);
    if (!code) {
      std::printf("obs_push_bench skipped: %s\n", error.c_str());
      return 0;
    }
    return *code;
  }
  return run();
}
