/*
 * Sends HTTP requests to a running server and checks what it answers for files of the static
 * folder and for the logos of the two teams in play. The fixtures fill a temporary resource folder
 * and start the server, and the tests then compare status, headers and body. The logo tests add
 * their teams and matches only after the start, so the answers must follow the tournament as it
 * stands at the request.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "base/logger.h"

#include "raw_http_connection.h"

#include "web_test_fixture.h"

namespace {

class StaticFolderTest : public WebServerTest {
 protected:
  // The base SetUp() must come first: it checks the temporary folder and creates static/.
  // secret.txt goes beside static/, so a single ".." that got through would reach it.
  void SetUp() override {
    WebServerTest::SetUp();
    write_file("static/alpha.png", "\x89PNG alpha");
    write_file("static/LOGO.PNG", "\x89PNG upper");
    write_file("static/Photo.Jpg", "JPEG bytes");
    // Bait for "/staticfoo.png": a prefix check without the slash would cut that path down to this
    // file's name.
    write_file("static/foo.png", "\x89PNG foo");
    write_file("static/qorvi.ico", "ICO bytes");
    write_file("static/sub/inner.txt", "inner");
    write_file("secret.txt", "TOP SECRET");
    start_server();
  }
};

TEST_F(StaticFolderTest, ServesFilesWithTheTypeOfTheirExtensionInAnyCase) {
  struct Case {
    std::string path, body, type;
  };
  // %61 is "a", so that path names alpha.png once it is decoded.
  const std::vector<Case> cases = {
      {"/static/alpha.png", "\x89PNG alpha", "image/png"},
      {"/static/LOGO.PNG", "\x89PNG upper", "image/png"},
      {"/static/Photo.Jpg", "JPEG bytes", "image/jpeg"},
      {"/static/sub/inner.txt", "inner", "text/plain"},
      {"/static/%61lpha.png", "\x89PNG alpha", "image/png"},
      {"/static/qorvi.ico", "ICO bytes", "image/x-icon"},
      {"/favicon.ico", "ICO bytes", "image/x-icon"},  // the program's icon, where browsers look for one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const HttpReply reply = get(c.path);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, c.body);
    EXPECT_EQ(reply.content_type, c.type);
  }
}

TEST_F(StaticFolderTest, NothingOutsideTheFolderIsServed) {
  // The full path of the secret, for the cases where an absolute path follows the prefix;
  // substr(1) drops the first character because %2f already stands for the slash.
  const std::string secret = resource_folder() + "/secret.txt";
  const std::vector<std::string> paths = {
      "/static/../secret.txt",
      "/static/%2e%2e/secret.txt",
      "/static/%2E%2E/secret.txt",
      "/static/..%2fsecret.txt",
      "/static/%2e%2e%2fsecret.txt",
      "/static/sub/../../secret.txt",
      "/static/sub/%2e%2e/%2e%2e/secret.txt",
      "/static/./../secret.txt",
      "/static/" + secret,
      "/static/%2f" + secret.substr(1),
      "/static/../static/../secret.txt",
      "/staticfoo.png",
      "/static",
      "/static/",
      "/static/missing.png",
      "/secret.txt",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const HttpReply reply = get(path);
    // Tells a lost connection from a refusal: without a reply the status is 0 and the body empty,
    // and the two body checks would pass.
    ASSERT_EQ(reply.error, "");
    EXPECT_TRUE(reply.status == 404 || reply.status == 400) << reply.status;
    EXPECT_EQ(reply.body.find("SECRET"), std::string::npos);
    EXPECT_EQ(reply.body.find("foo"), std::string::npos);
  }
}

TEST_F(StaticFolderTest, RangesAreServedOnlyToThisMachineAndManyPartsAreRefused) {
  struct Case {
    std::string name, host, range;
    int status;
    std::string body_part, content_range;
  };
  // alpha.png is 10 bytes long, so its last byte is number 9: "bytes=-5" means 5 to 9, and
  // "bytes=10-" starts just past the end. With two parts the ranges stand inside the body, so no
  // Content-Range is expected in the header.
  const std::vector<Case> cases = {
      {"the first bytes", "127.0.0.1", "bytes=0-4", 206, "\x89PNG ", "bytes 0-4/10"},
      {"the last bytes", "127.0.0.1", "bytes=-5", 206, "alpha", "bytes 5-9/10"},
      {"two parts", "127.0.0.1", "bytes=0-0, 5-9", 206, "Content-Range: bytes 5-9/10\r\n\r\nalpha", ""},
      {"six parts", "127.0.0.1", "bytes=0-0,1-1,2-2,3-3,4-4,5-5", 416, "", "bytes */10"},
      {"past the end", "127.0.0.1", "bytes=10-", 416, "", "bytes */10"},
      {"not bytes", "127.0.0.1", "lines=1-2", 416, "", "bytes */10"},
      // The guard answers first, whatever the range.
      {"another host name", "evil.example", "bytes=99-", 403, "not a name of this machine", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<RawReply> reply;
    // The port is read on this thread, before the worker starts. The worker can fill `reply` by
    // reference because pump_while() returns only when it is done.
    pump_while([&, port = server->port()] {
      reply = raw_exchange(port, "GET /static/alpha.png HTTP/1.1\r\nHost: " + c.host + "\r\nRange: " + c.range +
                                     "\r\n\r\n");
    });
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, c.status);
    // An empty body_part is found in every body, so those cases check only status and header.
    EXPECT_NE(reply->body.find(c.body_part), std::string::npos) << reply->body;
    EXPECT_EQ(reply->header("Content-Range"), c.content_range);
  }
}

class LogoRouteTest : public WebServerTest {
 protected:
  void SetUp() override {
    WebServerTest::SetUp();
    start_server();
  }
  void expect_logo(const std::string& index, const std::string& body, const std::string& type) {
    SCOPED_TRACE("team index " + index);
    const HttpReply reply = get("/match/current/team/" + index + "/logo_small");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, body);
    EXPECT_EQ(reply.content_type, type);
  }
  // Must stay the same bytes as WebServerTest::SetUp() writes to static/empty-graphic.png.
  const std::string blank = "\x89PNG blank";
};

TEST_F(LogoRouteTest, ServesTheCurrentTeamsLogosAndTheBlankImageOtherwise) {
  build_sample();  // Alpha (alpha.png) vs Bravo (BRAVO.PNG) in play
  expect_logo("0", "\x89PNG alpha", "image/png");
  expect_logo("1", "\x89PNG bravo", "image/png");
  expect_logo("%30", "\x89PNG alpha", "image/png");  // the path is decoded first
  // Only the exact texts "0" and "1" name a side. A lenient number parser would take "00", "+0" or
  // "-0" for 0; "%20" decodes to a space.
  for (const std::string index : {"2", "00", "01", "-0", "+0", "-1", "a", "%20"}) expect_logo(index, blank, "image/png");
}

TEST_F(LogoRouteTest, AMissingLogoFileGivesTheBlankImage) {
  build_sample();
  // The first match is a best of 3, so two wins for side 0 end it and the next match comes into
  // play.
  tournament.game_complete(0);
  tournament.game_complete(0);  // Charlie (file missing) vs Delta (empty file) in play
  expect_logo("0", blank, "image/png");
  expect_logo("1", "", "image/png");  // an empty file is still a regular file
}

TEST_F(LogoRouteTest, WithoutAnyMatchBothSidesGetTheBlankImage) {
  expect_logo("0", blank, "image/png");
  expect_logo("1", blank, "image/png");
}

TEST_F(LogoRouteTest, AMissingBlankImageIsAServerErrorLoggedOnOneLine) {
  // Nothing writes gone.png, so the fallback itself cannot be read.
  tournament.blank_image = static_folder() + "/gone.png";
  const std::string log = resource_folder() + "/zentrel.log";
  log_file.open(log);
  // The decoded path holds a line feed; the log record must not.
  const HttpReply reply = get("/match/current/team/%0Azentrel_main - CRITICAL - forged/logo_small");
  log_file.close();
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.json(), (Json{{"message", "Internal Server Error"}}));
  std::ifstream file(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  // A line feed written as it is would give a second line here. The check is fatal because
  // lines[0] is read next.
  ASSERT_EQ(lines.size(), 1u);
  // rfind() with position 0 looks only at the start of the line, so this is a prefix test.
  EXPECT_EQ(lines[0].rfind("zentrel_main - ERROR - Web request /match/current/team/%0Azentrel_main", 0), 0u)
      << lines[0];
}

}  // namespace
