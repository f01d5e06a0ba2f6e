/*
 * Checks who may send commands over the web interface and under which name a device appears.
 * Requests are built by hand and passed straight to the functions, without a server or a socket,
 * so any peer address can be tried. The first tests follow a request from its token through the
 * loopback rule to the permit, which joins both with the registry's settings. The others cover the
 * text side: the access log line, and device names taken from a user agent or typed by a person.
 */
#include "web/command_access.h"

#include <gtest/gtest.h>

#include "app/access/device_registry.h"
#include "web/access_log.h"
#include "web/device_name.h"

namespace {

// Only the address and the headers differ between tests; the path is a command's, and it has no
// query, so target and path are equal.
WebRequest request_from(const std::string& address, WebHeaders headers = {}) {
  WebRequest request;
  request.method = "GET";
  request.target = request.path = "/win/blue";
  request.version = "HTTP/1.1";
  request.remote_addr = address;
  request.headers = std::move(headers);
  return request;
}

// The cookie header is split at semicolons and blanks around a part are dropped, but the cookie's
// name must match as a whole, so "other_zentrel_device" gives nothing. "Bearer" is accepted in any
// case and needs a token after it. With both headers present the cookie wins.
TEST(CommandAccess, TokenComesFromTheCookieElseTheBearerHeader) {
  struct Case {
    WebHeaders headers;
    std::string token;
  };
  const Case cases[] = {
      {{}, ""},
      {{{"Cookie", "zentrel_device=abc"}}, "abc"},
      {{{"Cookie", "theme=dark;  zentrel_device=abc ; x=1"}}, "abc"},
      {{{"Cookie", "other_zentrel_device=abc"}}, ""},
      {{{"Authorization", "Bearer xyz"}}, "xyz"},
      {{{"authorization", "bearer   xyz "}}, "xyz"},
      {{{"Authorization", "Basic xyz"}}, ""},
      {{{"Authorization", "Bearer"}}, ""},
      {{{"Cookie", "zentrel_device=abc"}, {"Authorization", "Bearer xyz"}}, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(presented_token(request_from("10.0.0.1", c.headers)), c.token);
  }
}

TEST(CommandAccess, LoopbackAddresses) {
  for (const char* address : {"127.0.0.1", "127.1.2.3", "::1", "::ffff:127.0.0.1"}) {
    EXPECT_TRUE(is_loopback_address(address)) << address;
  }
  for (const char* address : {"192.168.1.20", "10.0.0.127", "::ffff:192.168.1.1", "fe80::1", "", "localhost"}) {
    EXPECT_FALSE(is_loopback_address(address)) << address;
  }
}

// Who gets through, by setting, origin and token: the peer address is the
// request's, so other machines are simulated here.
TEST(CommandAccess, PermitFollowsTheSettingsTheAddressAndTheToken) {
  DeviceRegistry registry("", Logger());
  // The registry issues the token, so the rows below can hold one it knows beside "nope", which it
  // does not.
  const std::string token = registry.new_script_token("Companion");
  struct Case {
    const char* name;
    WebAccessSettings access;
    std::string address;
    std::string token;
    bool allowed;
  };
  const Case cases[] = {
      {"anyone, another machine", {false, true}, "192.168.1.20", "", true},
      {"anyone, loopback off", {false, false}, "192.168.1.20", "", true},
      {"paired only, another machine, no token", {true, true}, "192.168.1.20", "", false},
      {"paired only, another machine, wrong token", {true, true}, "192.168.1.20", "nope", false},
      {"paired only, another machine, token", {true, false}, "192.168.1.20", token, true},
      {"paired only, this machine, loopback on", {true, true}, "127.0.0.1", "", true},
      {"paired only, this machine over IPv6, loopback on", {true, true}, "::1", "", true},
      {"paired only, this machine, loopback off", {true, false}, "127.0.0.1", "", false},
      {"paired only, this machine, loopback off, token", {true, false}, "127.0.0.1", token, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share one registry, so each sets its access anew and no row depends on the one
    // before.
    registry.set_access(c.access);
    WebHeaders headers;
    if (!c.token.empty()) headers.emplace("Authorization", "Bearer " + c.token);
    const CommandPermit permit = command_permit(&registry, request_from(c.address, headers));
    EXPECT_EQ(permit.allowed, c.allowed);
    // Being allowed and being known are separate: a device name is expected exactly where the row
    // carries the registered token. Requests let in by the open setting or by loopback have none.
    EXPECT_EQ(permit.device_name.has_value(), c.token == token);
  }
  // Without a registry there is nothing to check against, and even another machine without a token
  // is let through.
  EXPECT_TRUE(command_permit(nullptr, request_from("192.168.1.20")).allowed);
}

// The token is sent in both places it can come from, so neither header may leak into the line. The
// quotes in the device name must come out as \x22, because a bare quote would end the quoted field
// early.
TEST(CommandAccess, AccessLogNamesTheDeviceNeverItsToken) {
  const std::string token = "s3cr3t-token-value";
  WebRequest request = request_from("192.168.1.20", {{"Cookie", "zentrel_device=" + token},
                                                     {"Authorization", "Bearer " + token}});
  WebResponse response;
  response.device_name = "Chrome on \"Android\"";
  const std::string line = access_log_line(request, response, 0);
  // Compares the start of the line only, up to the opening bracket.
  EXPECT_EQ(line.rfind("192.168.1.20 - \"Chrome on \\x22Android\\x22\" [", 0), 0u) << line;
  EXPECT_EQ(line.find(token), std::string::npos);
}

// Browsers also name the ones they are built on, so the more specific mark has to win: the Edge
// row contains Chrome and Safari as well, and the Samsung row contains Chrome.
TEST(DeviceName, FromTheBrowsersUserAgent) {
  struct Case {
    std::string agent;
    std::string name;
  };
  // A system version is shown only where it tells something. Windows NT 10.0 is sent by Windows 11
  // too and gives plain "Windows", while NT 6.1 is Windows 7; Mac browsers stay at 10_15_7 on
  // newer systems, so only 10_13_6 is spelled out. An unknown agent is named by the part before
  // the slash, without control characters and cut to 60 characters.
  const Case cases[] = {
      {"Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile "
       "Safari/537.36",
       "Chrome on Android 14"},
      {"Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0.0.0 Mobile "
       "Safari/537.36",
       "Chrome on Android"},  // Chrome's reduced form: 10 whatever the phone runs
      {"Mozilla/5.0 (Linux; Android 13; SAMSUNG SM-S911B) AppleWebKit/537.36 (KHTML, like Gecko) "
       "SamsungBrowser/25.0 Chrome/121.0.0.0 Mobile Safari/537.36",
       "Samsung Internet on Android 13"},
      {"Mozilla/5.0 (Android 14; Mobile; rv:127.0) Gecko/127.0 Firefox/127.0", "Firefox on Android 14"},
      {"Mozilla/5.0 (Linux; Android 4.4.2; Nexus 5) AppleWebKit/537.36 Chrome/40.0 Mobile Safari/537.36",
       "Chrome on Android 4.4.2"},
      {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
       "Version/17.5 Mobile/15E148 Safari/604.1",
       "Safari on iPhone (iOS 17.5)"},
      {"Mozilla/5.0 (iPhone; CPU iPhone OS 16_1_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
       "CriOS/126.0 Mobile/15E148 Safari/604.1",
       "Chrome on iPhone (iOS 16.1.2)"},
      {"Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 "
       "Mobile/15E148 Safari/604.1",
       "Safari on iPad (iPadOS 17.0)"},
      {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 "
       "Safari/537.36 Edg/126.0",
       "Edge on Windows"},
      {"Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:115.0) Gecko/20100101 Firefox/115.0", "Firefox on Windows 7"},
      {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.5 "
       "Safari/605.1.15",
       "Safari on Mac"},
      {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_13_6) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/13.1.2 "
       "Safari/605.1.15",
       "Safari on Mac (macOS 10.13.6)"},
      {"Mozilla/5.0 (X11; Linux x86_64; rv:127.0) Gecko/20100101 Firefox/127.0", "Firefox on Linux"},
      {"Mozilla/5.0 (Linux; Android ; Pixel) Chrome/126.0 Mobile Safari/537.36", "Chrome on Android"},
      {"curl/8.5.0", "curl"},
      {"", "Unnamed device"},
      {"\x1b[31m", "[31m"},
      {std::string(100, 'x'), std::string(60, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(device_name_from_user_agent(c.agent), c.name) << c.agent;
}

TEST(DeviceName, AsThePhoneChoseIt) {
  struct Case {
    std::string typed;
    std::string name;
  };
  // The limit counts characters, not bytes: 59 letters and one two-byte letter make 60 characters
  // in 61 bytes, and the second two-byte letter is dropped whole.
  const std::string long_name = std::string(59, 'a') + "\xC3\xA9\xC3\xA9";  // 61 characters, 63 bytes
  // Control characters are taken out wherever they stand, but the printable rest of an escape
  // sequence stays, as in "[31mred". The literal after \x85 is split because a hex escape takes in
  // every hex digit that follows, and the "c" of "control" is one. A name of blanks and control
  // characters only comes out empty.
  const Case cases[] = {
      {"Ana's phone", "Ana's phone"},
      {"  Stage left \t", "Stage left"},
      {"Line\nbreak\r", "Linebreak"},
      {"\x1b[31mred\x7f", "[31mred"},
      {"C1\xC2\x85" "control \xC2\xA0kept", "C1control \xC2\xA0kept"},  // NEL out, a no-break space stays
      {"Caf\xC3\xA9 \xF0\x9F\x8E\xAE", "Caf\xC3\xA9 \xF0\x9F\x8E\xAE"},
      {long_name, std::string(59, 'a') + "\xC3\xA9"},  // cut at a whole character
      {"\n\t  ", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(chosen_device_name(c.typed), c.name) << c.typed;
}

}  // namespace
