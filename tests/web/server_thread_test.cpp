/*
 * Tests the life of the server thread: binding, starting, serving and stopping. A server must be
 * bound before it is started, and its port is known once bind() has succeeded. The tests cover
 * failed binds, repeated stops, reuse of a port, and clients that hold their connections open.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "web_test_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

class ServerThreadTest : public WebServerTest {
 protected:
  // Makes a server on the fixture's tournament, control and commands, but neither binds nor starts
  // it. Port 0 lets the system choose a free port.
  std::unique_ptr<WebServerThread> make_server(const std::string& host, int port) {
    ListenAddress address;
    address.host = host;
    address.port = port;
    return std::make_unique<WebServerThread>(tournament, control, commands, Logger::main(log_file), resource_folder(),
                                             address);
  }
};

TEST_F(ServerThreadTest, ATakenPortIsReportedAndTheFirstServerKeepsServing) {
  start_server();
  const int port = server->port();
  auto second = make_server("127.0.0.1", port);
  std::string error;
  EXPECT_FALSE(second->bind(&error));
  EXPECT_EQ(error, "port " + std::to_string(port) + " on 127.0.0.1 cannot be opened: Address already in use.");
  EXPECT_TRUE(second->bind_found_port_in_use());
  second->stop();  // never started: nothing to do
  EXPECT_EQ(get("/tournament/all").status, 200);
}

TEST_F(ServerThreadTest, AnAddressNotOnThisMachineIsReported) {
  // The address belongs to a block reserved for documentation, so the bind should fail on the
  // address; with port 0 it cannot fail on a taken port.
  auto foreign = make_server("203.0.113.7", 0);
  std::string error;
  EXPECT_FALSE(foreign->bind(&error));
  EXPECT_NE(error.find("203.0.113.7"), std::string::npos) << error;
  EXPECT_FALSE(foreign->bind_found_port_in_use());
}

TEST_F(ServerThreadTest, StartsAndStopsCleanlyAgainAndAgain) {
  int port = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    auto instance = make_server("127.0.0.1", port);
    std::string error;
    ASSERT_TRUE(instance->bind(&error)) << error;
    port = instance->port();  // the same port again: it is free once stopped
    instance->start();
    // Rounds 0, 3, 6 and 9 send no request, which tests a stop right after start().
    if (round % 3 != 0) {  // every third round stops at once, perhaps before it listens
      EXPECT_EQ(http_get(port, "/tournament/all").status, 200);
    }
    instance->stop();
    instance->stop();
    EXPECT_TRUE(instance->isFinished());
  }
}

TEST_F(ServerThreadTest, AnIdleKeepAliveClientDoesNotHoldUpStop) {
  start_server();
  httplib::Client client("127.0.0.1", server->port());
  client.set_keep_alive(true);
  // The finished request leaves a connection open and idle, which stop() must not wait out.
  ASSERT_TRUE(client.Get("/tournament/all"));
  const auto start = Clock::now();
  server->stop();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
}

TEST_F(ServerThreadTest, ManyKeepAliveClientsAreAllServed) {
  build_sample();
  start_server();
  const int port = server->port();
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < 24; ++i) {
    clients.emplace_back([&, port] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_read_timeout(5);
      for (int request = 0; request < 20; ++request) {
        auto result = client.Get("/match/current");
        // A request without a response counts as a failure, like a wrong status. The 24 clients
        // make 480 requests in all.
        if (!result || result->status != 200) ++failures;
      }
    });
  }
  pump_while([&] {
    // Joining first makes `failures` final and keeps it alive while the clients use it.
    for (std::thread& client : clients) client.join();
  });
  EXPECT_EQ(failures, 0);
}

}  // namespace
