#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QObject>
#include <QTemporaryDir>

#include "engine/tournament.h"
#include "program/core.h"
#include "support/fake_service.h"
#include "web/web_server_thread.h"
#include "web_test_fixture.h"

namespace {

// The store's side as main builds it, with no window at all: web controller,
// tournament service, after-change pipeline, label queue and recovery writer.
TEST(HeadlessStore, AWebWinLandsInTheLabelsAndTheRecoveryFileWithoutAWindow) {
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  const std::string folder = data.path().toStdString();
  CoreOptions options = CoreOptions::store_only(folder);
  options.config = config_from_json(folder, Json{{"openfile", folder + "/tournament.json"}});
  Core core(std::move(options));
  Tournament& tournament = core.tournament();
  tournament.output_folder = folder + "/streamlabels/";
  tournament.blank_image = ZENTREL_SOURCE_DIR "/static/empty-graphic.png";
  Match match;  // a best-of-3 of two teams
  for (const char* name : {"Alpha", "Bravo"}) match.teams.push_back(tournament.add_team(Team{"", name, "", 0, "", ""}));
  match.best_of = 3;
  tournament.add_match(match);

  core.service().loaded();

  ListenAddress address;
  address.host = "127.0.0.1";
  address.port = 0;
  WebServerThread server(tournament, core.control(), core.commands(), Logger(), ZENTREL_SOURCE_DIR, address);
  std::string error;
  ASSERT_TRUE(server.bind(&error)) << error;
  server.start();

  // This thread owns the store: it delivers the queued command while the client waits.
  const int port = server.port();
  auto client = std::async(std::launch::async, [port] {
    const HttpReply win = http_get(port, "/win/red");
    const HttpReply read = http_get(port, "/match/current");  // sent once the win is done
    return std::make_pair(win, read);
  });
  while (client.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  const auto [win, read] = client.get();
  server.stop();
  ASSERT_EQ(win.error, "");
  ASSERT_EQ(win.status, 200);
  ASSERT_EQ(read.status, 200);
  EXPECT_EQ(read.json()["match"]["scores"], (Json{0, 1}));

  EXPECT_EQ(read_text_file(tournament.output_folder + "current-match-red-score.txt"), "1\n")
      << "the pass had written before the win was answered";
  const Json recovered = Json::parse(read_text_file(core.recovery()->folder().latest));
  EXPECT_EQ(recovered["game_history"].size(), 1u) << "the recovery file held the game before the win was answered";
}

}  // namespace

// Past the bound a command is refused at once, and nothing of it is queued.
// Each command waits for its reply, so only that many clients at once reach it.
TEST_F(WebServerTest, CommandsBeyondTheBacklogBoundAreRefusedWith503) {
  ServerLimits limits;
  limits.route_workers = CommandBacklog::kDefaultLimit + 4;
  start_server(limits);
  const int port = server->port();
  std::vector<std::future<HttpReply>> waiting;
  for (int command = 0; command < CommandBacklog::kDefaultLimit; ++command) {
    // Not delivered: the store's thread is busy.
    waiting.push_back(std::async(std::launch::async, [port] { return http_get(port, "/stream/refresh"); }));
  }
  while (commands.waiting() < CommandBacklog::kDefaultLimit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const HttpReply refused = http_get(port, "/stream/refresh");
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.content_type, "application/json");
  EXPECT_TRUE(refused.json()["message"].is_string()) << refused.body;

  deliver_events();
  for (auto& reply : waiting) EXPECT_EQ(reply.get().status, 200);
  EXPECT_EQ(window.stream_refreshes, CommandBacklog::kDefaultLimit);
  EXPECT_EQ(get("/stream/refresh").status, 200) << "once the queue drains, commands are taken again";
  EXPECT_EQ(window.stream_refreshes, CommandBacklog::kDefaultLimit + 1);
}
