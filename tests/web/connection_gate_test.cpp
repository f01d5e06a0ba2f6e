/*
 * Drives a GatedHttpServer over real loopback sockets to see how it treats slow, idle, pipelined,
 * half-closed and surplus connections. The fixture listens on its own thread while the test body
 * plays the clients, either through a RawHttpConnection it holds open or through the one-shot
 * get(). A test calls start() first, because port stays 0 until the server is bound. TearDown()
 * calls stop(), so a test cut short by a failed assertion still has its thread joined.
 */
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "raw_http_connection.h"
#include "web/gated_http_server.h"

// The gate in front of a bare server whose one route answers with the path,
// with limits small enough to reach in a test.
namespace {

using namespace std::chrono_literals;

// Two workers and three requests per connection are the numbers the tests count against. The short
// timeouts let the closing tests finish quickly; a test that needs connections to stay open raises
// them to 60s first.
GateSettings small_gate() {
  GateSettings settings;
  settings.workers = 2;
  settings.max_connections = 32;
  settings.keep_alive_requests = 3;
  settings.idle_timeout = 300ms;
  settings.request_deadline = 300ms;
  settings.linger = 200ms;
  return settings;
}

// Text passed as extra_headers must end each of its lines with CRLF, since the last CRLF added
// here is the empty line that ends the head.
std::string request(const std::string& path, const std::string& extra_headers = "") {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra_headers + "\r\n";
}

class ConnectionGateTest : public ::testing::Test {
 protected:
  void TearDown() override { stop(); }

  // Binds on the test's own thread, so port is set before the listening thread starts, then waits
  // up to 10 s until the server says it runs. A failed ASSERT here returns from start() alone, not
  // from the test that called it.
  void start(const GateSettings& settings) {
    server_ = std::make_unique<GatedHttpServer>(settings);
    server_->Get(".*", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.path, "text/plain");
    });
    port = server_->bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(server_->is_running());
  }

  // Stopping comes before joining, because the thread returns when listen_after_bind() does. A
  // second call finds the thread no longer joinable, so TearDown() may follow a test that stopped
  // the server itself.
  void stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
  }

  std::optional<RawReply> get(const std::string& path) { return raw_exchange(port, request(path)); }

  int port = 0;

 private:
  std::unique_ptr<GatedHttpServer> server_;
  std::thread thread_;
};

TEST_F(ConnectionGateTest, ARequestNotCompleteByItsDeadlineIsAnswered408AndClosed) {
  start(small_gate());
  RawHttpConnection slow(port);
  // The empty line that ends the head is left out, so the request is still incomplete when the 300
  // ms deadline passes.
  ASSERT_TRUE(slow.send("GET /slow HTTP/1.1\r\nHost: 127.0.0.1\r\nX-One: 1\r\n"));
  const std::optional<RawReply> reply = slow.read_reply();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->status, 408);
  EXPECT_EQ(reply->header("Connection"), "close");
  EXPECT_TRUE(slow.closed_by_server());
}

TEST_F(ConnectionGateTest, SlowClientsHoldNoWorkerSoANormalRequestIsServed) {
  GateSettings settings = small_gate();
  settings.request_deadline = 60s;  // the slow clients stay for the whole test
  start(settings);
  // Ten times as many half-sent requests as there are workers.
  std::vector<std::unique_ptr<RawHttpConnection>> slow;
  // Twenty connections stay below the limit of 32, so none has to go to make room.
  for (int i = 0; i < 20; ++i) {
    slow.push_back(std::make_unique<RawHttpConnection>(port));
    ASSERT_TRUE(slow.back()->send("GET /slow HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  }
  for (int round = 0; round < 5; ++round) {
    // Each round adds a whole header line but not the empty line, so the clients stay active while
    // their requests stay unfinished.
    for (auto& client : slow) ASSERT_TRUE(client->send("X-Still-Typing: " + std::to_string(round) + "\r\n"));
    const std::optional<RawReply> reply = get("/normal");
    ASSERT_TRUE(reply.has_value()) << "round " << round;
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "/normal");
  }
  // A slow client that finishes is served too.
  ASSERT_TRUE(slow.front()->send("\r\n"));
  const std::optional<RawReply> finished = slow.front()->read_reply();
  ASSERT_TRUE(finished.has_value());
  EXPECT_EQ(finished->body, "/slow");
}

TEST_F(ConnectionGateTest, AnIdleConnectionIsClosedAfterTheIdleTimeout) {
  start(small_gate());
  RawHttpConnection idle(port);
  EXPECT_TRUE(idle.closed_by_server());
  // So is one that stays idle after a reply.
  RawHttpConnection kept(port);
  ASSERT_TRUE(kept.send(request("/one")));
  ASSERT_TRUE(kept.read_reply().has_value());
  EXPECT_TRUE(kept.closed_by_server());
}

TEST_F(ConnectionGateTest, WhenFullTheConnectionWaitingLongestMakesRoom) {
  GateSettings settings = small_gate();
  settings.max_connections = 4;
  // With idling allowed for 60s, the close checked at the end comes from the limit of four.
  settings.idle_timeout = 60s;
  start(settings);
  // Accepted and held in the order they connect, so all four before the next.
  std::vector<std::unique_ptr<RawHttpConnection>> idle;
  for (int i = 0; i < 4; ++i) idle.push_back(std::make_unique<RawHttpConnection>(port));
  const std::optional<RawReply> reply = get("/new");
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->body, "/new");
  EXPECT_TRUE(idle.front()->closed_by_server());
}

TEST_F(ConnectionGateTest, PipelinedRequestsAreAnsweredInOrderAndABodyIsNotReadAsARequest) {
  start(small_gate());
  RawHttpConnection connection(port);
  // The body "GET /smuggled HTTP/1.1" is exactly 22 bytes with no line end, so /third starts on
  // the byte after it. A server that left the body in the stream would read it as the start of the
  // next request line.
  ASSERT_TRUE(connection.send(request("/first") + request("/second", "Content-Length: 22\r\n") +
                              "GET /smuggled HTTP/1.1" + request("/third")));
  for (const std::string expected : {"/first", "/second", "/third"}) {
    const std::optional<RawReply> reply = connection.read_reply();
    ASSERT_TRUE(reply.has_value()) << expected;
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, expected);
  }
}

TEST_F(ConnectionGateTest, AConnectionServesAtMostTheKeepAliveCount) {
  start(small_gate());  // three requests
  RawHttpConnection connection(port);
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(connection.send(request("/" + std::to_string(i))));
    const std::optional<RawReply> reply = connection.read_reply();
    ASSERT_TRUE(reply.has_value()) << i;
    // The third reply uses up keep_alive_requests, so it must announce the close; the first two
    // must not carry a Connection value.
    EXPECT_EQ(reply->header("Connection"), i == 3 ? "close" : "") << i;
  }
  EXPECT_TRUE(connection.closed_by_server());
}

TEST_F(ConnectionGateTest, AClientThatClosesItsSendingSideStillGetsItsReply) {
  start(small_gate());
  RawHttpConnection connection(port);
  ASSERT_TRUE(connection.send(request("/last-words")));
  connection.finish_sending();
  const std::optional<RawReply> reply = connection.read_reply();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->body, "/last-words");
  EXPECT_TRUE(connection.closed_by_server());
}

TEST_F(ConnectionGateTest, StopClosesEveryHeldConnection) {
  GateSettings settings = small_gate();
  // Both limits are raised so that neither the idle nor the half-sent connection times out before
  // stop() gets to close it.
  settings.idle_timeout = 60s;
  settings.request_deadline = 60s;
  start(settings);
  RawHttpConnection idle(port);
  RawHttpConnection half(port);
  ASSERT_TRUE(half.send("GET /half HTTP/1.1\r\n"));
  ASSERT_TRUE(get("/through").has_value());  // both are held by now
  stop();
  EXPECT_TRUE(idle.closed_by_server());
  EXPECT_TRUE(half.closed_by_server());
}

}  // namespace
