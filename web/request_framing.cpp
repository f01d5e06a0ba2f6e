/*
 * Tells from the raw bytes whether a whole request has arrived, how long it is, or with which
 * status to refuse it. The request line is judged first, then each header line, then the body
 * length against what is there. Nothing is kept between calls, so each call needs the bytes from
 * the request's start. The limits also apply to lines still unfinished, so a sender that never
 * ends a line is refused rather than collected forever.
 */
#include "web/request_framing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace {

RequestFrame refused(int status, std::string message) {
  RequestFrame frame;
  frame.state = RequestFrame::State::Refused;
  frame.status = status;
  frame.message = std::move(message);
  return frame;
}

bool is_token_char(unsigned char c) {
  static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
  return std::isalnum(c) != 0 || extra.find(static_cast<char>(c)) != std::string_view::npos;
}

// `lower` must already be in lower case, as only `text` is converted.
bool equals_lower(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A decimal number of at most 18 digits (far above any limit), else nothing.
std::optional<std::size_t> decimal(std::string_view text) {
  // Eighteen digits fit a 64-bit size_t, so the loop cannot overflow. An empty value is no number,
  // and a sign fails the digit test.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::size_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

RequestFrame check_request_line(std::string_view line, const FrameLimits& limits) {
  if (line.size() > limits.max_request_line) return refused(414, "The request line is too long.");
  const std::size_t space = line.find(' ');
  // Without a space this takes the whole line, which the next test refuses.
  const std::string_view method = line.substr(0, space);
  if (space == std::string_view::npos || method.empty() ||
      !std::all_of(method.begin(), method.end(), [](char c) { return is_token_char(static_cast<unsigned char>(c)); })) {
    return refused(400, "The request line cannot be read.");
  }
  // Names are compared with their case: "get" is a valid token but not a known method, so it gets
  // 405 and not 400.
  if (!is_library_method(method)) return refused(405, "Method Not Allowed");
  return {};
}

}  // namespace

bool is_library_method(std::string_view method) {
  static constexpr std::array<std::string_view, 10> methods = {"GET",     "HEAD",    "POST",  "PUT",   "DELETE",
                                                               "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"};
  return std::find(methods.begin(), methods.end(), method) != methods.end();
}

RequestFrame find_request_frame(std::string_view bytes, const FrameLimits& limits) {
  const std::size_t line_end = bytes.find('\n');
  if (line_end == std::string_view::npos) {
    // No line end yet: wait for more, unless the line is already too long.
    if (bytes.size() > limits.max_request_line) return refused(414, "The request line is too long.");
    return {};
  }
  std::string_view request_line = bytes.substr(0, line_end);
  // The request line may end in a bare "\n"; the length limit counts neither "\r" nor "\n".
  if (!request_line.empty() && request_line.back() == '\r') request_line.remove_suffix(1);
  RequestFrame line_check = check_request_line(request_line, limits);
  if (line_check.state == RequestFrame::State::Refused) return line_check;

  std::optional<std::size_t> content_length;
  bool chunked_or_coded = false;
  std::size_t position = line_end + 1;
  for (;;) {
    const std::size_t end = bytes.find('\n', position);
    if (end == std::string_view::npos) {
      // Checks the unfinished line and everything received so far, as either can pass its limit
      // before the next "\n" comes.
      if (bytes.size() - position > limits.max_header_line || bytes.size() > limits.max_head) {
        return refused(431, "The request headers are too large.");
      }
      return {};
    }
    const std::string_view line = bytes.substr(position, end + 1 - position);
    position = end + 1;
    // `position` is now the size of the head up to here. The line is counted with its "\r" but
    // without its "\n": 8191 characters and CRLF count as 8192 and still pass.
    if (position > limits.max_head || line.size() - 1 > limits.max_header_line) {
      return refused(431, "The request headers are too large.");
    }
    // Only CRLF ends the head; a lone "\n" is skipped by the next test.
    if (line == "\r\n") break;
    // The library skips a line that does not end in CRLF; so does the framing.
    if (line.size() < 2 || line[line.size() - 2] != '\r') continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    // Takes what lies between the colon and the CRLF. For "A: 5\r\n" the size is 6 and the colon
    // at 1, so 6 - 2 - 1 - 1 = 2 characters, " 5", are trimmed to "5".
    const std::string_view value = trimmed(line.substr(colon + 1, line.size() - 2 - colon - 1));
    if (equals_lower(name, "transfer-encoding")) {
      chunked_or_coded = true;
    } else if (equals_lower(name, "content-length")) {
      const std::optional<std::size_t> length = decimal(value);
      // A repeated header with the same number passes; 5 and then 7 is refused, since it would be
      // unclear where the body ends.
      if (!length || (content_length && *content_length != *length)) {
        return refused(400, "The Content-Length cannot be read.");
      }
      content_length = length;
    }
  }
  // Decided after the whole head, so it holds whether or not a Content-Length came along.
  if (chunked_or_coded) return refused(411, "A request body needs a Content-Length.");
  const std::size_t body = content_length.value_or(0);
  // Refused as soon as the head is complete, without waiting for the body. It also keeps the sum
  // below small.
  if (body > limits.max_body) return refused(413, "The request body is too large.");
  if (bytes.size() < position + body) return {};
  RequestFrame frame;
  frame.state = RequestFrame::State::Complete;
  // Bytes beyond this length are not part of the request.
  frame.length = position + body;
  return frame;
}
