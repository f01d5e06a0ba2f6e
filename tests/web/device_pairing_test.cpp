/*
 * Tests over HTTP who may send commands when only paired devices are let in. A DeviceRegistry in a
 * temporary folder issues one-time codes; a test posts a code to /pair, takes the token from the
 * cookie in the reply and sends it back with commands, while script tokens come straight from the
 * registry and travel as Bearer headers. Results are judged by the status and by what the window
 * recorded. The registry reads its time from clock_ms, so tests of expiry and of the limit on
 * tries move that value instead of waiting.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "web_test_fixture.h"

#include "app/access/device_registry.h"
#include "app/persistence/recovery_files.h"
#include "app/persistence/recovery_writer.h"
#include "app/persistence/tournament_file.h"
#include "base/file_io.h"

namespace {

// Includes the countdown commands, some with no parameters or not useful in the starting state:
// without a pairing the answer must be 401 all the same.
const std::vector<std::string> kCommands = {"/win/team1",         "/win/team2",
                                            "/win/blue",          "/win/red",
                                            "/sideswap",          "/undo",
                                            "/stream/refresh",    "/countdown/set?seconds=60",
                                            "/countdown/start",   "/countdown/pause",
                                            "/countdown/nudge",   "/countdown/clear"};

// The controller with "Paired devices only" on; requests from this test come
// from 127.0.0.1, so the loopback setting is off unless a test turns it on.
class DevicePairingTest : public WebServerTest {
 protected:
  void SetUp() override {
    WebServerTest::SetUp();
    ASSERT_TRUE(data_dir.isValid());
    registry_ = std::make_unique<DeviceRegistry>(data_dir.path().toStdString() + "/devices.json", Logger(),
                                                 [this] { return clock_ms.load(); });
    // The first flag admits paired devices only, the second lets requests from this machine
    // through without pairing.
    registry_->set_access({true, false});
    // A plain pointer for the fixture, set before the server starts; registry_ remains the owner.
    devices = registry_.get();
    build_sample();
    start_server();
  }

  HttpReply send(const std::string& method, const std::string& path, httplib::Headers headers = {},
                 const std::string& body = {}) {
    // Only a request with a body is marked as JSON; an empty body goes out without a content type.
    if (!body.empty()) headers.emplace("Content-Type", "application/json");
    HttpReply reply;
    const int port = server->port();
    pump_while([&] { reply = http_get(port, path, method, headers, body); });
    // Runs what the request left queued, so callers can check the window's records as soon as
    // send() returns.
    deliver_events();
    return reply;
  }

  // The default user agent is one that the server names "Chrome on Android 14", which several
  // tests expect as the device name.
  HttpReply pair_with(const std::string& code, const std::string& user_agent = "Mozilla/5.0 (Linux; Android 14) "
                                                                               "Chrome/126.0 Mobile Safari/537.36") {
    return send("POST", "/pair", {{"User-Agent", user_agent}}, Json{{"code", code}}.dump());
  }

  // The token in the reply's cookie.
  static std::string cookie_token(const HttpReply& reply) {
    const auto found = reply.headers.find("Set-Cookie");
    if (found == reply.headers.end()) return {};
    const std::string& cookie = found->second;
    const std::string prefix = "zentrel_device=";
    if (cookie.rfind(prefix, 0) != 0) return {};
    // Cuts from the end of the prefix to the first semicolon: in "zentrel_device=abc; Path=/" the
    // prefix is 15 long and the semicolon is at 18, which leaves 3 characters, "abc". With no
    // semicolon the count is huge and the rest of the text is taken.
    return cookie.substr(prefix.size(), cookie.find(';') - prefix.size());
  }

  std::string paired_token() {
    const HttpReply reply = pair_with(registry_->new_pairing_code());
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not compile
    // in a function that returns a string. After a failure the token may be empty.
    EXPECT_EQ(reply.status, 200) << reply.body << reply.error;
    return cookie_token(reply);
  }

  // Undos and the countdown are not part of this sum, so tests that need them check them
  // separately.
  int recorded() const { return static_cast<int>(window.wins.size()) + window.swaps + window.stream_refreshes; }

  QTemporaryDir data_dir;
  // In milliseconds. The start is far from 0, so a last_used_ms of 0 stands apart from any time
  // this clock gives.
  std::atomic<std::int64_t> clock_ms{1'700'000'000'000};
  // Declared after the folder and the clock, so it is destroyed before them; its file lies in that
  // folder and its lambda reads that clock.
  std::unique_ptr<DeviceRegistry> registry_;
};

TEST_F(DevicePairingTest, UnpairedCommandsAre401WithAMessageAndChangeNothing) {
  for (const std::string& path : kCommands) {
    SCOPED_TRACE(path);
    const HttpReply reply = send("GET", path, {{"Cookie", "zentrel_device=not-a-token"}});
    EXPECT_EQ(reply.status, 401) << reply.error;
    EXPECT_NE(reply.json().value("message", "").find("paired devices"), std::string::npos);
    const HttpReply bearer = send("GET", path, {{"Authorization", "Bearer not-a-token"}});
    EXPECT_EQ(bearer.status, 401);
  }
  EXPECT_EQ(recorded(), 0);
  EXPECT_EQ(window.undos, 0);
  EXPECT_EQ(tournament.get_current_match_data_json()["match"]["scores"], Json::array({0, 0}));
  EXPECT_FALSE(tournament.crew.countdown.set);
}

TEST_F(DevicePairingTest, PairedCookieAndBearerTokenAreRecordedAndRevokeTakesEffectAtOnce) {
  const HttpReply pairing = pair_with(registry_->new_pairing_code());
  ASSERT_EQ(pairing.status, 200) << pairing.body;
  EXPECT_EQ(pairing.json()["name"], "Chrome on Android 14");
  const std::string cookie = pairing.headers.find("Set-Cookie")->second;
  for (const char* attribute : {"; HttpOnly", "; SameSite=Strict", "; Path=/", "; Max-Age="}) {
    EXPECT_NE(cookie.find(attribute), std::string::npos) << attribute << " in " << cookie;
  }
  const std::string device_token = cookie_token(pairing);
  ASSERT_GE(device_token.size(), 43u);

  // Another cookie stands in front, so the token has to be looked up by name and not taken from
  // the start of the header.
  EXPECT_EQ(send("GET", "/win/blue", {{"Cookie", "theme=dark; zentrel_device=" + device_token}}).status, 200);
  const std::string script_token = registry_->new_script_token("Stream Deck");
  EXPECT_EQ(send("GET", "/win/red", {{"Authorization", "Bearer " + script_token}}).status, 200);
  EXPECT_EQ(window.wins, (std::vector<int>{0, 1}));

  // The phone was paired first and has index 0. Once it is gone, the script token moves up to
  // index 0, which is why the same expression further down revokes the script.
  registry_->revoke(registry_->devices()[0].id);
  EXPECT_EQ(send("GET", "/win/blue", {{"Cookie", "zentrel_device=" + device_token}}).status, 401);
  EXPECT_EQ(send("GET", "/sideswap", {{"Authorization", "Bearer " + script_token}}).status, 200);
  registry_->revoke(registry_->devices()[0].id);
  EXPECT_EQ(send("GET", "/sideswap", {{"Authorization", "Bearer " + script_token}}).status, 401);
  // Still the two wins from before the first revoke, so the refused requests left no trace.
  EXPECT_EQ(window.wins.size(), 2u);
  EXPECT_EQ(window.swaps, 1);
}

TEST_F(DevicePairingTest, UsedExpiredAndWrongCodesAreRefusedWithAClearMessage) {
  const std::string code = registry_->new_pairing_code();
  ASSERT_EQ(pair_with(code).status, 200);
  const HttpReply reused = pair_with(code);
  EXPECT_EQ(reused.status, 403);
  EXPECT_NE(reused.json()["message"].get<std::string>().find("already used"), std::string::npos);
  EXPECT_FALSE(reused.headers.count("Set-Cookie"));

  const std::string late = registry_->new_pairing_code();
  // One millisecond past the lifetime, so the code is certainly too old.
  clock_ms += DeviceRegistry::kCodeLifetimeMs + 1;
  const HttpReply expired = pair_with(late);
  EXPECT_EQ(expired.status, 403);
  EXPECT_NE(expired.json()["message"].get<std::string>().find("expired"), std::string::npos);

  const HttpReply wrong = pair_with("ZZZZ-ZZZZ");
  EXPECT_EQ(wrong.status, 403);
  EXPECT_NE(wrong.json()["message"].get<std::string>().find("not right"), std::string::npos);

  // Empty, not JSON, and a code that is a number: these are malformed requests and get 400, unlike
  // the 403 for a readable code that is not accepted.
  for (const std::string& body : {std::string(""), std::string("code=ABCD"), std::string(R"({"code": 5})")}) {
    EXPECT_EQ(send("POST", "/pair", {}, body).status, 400) << body;
  }
  // Only the very first pairing made a device; none of the refused tries added one.
  EXPECT_EQ(registry_->devices().size(), 1u);
}

TEST_F(DevicePairingTest, ThePhoneNamesItselfAndWithoutANameKeepsItsBrowsersOne) {
  const std::string agent = "Mozilla/5.0 (Linux; Android 14) Chrome/126.0 Mobile Safari/537.36";
  struct Case {
    // Kept as raw JSON text so that a missing member, null and escaped control characters can all
    // be put into the body. Control characters are dropped and outer blanks trimmed, which turns
    // the second case into "Anasphone"; 80 letters are cut to 60, and a blank name counts as none.
    std::string body_name;  // the "name" member as JSON text, or "" for none
    std::string name;
  };
  const std::vector<Case> cases = {
      {R"("Stage left phone")", "Stage left phone"},
      {R"("  Ana\u0007s\nphone\u0085 ")", "Anasphone"},
      {"\"" + std::string(80, 'n') + "\"", std::string(60, 'n')},
      {"", "Chrome on Android 14"},
      {"null", "Chrome on Android 14"},
      {R"(" \t ")", "Chrome on Android 14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body_name);
    // Six pairings happen without moving the clock and all succeed, so successful tries do not
    // bring on the refusal that follows five wrong ones.
    const std::string code = registry_->new_pairing_code();
    const std::string body = "{\"code\": \"" + code + "\"" + (c.body_name.empty() ? "" : ", \"name\": " + c.body_name) + "}";
    const HttpReply reply = send("POST", "/pair", {{"User-Agent", agent}}, body);
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.json()["name"], c.name);
    // A new device is added at the end of the list, so back() is the one just paired.
    EXPECT_EQ(registry_->devices().back().name, c.name);
  }
  // A name that is not text is refused, and the code stays unused.
  const std::string code = registry_->new_pairing_code();
  const HttpReply refused = send("POST", "/pair", {{"User-Agent", agent}}, Json{{"code", code}, {"name", 7}}.dump());
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(pair_with(code).status, 200);
}

TEST_F(DevicePairingTest, ThePageOffersTheBrowsersNameForPairing) {
  const HttpReply page = send("GET", "/", {{"User-Agent", "Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) "
                                                          "AppleWebKit/605.1.15 Version/17.5 Mobile/15E148 Safari/604.1"}});
  ASSERT_EQ(page.status, 200);
  // The raw string needs its own delimiter, x, because the text itself contains a closing bracket
  // followed by a quote, which would end a plain one.
  EXPECT_NE(page.body.find(R"x(value="Safari on iPhone (iOS 17.5)")x"), std::string::npos);
}

TEST_F(DevicePairingTest, SixthTryWithinAMinuteIsRefusedEvenWithTheRightCode) {
  const std::string code = registry_->new_pairing_code();
  // Five wrong codes, WRNG-0000 to WRNG-0004, each still get the ordinary 403; the limit starts
  // with the sixth try.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pair_with("WRNG-000" + std::to_string(i)).status, 403);
  const HttpReply limited = pair_with(code);
  EXPECT_EQ(limited.status, 429);
  EXPECT_NE(limited.json()["message"].get<std::string>().find("Wait a minute"), std::string::npos);
  EXPECT_TRUE(registry_->devices().empty());
  // After 60 seconds the same code works, so the limited try did not use it up and its lifetime is
  // longer than a minute.
  clock_ms += 60'000;
  EXPECT_EQ(pair_with(code).status, 200);
}

TEST_F(DevicePairingTest, LoopbackSettingLetsThisMachineThroughOnlyWhenOn) {
  EXPECT_EQ(send("GET", "/win/blue").status, 401);
  registry_->set_access({true, true});
  EXPECT_EQ(send("GET", "/win/blue").status, 200);
  // With pairing not required, the loopback flag no longer matters and the command goes through
  // although it is off.
  registry_->set_access({false, false});
  EXPECT_EQ(send("GET", "/win/red").status, 200);
  EXPECT_EQ(window.wins, (std::vector<int>{0, 1}));
}

TEST_F(DevicePairingTest, ReadsThePageAndPairingStatusStayOpen) {
  for (const std::string path : {"/", "/match/current", "/tournament/status", "/teams", "/schedule", "/pair/status"}) {
    EXPECT_EQ(send("GET", path).status, 200) << path;
  }
  const Json unpaired = send("GET", "/pair/status").json();
  EXPECT_EQ(unpaired, Json::parse(R"({"paired": false, "name": null, "paired_only": true})"));
  // Pairing itself does not count as use either: last_used_ms is still 0 at the end, after a
  // pairing and a status request with the token.
  const std::string token = paired_token();
  const Json paired = send("GET", "/pair/status", {{"Cookie", "zentrel_device=" + token}}).json();
  EXPECT_EQ(paired["paired"], true);
  EXPECT_EQ(paired["name"], "Chrome on Android 14");
  EXPECT_EQ(registry_->devices()[0].last_used_ms, 0) << "looking is not pressing";
}

TEST_F(DevicePairingTest, PairingIsRefusedFromOtherSitesAndOnlyByPost) {
  const std::string code = registry_->new_pairing_code();
  const HttpReply cross = send("POST", "/pair", {{"Sec-Fetch-Site", "cross-site"}}, Json{{"code", code}}.dump());
  EXPECT_EQ(cross.status, 403);
  const HttpReply by_get = send("GET", "/pair");
  EXPECT_EQ(by_get.status, 405);
  // The 405 reply names the method that is accepted, so a client can tell a wrong method from a
  // wrong path.
  EXPECT_EQ(by_get.headers.find("Allow")->second, "POST");
  EXPECT_EQ(pair_with(code).status, 200) << "the refused tries did not use the code";
}

TEST_F(DevicePairingTest, TokensReachNeitherTheTournamentFileNorTheRecoveryFile) {
  const std::string device_token = paired_token();
  const std::string script_token = registry_->new_script_token("curl");
  // Both tokens are used before anything is saved, so that whatever their use leaves behind would
  // be in the files searched below.
  ASSERT_EQ(send("GET", "/win/blue", {{"Cookie", "zentrel_device=" + device_token}}).status, 200);
  ASSERT_EQ(send("GET", "/win/blue", {{"Authorization", "Bearer " + script_token}}).status, 200);

  const std::string saved = save_to(tournament, data_dir.path().toStdString() + "/tournament.json", true);
  RecoveryWriter recovery(data_dir.path().toStdString(), Logger());
  recovery.record(static_cast<const TournamentFields&>(tournament), "tournament.json", false);
  // The read below needs a finished file, so the test waits until the recovery has been written.
  recovery.wait_until_written();
  const std::string recovery_path = RecoveryFolder::in(data_dir.path().toStdString()).latest;
  // The registry's own file is searched too: it has to recognise the tokens later without holding
  // them as plain text.
  for (const std::string& path : {saved, recovery_path, registry_->file_path()}) {
    SCOPED_TRACE(path);
    const std::string text = read_whole_file(path);
    EXPECT_EQ(text.find(device_token), std::string::npos);
    EXPECT_EQ(text.find(script_token), std::string::npos);
  }
}

}  // namespace
