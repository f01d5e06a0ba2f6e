#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include "engine/json.h"
#include "program/core.h"
#include "web/web_server_thread.h"

// Watches the after-change pipeline as the window does, and counts the web
// commands' changes that reached it.
class ObservedChanges {
 public:
  ObservedChanges(TournamentService& service, ChangePipeline& pipeline);

  // Publishes what the service allows, as after any change.
  void set_button_states() { service_.refresh_views(); }
  // As New, Open or an import does: the tournament replaced whole through the service.
  void replace_tournament(const Tournament& other);

  void forget_calls() {
    wins.clear();
    swaps = undos = ui_refreshes = stream_refreshes = 0;
  }

  // Runs inside a win's change, after the game is recorded (a slow observer, a check).
  std::function<void()> inside_win;

  std::vector<int> wins;  // side of every win
  int swaps = 0;
  int undos = 0;
  int ui_refreshes = 0;  // win, undo and swap changes, each of which the window redraws
  int stream_refreshes = 0;

 private:
  void seen(const Change& change);

  TournamentService& service_;
};

struct HttpReply {
  int status = 0;  // 0: no reply (see error)
  std::string body;
  std::string content_type;
  httplib::Headers headers;
  std::string error;

  Json json() const { return Json::parse(body); }
};

// Ids of the sample tournament built by WebServerTest::build_sample().
struct SampleIds {
  std::string alpha, bravo, charlie, delta;
  std::string match1, match2, match3;  // Alpha-Bravo bo3, Charlie-Delta bo1, Alpha-TBD bo1
};

// The real WebServerThread on a free port of 127.0.0.1, its commands applied
// through the same command queue and tournament service as start-up's, the service's changes
// going through the real pipeline (without labels or recovery copies). HTTP calls
// run on another thread while the main thread applies the queued commands, as the
// GUI thread would.
class DeviceRegistry;

class WebServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Resource folder with static/ and templates/ (a copy of the shipped page).
  std::string resource_folder() const { return resource_dir_.path().toStdString(); }
  std::string static_folder() const { return resource_folder() + "/static"; }
  void write_file(const std::string& relative_path, const std::string& bytes) const;

  // Teams Alpha (logo alpha.png), Bravo (logo BRAVO.PNG), Charlie (logo file missing),
  // Delta (empty logo file); matches as in SampleIds. Button states refreshed.
  SampleIds build_sample();
  // Each case of a table starts from the sample again, sides unswapped.
  void rebuild_sample();

  void start_server(const ServerLimits& limits = {});
  HttpReply get(const std::string& path, const std::string& method = "GET");
  // Runs `work` on another thread while delivering Qt events here.
  void pump_while(const std::function<void()>& work);
  // Applies the queued commands now.
  void deliver_events();

  static CoreOptions web_core_options(const Logger& log) {
    CoreOptions options = CoreOptions::store_only();
    options.logger = log;
    options.write_labels = false;
    return options;
  }

  QTemporaryDir resource_dir_;
  LogFile log_file;  // the server's log; closed unless a test opens it
  // Without labels, recovery copies, devices or OBS; its store context lives on
  // the main thread, which owns the store here.
  Core core{web_core_options(Logger::main(log_file))};
  Tournament& tournament = core.tournament();
  ControlState& control = core.control();
  Config& config = core.config();
  ChangePipeline& pipeline = core.pipeline();
  TournamentService& service = core.service();
  ObservedChanges window{service, pipeline};
  CommandQueue& commands = core.commands();
  std::unique_ptr<WebServerThread> server;
  DeviceRegistry* devices = nullptr;  // handed to the server by start_server() when set

 private:
  std::optional<int> events_observer_;  // the live events of the running server
};

// A GET on another thread, without pumping Qt events (for tests that hold the GUI side back).
// `headers` and `body` go with it as given.
HttpReply http_get(int port, const std::string& path, const std::string& method = "GET",
                   const httplib::Headers& headers = {}, const std::string& body = {});
