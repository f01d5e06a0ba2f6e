/*
 * Cuts the requested parts out of a finished reply, changing the response in place. parse_ranges
 * turns the header into inclusive spans that already lie inside the body, so the cutting code
 * needs no bounds checks of its own. One unacceptable part rejects the whole header, and the reply
 * then becomes a 416.
 */
#include "web/byte_ranges.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "web/trimmed.h"

namespace {

struct Span {
  std::size_t first = 0;
  std::size_t last = 0;  // inclusive
};

// The whole text must be digits: "12x" fails because parsing stops early, "-1" because the type is
// unsigned, and a number too large for size_t through the error code.
std::optional<std::size_t> number(std::string_view text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "bytes=0-9, 20-, -5" against a body of `size` bytes; nothing when it cannot
// be read, is not satisfiable or has too many parts.
std::optional<std::vector<Span>> parse_ranges(std::string_view header, std::size_t size) {
  constexpr std::string_view unit = "bytes=";
  if (header.substr(0, unit.size()) != unit) return std::nullopt;
  std::string_view rest = header.substr(unit.size());
  std::vector<Span> spans;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view part = trimmed_spaces(rest.substr(0, comma));
    // After a trailing comma the rest is empty and the loop ends; an empty part between two commas
    // has no dash and is refused.
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    const std::size_t dash = part.find('-');
    if (dash == std::string_view::npos || spans.size() == kMaxRangeParts) return std::nullopt;
    const std::optional<std::size_t> from = number(part.substr(0, dash));
    const std::optional<std::size_t> to = number(part.substr(dash + 1));
    Span span;
    if (from) {
      // With an empty body this refuses every start, so `size - 1` below cannot wrap around. For
      // 100 bytes, "20-" gives 20 to 99, "90-500" gives 90 to 99, and "100-" is refused.
      if (*from >= size || (to && *to < *from)) return std::nullopt;
      span = {*from, to ? std::min(*to, size - 1) : size - 1};
    } else {
      if (!to || *to == 0 || size == 0) return std::nullopt;  // "-n": the last n bytes
      // For 100 bytes, "-5" gives 95 to 99 and "-500" the whole body.
      span = {size - std::min(*to, size), size - 1};
    }
    spans.push_back(span);
  }
  if (spans.empty()) return std::nullopt;
  return spans;
}

std::string content_range(const Span& span, std::size_t size) {
  return "bytes " + std::to_string(span.first) + "-" + std::to_string(span.last) + "/" + std::to_string(size);
}

}  // namespace

void apply_byte_ranges(const WebRequest& request, WebResponse& response) {
  if (request.method != "GET" || response.status != 200 || response.event_stream != EventStream::none || !request.has_header("Range")) {
    return;
  }
  if (response.kept_body) {  // a part of it is cut out below
    response.body = *response.kept_body;
    response.kept_body.reset();
  }
  const std::size_t size = response.body.size();
  const std::optional<std::vector<Span>> spans = parse_ranges(request.get_header_value("Range"), size);
  if (!spans) {
    // Starting afresh drops the headers and body of the 200 reply; the size was taken before this.
    response = WebResponse();
    response.status = 416;
    response.set_header("Content-Range", "bytes */" + std::to_string(size));
    return;
  }
  if (spans->size() == 1) {
    const Span& span = spans->front();
    response.status = 206;
    response.set_header("Content-Range", content_range(span, size));
    // Both ends are inclusive, hence the 1: "0-9" is ten bytes.
    response.body = response.body.substr(span.first, span.last - span.first + 1);
    return;
  }
  const std::string boundary = "zentrel-byteranges";
  // Read before set_content below gives the reply its multipart type, since each part repeats the
  // original one.
  const std::string type = response.get_header_value("Content-Type");
  std::string body;
  for (const Span& span : *spans) {
    body += "--" + boundary + "\r\n";
    if (!type.empty()) body += "Content-Type: " + type + "\r\n";
    body += "Content-Range: " + content_range(span, size) + "\r\n\r\n";
    body += std::string_view(response.body).substr(span.first, span.last - span.first + 1);
    body += "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  response.status = 206;
  response.set_content(std::move(body), "multipart/byteranges; boundary=" + boundary);
}
