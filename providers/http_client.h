#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace httplib {
class Client;
}
class CancelSignal;
class RequestDeadline;

struct HttpTimeouts {
  std::chrono::milliseconds connect{10'000};
  std::chrono::milliseconds read{30'000};
  // The whole request, from its start to the last byte of the answer, however
  // the service spaces its bytes.
  std::chrono::milliseconds whole_request{30'000};
};

struct HttpResponse {
  int status = 0;
  std::string body;
  // The service's Retry-After in seconds, when it sent one in that form.
  std::optional<std::chrono::seconds> retry_after;

  // A 2xx status. Redirects are not followed, so a 3xx brings no data either.
  bool succeeded() const { return status >= 200 && status < 300; }
};

// GET, POST and PUT requests to one service, for the provider imports and the update check.
// HTTPS verifies the server's certificate against the system's authorities.
// Every request is bounded by the connect and read time-outs and by a deadline
// for the whole request, so a service that never answers, or answers a byte at
// a time, fails instead of freezing the caller. Redirects are not followed:
// a provider key in the query must never travel to another host. A cancel
// signal, when given, ends a running request from another thread.
// Not thread-safe: one client per thread.
class HttpClient {
 public:
  // `base_url` is "http[s]://host[:port][/prefix]". Throws NetworkError for any
  // other form.
  // `cancel` may be null; it must outlive the client.
  explicit HttpClient(const std::string& base_url, HttpTimeouts timeouts = {}, CancelSignal* cancel = nullptr);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // `target` is the encoded path and query below the base URL. Any answer, error
  // statuses included, is returned; no answer throws NetworkError, whose text
  // names the host but never the target. A cancelled request throws RequestCancelled.
  HttpResponse get(const std::string& target);
  // The same, for an answer of at most `max_body` bytes: a longer one is cut off
  // and throws NetworkError.
  HttpResponse get(const std::string& target, std::size_t max_body);
  // POSTs `body` as application/json with `bearer_token` in the Authorization
  // header (never in a message or the log). Answers and failures as get().
  HttpResponse post_json(const std::string& target, const std::string& body, const std::string& bearer_token);
  // PUT and POST of a form (application/x-www-form-urlencoded, `body` already
  // encoded). Answers and failures as get().
  HttpResponse put_form(const std::string& target, const std::string& body);
  HttpResponse post_form(const std::string& target, const std::string& body);

  // "host[:port]", for messages.
  const std::string& host() const { return host_; }

 private:
  // `too_long` is set by a size-bounded receiver that cut the answer off.
  template <typename Send>
  HttpResponse sent(Send send, const bool& too_long = false);

  std::string host_;
  std::string prefix_;
  std::chrono::milliseconds whole_request_;
  CancelSignal* cancel_;
  std::unique_ptr<RequestDeadline> deadline_;  // before client_: the client's socket hook uses it
  std::unique_ptr<httplib::Client> client_;
};
