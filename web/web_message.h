#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Header names compare without letter case, as HTTP wants.
struct HeaderNameLess {
  bool operator()(std::string_view a, std::string_view b) const;
};
using WebHeaders = std::multimap<std::string, std::string, HeaderNameLess>;

// One request as the routes see it, whatever the transport: the server fills
// it from the parsed request; tests build it by hand.
struct WebRequest {
  std::string method;
  std::string target;   // as sent: path and query
  std::string path;     // the target's path, percent-decoded (malformed escapes kept as written)
  std::string version;  // "HTTP/1.1"
  std::string remote_addr;
  int remote_port = 0;
  WebHeaders headers;
  std::string body;

  bool has_header(std::string_view name) const { return headers.find(std::string(name)) != headers.end(); }
  // The first value of `name`, or "".
  std::string get_header_value(std::string_view name) const;
  std::size_t header_count(std::string_view name) const { return headers.count(std::string(name)); }
  void set_header(std::string name, std::string value) { headers.emplace(std::move(name), std::move(value)); }
};

// One reply, before the transport writes it. Content-Length and the
// connection's own headers are the server's.
// Which stream of live events a connection becomes: the controller's
// ("/events") or the overlays' ("/overlay/events").
enum class EventStream { none, live, overlay };

struct WebResponse {
  int status = 200;
  WebHeaders headers;
  std::string body;
  // A body kept across requests (built once per change), written without a
  // copy; `body` stays empty while it is set. content() reads either.
  std::shared_ptr<const std::string> kept_body;
  // The route asks for the connection to become an event stream: the server
  // hands it to the event hub instead of writing a reply.
  EventStream event_stream = EventStream::none;
  // The paired device or token that sent the request, for the access log.
  std::string device_name;
  // A command refused before it was taken (Zentrel closing, too many waiting):
  // nothing was applied, so a retry with the same client command id may run it.
  bool nothing_applied = false;

  bool has_header(std::string_view name) const { return headers.find(std::string(name)) != headers.end(); }
  std::string get_header_value(std::string_view name) const;
  void set_header(std::string name, std::string value) { headers.emplace(std::move(name), std::move(value)); }
  std::string_view content() const { return kept_body ? std::string_view(*kept_body) : std::string_view(body); }
  void set_content(std::string content, std::string content_type) {
    kept_body.reset();
    body = std::move(content);
    headers.erase("Content-Type");
    set_header("Content-Type", std::move(content_type));
  }
};

// The path of a request target (before "?"), percent-decoded; a "%" not
// followed by two hex digits stays as written.
std::string decoded_target_path(std::string_view target);

// The value of the first `name=value` pair in the target's query, percent- and
// "+"-decoded; nothing when the query has no such pair.
std::optional<std::string> query_value(std::string_view target, std::string_view name);
