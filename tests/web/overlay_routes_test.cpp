/*
 * Exercises the overlay pages, theme files, team logos and state JSON over real HTTP against a
 * server started for each test. The fixture fills a resource folder and a sample tournament first;
 * tests then send requests, change the match through routes such as "/win/blue", or edit files and
 * the tournament directly, and look at the next reply. The last test also calls the state builders
 * without HTTP, to compare their text with what the server sends.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "support/test_helpers.h"
#include "web/overlay_logos.h"
#include "web/overlay_state.h"
#include "web_test_fixture.h"

namespace {

// The overlays over the sample tournament, with the shipped default theme and
// a second theme "plain" that has a stylesheet and its own scoreboard page.
class OverlayRoutesTest : public WebServerTest {
 protected:
  // Theme files and the sample matches are in place before start_server, so the first request
  // already finds them.
  void SetUp() override {
    WebServerTest::SetUp();
    for (const char* file : {"overlay.css", "scoreboard.html", "schedule.html", "standings.html"}) {
      // Read and copied as binary, so the served theme has the shipped bytes with no line ending
      // translated.
      std::ifstream shipped(std::string(ZENTREL_SOURCE_DIR "/overlays/default/") + file, std::ios::binary);
      std::ostringstream bytes;
      bytes << shipped.rdbuf();
      write_file(std::string("overlays/default/") + file, bytes.str());
    }
    write_file("overlays/plain/overlay.css", "body { color: plain; }");
    // The page is nothing but its three placeholders, so a reply shows exactly what was filled in
    // for each.
    write_file("overlays/plain/scoreboard.html", "<p>plain {{theme}} {{page}} {{stylesheet}}</p>");
    write_file("secret.txt", "TOP SECRET");
    ids = build_sample();
    start_server();
  }

  // Connects to the loopback address but claims another host name in the header. Only status and
  // body are copied, so content type and headers of this reply cannot be checked; when the request
  // itself fails, a default reply comes back and the caller's status check reports it.
  HttpReply get_with_host(const std::string& path, const std::string& host) {
    httplib::Client client("127.0.0.1", server->port());
    const auto result = client.Get(path.c_str(), httplib::Headers{{"Host", host}});
    HttpReply reply;
    if (!result) return reply;
    reply.status = result->status;
    reply.body = result->body;
    return reply;
  }

  // EXPECT is used because ASSERT needs a function returning void; after a bad status the body is
  // therefore still parsed. The result is a temporary, so callers copy the part they want to keep.
  Json state() {
    const HttpReply reply = get("/overlay/state");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.content_type, "application/json");
    return reply.json();
  }

  SampleIds ids;
};

// An absent header reads as empty text, which makes a comparison fail with a readable message
// instead of dereferencing the end iterator.
std::string header(const HttpReply& reply, const std::string& name) {
  const auto found = reply.headers.find(name);
  return found == reply.headers.end() ? std::string() : found->second;
}

TEST_F(OverlayRoutesTest, PagesAreHtmlUnderAStrictPolicyWithTheirScriptAndStylesheetApart) {
  for (const std::string page : {"scoreboard", "schedule", "standings"}) {
    SCOPED_TRACE(page);
    const HttpReply reply = get("/overlay/" + page);
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.content_type, "text/html; charset=utf-8");
    EXPECT_EQ(header(reply, "Cache-Control"), "no-store");
    const std::string policy = header(reply, "Content-Security-Policy");
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;
    // The semicolon is part of the search: it proves that 'self' is the last source in the
    // directive, so nothing can have been added after it.
    EXPECT_NE(policy.find("script-src 'self';"), std::string::npos) << policy;
    EXPECT_NE(policy.find("style-src 'self';"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("unsafe"), std::string::npos) << policy;
    EXPECT_NE(reply.body.find("<script src=\"/static/overlay.js\""), std::string::npos);
    EXPECT_NE(reply.body.find("href=\"/overlay/theme/default/overlay.css\""), std::string::npos);
    EXPECT_EQ(reply.body.find("<style"), std::string::npos);
    EXPECT_EQ(reply.body.find(" style="), std::string::npos);
    // The only script element with content is the state as data.
    EXPECT_NE(reply.body.find("<script type=\"application/json\" id=\"overlay-state\">{\"scoreboard\""),
              std::string::npos);
  }
  const HttpReply stylesheet = get("/overlay/theme/default/overlay.css");
  EXPECT_EQ(stylesheet.status, 200);
  EXPECT_EQ(stylesheet.content_type, "text/css");
  EXPECT_EQ(get("/overlay/scoreboard", "POST").status, 405);
}

TEST_F(OverlayRoutesTest, EveryOverlayRouteAnswersOnlyToThisMachinesNames) {
  const std::string here = "127.0.0.1:" + std::to_string(server->port());
  // A logo URL taken from the state is one that answers 200, so the 403 below can only come from
  // the host name.
  const std::string logo = state()["scoreboard"]["blue"]["logo"];
  for (const std::string& path : {std::string("/overlay/scoreboard"), std::string("/overlay/state"),
                                 std::string("/overlay/theme/default/overlay.css"), logo}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(get_with_host(path, here).status, 200);
    EXPECT_EQ(get_with_host(path, "localhost").status, 200);
    const HttpReply refused = get_with_host(path, "scores.attacker.example");
    EXPECT_EQ(refused.status, 403);
    // Alpha plays in the match on air, so its name in a refusal would mean that tournament data
    // got out with it.
    EXPECT_EQ(refused.body.find("Alpha"), std::string::npos);
  }
}

TEST_F(OverlayRoutesTest, ThemeNamesOutsideTheOverlaysFolderAreRefused) {
  // The folder holds a complete stylesheet and page, so a 404 through the link means the target
  // was refused, not that a file was lacking.
  const std::string outside = resource_folder() + "/outside";
  write_file("outside/overlay.css", "outside");
  write_file("outside/scoreboard.html", "outside page");
  // Without links (Windows: see symbolic_links_unavailable) their names are merely missing.
  if (!symbolic_links_unavailable()) {
    std::filesystem::create_symlink(outside, resource_folder() + "/overlays/linked");
    std::filesystem::create_symlink(resource_folder() + "/secret.txt", resource_folder() + "/overlays/plain/leak.css");
  }
  struct Case {
    std::string path;
    int status;
  };
  // Two kinds of refusal: 400 for a name that is not acceptable as written or once decoded (%2e%2e
  // is "..", %2F a slash, %5C a backslash), and 404 for a well-formed name that leads to no file
  // within the theme's reach, links included.
  const std::vector<Case> cases = {
      {"/overlay/scoreboard?theme=..", 400},
      {"/overlay/scoreboard?theme=%2e%2e", 400},
      {"/overlay/scoreboard?theme=.", 400},
      {"/overlay/scoreboard?theme=", 400},
      {"/overlay/scoreboard?theme=.hidden", 400},
      {"/overlay/scoreboard?theme=plain%2F..", 400},
      {"/overlay/scoreboard?theme=..%2Fsecret.txt", 400},
      {"/overlay/scoreboard?theme=a%5Cb", 400},
      {"/overlay/scoreboard?theme=%2Ftmp", 400},
      {"/overlay/scoreboard?theme=%3Cscript%3E", 400},
      {"/overlay/scoreboard?theme=missing", 404},
      {"/overlay/scoreboard?theme=linked", 404},
      {"/overlay/standings?theme=linked", 404},
      {"/overlay/theme/linked/overlay.css", 404},
      {"/overlay/theme/../secret.txt", 400},
      {"/overlay/theme/%2e%2e/secret.txt", 400},
      {"/overlay/theme/default/../../secret.txt", 400},
      {"/overlay/theme/default/%2e%2e%2f%2e%2e%2fsecret.txt", 400},
      {"/overlay/theme/default/.hidden", 400},
      {"/overlay/theme/default/", 400},
      {"/overlay/theme/plain/leak.css", 404},
      {"/overlay/theme/plain/missing.css", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const HttpReply reply = get(c.path);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.content_type, "application/json");
    // Checked before reply.json() parses the body, so a reply that is no JSON ends the test with
    // its text shown.
    ASSERT_TRUE(Json::accept(reply.body)) << reply.body;
    EXPECT_FALSE(reply.json().value("message", "").empty());
    EXPECT_EQ(reply.body.find("SECRET"), std::string::npos);
    // Both files in the linked folder contain this word, so finding it would mean that one was
    // served. An error message must not use the word either.
    EXPECT_EQ(reply.body.find("outside"), std::string::npos);
    // Meant for the %3Cscript%3E case: the decoded theme name must not come back as markup in the
    // message.
    EXPECT_EQ(reply.body.find("<script>"), std::string::npos);
  }
}

TEST_F(OverlayRoutesTest, ThemeParameterPicksAThemeAndEditsShowAtTheNextLoad) {
  EXPECT_EQ(get("/overlay/scoreboard?theme=plain").body,
            "<p>plain plain scoreboard /overlay/theme/plain/overlay.css</p>");
  // A page the theme leaves out comes from the shipped default, with the theme's stylesheet.
  const HttpReply schedule = get("/overlay/schedule?theme=plain");
  EXPECT_EQ(schedule.status, 200);
  EXPECT_NE(schedule.body.find("data-list=\"schedule\""), std::string::npos);
  EXPECT_NE(schedule.body.find("/overlay/theme/plain/overlay.css"), std::string::npos);

  // The same server keeps running, so the new text can only show if the files are read again for
  // the next request.
  write_file("overlays/plain/scoreboard.html", "<p>edited</p>");
  write_file("overlays/plain/overlay.css", "body { color: edited; }");
  EXPECT_EQ(get("/overlay/scoreboard?theme=plain").body, "<p>edited</p>");
  EXPECT_EQ(get("/overlay/theme/plain/overlay.css").body, "body { color: edited; }");
  EXPECT_EQ(header(get("/overlay/theme/plain/overlay.css"), "Cache-Control"), "no-store");
}

TEST_F(OverlayRoutesTest, StateShowsTheMatchOnAirWithSidesScoresAndThePlaceholder) {
  Json board = state()["scoreboard"];
  EXPECT_EQ(board["number"], 1);
  EXPECT_EQ(board["best_of_text"], "Best of 3");
  EXPECT_EQ(board["blue"]["name"], "Alpha");
  EXPECT_EQ(board["blue"]["tricode"], "ALP");
  EXPECT_EQ(board["red"]["name"], "Bravo");
  EXPECT_EQ(board["blue"]["score"], 0);

  // Alpha is blue and gets the point; after the swap it stands on red and its score moves along,
  // giving blue 0 and red 1.
  ASSERT_EQ(get("/win/blue").status, 200);
  ASSERT_EQ(get("/sideswap").status, 200);
  board = state()["scoreboard"];
  EXPECT_EQ(board["swapped"], true);
  EXPECT_EQ(board["blue"]["name"], "Bravo");
  EXPECT_EQ(board["red"]["name"], "Alpha");
  EXPECT_EQ(board["red"]["score"], 1);
  EXPECT_EQ(board["blue"]["score"], 0);

  // Through to the third match, whose second team is still to be decided.
  ASSERT_EQ(get("/sideswap").status, 200);
  // With the sides swapped back, blue is Alpha again: its second win makes 2-0 and decides the
  // best of 3, so the next win counts for match two.
  ASSERT_EQ(get("/win/blue").status, 200);
  ASSERT_EQ(get("/win/red").status, 200);  // Charlie - Delta, best of 1
  // Kept in a local because the references to schedule and standings below point into it.
  const Json full = state();
  board = full["scoreboard"];
  EXPECT_EQ(board["number"], 3);
  EXPECT_EQ(board["red"]["name"], "TBD");
  EXPECT_EQ(board["red"]["placeholder"], true);
  EXPECT_EQ(board["blue"]["placeholder"], false);

  const Json& schedule = full["schedule"];
  ASSERT_EQ(schedule.size(), 3u);
  // Alpha's two wins, one before and one after the swaps, both count for the first team.
  EXPECT_EQ(schedule[0]["scores"], Json::array({2, 0}));
  EXPECT_EQ(schedule[0]["finished"], true);
  EXPECT_EQ(schedule[0]["current"], false);
  EXPECT_EQ(schedule[1]["teams"][1]["name"], "Delta");
  EXPECT_EQ(schedule[2]["current"], true);
  EXPECT_EQ(schedule[2]["finished"], false);
  EXPECT_EQ(schedule[2]["teams"][1]["tricode"], "TBD");

  // The standings as the label files have them: no placeholder, most points first.
  const Json& standings = full["standings"];
  // Four entries for Alpha, Bravo, Charlie and Delta; the undecided team of match three has none.
  ASSERT_EQ(standings.size(), 4u);
  EXPECT_EQ(standings[0]["name"], "Alpha");
  EXPECT_EQ(standings[0]["position"], 1);
  EXPECT_EQ(standings[1]["name"], "Delta");
  for (const Json& entry : standings) EXPECT_NE(entry["name"], "TBD");
}

TEST_F(OverlayRoutesTest, AnEmptyScheduleShowsNoScoreboard) {
  tournament.clear_matches_and_game_history();
  window.set_button_states();
  const Json empty = state();
  EXPECT_TRUE(empty["scoreboard"].is_null());
  EXPECT_EQ(empty["schedule"], Json::array());
  // The page must still load when its embedded state has null for the scoreboard.
  EXPECT_EQ(get("/overlay/scoreboard").status, 200);
}

TEST_F(OverlayRoutesTest, LogoUrlsChangeWithTheContentAndAreKeptForGoodOnlyThen) {
  const std::string url = state()["scoreboard"]["blue"]["logo"];
  // rfind from position 0 is a prefix test: the path and team id are fixed, while the version
  // after "?v=" is left open.
  ASSERT_EQ(url.rfind("/overlay/logo/" + ids.alpha + "?v=", 0), 0u) << url;
  HttpReply logo = get(url);
  EXPECT_EQ(logo.status, 200);
  EXPECT_EQ(logo.body, "\x89PNG alpha");
  EXPECT_EQ(logo.content_type, "image/png");
  // 31536000 seconds are 365 days. Keeping a reply that long works because new content gets a new
  // URL, as the next steps show.
  EXPECT_EQ(header(logo, "Cache-Control"), "public, max-age=31536000, immutable");

  write_file("static/alpha.png", "\x89PNG alpha, new and longer");
  const std::string changed = state()["scoreboard"]["blue"]["logo"];
  EXPECT_NE(changed, url);
  EXPECT_EQ(get(changed).body, "\x89PNG alpha, new and longer");
  // The old URL gets today's logo, but not to keep.
  logo = get(url);
  EXPECT_EQ(logo.body, "\x89PNG alpha, new and longer");
  // A browser may store a no-cache reply but must ask again before using it, so a version that no
  // longer matches cannot pin the wrong picture.
  EXPECT_EQ(header(logo, "Cache-Control"), "no-cache");

  // Missing and empty logos are the blank image; an unknown team is not found.
  const Json schedule = state()["schedule"];
  EXPECT_EQ(get(schedule[1]["teams"][0]["logo"]).body, "\x89PNG blank");
  EXPECT_EQ(get(schedule[1]["teams"][1]["logo"]).body, "\x89PNG blank");
  EXPECT_EQ(get("/overlay/logo/no-such-team").status, 404);
}

// The served state keeps each schedule entry's text from one build to the
// next: after every kind of change it is still, byte for byte, the state built
// afresh, for "/overlay/state" and the overlay events alike.
TEST_F(OverlayRoutesTest, KeptScheduleTextsFollowEveryChange) {
  // Edits a copy and hands it back through edit_team, so the rename goes the way of an ordinary
  // edit.
  const auto rename = [this](const std::string& id, const std::string& name) {
    Team team = tournament.get_team(id);
    team.name = name;
    tournament.edit_team(team);
  };
  // The steps build on each other, so their order matters. Alpha wins once on blue, the swap puts
  // it on red, and the red win is then its second, which decides the best of 3 until undo takes it
  // back. An ASSERT failing inside a step leaves only that lambda, and the comparisons still run.
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"as built", [] {}},
      {"a win", [this] { ASSERT_EQ(get("/win/blue").status, 200); }},
      {"sides swapped", [this] { ASSERT_EQ(get("/sideswap").status, 200); }},
      {"the match decided", [this] { ASSERT_EQ(get("/win/red").status, 200); }},
      {"undone", [this] { ASSERT_EQ(get("/undo").status, 200); }},
      {"a logo replaced on disk", [this] { write_file("static/alpha.png", "\x89PNG alpha, replaced"); }},
      {"the blank image replaced", [this] { write_file("static/empty-graphic.png", "\x89PNG blank, replaced"); }},
      {"a team renamed", [&] { rename(ids.delta, "Delta Force"); }},
      {"a match removed", [this] { tournament.delete_match(ids.match2); }},
  };
  // These two live through all the steps, so whatever they keep from one build is there to go
  // stale in the next.
  OverlayLogos logos;
  OverlayScheduleTexts kept;
  for (const auto& [step, change] : steps) {
    SCOPED_TRACE(step);
    change();
    // Made anew for each step, so the expected text owes nothing to earlier builds.
    OverlayLogos fresh;
    // The dump arguments matter for a byte comparison: -1 writes compact JSON, false leaves
    // non-ASCII characters unescaped, and replace puts U+FFFD in place of invalid UTF-8 instead of
    // throwing.
    const std::string afresh =
        overlay_state(tournament, control.swapstate.load(), fresh).dump(-1, ' ', false, Json::error_handler_t::replace);
    EXPECT_EQ(get("/overlay/state").body, afresh);
    EXPECT_EQ(overlay_state_text(tournament, control.swapstate.load(), logos, kept).whole(), afresh);
  }
}

}  // namespace
