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

void WindowStandIn::team_won(int side) {
  const long long before = tournament_.current_match;
  tournament_.game_complete(side);
  wins.push_back(side);
  if (tournament_.current_match != before) control_.swapstate = false;
  set_button_states();
  if (inside_win) inside_win();
}

void WindowStandIn::swap_red_blue() {
  control_.swapstate = !control_.swapstate;
  ++swaps;
}

void WindowStandIn::undo_button() {
  if (tournament_.game_history.empty()) return;
  const long long before = tournament_.current_match;
  tournament_.undo();
  ++undos;
  if (tournament_.current_match != before) control_.swapstate = false;
  set_button_states();
}

void WindowStandIn::set_button_states() {
  auto guard = tournament_.lock();
  const bool current = tournament_.current_match < static_cast<long long>(tournament_.schedule.size());
  bool placeholder = false;
  if (current) {
    const Match match = tournament_.get_current_match();
    for (const std::string& id : match.teams) placeholder = placeholder || id == PLACEHOLDER_ID;
  }
  control_.undo_enabled = !tournament_.game_history.empty();
  control_.swap_enabled = current;
  control_.team1_win_enabled = current && !placeholder;
  control_.team2_win_enabled = current && !placeholder;
}

void WebServerTest::SetUp() {
  ASSERT_TRUE(resource_dir_.isValid());
  const QString templates = resource_dir_.path() + "/templates";
  ASSERT_TRUE(QDir().mkpath(templates));
  ASSERT_TRUE(QDir().mkpath(resource_dir_.path() + "/static"));
  ASSERT_TRUE(QFile::copy(ZENTREL_SOURCE_DIR "/templates/web_controller.html", templates + "/web_controller.html"));
  write_file("static/empty-graphic.png", "\x89PNG blank");
  tournament.blank_image = static_folder() + "/empty-graphic.png";
  window.set_button_states();
}

void WebServerTest::TearDown() {
  if (server) server->stop();
}

void WebServerTest::write_file(const std::string& relative_path, const std::string& bytes) const {
  const std::string path = resource_folder() + "/" + relative_path;
  QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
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
  window.set_button_states();
  return ids;
}

void WebServerTest::start_server() {
  ListenAddress address;
  address.host = "127.0.0.1";
  address.port = 0;
  server = std::make_unique<WebServerThread>(tournament, control, registry, resource_folder(), address);
  // The same wiring as start-up, with the stand-in as the window.
  WebServerThread* thread = server.get();
  QObject::connect(thread, &WebServerThread::web_update_ui, &window, [this] { ++window.ui_refreshes; });
  QObject::connect(thread, &WebServerThread::web_undo, &window, [this](const QString&) { window.undo_button(); });
  QObject::connect(thread, &WebServerThread::web_team1_win, &window, [this](const QString& id) {
    registry.from_api([this] { window.team_won(0); })(id.toStdString());
  });
  QObject::connect(thread, &WebServerThread::web_team2_win, &window, [this](const QString& id) {
    registry.from_api([this] { window.team_won(1); })(id.toStdString());
  });
  QObject::connect(thread, &WebServerThread::web_swap_sides, &window, [this](const QString& id) {
    registry.from_api([this] { window.swap_red_blue(); })(id.toStdString());
  });
  QObject::connect(thread, &WebServerThread::web_refresh_stream, &window, [this] { ++window.stream_refreshes; });
  std::string error;
  ASSERT_TRUE(server->bind(&error)) << error;
  server->start();
}

HttpReply http_get(int port, const std::string& path, const std::string& method) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5);
  client.set_read_timeout(10);
  httplib::Request request;
  request.method = method;
  request.path = path;
  HttpReply reply;
  auto result = client.send(request);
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
  auto done = std::async(std::launch::async, work);
  while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  done.get();
}

HttpReply WebServerTest::get(const std::string& path, const std::string& method) {
  HttpReply reply;
  const int port = server->port();
  pump_while([&] { reply = http_get(port, path, method); });
  return reply;
}

void WebServerTest::deliver_events() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}
