#include <chrono>

#include <QFile>

#include <gtest/gtest.h>

#include "web/page_renderer.h"
#include "web_test_fixture.h"

namespace {

// Would end the data block, start a script of its own and open an HTML comment if any part of it
// reached the page unescaped.
const std::string kHostileName = "</script><script>alert(1)</script><!--";

class ControllerPageTest : public WebServerTest {
 protected:
  // The base set-up and the sample come first, because the team must exist before it can be
  // changed. The change is made on a local Team and takes effect through edit_team().
  void SetUp() override {
    WebServerTest::SetUp();
    ids = build_sample();
    Team alpha = tournament.get_team(ids.alpha);
    alpha.name = kHostileName;
    alpha.tricode = "A&B";
    tournament.edit_team(alpha);
    start_server();
  }
  SampleIds ids;
};

// The JSON text given to the page script, in its data block.
std::string embedded_status(const std::string& page) {
  // Must match the template's tag character for character. Without a match the result is empty,
  // and Json::parse() in the caller then throws.
  const std::string start = R"(<script type="application/json" id="initial-status">)";
  const std::size_t from = page.find(start);
  if (from == std::string::npos) return "";
  const std::size_t end = page.find("</script>", from);
  return page.substr(from + start.size(), end - from - start.size());
}

TEST_F(ControllerPageTest, ServesThePageWithTheCurrentMatchEmbeddedSafely) {
  const HttpReply reply = get("/");
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.content_type, "text/html; charset=utf-8");
  EXPECT_NE(reply.body.find("<title>Zentrel remote</title>"), std::string::npos);

  // The script gets the view, value for value...
  const Json status = Json::parse(embedded_status(reply.body));
  EXPECT_EQ(status, tournament.get_current_match_data_json());
  EXPECT_EQ(status["teams"][0]["name"], kHostileName);
  // ...and the team name cannot end the script or open a comment anywhere in the page.
  EXPECT_EQ(reply.body.find("<script>alert(1)"), std::string::npos);
  // The search covers the whole page, so an HTML comment in the template itself would fail here
  // too.
  EXPECT_EQ(reply.body.find("<!--"), std::string::npos);
  // Shown as text, it is HTML-escaped.
  EXPECT_NE(reply.body.find("&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;&lt;!--"), std::string::npos);
}

// The server refuses such a Host before the page is made (see the guard's
// tests); the page escapes it all the same.
TEST_F(ControllerPageTest, TheHostNameIsEscapedToo) {
  WebRequest request;
  request.set_header("Host", "<img src=x onerror=alert(1)>");
  const std::string page = PageRenderer(resource_folder() + "/templates")
                               .render_controller_page(request, tournament.get_current_match_data_json());
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.find("<img src=x"), std::string::npos);
  EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
}

TEST_F(ControllerPageTest, AMissingTemplateIsAServerError) {
  // The ASSERT shows that the template was there and is now gone; otherwise the 500 would say
  // nothing about a missing template.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(resource_folder() + "/templates/web_controller.html")));
  const HttpReply reply = get("/");
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.body.find(resource_folder()), std::string::npos) << "no file paths in the reply";
}

TEST(JsonForScript, EscapesWhatCouldEndOrConfuseAScriptAndKeepsTheValue) {
  struct Case {
    std::string text;
    std::string escaped;  // the JSON text of {"v": text}
  };
  const std::vector<Case> cases = {
      {"</script>", R"({"v":"\u003c/script\u003e"})"},
      {"<!--", R"({"v":"\u003c!--"})"},
      {"Tom & Jerry", R"({"v":"Tom \u0026 Jerry"})"},
      {"a\u2028b\u2029c", R"({"v":"a\u2028b\u2029c"})"},
      {"Équipe \"ÉLAN\"", "{\"v\":\"Équipe \\\"ÉLAN\\\"\"}"},
      {"plain", R"({"v":"plain"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Json value = {{"v", c.text}};
    const std::string escaped = json_for_script(value);
    EXPECT_EQ(escaped, c.escaped);
    EXPECT_EQ(Json::parse(escaped), value);
  }
}

TEST(JsonForScript, ReplacesInvalidUtf8InsteadOfFailing) {
  // The byte FF cannot occur in UTF-8, so it becomes EF BF BD, the encoding of U+FFFD. The space
  // after each hex escape is needed: without it the b of "byte" would be read as one more hex
  // digit.
  const Json value = {{"v", std::string("bad \xff byte")}};
  EXPECT_EQ(json_for_script(value), "{\"v\":\"bad \xEF\xBF\xBD byte\"}");
}

}  // namespace
