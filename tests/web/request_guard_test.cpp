/*
 * Asks RequestGuard about hand-built requests and checks whether refusal returns a text or an
 * empty optional. One table varies the Host header and expects the same verdict for pages,
 * commands and reads. Another keeps the Host acceptable or absent and varies Origin,
 * Sec-Fetch-Site and Referer, which decide about commands and pairing but leave reads and pages
 * open. No request goes over a network, and the shared kGuard is const.
 */
#include "web/request_guard.h"

#include <gtest/gtest.h>

namespace {

// This machine is "stage-pc"; the installation adds two names.
const RequestGuard kGuard("Stage-PC", " scores.lan, Replay.LAN:8000 ,");

// Method and path are the same in each case: the kind of route is passed to refusal as its own
// argument, so the headers are all that varies.
WebRequest request_with(const WebHeaders& headers) {
  WebRequest request;
  request.method = "GET";
  request.path = "/win/blue";
  request.headers = headers;
  return request;
}

TEST(RequestGuard, EveryRouteAnswersOnlyToTheNamesOfThisMachine) {
  // A port is checked for its form but not compared: the setting gives Replay.LAN with port 8000,
  // yet port 9000 passes, while "80a" and the six digits of 123456 do not. A name must match as a
  // whole, so a known name followed by a foreign suffix is refused. The spaces, capitals and last
  // comma in the setting must make no difference.
  const std::vector<std::pair<std::string, bool>> hosts = {
      // IP address literals, v4 and v6, with and without a port
      {"127.0.0.1", true},
      {"192.168.1.20:8000", true},
      {"[::1]", true},
      {"[::1]:8000", true},
      {"[fe80::1c2:3ff:fe45:6789]:8000", true},
      {"::1", true},
      // the machine's own names, in any letter case, with a final dot
      {"localhost", true},
      {"LOCALHOST:8000", true},
      {"localhost.:8000", true},
      {"stage-pc", true},
      {"stage-pc:8000", true},
      {"Stage-PC.local:8000", true},
      // names from the setting
      {"scores.lan", true},
      {"replay.lan:9000", true},
      // a missing or empty Host header (HTTP/1.0 tools)
      {"", true},
      // anything else: a rebinding domain, look-alikes, malformed
      {"evil.example", false},
      {"evil.example:8000", false},
      {"127.0.0.1.nip.io:8000", false},
      {"stage-pc.evil.example", false},
      {"localhost.evil.example", false},
      {"scores.lan.evil.example", false},
      {"stage-pc.local.evil", false},
      {"other-pc.local", false},
      {"127.1", false},
      {"[::1", false},
      {"[::1]8000", false},
      {"127.0.0.1:80a", false},
      {"127.0.0.1:123456", false},
      {"<img src=x>", false},
      {"stage pc", false},
  };
  for (const auto& [host, allowed] : hosts) {
    SCOPED_TRACE("Host: " + host);
    // An empty string stands for a request with no Host header at all.
    const WebRequest request = host.empty() ? request_with({}) : request_with({{"Host", host}});
    // These requests carry no Origin, Sec-Fetch-Site or Referer, so a refusal can come from the
    // Host alone, even for a command.
    for (const RouteKind kind : {RouteKind::Page, RouteKind::Command, RouteKind::Read}) {
      const std::optional<std::string> refusal = kGuard.refusal(request, kind);
      EXPECT_EQ(!refusal.has_value(), allowed);
      // The text has to name the setting, so that someone refused under a rightful name learns
      // where to add it.
      if (refusal) {
        EXPECT_NE(refusal->find("ZENTREL_WEB_ALLOWED_HOSTS"), std::string::npos) << *refusal;
      }
    }
  }
}

// The headers of one request and whether a command carrying them may run. Pairing must get the
// same verdict.
struct SiteCase {
  std::string name;
  WebHeaders headers;
  bool command_allowed;
};

TEST(RequestGuard, CommandsFromAnotherSiteAreRefusedAndReadsStayOpen) {
  const std::vector<SiteCase> cases = {
      {"no browser headers (curl, scripts, control surfaces)", {{"Host", "192.168.1.20:8000"}}, true},
      {"the remote page itself", {{"Host", "192.168.1.20:8000"}, {"Sec-Fetch-Site", "same-origin"}}, true},
      {"typed into the address bar", {{"Host", "192.168.1.20:8000"}, {"Sec-Fetch-Site", "none"}}, true},
      {"same origin, Origin sent",
       {{"Host", "192.168.1.20:8000"}, {"Origin", "http://192.168.1.20:8000"}, {"Sec-Fetch-Site", "same-origin"}},
       true},
      {"Origin in other letter case", {{"Host", "stage-pc:8000"}, {"Origin", "HTTP://Stage-PC:8000"}}, true},
      {"Origin without the default port", {{"Host", "localhost:80"}, {"Origin", "http://localhost"}}, true},
      {"another site", {{"Host", "192.168.1.20:8000"}, {"Sec-Fetch-Site", "cross-site"}}, false},
      {"another site, in capitals", {{"Host", "192.168.1.20:8000"}, {"Sec-Fetch-Site", "Cross-Site"}}, false},
      {"another port of this machine", {{"Host", "localhost:8000"}, {"Sec-Fetch-Site", "same-site"}}, false},
      {"Origin of another port", {{"Host", "127.0.0.1:8000"}, {"Origin", "http://127.0.0.1:9000"}}, false},
      {"Origin of another host", {{"Host", "127.0.0.1:8000"}, {"Origin", "http://evil.example"}}, false},
      {"Origin over https", {{"Host", "127.0.0.1:8000"}, {"Origin", "https://127.0.0.1:8000"}}, false},
      {"opaque Origin (sandbox, file)", {{"Host", "127.0.0.1:8000"}, {"Origin", "null"}}, false},
      {"Origin without a Host", {{"Origin", "http://127.0.0.1:8000"}}, false},
      {"same-origin claim with a foreign Origin",
       {{"Host", "127.0.0.1:8000"}, {"Sec-Fetch-Site", "same-origin"}, {"Origin", "http://evil.example"}},
       false},
      // Browsers without Fetch Metadata send neither header with an image, but a Referer.
      {"Referer of the remote page", {{"Host", "127.0.0.1:8000"}, {"Referer", "http://127.0.0.1:8000/"}}, true},
      {"Referer of another site", {{"Host", "127.0.0.1:8000"}, {"Referer", "http://evil.example/page"}}, false},
      {"Referer of another port", {{"Host", "127.0.0.1:8000"}, {"Referer", "http://127.0.0.1:9000/?x=1"}}, false},
      {"Referer that is no URL", {{"Host", "127.0.0.1:8000"}, {"Referer", "nonsense"}}, false},
      {"same-origin Fetch Metadata wins over a stale Referer",
       {{"Host", "127.0.0.1:8000"}, {"Sec-Fetch-Site", "same-origin"}, {"Referer", "http://evil.example/"}}, true},
  };
  for (const SiteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const WebRequest request = request_with(c.headers);
    const std::optional<std::string> refusal = kGuard.refusal(request, RouteKind::Command);
    EXPECT_EQ(!refusal.has_value(), c.command_allowed);
    if (refusal) {
      // The wording shows that the site check refused, not the Host check.
      EXPECT_NE(refusal->find("another web site"), std::string::npos) << *refusal;
    }
    // Trading a pairing code is refused from other sites as a command is.
    EXPECT_EQ(kGuard.refusal(request, RouteKind::Pairing).has_value(), refusal.has_value());
    EXPECT_FALSE(kGuard.refusal(request, RouteKind::Read).has_value());
    EXPECT_FALSE(kGuard.refusal(request, RouteKind::Page).has_value());
  }
}

TEST(RequestGuard, AMachineWithoutAHostNameStillAnswersToItsAddressesOnly) {
  const RequestGuard guard("", "");
  EXPECT_FALSE(guard.refusal(request_with({{"Host", "10.0.0.5:8000"}}), RouteKind::Read).has_value());
  EXPECT_FALSE(guard.refusal(request_with({{"Host", "localhost"}}), RouteKind::Read).has_value());
  // An empty machine name with ".local" appended would be just ".local", which must not become an
  // accepted name.
  EXPECT_TRUE(guard.refusal(request_with({{"Host", ".local"}}), RouteKind::Read).has_value());
  EXPECT_TRUE(guard.refusal(request_with({{"Host", "stage-pc"}}), RouteKind::Read).has_value());
}

}  // namespace
