// From a win to OBS Studio showing it, in a real OBS (Debian's obs-studio under
// Xvfb with the exported scene collection): the win is recorded in the store
// and the window's label pass queue writes the labels, as after a web win. With
// push, the label pass's observer hands the files to an ObsConnection (a thread
// of its own, as in the program), which asks OBS to show them at once; without,
// OBS finds them itself. Text: "Blue team name" (FreeType 2); image: "Blue team
// icon". 30 wins each.
//
// Where the time goes, per win, from the win: the label pass's observer called
// ("pass"), the batch handed to the socket ("sent"), OBS's answer ("answered";
// OBS applies the settings at its next frame), and OBS's own screenshots of the
// source (GetSourceScreenshot), polled back to back on a second connection. A
// screenshot takes tens of milliseconds on the software renderer, and OBS draws
// the source somewhere between sending the request and its answer, so:
//  - "raw": the answer of the first screenshot that shows the new content (the
//    old figure; an upper bound that includes one whole screenshot);
//  - "shown": the sending of that screenshot. The new content was on screen
//    after the sending of the last old screenshot ("low") and no later than the
//    raw figure; "shown" lies between, within one screenshot of the truth.
//
// Without push, each win waits a random 0-1 s first: OBS checks the files once a
// second, and wins in step with that check would all find it at one phase.
//
// With --push-only, only the runs with push.
//
// OBS runs in a network namespace of its own (run as root, with unshare and ip);
// without OBS or Xvfb the benchmark says so and ends.
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/tournament.h"
#include "obs/obs_client.h"
#include "obs/obs_connection.h"
#include "obs_screenshot_timer.h"
#include "support/obs_studio_run.h"
#include "stream/label_pass_queue.h"
#include "stream/label_writer.h"
#include "obs/obs_scene_collection.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int wins_per_run = 30;
const char kPassword[] = "zentrel-bench-password";

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return -1;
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

// Moments of one win, written by the label worker and the OBS thread.
struct Moments {
  std::atomic<Clock::rep> pass{0}, sent{0}, answered{0};
  void clear() { pass = sent = answered = 0; }
};

double since(Clock::time_point start, Clock::rep moment) {
  if (moment == 0) return -1;
  return std::chrono::duration<double, std::milli>(Clock::duration(moment) - start.time_since_epoch()).count();
}
double since(Clock::time_point start, Clock::time_point moment) {
  return std::chrono::duration<double, std::milli>(moment - start).count();
}

struct Column {
  explicit Column(const char* column_name) : name(column_name) {}
  const char* name;
  std::vector<double> values;
  void add(double value) {
    if (value >= 0) values.push_back(value);
  }
};

int run(bool push_only) {
  QTemporaryDir folder;
  const std::string root = folder.path().toStdString();
  Tournament tournament;
  tournament.output_folder = root + "/streamlabels/";
  tournament.blank_image = ZENTREL_SOURCE_DIR "/static/empty-graphic.png";
  add_schedule(tournament, 4 * wins_per_run + 2);
  LabelWriter writer;
  write_to_stream(tournament, writer);

  ObsStudioRun obs(root + "/home");
  obs.prepare(obs_scene_collection(tournament.output_folder, ObsTextSource::freetype2, {}, tournament.matches.size()), kPassword);
  std::string error;
  if (!obs.start(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const ObsSettings settings{true, "ws://127.0.0.1:4455", kPassword};
  Moments moments;  // before the connection, whose thread writes it
  ObsConnection connection({});
  connection.configure(settings);
  ObsClient screenshots({});
  screenshots.set_input_refresh(1h);  // only watches
  screenshots.configure(settings);
  if (!QTest::qWaitFor([&] { return connection.ready() && screenshots.ready(); }, 30000)) {
    std::fprintf(stderr, "%s / %s\n", connection.status().toUtf8().constData(),
                 screenshots.status().toUtf8().constData());
    return 1;
  }
  const auto now = [] { return Clock::now().time_since_epoch().count(); };
  connection.with_client([&moments, now](ObsClient& client) {
    QObject::connect(&client, &ObsClient::push_answered, &client, [&moments, now] {
      if (moments.answered == 0) moments.answered = now();
    });
  });
  LabelPassQueue passes(writer, tournament, [] { return false; });
  QTest::qWait(2500);

  std::printf("%-5s %-5s %-9s %8s %8s %8s\n", "push", "kind", "stage", "median", "p95", "max");
  for (const bool push : {true, false}) {
    if (!push && push_only) break;
    passes.set_after_pass([&moments, &connection, push, now](const LabelPassFiles& files) {
      if (moments.pass == 0) moments.pass = now();
      if (!push) return;
      // What ObsConnection::push does, with the moment the batch left.
      connection.with_client([&moments, files, now](ObsClient& client) {
        client.push(files);
        if (moments.sent == 0) moments.sent = now();
      });
    }, LabelPassQueue::Report::current_match_first);
    for (const char* kind : {"text", "image"}) {
      ObsScreenshotTimer timer(screenshots, std::string(kind) == "text" ? "Blue team name" : "Blue team icon");
      Column pass{"pass"}, sent{"sent"}, answered{"answered"}, low{"low"}, shown{"shown"}, raw{"raw"}, shot{"shot"};
      int missed = 0;
      for (int win = 0; win < wins_per_run; ++win) {
        if (!push) QTest::qWait(static_cast<int>(QRandomGenerator::global()->bounded(1000)));
        const std::optional<std::string> before = timer.screenshot();
        moments.clear();
        const Clock::time_point start = Clock::now();
        tournament.game_complete(0);
        passes.request();
        Clock::time_point last_old = start;
        bool seen = false;
        while (Clock::now() - start < 5s) {
          const Clock::time_point asked = Clock::now();
          const std::optional<std::string> image = timer.screenshot();
          const Clock::time_point answer = Clock::now();
          shot.add(since(asked, answer));
          if (image && before && *image != *before) {
            low.add(since(start, last_old));
            shown.add(since(start, asked));
            raw.add(since(start, answer));
            seen = true;
            break;
          }
          last_old = asked;
        }
        if (!seen) ++missed;
        passes.wait_until_written();
        QTest::qWait(push ? 100 : 1200);  // the last answers arrive; OBS's own file check settles
        pass.add(since(start, moments.pass.load()));
        sent.add(since(start, moments.sent.load()));
        answered.add(since(start, moments.answered.load()));
      }
      for (const Column* column : {&pass, &sent, &answered, &low, &shown, &raw, &shot}) {
        if (column->values.empty()) continue;
        std::printf("%-5s %-5s %-9s %8.1f %8.1f %8.1f\n", push ? "on" : "off", kind, column->name,
                    percentile(column->values, 0.5), percentile(column->values, 0.95),
                    percentile(column->values, 1.0));
      }
      if (missed > 0) std::printf("%-5s %-5s missed %d of %d\n", push ? "on" : "off", kind, missed, wins_per_run);
      std::fflush(stdout);
    }
  }
  passes.set_after_pass(nullptr);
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
    const auto code = run_again_in_own_network(QCoreApplication::arguments().mid(1), error);
    if (!code) {
      std::printf("obs_push_bench skipped: %s\n", error.c_str());
      return 0;
    }
    return *code;
  }
  // "--push-only": leaves out the slow runs without push.
  return run(QCoreApplication::arguments().contains("--push-only"));
}
