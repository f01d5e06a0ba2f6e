/*
 * Calls the web server's small helpers directly, with no server running: the content type of a
 * path, the trimming rules, the access log and the listen address. Most checks are tables of input
 * and expected result. Two groups touch state of the whole process, standard output and the
 * environment, and put it back or clear it so that later tests do not see it.
 */
#include <fcntl.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "base/platform.h"
#include "web/access_log.h"
#include "web/content_types.h"
#include "web/listen_address.h"
#include "web/trimmed.h"

namespace {

TEST(ContentTypes, FollowTheExtensionInAnyLetterCase) {
  // Only what follows the last dot of the file name counts: "archive.tar.gz" is judged by "gz",
  // and the dot in "/dir.png/file" belongs to a folder. Unknown, empty and missing extensions all
  // get the general binary type.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/a/logo.png", "image/png"},          {"/a/LOGO.PNG", "image/png"},
      {"/a/Logo.Png", "image/png"},          {"hero.JPEG", "image/jpeg"},
      {"x.jpg", "image/jpeg"},               {"x.gif", "image/gif"},
      {"x.svg", "image/svg+xml"},            {"x.webp", "image/webp"},
      {"style.css", "text/css"},             {"notes.txt", "text/plain"},
      {"archive.tar.gz", "application/octet-stream"},
      {"no_extension", "application/octet-stream"},
      {"/dir.png/file", "application/octet-stream"},
      {"trailing.", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

// Each rule keeps what the others take: a Range part keeps a tab, a header
// value keeps a line end, a setting loses both.
TEST(Trimmed, EachRuleTakesOnlyItsOwnWhiteSpace) {
  struct Case {
    std::string text, spaces, blanks, white_space;
  };
  // Trimming stops at the first character outside the rule's set: " \t " loses its outer spaces to
  // the first rule, which leaves the tab, while the other two rules take everything.
  const std::vector<Case> cases = {
      {"  a b  ", "a b", "a b", "a b"},
      {"\t a \t", "\t a \t", "a", "a"},
      {"\r\n a\n", "\r\n a\n", "\r\n a\n", "a"},
      {" \va\f ", "\va\f", "\va\f", "a"},
      {" \t ", "\t", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trimmed_spaces(c.text), c.spaces) << c.text;
    EXPECT_EQ(trimmed_blanks(c.text), c.blanks) << c.text;
    EXPECT_EQ(trimmed_white_space(c.text), c.white_space) << c.text;
  }
}

WebRequest get_request(const std::string& from, const std::string& target) {
  WebRequest request;
  request.remote_addr = from;
  request.method = "GET";
  request.target = target;
  request.version = "HTTP/1.1";
  return request;
}

TEST(AccessLog, OneLinePerRequestWithControlBytesMadeVisible) {
  // The escape byte, the quote and the backslash must each come out as \x and two hex digits. A
  // bare quote would end the quoted request early, and a bare backslash could pass for the start
  // of an escape.
  const WebRequest request = get_request("192.168.1.20", "/team/\x1b[31mred\"quote\\");
  WebResponse response;
  response.status = 404;
  // 15 bytes, the size expected at the end of the line.
  response.body = "{\"message\":\"x\"}";
  std::tm moment{};
  // tm_year counts from 1900 and tm_mon from 0, so 125 and 2 mean March 2025.
  moment.tm_year = 125;
  moment.tm_mon = 2;
  moment.tm_mday = 5;
  moment.tm_hour = 19;
  moment.tm_min = 4;
  moment.tm_sec = 11;
  // Lets mktime() find out whether daylight saving applies. It reads the fields as local time, so
  // the expected text holds only if the log writes local time too.
  moment.tm_isdst = -1;
  const std::string line = access_log_line(request, response, std::mktime(&moment));
  EXPECT_EQ(line,
            "192.168.1.20 - - [05/Mar/2025 19:04:11] \"GET /team/\\x1B[31mred\\x22quote\\x5C HTTP/1.1\" 404 15\n");
}

// A run ended by a signal must leave every line it served in redirected output,
// so nothing may wait in stdio's buffer.
TEST(AccessLog, EveryLineReachesRedirectedOutputAtOnce) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string path = folder.filePath("stdout.txt").toStdString();
  // Text still buffered from earlier output would otherwise land in the file after the switch and
  // could upset the line count.
  std::fflush(stdout);
  // Keeps the real standard output open under another number, to be put back before the checks so
  // that their messages reach it.
  const int saved_stdout = ::dup(STDOUT_FILENO);
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  ::dup2(file, STDOUT_FILENO);
  const WebRequest request = get_request("127.0.0.1", "/match/current");
  WebResponse response;
  response.status = 200;
  for (int line = 0; line < 3; ++line) write_access_log(request, response);
  std::ifstream in(path);  // read before anything could flush stdio
  // The extra parentheses keep this from being read as the declaration of a function.
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ::dup2(saved_stdout, STDOUT_FILENO);
  ::close(saved_stdout);
  ::close(file);
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 3) << written;
  EXPECT_NE(written.find("\"GET /match/current HTTP/1.1\" 200 0\n"), std::string::npos) << written;
}

class ListenAddressTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a value set here cannot leak into a later test of the
  // same process.
  void TearDown() override {
    qunsetenv("ZENTREL_WEB_HOST");
    qunsetenv("ZENTREL_WEB_PORT");
  }
};

TEST_F(ListenAddressTest, DefaultsToEveryInterfaceOnPort8000) {
  // The shell that runs the tests may have set these.
  qunsetenv("ZENTREL_WEB_HOST");
  qunsetenv("ZENTREL_WEB_PORT");
  const ListenAddress address = listen_address_from_environment();
  EXPECT_EQ(address.host, "0.0.0.0");
  EXPECT_EQ(address.port, 8000);
}

TEST_F(ListenAddressTest, TheEnvironmentOverridesItAndBadValuesAreRefused) {
  qputenv("ZENTREL_WEB_HOST", "127.0.0.1");
  qputenv("ZENTREL_WEB_PORT", "18080");
  const ListenAddress address = listen_address_from_environment();
  EXPECT_EQ(address.host, "127.0.0.1");
  EXPECT_EQ(address.port, 18080);
  // 0 and 65536 lie just outside the valid ports 1 to 65535. "80a" and " 80" have a number in
  // them, but the whole text must be one.
  for (const char* bad : {"0", "65536", "80a", "", "-1", " 80"}) {
    SCOPED_TRACE(bad);
    if (on_windows && *bad == '\0') continue;  // Windows cannot hold an empty variable
    qputenv("ZENTREL_WEB_PORT", bad);
    EXPECT_THROW(listen_address_from_environment(), std::invalid_argument);
  }
  // A valid port again, so that the throw below can only come from the empty host.
  qputenv("ZENTREL_WEB_PORT", "8000");
  if (on_windows) return;  // an empty host cannot be set there
  qputenv("ZENTREL_WEB_HOST", "");
  EXPECT_THROW(listen_address_from_environment(), std::invalid_argument);
}

}  // namespace
