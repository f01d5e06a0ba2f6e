#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include "app/control_state.h"
#include "app/request_registry.h"
#include "app/results_desk.h"
#include "app/web_command_handler.h"
#include "engine/json.h"
#include "engine/tournament.h"
#include "web/web_server_thread.h"

// Stands in for the window on the main thread: runs the web commands through the
// real ResultsDesk (as the window does) and publishes what the desk allows, as
// the window's buttons would. Counts what reached it.
class WindowStandIn : public QObject, public WebCommandHandler {
 public:
  WindowStandIn(Tournament& tournament, ControlState& control)
      : desk_(tournament, control), tournament_(tournament), control_(control) {}

  void on_team1win_click() override { team_won(0); }
  void on_team2win_click() override { team_won(1); }
  void undo_last_game() override;
  void swap_red_blue() override;
  void force_refresh_ui() override { ++ui_refreshes; }
  void force_refresh_stream() override { ++stream_refreshes; }
  void set_button_states() { control_.publish(desk_.allowed()); }
  // As New, Open or an import does: the tournament replaced whole, its buttons
  // published, the change recorded.
  void replace_tournament(const Tournament& other);

  void forget_calls() {
    wins.clear();
    swaps = undos = ui_refreshes = stream_refreshes = 0;
  }

  // Runs inside a win handler, after the game is recorded (a slow label pass, a check).
  std::function<void()> inside_win;

  std::vector<int> wins;  // side of every win the handler was given
  int swaps = 0;
  int undos = 0;
  int ui_refreshes = 0;
  int stream_refreshes = 0;

 private:
  void team_won(int side);

  ResultsDesk desk_;
  Tournament& tournament_;
  ControlState& control_;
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

// The real WebServerThread on a free port of 127.0.0.1, wired to a WindowStandIn
// by the same connect_web_commands() as start-up. HTTP calls run on another thread while the
// main thread delivers the queued signals, as the GUI thread would.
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

  void start_server(const ServerLimits& limits = {});
  HttpReply get(const std::string& path, const std::string& method = "GET");
  // Runs `work` on another thread while delivering Qt events here.
  void pump_while(const std::function<void()>& work);
  // Delivers queued signals now.
  void deliver_events();

  QTemporaryDir resource_dir_;
  LogFile log_file;  // the server's log; closed unless a test opens it
  Tournament tournament;
  ControlState control;
  RequestRegistry registry;
  WindowStandIn window{tournament, control};
  std::unique_ptr<WebServerThread> server;
};

// A GET on another thread, without pumping Qt events (for tests that hold the GUI side back).
HttpReply http_get(int port, const std::string& path, const std::string& method = "GET");
