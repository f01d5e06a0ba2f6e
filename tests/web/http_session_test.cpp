/*
 * Runs HttpSession without the server around it, against a host that records what the session asks
 * for. The fixture accepts a loopback connection, hands the socket to a new session on the lane,
 * an io_context run by one thread, and gives the test the client end. The list of sessions is
 * touched on the lane while it runs; the test thread posts work there and waits before it looks at
 * the list.
 */
#include <atomic>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "raw_http_connection.h"
#include "web/http_session.h"
#include "web/session_host.h"

// A session served by a host of the test's own: what it asks of its host is
// all it may use.
namespace {

using namespace std::chrono_literals;

// Stands in for the server with three outcomes by path: /fast is answered at once, /events asks
// for an event stream, and any other path gets a text reply from the pool.
class FakeHost : public SessionHost {
 public:
  const ServerLimits& limits() const override { return limits_; }
  bool answer_at_once(const WebRequest& request, WebResponse& response) const override {
    if (request.path != "/fast") return false;
    response.set_content("at once", "text/plain");
    return true;
  }
  WebResponse answer(const WebRequest& request) const override {
    WebResponse response;
    if (request.path == "/events") {
      response.event_stream = EventStream::live;
      return response;
    }
    response.set_content("on the pool " + request.path, "text/plain");
    return response;
  }
  asio::thread_pool& route_pool() override { return pool_; }
  void log_access(const WebRequest& request, const WebResponse& response) const override {
    // The test thread reads the log while the session may still be adding to it, so both sides
    // take the lock; it is mutable because this method is const.
    std::lock_guard lock(mutex_);
    logged_.push_back(request.path + " " + std::to_string(response.status));
  }
  const WebHeaders& every_reply_headers() const override { return every_reply_headers_; }
  EventHub* event_hub() const override { return nullptr; }
  void hand_to_events(tcp::socket, EventStream, WebHeaders, std::string) override { ADD_FAILURE() << "no hub"; }
  void forget(Position position) override {
    // The list may hold the last reference to the session. The copy keeps it alive through the
    // erase, so that its destructor runs once the list is whole again and the position is no
    // longer in use.
    std::shared_ptr<HttpSession> last_owner = *position;  // let go after the list
    sessions.erase(position);
    ++forgotten;
  }

  std::vector<std::string> logged() const {
    std::lock_guard lock(mutex_);
    return logged_;
  }

  std::list<std::shared_ptr<HttpSession>> sessions;  // the lane's only
  std::atomic<int> forgotten{0};

 private:
  ServerLimits limits_;
  asio::thread_pool pool_{1};
  WebHeaders every_reply_headers_{{"X-Every-Reply", "yes"}};
  mutable std::mutex mutex_;
  mutable std::vector<std::string> logged_;
};

class HttpSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    acceptor_.open(tcp::v4());
    acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
    // Listening from here on lets a client connect before accept is called, so connect() can do
    // both ends in turn on one thread.
    acceptor_.listen();
    lane_thread_ = std::thread([this] { lane_.run(); });
  }

  void TearDown() override {
    asio::post(lane_, [this] {
      while (!host_.sessions.empty()) host_.sessions.front()->close();
    });
    // Without the guard, run() returns once the lane has nothing left to do. The closes were
    // posted before, so they still run, and the join then waits for them.
    busy_.reset();
    lane_thread_.join();
    host_.route_pool().join();
  }

  // A client connected to a new session of the fake host.
  std::unique_ptr<RawHttpConnection> connect() {
    auto client = std::make_unique<RawHttpConnection>(acceptor_.local_endpoint().port());
    tcp::socket socket = acceptor_.accept(lane_);
    asio::post(lane_, [this, socket = std::move(socket)]() mutable {
      auto session = std::make_shared<HttpSession>(host_, lane_, std::move(socket));
      // The session must know its place in the list before it starts, since it hands that place
      // back to forget() when it ends.
      session->listed_at(host_.sessions.insert(host_.sessions.end(), session));
      session->start();
    });
    return client;
  }

  // Returns once what the lane was doing is done: the close the client saw
  // is followed by the session leaving the list, in the same turn of the lane.
  void after_lane_work() {
    std::promise<void> done;
    asio::post(lane_, [&done] { done.set_value(); });
    done.get_future().wait();
  }

  // Declared before the lane, so it is destroyed after it and outlives whatever the lane still
  // holds.
  FakeHost host_;
  asio::io_context lane_{1};
  // Keeps run() from returning while no session has work, such as before the first connect().
  asio::executor_work_guard<asio::io_context::executor_type> busy_{lane_.get_executor()};
  tcp::acceptor acceptor_{lane_};
  std::thread lane_thread_;
};

TEST_F(HttpSessionTest, AnswersAtOnceOrOnThePoolInOrderAndLeavesTheListWhenDone) {
  const auto client = connect();
  ASSERT_TRUE(client->connected());
  // Both requests arrive together. /fast could be answered at once, but its reply has to wait
  // until the pool has finished /slow.
  ASSERT_TRUE(client->send("GET /slow HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                           "GET /fast HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
  const auto slow = client->read_reply();
  const auto fast = client->read_reply();
  ASSERT_TRUE(slow && fast);
  EXPECT_EQ(slow->body, "on the pool /slow");
  EXPECT_EQ(fast->body, "at once");
  EXPECT_EQ(fast->header("X-Every-Reply"), "yes");
  EXPECT_EQ(fast->header("Connection"), "close");
  EXPECT_TRUE(client->closed_by_server());
  EXPECT_EQ(host_.logged(), (std::vector<std::string>{"/slow 200", "/fast 200"}));
  after_lane_work();
  EXPECT_EQ(host_.forgotten, 1);
  EXPECT_TRUE(host_.sessions.empty());
}

// The route asks for a live stream while event_hub() gives null. The session must answer 404
// itself; handing the socket over would fail the test in hand_to_events().
TEST_F(HttpSessionTest, AnEventStreamWithoutAHubIsNotFound) {
  const auto client = connect();
  ASSERT_TRUE(client->send("GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  const auto reply = client->read_reply();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 404);
  EXPECT_EQ(reply->body, R"({"message":"Not Found"})");
  EXPECT_EQ(reply->header("Cache-Control"), "no-store");
}

}  // namespace
