/*
 * Decides from a request's headers whether it may go on, and supplies the headers that confine
 * pages. refusal() first checks that Host names this machine, then, for commands and pairing,
 * compares the sending site with that same Host. Hosts on both sides pass through
 * parse_authority(), so they are compared in one normal form. The names are set in the constructor
 * and only read afterwards.
 */
#include "web/request_guard.h"

#include "base/inet_address.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "web/trimmed.h"

namespace {

// With default-src 'none' a kind of content that is not listed is blocked, and 'self' without
// 'unsafe-inline' also blocks inline scripts and styles. The overlay policy differs only by
// font-src.
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
constexpr const char* kOverlayPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; font-src 'self'; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

struct Authority {
  std::string host;  // lower case, no brackets, no final dot
  std::string port;  // digits, or empty
};

// "host", "host:port", "[v6]", "[v6]:port", or a bare IPv6 address.
std::optional<Authority> parse_authority(std::string_view text) {
  Authority authority;
  std::string_view port;
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // "[::1]:8080" gives the host "::1" and the port "8080". After the bracket only a colon or the
    // end is accepted.
    authority.host = lower(text.substr(1, close - 1));
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return std::nullopt;
    if (!rest.empty()) port = rest.substr(1);
  } else if (std::count(text.begin(), text.end(), ':') > 1) {
    // Several colons without brackets cannot be split into host and port, so the whole text is
    // taken as an IPv6 address with no port.
    authority.host = lower(text);
  } else {
    const std::size_t colon = text.find(':');
    authority.host = lower(text.substr(0, colon));
    if (colon != std::string_view::npos) port = text.substr(colon + 1);
    // "Box.local.:5050" becomes "box.local" and "5050": a final dot only marks a full domain name.
    if (!authority.host.empty() && authority.host.back() == '.') authority.host.pop_back();
  }
  // An empty port passes, so "box:" means the same as "box". An empty host never does, which
  // is_name() relies on, as it would accept an empty text.
  if (authority.host.empty() || port.size() > 5 ||
      !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  authority.port = std::string(port);
  return authority;
}

bool is_name(const std::string& host) {
  return std::all_of(host.begin(), host.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_'; });
}

bool is_ip_literal(const std::string& host) {
  // Sixteen bytes hold either kind of address. The result is not used; only whether the text
  // parses counts.
  unsigned char address[16];
  return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

std::string this_machine_name() {
  // One byte more than gethostname() is told of, and zeroed, so a name cut short still ends in a
  // zero. On failure the name stays empty and matches nothing.
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// The Origin's scheme, host and port against the Host header's host and port
// (this server speaks plain HTTP, so a Host without a port means 80).
bool same_origin(const std::string& origin, const std::string& host_header) {
  const std::size_t separator = origin.find("://");
  // An Origin of "null" has no "://" and so counts as another site, as does any Origin on a
  // request without a Host.
  if (separator == std::string::npos || host_header.empty()) return false;
  const std::string scheme = lower(origin.substr(0, separator));
  const std::optional<Authority> from = parse_authority(std::string_view(origin).substr(separator + 3));
  const std::optional<Authority> to = parse_authority(host_header);
  if (scheme != "http" || !from || !to) return false;
  return from->host == to->host && (from->port.empty() ? "80" : from->port) == (to->port.empty() ? "80" : to->port);
}

// "http://host:port" of a Referer URL (its path, query and fragment cut off).
std::string referer_origin(const std::string& referer) {
  const std::size_t separator = referer.find("://");
  if (separator == std::string::npos) return {};
  return referer.substr(0, referer.find_first_of("/?#", separator + 3));
}

}  // namespace

RequestGuard::RequestGuard(std::string machine_name, const std::string& allowed_hosts)
    : machine_name_(lower(trimmed_white_space(machine_name))) {
  // parse_authority() drops this dot from the Host header, so it has to go here too for the two to
  // match.
  if (!machine_name_.empty() && machine_name_.back() == '.') machine_name_.pop_back();
  std::string_view rest = allowed_hosts;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view entry = trimmed_white_space(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // Only the host is kept: "Box.lan:5050, ,[::1]" stores "box.lan" and "::1", and the blank
    // entry is skipped.
    if (const std::optional<Authority> name = parse_authority(entry)) allowed_hosts_.push_back(name->host);
  }
}

RequestGuard RequestGuard::for_this_machine(const std::string& allowed_hosts) {
  return RequestGuard(this_machine_name(), allowed_hosts);
}

bool RequestGuard::names_this_machine(const std::string& host) const {
  // Any IP address passes, not just this machine's own, since the rule is aimed at domain names
  // that re-resolve here.
  if (is_ip_literal(host)) return true;
  if (!is_name(host)) return false;
  if (host == "localhost") return true;
  // The test for empty keeps a bare ".local" from passing when the host name could not be found
  // out.
  if (!machine_name_.empty() && (host == machine_name_ || host == machine_name_ + ".local")) return true;
  return std::find(allowed_hosts_.begin(), allowed_hosts_.end(), host) != allowed_hosts_.end();
}

std::optional<std::string> RequestGuard::refusal(const WebRequest& request, RouteKind kind) const {
  const std::string host_header = std::string(trimmed_white_space(request.get_header_value("Host")));
  if (!host_header.empty()) {
    const std::optional<Authority> host = parse_authority(host_header);
    if (!host || !names_this_machine(host->host)) {
      return "This address is not a name of this machine. Open the remote with the machine's IP address or host "
             "name, or add the name to ZENTREL_WEB_ALLOWED_HOSTS.";
    }
  }
  // Pages, overlays and reads stop here, so a link from another site can still open them.
  if (kind != RouteKind::Command && kind != RouteKind::Pairing) return std::nullopt;
  const std::string fetch_site = lower(trimmed_white_space(request.get_header_value("Sec-Fetch-Site")));
  // Either sign is enough: a Sec-Fetch-Site of "same-origin" does not outweigh an Origin that
  // differs from Host.
  bool other_site = fetch_site == "cross-site" || fetch_site == "same-site" ||
                    (request.has_header("Origin") &&
                     !same_origin(std::string(trimmed_white_space(request.get_header_value("Origin"))), host_header));
  // A browser without Fetch Metadata and without Origin (an image or a link)
  // still names the page that sent it.
  if (!other_site && fetch_site.empty() && !request.has_header("Origin") && request.has_header("Referer")) {
    other_site = !same_origin(referer_origin(std::string(trimmed_white_space(request.get_header_value("Referer")))), host_header);
  }
  if (other_site) {
    return "Refused: this command came from another web site. Use the remote page of this Zentrel, or a tool "
           "that is not a browser.";
  }
  return std::nullopt;
}

void RequestGuard::add_route_headers(RouteKind kind, WebResponse& response) {
  if (kind != RouteKind::Page && kind != RouteKind::Overlay) return;
  response.set_header("Content-Security-Policy", kind == RouteKind::Page ? kPagePolicy : kOverlayPolicy);
  response.set_header("X-Frame-Options", "DENY");
}

const WebHeaders& RequestGuard::every_reply_headers() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const WebHeaders headers = {{"X-Content-Type-Options", "nosniff"}};
  return headers;
}
