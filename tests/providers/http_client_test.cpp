/*
 * Runs the HTTP client against small local services and checks both kinds of outcome: an answer
 * with its status, body and waiting time, or an exception whose text names the host and port. That
 * text must leave out the target, because a target can carry an API key. Several failure tests go
 * through network_failure, which makes one GET with a new client and returns the error text. The
 * tests of time-outs and cancelling also measure how long the call took, since the right message
 * after the wrong wait would still be a failure.
 */
#include "providers/http_client.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/platform.h"
#include "providers/cancel_signal.h"
#include "providers/network_error.h"
#include "providers/url_encoding.h"
#include "support/fake_service.h"
#include "support/test_helpers.h"
#include "support/trickling_service.h"

namespace {

using namespace std::chrono_literals;

// The limits for connecting and for reading. The third value, the deadline for the whole request,
// keeps its default here.
const HttpTimeouts SHORT_TIMEOUTS{500ms, 500ms};

// The NetworkError text of a GET, or nothing when it did not fail.
std::optional<std::string> network_failure(const std::string& base_url, const std::string& target,
                                           HttpTimeouts timeouts = SHORT_TIMEOUTS) {
  // The client is built inside the try block because its constructor also throws NetworkError, for
  // an address it cannot use.
  try {
    HttpClient client(base_url, timeouts);
    client.get(target);
  } catch (const NetworkError& error) {
    EXPECT_EQ(error.kind(), "NetworkError");
    return error.message();
  }
  return std::nullopt;
}

// Works byte by byte, so "ü" in UTF-8 gives two escapes. The dot is encoded although URLs allow it
// plain; otherwise an id of ".." would act as a step up in the path.
TEST(PercentEncode, KeepsOnlyLettersDigitsAndSafeMarks) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"AZaz09-_~", "AZaz09-_~"},
      {"a/b", "a%2Fb"},
      {"a b", "a%20b"},
      {"..", "%2E%2E"},
      {"?&=#%+", "%3F%26%3D%23%25%2B"},
      {"ü", "%C3%BC"},
      {"", ""}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(percent_encode(text), expected) << text;
}

// An error status is an answer like any other: 404 and 500 are returned with their bodies and do
// not throw, so callers have to look at the status themselves.
TEST(HttpClient, GivesStatusAndBodyOfEveryAnswer) {
  FakeService service;
  service.reply("/ok", 200, "{\"a\": 1}");
  service.reply("/missing", 404, "nothing here");
  service.reply("/broken", 500, "");
  service.start();
  HttpClient client(service.base_url(), SHORT_TIMEOUTS);
  struct Case {
    std::string target;
    int status;
    std::string body;
  };
  for (const Case& c : {Case{"/ok", 200, "{\"a\": 1}"}, Case{"/missing", 404, "nothing here"},
                        Case{"/broken", 500, ""}}) {
    const HttpResponse response = client.get(c.target);
    EXPECT_EQ(response.status, c.status) << c.target;
    EXPECT_EQ(response.body, c.body) << c.target;
  }
}

TEST(HttpClient, FormsGoAsPutAndPostAndTheServicesWaitInSecondsIsRead) {
  FakeService service;
  // Sends back the method, the content type and the decoded form field, so one comparison covers
  // all three.
  auto echo = [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.method + " " + request.get_header_value("Content-Type") + " " +
                             request.get_param_value("match[winner_id]"),
                         "text/plain");
  };
  service.put_route("/form", echo);
  service.post_route("/form", echo);
  // Makes a handler that answers 429 with the given header. It keeps just the pointer, so the text
  // must outlive the service; string literals do.
  auto waiting = [](const char* retry_after) {
    return [retry_after](const httplib::Request&, httplib::Response& response) {
      response.status = 429;
      response.set_header("Retry-After", retry_after);
    };
  };
  service.route("/in-seconds", waiting("7"));
  service.route("/dated", waiting("Wed, 21 Oct 2026 07:28:00 GMT"));
  service.start();
  HttpClient client(service.base_url(), SHORT_TIMEOUTS);
  EXPECT_EQ(client.put_form("/form", "match%5Bwinner_id%5D=12").body,
            "PUT application/x-www-form-urlencoded 12");
  // An empty form still carries its content type. The text ends in a space because the field is
  // absent.
  EXPECT_EQ(client.post_form("/form", "").body, "POST application/x-www-form-urlencoded ");
  EXPECT_EQ(client.get("/in-seconds").retry_after, std::optional<std::chrono::seconds>(7s));
  EXPECT_EQ(client.get("/dated").retry_after, std::nullopt) << "the date form is not read";
  EXPECT_EQ(client.get("/form").retry_after, std::nullopt);
}

TEST(HttpClient, PutsTheTargetBelowTheBasePath) {
  FakeService service;
  service.reply("/api/v1/x", 200, "x");
  service.start();
  // The base ends in a slash and the target begins with one; they must join with a single slash.
  // The %2F in the query goes out as written, neither decoded nor encoded again, and the service
  // reads it as "a/b".
  HttpClient client(service.base_url() + "/api/", SHORT_TIMEOUTS);
  EXPECT_EQ(client.get("/v1/x?key=a%2Fb").body, "x");
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(service.requests()[0].target, "/api/v1/x?key=a%2Fb");
  EXPECT_EQ(service.requests()[0].params.find("key")->second, "a/b");
}

TEST(HttpClient, RefusedConnectionNamesTheHostButNotTheTarget) {
  int port = 0;
  {
    // Lives just long enough to obtain a port number. After the closing brace nothing listens
    // there, so the connection is refused.
    FakeService closed;
    port = closed.port();
  }
  const auto failure = network_failure("http://127.0.0.1:" + std::to_string(port), "/path?api_key=SECRET");
  ASSERT_TRUE(failure);
  EXPECT_EQ(*failure, "No answer from 127.0.0.1:" + std::to_string(port) +
                          ": no connection could be made (Connection).");
}

TEST(HttpClient, ServiceThatNeverAnswersFailsByTheReadTimeOut) {
  FakeService silent(FakeService::Mode::Silent);
  const auto started = std::chrono::steady_clock::now();
  const auto failure = network_failure(silent.base_url(), "/v1/tournaments/x/matches.json?api_key=SECRET");
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find("No answer from 127.0.0.1:" + std::to_string(silent.port())), std::string::npos);
  EXPECT_EQ(failure->find("SECRET"), std::string::npos);
  EXPECT_EQ(failure->find("matches"), std::string::npos);
  // Somewhat less than the 500 ms read time-out, to allow for timer inaccuracy; it shows that the
  // client waited and did not fail at once. The upper bound leaves room for a slow machine.
  EXPECT_GE(took, 400ms);
  EXPECT_LT(took, 5s);
}

// Each byte comes well inside the read time-out; only the deadline for the whole
// request ends these.
TEST(HttpClient, AnAnswerThatTricklesInFailsAtTheWholeRequestDeadline) {
  struct Case {
    const char* label;
    std::string at_once;
    std::string trickled;
    std::string scheme = "http";
  };
  // At one byte every 100 ms, a thousand bytes would take about 100 seconds, far beyond the
  // deadline of 1500 ms.
  const std::string long_header = "X-Padding: " + std::string(1000, 'a') + "\r\n";
  const std::vector<Case> cases{
      {"headers trickle", "", "HTTP/1.1 200 OK\r\n" + long_header},
      {"body trickles", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n",
       "[" + std::string(998, ' ') + "]"},
      // Without a length the body ends with the connection, so a body cut at
      // the deadline would look complete.
      {"body until close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", std::string(1000, ' ')},
      {"nothing after the request", "", ""},
      // The service waits for a request head that a TLS client never sends.
      {"TLS handshake never answered", "", "", "https"},
  };
  // The deadline is shorter than the read time-out, so it also has to end the rows in which no
  // byte arrives.
  const HttpTimeouts timeouts{2s, 5s, 1500ms};
  for (const Case& c : cases) {
    TricklingService service(c.at_once, c.trickled, 100ms);
    const auto started = std::chrono::steady_clock::now();
    const std::string base_url = c.scheme + "://127.0.0.1:" + std::to_string(service.port());
    const auto failure = network_failure(base_url, "/v1/tournaments/x/matches.json?api_key=SECRET", timeouts);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(failure) << c.label;
    EXPECT_EQ(*failure, "No answer from 127.0.0.1:" + std::to_string(service.port()) +
                            ": the request timed out after 1500 ms.")
        << c.label;
    EXPECT_GE(took, 1500ms) << c.label;
    // Stays below the 5 s read time-out, so a request ended by that limit instead of the deadline
    // fails here.
    EXPECT_LT(took, 4500ms) << c.label;
  }
}

TEST(HttpClient, TheDeadlineCountsFromTheStartOfEachRequest) {
  FakeService service;
  service.route("/slow", [](const httplib::Request&, httplib::Response& response) {
    std::this_thread::sleep_for(800ms);
    response.set_content("done", "text/plain");
  });
  service.start();
  // Three answers of 800 ms make 2400 ms, more than the 2 s deadline. A deadline counted from the
  // making of the client would cut off the third request.
  HttpClient client(service.base_url(), {2s, 5s, 2s});
  // Together the three take longer than one deadline; each alone does not.
  for (int request = 0; request < 3; ++request) EXPECT_EQ(client.get("/slow").body, "done") << request;
}

// A cancel from another thread ends a request that would otherwise wait for the
// whole deadline, wherever the request is: waiting for the answer, or not yet sent.
TEST(HttpClient, ACancelEndsTheRequestAtOnce) {
  struct Case {
    const char* label;
    std::chrono::milliseconds cancel_after;  // negative: cancelled before the request
  };
  const std::vector<Case> cases{{"waiting for the answer", 300ms}, {"before the request", -1ms}};
  for (const Case& c : cases) {
    FakeService silent(FakeService::Mode::Silent);
    CancelSignal cancel;
    // All limits are 30 s, so an end within 3 s can come from the cancel alone. The client holds a
    // pointer to the signal, which is declared first and so outlives it.
    HttpClient client(silent.base_url(), {30s, 30s, 30s}, &cancel);
    // The signal stays set, so a request begun afterwards has to notice it before waiting for
    // anything.
    if (c.cancel_after < 0ms) cancel.cancel();
    std::thread canceller([&] {
      if (c.cancel_after >= 0ms) {
        std::this_thread::sleep_for(c.cancel_after);
        cancel.cancel();
      }
    });
    const auto started = std::chrono::steady_clock::now();
    std::optional<std::string> failure;
    try {
      client.get("/v1/tournaments/x/matches.json?api_key=SECRET");
    } catch (const RequestCancelled& error) {
      failure = error.message();
    }
    const auto took = std::chrono::steady_clock::now() - started;
    // Joined before the first ASSERT, which returns from the test when it fails; destroying a
    // thread that is still joinable would end the whole program.
    canceller.join();
    ASSERT_TRUE(failure) << c.label;
    EXPECT_EQ(*failure, "The request to 127.0.0.1:" + std::to_string(silent.port()) + " was cancelled.") << c.label;
    EXPECT_LT(took, 3s) << c.label;
  }
}

// Refused when the client is made, before any request: no scheme, a scheme other than HTTP, no
// host, a user name, or a query in the base address.
TEST(HttpClient, RefusesAddressesItCannotUse) {
  for (const std::string base : {"", "api.challonge.com", "ftp://example.org", "http://", "https://user@host",
                                 "https://host?x=1"}) {
    EXPECT_THROW(HttpClient client(base), NetworkError) << base;
  }
}

TEST(HttpClient, HttpsVerifiesTheServerCertificate) {
  if (on_windows) GTEST_SKIP() << "Windows has no openssl command to make the test's certificate";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string certificate = folder.filePath("cert.pem").toStdString();
  const std::string key = folder.filePath("key.pem").toStdString();
  // The certificate names the very address the test connects to, so a failure comes from the
  // untrusted signer and not from a wrong name. The key has no passphrase, which lets the service
  // load it without a prompt.
  const std::string make_certificate =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1"
      " -keyout '" + key + "' -out '" + certificate + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(make_certificate.c_str()), 0) << "openssl could not make a test certificate";

  FakeService service(certificate, key);
  service.reply("/x", 200, "served");
  service.start();
  // Makes sure that the service really speaks TLS; otherwise the failure below could have another
  // cause.
  ASSERT_EQ(service.base_url().rfind("https://", 0), 0u);

  // A self-signed certificate is not signed by any authority the system trusts.
  const auto failure = network_failure(service.base_url(), "/x", {2s, 2s});
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find("certificate could not be verified"), std::string::npos) << *failure;

  // Speaking plain HTTP to it gets no answer either: the client never falls back.
  EXPECT_TRUE(network_failure("http://127.0.0.1:" + std::to_string(service.port()), "/x", {2s, 2s}));
}

}  // namespace
