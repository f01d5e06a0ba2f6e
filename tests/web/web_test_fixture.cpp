/*
 * Gives each web test its own resource folder, tournament and server, and the means to talk to it.
 * SetUp() prepares the folder, start_server() must run before get(), and TearDown() stops the
 * server. Requests block a worker thread while the test's thread delivers Qt events. Changes that
 * reach the pipeline are tallied by ObservedChanges, which tests can read afterwards.
 */
#include "web_test_fixture.h"

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/match.h"
#include "engine/team.h"
#include "program/live_events.h"
#include "web/event_hub.h"

ObservedChanges::ObservedChanges(TournamentService& service, ChangePipeline& pipeline) : service_(service) {
  // The observer holds `this`, so the object must stay where it is for as long as the pipeline can
  // report changes.
  pipeline.add_observer([this](const Change& change) { seen(change); });
}

void ObservedChanges::seen(const Change& change) {
  if (change.command == "team1_win" || change.command == "team2_win") {
    wins.push_back(change.command == "team1_win" ? 0 : 1);
    ++ui_refreshes;
    // Called after the counters are updated, so the hook already sees this win in them. An empty
    // std::function would throw if called.
    if (inside_win) inside_win();
  } else if (change.command == "undo") {
    // An undo that made no view stale is left out of `undos` but still counts as a refresh.
    if (change.stale != StaleViews::none) ++undos;
    ++ui_refreshes;
  } else if (change.command == "swap_sides") {
    ++swaps;
    ++ui_refreshes;
  } else if (change.command == "refresh_labels") {
    ++stream_refreshes;
  }
}

void ObservedChanges::replace_tournament(const Tournament& other) {
  service_.replace([&other](Tournament& store) { store = other; });
}

void WebServerTest::SetUp() {
  ASSERT_TRUE(resource_dir_.isValid());
  const QString templates = resource_dir_.path() + "/templates";
  ASSERT_TRUE(QDir().mkpath(templates));
  ASSERT_TRUE(QDir().mkpath(resource_dir_.path() + "/static"));
  // QFile::copy() does not create folders, so templates/ has to exist by now.
  ASSERT_TRUE(QFile::copy(ZENTREL_SOURCE_DIR "/templates/web_controller.html", templates + "/web_controller.html"));
  write_file("static/empty-graphic.png", "\x89PNG blank");
  tournament.blank_image = static_folder() + "/empty-graphic.png";
  window.set_button_states();
}

void WebServerTest::TearDown() {
  // Null in a test that never started a server.
  if (server) server->stop();
}

void WebServerTest::write_file(const std::string& relative_path, const std::string& bytes) const {
  const std::string path = resource_folder() + "/" + relative_path;
  QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
  // Binary mode keeps line ends in `bytes` as given on every platform.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
}

void WebServerTest::rebuild_sample() {
  tournament.clear_everything();
  // The swap is held in the control state, not in the tournament, so clearing the tournament does
  // not reset it.
  control.swapstate = false;
  build_sample();
}

SampleIds WebServerTest::build_sample() {
  write_file("static/alpha.png", "\x89PNG alpha");
  write_file("static/BRAVO.PNG", "\x89PNG bravo");
  write_file("static/delta.png", "");
  SampleIds ids;
  auto team = [&](const std::string& name, const std::string& tricode, const std::string& logo) {
    Team record;
    record.name = name;
    record.tricode = tricode;
    record.points = 7;
    // A team given no logo name keeps an empty path instead of the path of the folder.
    record.logo_small = logo.empty() ? std::string() : static_folder() + "/" + logo;
    return tournament.add_team(record);
  };
  ids.alpha = team("Alpha", "ALP", "alpha.png");
  ids.bravo = team("Bravo", "BRV", "BRAVO.PNG");
  ids.charlie = team("Charlie", "CHA", "charlie.png");  // never written
  ids.delta = team("Delta", "DEL", "delta.png");
  auto match = [&](const std::string& first, const std::string& second, int best_of) {
    Match record;
    record.teams = {first, second};
    record.best_of = best_of;
    tournament.add_match(record);
    return record.id;
  };
  ids.match1 = match(ids.alpha, ids.bravo, 3);
  ids.match2 = match(ids.charlie, ids.delta, 1);
  ids.match3 = match(ids.alpha, PLACEHOLDER_ID, 1);
  // The records went straight into the tournament, not through the service, so the views have to
  // be refreshed by hand.
  window.set_button_states();
  return ids;
}

void WebServerTest::start_server(const ServerLimits& limits) {
  ListenAddress address;
  address.host = "127.0.0.1";
  // Port 0 lets the system pick a free port; server->port() tells which one.
  address.port = 0;
  server = std::make_unique<WebServerThread>(tournament, control, commands, Logger::main(log_file), resource_folder(),
                                             address, "", nullptr, limits);
  server->set_device_registry(devices);
  // The live events follow the pipeline as in the program, once a server runs.
  if (events_observer_) pipeline.remove_observer(*events_observer_);
  // Kept so that another start_server() can take this observer out of the pipeline; otherwise each
  // change would also go to the earlier server's events.
  events_observer_ = follow_with_live_events(pipeline, server->events());
  std::string error;
  ASSERT_TRUE(server->bind(&error)) << error;
  server->start();
}

// Blocks the calling thread until the reply or a timeout. A request that waits for a queued
// command needs another thread to deliver Qt events meanwhile, as pump_while() does.
HttpReply http_get(int port, const std::string& path, const std::string& method, const httplib::Headers& headers,
                   const std::string& body) {
  httplib::Client client("127.0.0.1", port);
  // In seconds, like the read timeout: a server that does not answer becomes an error in the reply
  // instead of a hang.
  client.set_connection_timeout(5);
  client.set_read_timeout(10);
  httplib::Request request;
  request.method = method;
  request.path = path;
  request.headers = headers;
  request.body = body;
  HttpReply reply;
  auto result = client.send(request);
  // False only when no response came back; a 404 or 500 is still a result and goes on below.
  if (!result) {
    reply.error = httplib::to_string(result.error());
    return reply;
  }
  reply.status = result->status;
  reply.body = result->body;
  reply.content_type = result->get_header_value("Content-Type");
  reply.headers = result->headers;
  return reply;
}

void WebServerTest::pump_while(const std::function<void()>& work) {
  // std::launch::async forces a real thread. A deferred task would never report ready, and the
  // loop below would not end.
  auto done = std::async(std::launch::async, work);
  // Waits 1 ms at a time and handles events for up to 5 ms in between, so the work can depend on
  // events delivered here.
  while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // Throws again here whatever `work` threw on its thread.
  done.get();
}

HttpReply WebServerTest::get(const std::string& path, const std::string& method) {
  HttpReply reply;
  const int port = server->port();
  pump_while([&] { reply = http_get(port, path, method); });
  return reply;
}

// For tests that send with http_get() and choose themselves when the queued commands run.
void WebServerTest::deliver_events() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}
