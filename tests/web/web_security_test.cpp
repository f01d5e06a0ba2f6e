/*
 * Sends requests with chosen headers to a running server and checks the status, the reply headers
 * and what happened to the tournament and the window. Most go through get_with; raw_exchange is
 * used where a client library would add a header or not send such bytes. A refused command has to
 * leave the game history and the window's counters as they were. The last test reads the page
 * itself and checks that its scripts and styles fit the policy it is sent with.
 */
#include <regex>

#include <QFile>

#include <gtest/gtest.h>

#include "raw_http_connection.h"
#include "web_test_fixture.h"

// The guard at work on the real server: which requests reach the routes, what
// a refusal looks like, and the headers of every reply.
namespace {

class WebSecurityTest : public WebServerTest {
 protected:
  void SetUp() override {
    WebServerTest::SetUp();
    build_sample();
    start_server();
    // Known only once the server has started, and needed for the Host header in `here`.
    port = server->port();
    here = "127.0.0.1:" + std::to_string(port);
  }

  // Sends a GET with these headers added; if they hold no Host, the client library fills in its
  // own. When the connection fails, only error is set, so callers check it before they look at the
  // status. deliver_events is called before the return, so callers read the window's counters
  // after it.
  HttpReply get_with(const std::string& path, const httplib::Headers& headers) {
    HttpReply reply;
    pump_while([&] {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(10);
      auto result = client.Get(path.c_str(), headers);
      if (!result) {
        reply.error = httplib::to_string(result.error());
        return;
      }
      reply.status = result->status;
      reply.body = result->body;
      reply.content_type = result->get_header_value("Content-Type");
      reply.headers = result->headers;
    });
    deliver_events();
    return reply;
  }

  int port = 0;
  std::string here;  // this server's own Host header
};

// What each kind of path answers to one set of request headers.
struct HeaderCase {
  std::string name;
  httplib::Headers headers;
  int command;  // "/win/blue"
  int read;     // "/match/current"
  int page;     // "/"
  int file;     // "/static/empty-graphic.png"
  int unknown;  // "/no/such/path"
};

TEST_F(WebSecurityTest, EveryHeaderCombinationReachesExactlyTheRoutesItMay) {
  // The same host with another port is another origin. Nothing has to listen there, since the
  // guard only compares the text.
  const std::string other_port = "http://127.0.0.1:" + std::to_string(port + 1);
  // A foreign Host gets 403 even for a path that does not exist, so the Host check comes before
  // the route lookup. A page of another site gets the usual 404 there: for it, only the command is
  // refused.
  const std::vector<HeaderCase> cases = {
      {"a tool without browser headers", {{"Host", here}}, 200, 200, 200, 200, 404},
      {"the remote page", {{"Host", here}, {"Sec-Fetch-Site", "same-origin"}, {"Origin", "http://" + here}}, 200,
       200, 200, 200, 404},
      {"the address typed in", {{"Host", here}, {"Sec-Fetch-Site", "none"}}, 200, 200, 200, 200, 404},
      {"localhost by name", {{"Host", "localhost:" + std::to_string(port)}}, 200, 200, 200, 200, 404},
      {"a page of another site", {{"Host", here}, {"Sec-Fetch-Site", "cross-site"}}, 403, 200, 200, 200, 404},
      {"a page on another port", {{"Host", here}, {"Sec-Fetch-Site", "same-site"}}, 403, 200, 200, 200, 404},
      {"a foreign Origin alone", {{"Host", here}, {"Origin", other_port}}, 403, 200, 200, 200, 404},
      {"an opaque Origin", {{"Host", here}, {"Origin", "null"}}, 403, 200, 200, 200, 404},
      {"a rebinding domain", {{"Host", "scores.attacker.example:" + std::to_string(port)}}, 403, 403, 403, 403, 403},
      {"a rebinding domain claiming the same origin",
       {{"Host", "attacker.example"}, {"Sec-Fetch-Site", "same-origin"}, {"Origin", "http://attacker.example"}},
       403, 403, 403, 403, 403},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // "/win/blue" comes last because it is the one path here that changes the tournament; the
    // games it adds are undone after the loop.
    const std::vector<std::pair<std::string, int>> expected = {{"/match/current", c.read},
                                                               {"/", c.page},
                                                               {"/static/empty-graphic.png", c.file},
                                                               {"/no/such/path", c.unknown},
                                                               {"/win/blue", c.command}};
    for (const auto& [path, status] : expected) {
      SCOPED_TRACE(path);
      // Size and counters are taken fresh before each request, so a change can be traced to this
      // path.
      const std::size_t games = tournament.game_history.size();
      window.forget_calls();
      const HttpReply reply = get_with(path, c.headers);
      ASSERT_EQ(reply.error, "");
      EXPECT_EQ(reply.status, status);
      if (status == 403) {
        EXPECT_EQ(reply.content_type, "application/json");
        EXPECT_FALSE(reply.json().value("message", "").empty()) << reply.body;
        EXPECT_EQ(window.ui_refreshes, 0) << "a refused command emits nothing";
        EXPECT_TRUE(window.wins.empty());
        EXPECT_EQ(tournament.game_history.size(), games);
      }
      // The counterpart to the checks above: an allowed command adds exactly one game, so the
      // route does work and an unchanged history after a 403 means something.
      if (path == "/win/blue" && status == 200) {
        EXPECT_EQ(tournament.game_history.size(), games + 1);
      }
    }
    // Keep the match open for the next case.
    while (!tournament.game_history.empty()) tournament.undo();
    window.set_button_states();
  }
}

TEST_F(WebSecurityTest, EveryCommandRouteIsGuarded) {
  for (const std::string path : {"/win/team1", "/win/team2", "/win/blue", "/win/red", "/sideswap", "/undo",
                                 "/stream/refresh"}) {
    SCOPED_TRACE(path);
    window.forget_calls();
    // The Host is this server's own, so the refusal comes from the site check alone.
    const HttpReply reply = get_with(path, {{"Host", here}, {"Sec-Fetch-Site", "cross-site"}});
    EXPECT_EQ(reply.status, 403);
    // The counters only count upwards, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(window.ui_refreshes + window.swaps + window.undos + window.stream_refreshes, 0);
    EXPECT_TRUE(window.wins.empty());
    EXPECT_FALSE(control.swapstate);
  }
}

TEST_F(WebSecurityTest, ARequestWithoutAHostHeaderIsServed) {
  std::optional<RawReply> reply;
  // Sent raw because the HTTP client would add a Host header by itself.
  pump_while([&] { reply = raw_exchange(port, "GET /win/blue HTTP/1.0\r\n\r\n"); });
  deliver_events();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->status, 200);
  // The command really ran: blue is recorded as team 0.
  EXPECT_EQ(window.wins, std::vector<int>{0});
}

TEST_F(WebSecurityTest, EveryReplyForbidsSniffingAndOnlyThePageCarriesItsPolicy) {
  const std::vector<std::pair<std::string, httplib::Headers>> requests = {
      {"/", {}},
      {"/match/current", {}},
      {"/win/blue", {}},
      {"/static/empty-graphic.png", {}},
      {"/no/such/path", {}},
      {"/schedule/abc", {}},
      {"/win/blue", {{"Sec-Fetch-Site", "cross-site"}}},
      {"/", {{"Host", "attacker.example"}}},
  };
  for (const auto& [path, headers] : requests) {
    SCOPED_TRACE(path + (headers.empty() ? "" : " with " + headers.begin()->first));
    const HttpReply reply = get_with(path, headers);
    ASSERT_EQ(reply.error, "");
    const auto nosniff = reply.headers.find("X-Content-Type-Options");
    ASSERT_NE(nosniff, reply.headers.end());
    EXPECT_EQ(nosniff->second, "nosniff");
    // "/" is in the list twice. Under a foreign Host it answers 403, and that reply must not carry
    // the headers of the page.
    const bool page = path == "/" && reply.status == 200;
    EXPECT_EQ(reply.headers.count("Content-Security-Policy"), page ? 1u : 0u);
    EXPECT_EQ(reply.headers.count("X-Frame-Options"), page ? 1u : 0u);
    if (page) {
      const std::string policy = reply.headers.find("Content-Security-Policy")->second;
      EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
      EXPECT_NE(policy.find("script-src 'self'"), std::string::npos) << policy;
      // "unsafe-inline" in the policy would allow inline scripts again and undo what script-src
      // 'self' forbids.
      EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos) << policy;
      EXPECT_EQ(reply.headers.find("X-Frame-Options")->second, "DENY");
    }
  }
  // The gate's own refusals and the library's parse errors too.
  for (const std::string& request : {std::string("BREW / HTTP/1.1\r\n\r\n"), std::string("GET / HTTP/9.9\r\n\r\n"),
                                    "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n"}) {
    // Cut short because one of the requests has a target of 9000 letters.
    SCOPED_TRACE(request.substr(0, 20));
    const std::optional<RawReply> reply = raw_exchange(port, request);
    ASSERT_TRUE(reply.has_value());
    // The statuses differ with the cause, 405 for the unknown method for instance, so any error
    // status will do here.
    EXPECT_GE(reply->status, 400);
    EXPECT_EQ(reply->header("X-Content-Type-Options"), "nosniff");
  }
}

// The page must run under its own policy: nothing inline that the policy
// forbids, and its script and styles served with types that survive nosniff.
TEST_F(WebSecurityTest, ThePageLoadsOnlyWhatItsPolicyAllows) {
  const HttpReply page = get("/");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.body.find("<style"), std::string::npos);
  // Looks for white space, then style or a name starting with "on", then "=". So " onclick="
  // matches, but " content=" does not, as its "on" does not follow the space.
  EXPECT_FALSE(std::regex_search(page.body, std::regex(R"(\s(style|on[a-z]+)=)"))) << "no inline styles or handlers";
  std::size_t at = 0;
  int scripts = 0;
  while ((at = page.body.find("<script", at)) != std::string::npos) {
    // The tag from "<script" up to its ">". It must load from /static/ or be a JSON block, which
    // browsers treat as data and do not run.
    const std::string tag = page.body.substr(at, page.body.find('>', at) - at);
    EXPECT_TRUE(tag.find(" src=\"/static/") != std::string::npos ||
                tag.find("type=\"application/json\"") != std::string::npos)
        << tag;
    ++scripts;
    // Moves past this match; without it, find would return the same tag forever.
    ++at;
  }
  EXPECT_EQ(scripts, 2);
  EXPECT_NE(page.body.find(R"(<link rel="stylesheet" href="/static/remote.css">)"), std::string::npos);

  for (const auto& [file, type] : {std::pair{"remote.js", "text/javascript"}, std::pair{"remote.css", "text/css"}}) {
    // Copies the real files from the source tree into the folder this server serves. copy returns
    // false if the target already exists, and then the test stops.
    ASSERT_TRUE(QFile::copy(QString(ZENTREL_SOURCE_DIR "/static/") + file,
                            QString::fromStdString(static_folder() + "/" + file)));
    const HttpReply reply = get(std::string("/static/") + file);
    EXPECT_EQ(reply.status, 200) << file;
    EXPECT_EQ(reply.content_type, type) << file;
  }
}

}  // namespace
