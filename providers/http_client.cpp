/*
 * Sends HTTP requests to one service through httplib and turns each outcome into a reply or an
 * exception. The constructor splits the base URL, sets the time-outs and certificate checks, and
 * hooks the deadline to the client's sockets. Each request method only wraps its httplib call in a
 * lambda; sent() runs it between the deadline's start and finish and decides what the caller sees.
 * That one deadline object serves every request of the client, so requests must not overlap.
 */
#include "providers/http_client.h"

#include <httplib.h>

#include <filesystem>

#include "base/version.h"
#include "providers/cancel_signal.h"
#include "providers/network_error.h"
#include "providers/request_deadline.h"

namespace {

const char* SYSTEM_CA_BUNDLE = "/etc/ssl/certs/ca-certificates.crt";
const char* FORM = "application/x-www-form-urlencoded";

struct BaseUrl {
  std::string scheme;
  std::string host;    // host[:port]
  std::string prefix;  // path below the host, without a trailing "/"
};

BaseUrl parse_base_url(const std::string& base_url) {
  const std::size_t scheme_end = base_url.find("://");
  if (scheme_end == std::string::npos) throw NetworkError("Invalid service address: " + base_url);
  BaseUrl parsed;
  parsed.scheme = base_url.substr(0, scheme_end);
  const std::size_t host_start = scheme_end + 3;
  // The search starts behind "://", so the scheme's own slashes are not taken for the path.
  const std::size_t path_start = base_url.find('/', host_start);
  parsed.host = base_url.substr(host_start, path_start == std::string::npos ? std::string::npos : path_start - host_start);
  // Trailing slashes go because targets are appended as they are: "/v1/" becomes "/v1", and a bare
  // "/" becomes an empty prefix.
  if (path_start != std::string::npos) parsed.prefix = base_url.substr(path_start);
  while (!parsed.prefix.empty() && parsed.prefix.back() == '/') parsed.prefix.pop_back();
  const bool known_scheme = parsed.scheme == "http" || parsed.scheme == "https";
  // Without a path, a query or fragment would end up in the host part, as would user information
  // before an "@"; all of these are refused.
  const bool plain_host = !parsed.host.empty() && parsed.host.find_first_of("?#@ ") == std::string::npos;
  if (!known_scheme || !plain_host) throw NetworkError("Invalid service address: " + base_url);
  return parsed;
}

std::string describe(httplib::Error error) {
  switch (error) {
    case httplib::Error::Connection:
      return "no connection could be made";
    case httplib::Error::ConnectionTimeout:
      return "connecting timed out";
    case httplib::Error::Read:
      return "no complete answer arrived in time";
    case httplib::Error::Write:
      return "the request could not be sent";
    case httplib::Error::SSLConnection:
      return "no secure connection could be made";
    case httplib::Error::SSLLoadingCerts:
      return "the system's certificate authorities could not be loaded";
    case httplib::Error::SSLServerVerification:
      return "the server's certificate could not be verified";
    default:
      return "the request failed";
  }
}

// 30000 ms reads "30 seconds", 1000 ms "1 second", and 1500 ms stays "1500 ms".
std::string spoken(std::chrono::milliseconds duration) {
  const auto count = duration.count();
  if (count % 1000 == 0) return std::to_string(count / 1000) + (count == 1000 ? " second" : " seconds");
  return std::to_string(count) + " ms";
}

// Retry-After as delta-seconds; its date form is not read.
std::optional<std::chrono::seconds> retry_after(const std::string& value) {
  // Nine digits at most keep the value within even a 32-bit long (999999999), and the digits-only
  // test rules out signs and spaces, so std::stol cannot throw. A missing header arrives as an
  // empty string and gives no value.
  if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::chrono::seconds(std::stol(value));
}

}  // namespace

HttpClient::HttpClient(const std::string& base_url, HttpTimeouts timeouts, CancelSignal* cancel)
    : whole_request_(timeouts.whole_request), cancel_(cancel), deadline_(std::make_unique<RequestDeadline>()) {
  const BaseUrl parsed = parse_base_url(base_url);
  host_ = parsed.host;
  prefix_ = parsed.prefix;
  client_ = std::make_unique<httplib::Client>(parsed.scheme + "://" + parsed.host);
  if (!client_->is_valid()) throw NetworkError("Invalid service address: " + base_url);
  // The hook holds a plain pointer, which stays valid because the deadline is a separate heap
  // object that outlives the client. httplib calls it when it creates a socket, not when it reuses
  // a kept-alive one.
  client_->set_socket_options([deadline = deadline_.get()](socket_t socket) { deadline->watch(socket); });
  client_->set_connection_timeout(timeouts.connect);
  client_->set_read_timeout(timeouts.read);
  client_->set_write_timeout(timeouts.read);
  client_->set_follow_location(false);
  client_->set_keep_alive(true);
  client_->set_default_headers({{"User-Agent", std::string("Zentrel/") + PROGRAM_VERSION}});
  if (parsed.scheme == "https") {
    client_->enable_server_certificate_verification(true);
    // Without a bundle file OpenSSL falls back to its default paths.
    if (std::filesystem::is_regular_file(SYSTEM_CA_BUNDLE)) client_->set_ca_cert_path(SYSTEM_CA_BUNDLE);
  }
}

// Defined here, where httplib::Client and RequestDeadline are complete types; the header only
// declares them, and unique_ptr needs the full type to delete.
HttpClient::~HttpClient() = default;

HttpResponse HttpClient::get(const std::string& target) {
  return sent([&] { return client_->Get(prefix_ + target); });
}

HttpResponse HttpClient::get(const std::string& target, std::size_t max_body) {
  std::string body;
  bool too_long = false;
  HttpResponse response = sent([&] {
    return client_->Get(prefix_ + target, [&](const char* data, std::size_t length) {
      // Tested before appending, so the body never grows past the limit: with a limit of 10 and 8
      // bytes held, a piece of 2 is taken, but a piece of 3 is refused. Returning false makes
      // httplib stop the transfer.
      too_long = body.size() + length > max_body;
      if (!too_long) body.append(data, length);
      return !too_long;
    });
  }, too_long);
  // httplib gives the bytes to the receiver instead of storing them in its result, so the
  // collected body is put in here.
  response.body = std::move(body);
  return response;
}

HttpResponse HttpClient::post_json(const std::string& target, const std::string& body,
                                   const std::string& bearer_token) {
  // Passed with this one request rather than as a default header, so the client's other requests
  // do not carry the token.
  const httplib::Headers headers = {{"Authorization", "Bearer " + bearer_token}};
  return sent([&] { return client_->Post(prefix_ + target, headers, body, "application/json"); });
}

HttpResponse HttpClient::put_form(const std::string& target, const std::string& body) {
  return sent([&] { return client_->Put(prefix_ + target, body, FORM); });
}

HttpResponse HttpClient::post_form(const std::string& target, const std::string& body) {
  return sent([&] { return client_->Post(prefix_ + target, body, FORM); });
}

template <typename Send>
HttpResponse HttpClient::sent(Send send, const bool& too_long) {
  // A signal already set ends the call before a connection is opened.
  if (cancel_ && cancel_->cancelled()) throw RequestCancelled(host_);
  deadline_->start(whole_request_, cancel_);
  const httplib::Result result = send();
  // An answer cut short at the deadline can look complete (a body that ends
  // with the connection), so the deadline decides, not the result.
  const RequestDeadline::Outcome outcome = deadline_->finish();
  if (outcome == RequestDeadline::Outcome::cancelled) throw RequestCancelled(host_);
  if (outcome == RequestDeadline::Outcome::timed_out) {
    throw NetworkError("No answer from " + host_ + ": the request timed out after " + spoken(whole_request_) + ".");
  }
  // Has to precede the result test: a transfer stopped by the receiver also counts as failed, and
  // would be reported only as a general failure.
  if (too_long) throw NetworkError("The answer from " + host_ + " was larger than this download may be.");
  // Empty only when no response came; a 404 or 500 is a response and is returned to the caller.
  if (!result) {
    const httplib::Error error = result.error();
    throw NetworkError("No answer from " + host_ + ": " + describe(error) + " (" + httplib::to_string(error) + ").");
  }
  return HttpResponse{result->status, result->body, retry_after(result->get_header_value("Retry-After"))};
}
