/*
 * Runs a real HttpServer on loopback and checks how it treats connections: deadlines, keep-alive,
 * pipelining, the connection cap and stopping. A test of the fixture picks its limits, starts the
 * server on a thread of its own, then plays the clients itself with raw bytes, so it can send half
 * a request or leave a reply unread. The last test builds its server by hand, since it needs a
 * route that blocks and a handler that answers ahead of the routes.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "raw_http_connection.h"
#include "web/http_server.h"

// The server with one route that answers with the path, and limits small
// enough to reach in a test.
namespace {

using namespace std::chrono_literals;

// The values lean on each other: the idle timeout (300 ms) is well below the keep-alive timeout (1
// s), so a test can tell which of the two waits closed a connection. Two workers are few enough to
// outnumber with a handful of clients.
ServerLimits small_gate() {
  ServerLimits settings;
  settings.route_workers = 2;
  settings.max_connections = 32;
  settings.keep_alive_requests = 3;
  settings.idle_timeout = 300ms;
  settings.keep_alive_timeout = 1s;
  settings.keep_alive_grace = 500ms;  // room for a loaded machine's scheduling
  settings.request_deadline = 300ms;
  settings.linger = 200ms;
  return settings;
}

// Adds the blank line that ends the head itself, so extra_headers must be whole lines, each with
// its own \r\n. Anything appended to the result is already body or the next request.
std::string request(const std::string& path, const std::string& extra_headers = "") {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra_headers + "\r\n";
}

class HttpServerTest : public ::testing::Test {
 protected:
  // A failed ASSERT returns from the test body but still comes through here. Without the join,
  // destroying a running std::thread would end the whole test program.
  void TearDown() override { stop(); }

  void start(const ServerLimits& settings) {
    // The route runs on the server's threads; it captures nothing, so it shares no state with the
    // test.
    server_ = std::make_unique<HttpServer>(settings, [](const WebRequest& request) {
      WebResponse response;
      // "/big": a reply far larger than any socket buffer.
      response.set_content(request.path == "/big" ? std::string(4 << 20, 'b') : request.path, "text/plain");
      return response;
    });
    std::string error;
    ASSERT_TRUE(server_->bind("127.0.0.1", 0, &error)) << error;
    // Port 0 lets the system pick a free port, so the real one can be read only after bind. It is
    // stored before the thread starts, and clients use it from then on.
    port = server_->port();
    thread_ = std::thread([this] { server_->run(); });
  }

  // run() has to be told to stop before the join, or the join would wait forever. A test may call
  // this itself and TearDown calls it again; by then the thread is no longer joinable and the join
  // is skipped.
  void stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
  }

  std::optional<RawReply> get(const std::string& path) { return raw_exchange(port, request(path)); }

  int port = 0;

 private:
  std::unique_ptr<HttpServer> server_;
  // Uses server_ for as long as it runs, so it must be joined before the members are destroyed.
  std::thread thread_;
};

TEST_F(HttpServerTest, ARequestNotCompleteByItsDeadlineIsAnswered408AndClosed) {
  start(small_gate());
  RawHttpConnection slow(port);
  // Each header line is whole but the blank line is missing, so the request stays incomplete until
  // the 300 ms deadline passes.
  ASSERT_TRUE(slow.send("GET /slow HTTP/1.1\r\nHost: 127.0.0.1\r\nX-One: 1\r\n"));
  const std::optional<RawReply> reply = slow.read_reply();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->status, 408);
  EXPECT_EQ(reply->header("Connection"), "close");
  EXPECT_TRUE(slow.closed_by_server());
}

TEST_F(HttpServerTest, SlowClientsHoldNoWorkerSoANormalRequestIsServed) {
  ServerLimits settings = small_gate();
  settings.request_deadline = 60s;  // the slow clients stay for the whole test
  start(settings);
  // Ten times as many half-sent requests as there are workers.
  std::vector<std::unique_ptr<RawHttpConnection>> slow;
  // Twenty connections stay below small_gate's cap of 32, so none of them is closed to make room
  // for the normal request.
  for (int i = 0; i < 20; ++i) {
    slow.push_back(std::make_unique<RawHttpConnection>(port));
    ASSERT_TRUE(slow.back()->send("GET /slow HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  }
  for (int round = 0; round < 5; ++round) {
    // One more header line per round keeps every request in progress without ending it, so the
    // server has fresh input to read from all twenty each time.
    for (auto& client : slow) ASSERT_TRUE(client->send("X-Still-Typing: " + std::to_string(round) + "\r\n"));
    const std::optional<RawReply> reply = get("/normal");
    ASSERT_TRUE(reply.has_value()) << "round " << round;
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "/normal");
  }
  // A slow client that finishes is served too.
  ASSERT_TRUE(slow.front()->send("\r\n"));
  // Only the blank line was missing: the header lines sent over the five rounds all belong to this
  // one request.
  const std::optional<RawReply> finished = slow.front()->read_reply();
  ASSERT_TRUE(finished.has_value());
  EXPECT_EQ(finished->body, "/slow");
}

TEST_F(HttpServerTest, ClientsThatPipelineAndNeverReadHoldNoWorker) {
  ServerLimits settings = small_gate();
  // Keeps the stalled clients connected for the whole test. With a short timeout they could be
  // dropped, and the normal request would then be served for the wrong reason.
  settings.write_timeout = 60s;
  settings.keep_alive_requests = 100;
  start(settings);
  // Five times as many stalled readers as there are workers.
  std::vector<std::unique_ptr<RawHttpConnection>> stalled;
  for (int i = 0; i < 10; ++i) {
    stalled.push_back(std::make_unique<RawHttpConnection>(port));
    stalled.back()->shrink_receive_buffer();
    std::string pipelined;
    // Each reply is 4 MiB, so a client that reads nothing has 16 MiB coming to it, and the
    // shrunken receive buffer makes the server's writes stall early.
    for (int request = 0; request < 4; ++request) pipelined += "GET /big HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_TRUE(stalled.back()->send(pipelined));
  }
  for (int round = 0; round < 5; ++round) {
    const std::optional<RawReply> reply = get("/normal");
    ASSERT_TRUE(reply.has_value()) << "round " << round;
    EXPECT_EQ(reply->body, "/normal");
  }
}

TEST_F(HttpServerTest, AnIdleConnectionIsClosedAfterTheIdleTimeout) {
  start(small_gate());
  // Sends nothing at all, so this is the wait for a first request, set to 300 ms.
  RawHttpConnection idle(port);
  EXPECT_TRUE(idle.closed_by_server());
  // So is one that stays idle after a reply, once the time it was told has passed.
  RawHttpConnection kept(port);
  ASSERT_TRUE(kept.send(request("/one")));
  const std::optional<RawReply> reply = kept.read_reply();
  ASSERT_TRUE(reply.has_value());
  // The header announces keep_alive_timeout, 1 s here, and not the shorter idle timeout.
  EXPECT_EQ(reply->header("Keep-Alive"), "timeout=1");
  const auto replied = std::chrono::steady_clock::now();
  EXPECT_TRUE(kept.closed_by_server(3s));
  // Timed from when the client has read the reply, which is later than when the server sent it.
  // The 500 ms grace in small_gate is the room for that difference.
  EXPECT_GE(std::chrono::steady_clock::now() - replied, 1s);
}

// A client that keeps to the announced time never writes into the server's
// close: requests written anywhere from the first-request wait up to the last
// moment of the announced time are all answered.
TEST_F(HttpServerTest, AKeptConnectionIsHeldForTheTimeItIsTold) {
  ServerLimits settings = small_gate();
  // Each client sends three requests. With small_gate's limit of 3 the last reply would announce a
  // close instead of a Keep-Alive time.
  settings.keep_alive_requests = 100;
  start(settings);
  constexpr int kClients = 24;
  constexpr int kRounds = 2;
  const auto earliest = settings.idle_timeout - 20ms;
  const auto latest = std::chrono::duration_cast<std::chrono::milliseconds>(settings.keep_alive_timeout);
  std::atomic<int> answered{0};
  // One slot per client, written by that client's thread alone and read after the joins, so it
  // needs no lock.
  std::vector<std::string> failures(kClients);
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&, i] {
      // Spreads the pauses evenly from 280 ms to 1000 ms: client 0 waits 280 ms, client 1 waits
      // 280 + 720 * 1 / 23 = 311 ms, and client 23 the full 1000 ms.
      const auto pause = earliest + (latest - earliest) * i / (kClients - 1);
      RawHttpConnection connection(port);
      for (int round = 0; round <= kRounds; ++round) {
        // The first request goes out at once; the pause comes before each later one, so it counts
        // from the reply just read.
        if (round > 0) std::this_thread::sleep_for(pause);
        const std::string path = "/" + std::to_string(i) + "-" + std::to_string(round);
        const std::optional<RawReply> reply =
            connection.send(request(path)) ? connection.read_reply(2s) : std::nullopt;
        if (!reply || reply->body != path) {
          failures[i] = path + " written " + std::to_string(pause.count()) + " ms after a reply was not answered";
          return;
        }
        if (reply->header("Keep-Alive") != "timeout=1") failures[i] = path + ": Keep-Alive " + reply->header("Keep-Alive");
        ++answered;
      }
    });
  }
  for (std::thread& client : clients) client.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
  // 24 clients with 3 requests each make 72 replies. A client that stopped early shows here as
  // well as in its failure text.
  EXPECT_EQ(answered, kClients * (kRounds + 1));
}

TEST_F(HttpServerTest, WhenFullTheConnectionWaitingLongestMakesRoom) {
  ServerLimits settings = small_gate();
  settings.max_connections = 4;
  // With so long an idle timeout, the close seen below can only come from making room.
  settings.idle_timeout = 60s;
  start(settings);
  // Accepted and held in the order they connect, so all four before the next.
  std::vector<std::unique_ptr<RawHttpConnection>> idle;
  for (int i = 0; i < 4; ++i) idle.push_back(std::make_unique<RawHttpConnection>(port));
  // A fifth connection against a cap of four: it has to be served, at the cost of the one that has
  // waited longest.
  const std::optional<RawReply> reply = get("/new");
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->body, "/new");
  EXPECT_TRUE(idle.front()->closed_by_server());
}

TEST_F(HttpServerTest, PipelinedRequestsAreAnsweredInOrderAndABodyIsNotReadAsARequest) {
  start(small_gate());
  RawHttpConnection connection(port);
  // The body of /second is "GET /smuggled HTTP/1.1", exactly 22 bytes, and /third follows it
  // directly. A server that ignored the length would read the body as a request line, and the
  // third reply would not be /third. Three requests are also just what small_gate allows on one
  // connection.
  ASSERT_TRUE(connection.send(request("/first") + request("/second", "Content-Length: 22\r\n") +
                              "GET /smuggled HTTP/1.1" + request("/third")));
  for (const std::string expected : {"/first", "/second", "/third"}) {
    const std::optional<RawReply> reply = connection.read_reply();
    ASSERT_TRUE(reply.has_value()) << expected;
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, expected);
  }
}

TEST_F(HttpServerTest, AConnectionServesAtMostTheKeepAliveCount) {
  start(small_gate());  // three requests
  RawHttpConnection connection(port);
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(connection.send(request("/" + std::to_string(i))));
    const std::optional<RawReply> reply = connection.read_reply();
    ASSERT_TRUE(reply.has_value()) << i;
    // The last reply has to announce the close, so a client knows not to send a fourth request;
    // the two before it carry no Connection value.
    EXPECT_EQ(reply->header("Connection"), i == 3 ? "close" : "") << i;
  }
  EXPECT_TRUE(connection.closed_by_server());
}

TEST_F(HttpServerTest, AClientThatClosesItsSendingSideStillGetsItsReply) {
  start(small_gate());
  RawHttpConnection connection(port);
  ASSERT_TRUE(connection.send(request("/last-words")));
  // The server now reads end of input while the reply may still be unsent. It must not take that
  // for a client that has gone.
  connection.finish_sending();
  const std::optional<RawReply> reply = connection.read_reply();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->body, "/last-words");
  EXPECT_TRUE(connection.closed_by_server());
}

TEST_F(HttpServerTest, StopClosesEveryHeldConnection) {
  ServerLimits settings = small_gate();
  // Both timeouts are far beyond the test's length, so it is stop() that closes the idle and the
  // half-sent connection.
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

// What the server answers at once never waits for a route worker: a cheap read
// goes out while every worker is held by a slow route.
TEST(HttpServerAtOnceTest, ACheapReadIsAnsweredWhileEveryRouteWorkerIsBusy) {
  ServerLimits settings = small_gate();  // two route workers
  std::promise<void> release;
  // A shared future lets both workers wait on the one promise, so a single set_value frees them
  // together.
  const std::shared_future<void> released = release.get_future().share();
  std::atomic<int> slow_started{0};
  HttpServer server(
      settings,
      [&](const WebRequest&) {
        // Counted before the wait, so a count of 2 means that both workers are inside the route.
        ++slow_started;
        released.wait();
        WebResponse response;
        response.set_content("slow", "text/plain");
        return response;
      },
      {}, {},
      [](const WebRequest& request, WebResponse& response) {
        // Returning false leaves the request to the route above, which is how /slow comes to
        // occupy a worker.
        if (request.path != "/cheap") return false;
        response.set_content("cheap", "text/plain");
        return true;
      });
  std::string error;
  ASSERT_TRUE(server.bind("127.0.0.1", 0, &error)) << error;
  std::thread serving([&] { server.run(); });
  // However the test ends: the slow routes end, then the server stops.
  struct Cleanup {
    std::promise<void>& release;
    HttpServer& server;
    std::thread& serving;
    ~Cleanup() {
      // The release comes first, because a worker still blocked in the route could not finish
      // while the server stops. On the normal path the promise is already set and set_value
      // throws, hence the catch. The object is declared after the server and the thread, so it is
      // destroyed before them.
      try {
        release.set_value();
      } catch (const std::future_error&) {  // released already
      }
      server.stop();
      serving.join();
    }
  } cleanup{release, server, serving};

  std::vector<std::unique_ptr<RawHttpConnection>> slow;
  for (int i = 0; i < 2; ++i) {
    slow.push_back(std::make_unique<RawHttpConnection>(server.port()));
    ASSERT_TRUE(slow.back()->send(request("/slow")));
  }
  // Waits at most 1000 * 5 ms = 5 s, so a worker that never starts fails the test instead of
  // hanging it.
  for (int waited = 0; slow_started < 2 && waited < 1000; ++waited) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(slow_started.load(), 2) << "both workers hold a slow route";
  const std::optional<RawReply> cheap = raw_exchange(server.port(), request("/cheap"));
  // Freed before the check on the cheap reply, which was fetched while both workers were still
  // blocked. The slow replies read below depend on it.
  release.set_value();
  ASSERT_TRUE(cheap.has_value());
  EXPECT_EQ(cheap->body, "cheap");
  for (auto& connection : slow) {
    const std::optional<RawReply> reply = connection->read_reply();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->body, "slow");
  }
}
