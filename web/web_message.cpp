/*
 * Looks up headers without regard to letter case and decodes the path and query of a request
 * target. Both decoders share one percent-decoding pass and differ in "+", which stays itself in a
 * path and becomes a space in a query.
 */
#include "web/web_message.h"

#include <algorithm>
#include <cctype>

bool HeaderNameLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The casts matter: tolower is undefined for negative char values other than EOF, and bytes
    // above 127 can be negative.
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

namespace {

std::string first_value(const WebHeaders& headers, std::string_view name) {
  const auto found = headers.find(std::string(name));
  return found == headers.end() ? std::string() : found->second;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string WebRequest::get_header_value(std::string_view name) const { return first_value(headers, name); }

std::string WebResponse::get_header_value(std::string_view name) const { return first_value(headers, name); }

namespace {

std::string percent_decoded(std::string_view path, bool plus_is_space) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Two characters must follow the "%", so "%4" at the end stays as written. There is one pass
    // only: "%252e" gives "%2e", not ".".
    if (path[i] == '%' && i + 2 < path.size()) {
      const int high = hex_value(path[i + 1]);
      const int low = hex_value(path[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(plus_is_space && path[i] == '+' ? ' ' : path[i]);
  }
  return out;
}

}  // namespace

std::string decoded_target_path(std::string_view target) {
  return percent_decoded(target.substr(0, target.find('?')), false);
}

std::optional<std::string> query_value(std::string_view target, std::string_view name) {
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(question + 1);
  query = query.substr(0, query.find('#'));
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const std::size_t equals = pair.find('=');
    // Decoding comes after the split, so in "?a=1&b=x%26y" the value of b is "x&y". A name without
    // "=" gives an empty string, which a caller can tell from the nothing of an absent name.
    if (percent_decoded(pair.substr(0, equals), true) != name) continue;
    return equals == std::string_view::npos ? std::string() : percent_decoded(pair.substr(equals + 1), true);
  }
  return std::nullopt;
}
