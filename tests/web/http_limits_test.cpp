/*
 * Sends hand-written bytes to the controller's server and checks the status that comes back. The
 * requests travel through exchange(), or through a RawHttpConnection where the test needs several
 * replies or its own time limit, while this thread keeps handling events. Many of them name
 * /win/blue on purpose: if one were wrongly carried out, it would show up in window.wins once the
 * events are delivered.
 */
#include <gtest/gtest.h>

#include "raw_http_connection.h"
#include "web_test_fixture.h"

// Requests no browser sends, against the controller's real server: each gets
// its status (or the connection closes), nothing is recorded, and the server
// serves on.
namespace {

// Builds the sample before the server starts, so a win that slipped through would have a match to
// count in.
class HttpLimitsTest : public WebServerTest {
 protected:
  void SetUp() override {
    WebServerTest::SetUp();
    build_sample();
    start_server();
  }

  // Delivers the queued events after the reply, so that a command wrongly accepted would already
  // be in window.wins when the caller looks. The result is empty when no reply came.
  std::optional<RawReply> exchange(const std::string& bytes) {
    std::optional<RawReply> reply;
    pump_while([&, port = server->port()] { reply = raw_exchange(port, bytes); });
    deliver_events();
    return reply;
  }
};

// One request and the status it must get; the name is shown when the case fails.
struct LimitCase {
  std::string name;
  std::string request;
  int status;
};

TEST_F(HttpLimitsTest, OversizedMalformedAndUnknownRequestsGetTheirStatus) {
  const std::string host = "Host: 127.0.0.1\r\n";
  std::string huge_head = "GET /match/current HTTP/1.1\r\n" + host;
  // Forty lines of about 1,015 bytes make some 40 KB. Each line is far shorter than the 9,000
  // bytes of the case before, so what is refused here is the size of the whole head.
  for (int i = 0; i < 40; ++i) huge_head += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'f') + "\r\n";
  // The sizes and broken fields come first, then the paths. The gigabyte is announced but not
  // sent, so the answer has to come from the header alone. In the paths, %E0%A4 is the first two
  // bytes of a three-byte character, and %2e is a dot, so the last path spells "..".
  const std::vector<LimitCase> cases = {
      {"a URL of 9000 bytes", "GET /win/blue?" + std::string(9000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 414},
      {"a header line of 9000 bytes", "GET /win/blue HTTP/1.1\r\n" + host + "X-Big: " + std::string(9000, 'b') +
                                          "\r\n\r\n",
       431},
      {"40 KB of headers", huge_head + "\r\n", 431},
      {"an unknown method", "BREW /win/blue HTTP/1.1\r\n" + host + "\r\n", 405},
      {"a known method on a command", "DELETE /win/blue HTTP/1.1\r\n" + host + "\r\n", 405},
      {"a chunked body",
       "POST /win/blue HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 411},
      {"a body of a gigabyte announced", "GET /win/blue HTTP/1.1\r\n" + host + "Content-Length: 1000000000\r\n\r\n",
       413},
      {"a broken Content-Length", "GET /win/blue HTTP/1.1\r\n" + host + "Content-Length: 12abc\r\n\r\n", 400},
      {"an unknown HTTP version", "GET /win/blue HTTP/7.0\r\n" + host + "\r\n", 400},
      {"a method that is not a token", "GET/win/blue HTTP/1.1\r\n" + host + "\r\n", 400},
      {"a percent sign with no digits", "GET /team/%zz HTTP/1.1\r\n" + host + "\r\n", 404},
      {"a lone percent sign", "GET /matches/% HTTP/1.1\r\n" + host + "\r\n", 404},
      {"an encoded NUL", "GET /team/%00 HTTP/1.1\r\n" + host + "\r\n", 404},
      {"half a UTF-8 sequence", "GET /team/%E0%A4 HTTP/1.1\r\n" + host + "\r\n", 404},
      {"a percent-encoded command path", "GET /win/%zzblue HTTP/1.1\r\n" + host + "\r\n", 404},
      {"climbing out of the static folder", "GET /static/%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\n" + host + "\r\n", 404},
      {"two Host headers", "GET /win/blue HTTP/1.1\r\n" + host + "Host: evil.example\r\n\r\n", 400},
      {"an empty Host header", "GET /win/blue HTTP/1.1\r\nHost: \r\n\r\n", 400},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<RawReply> reply = exchange(c.request);
    ASSERT_TRUE(reply.has_value()) << "no reply";
    EXPECT_EQ(reply->status, c.status) << reply->body;
    // Checked after each case, so the trace names the request that recorded something.
    EXPECT_TRUE(window.wins.empty()) << "nothing is recorded";
  }
  // An ordinary read at the end shows that none of the cases stopped the server.
  const std::optional<RawReply> after = exchange("GET /match/current HTTP/1.1\r\n" + host + "\r\n");
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->status, 200);
}

TEST_F(HttpLimitsTest, TheGateAnswersAnUnknownMethodLikeTheRoutesAnswerAKnownOne) {
  // The two methods are answered in different places, yet status, Allow header and body must be
  // the same. Comparing parsed JSON leaves spacing out of it.
  for (const std::string method : {"BREW", "POST"}) {
    SCOPED_TRACE(method);
    const std::optional<RawReply> reply = exchange(method + " /undo HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 405);
    EXPECT_EQ(reply->header("Allow"), "GET");
    EXPECT_EQ(Json::parse(reply->body), (Json{{"message", "Method Not Allowed"}}));
  }
}

TEST_F(HttpLimitsTest, APayloadOnAGetIsSkippedAndTheConnectionStaysInStep) {
  RawHttpConnection connection(server->port());
  std::optional<RawReply> first;
  std::optional<RawReply> second;
  pump_while([&] {
    // The body looks like a command: it must never run as one.
    const std::string body = "GET /win/blue HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // The length is computed from the body, so the second real request begins on the byte after
    // it. All of it goes out in one send.
    connection.send("GET /match/current HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n" + body +
                    "GET /tournament/all HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    first = connection.read_reply();
    second = connection.read_reply();
  });
  deliver_events();
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(Json::parse(first->body)["match"]["scores"], Json::array({0, 0}));
  EXPECT_EQ(second->status, 200);
  // The second reply has to belong to /tournament/all. Had the body been taken for a request, this
  // would be the answer to /win/blue, and a win would be recorded.
  EXPECT_EQ(second->body, "{}");
  EXPECT_TRUE(window.wins.empty());
}

}  // namespace

namespace {

// Line ends of LF alone are refused as soon as they arrive, not at the deadline.
TEST_F(HttpLimitsTest, BareLineFeedsAreRefusedAtOnce) {
  // The first request uses bare LF throughout; the second has a single one, after the Host line,
  // between proper line ends.
  for (const std::string request : {"GET /win/blue HTTP/1.1\nHost: 127.0.0.1\n\n",
                                    "GET /win/blue HTTP/1.1\r\nHost: 127.0.0.1\n\r\n"}) {
    SCOPED_TRACE(request);
    RawHttpConnection connection(server->port());
    std::optional<RawReply> reply;
    pump_while([&] {
      connection.send(request);
      // Two seconds is less than the deadline, so a server that kept waiting for a proper end of
      // the head would give no reply in time.
      reply = connection.read_reply(std::chrono::seconds(2));  // the request deadline is 5 s
    });
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 400);
    EXPECT_EQ(reply->header("Connection"), "close");
  }
  deliver_events();
  EXPECT_TRUE(window.wins.empty());
}

}  // namespace
