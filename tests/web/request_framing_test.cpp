/*
 * Feeds byte strings to find_request_frame and checks whether it finds a whole request at the
 * front, waits for more bytes or refuses with an HTTP status. A table covers single inputs: short
 * ones, bodies framed by Content-Length, and sizes at or past the default FrameLimits. A second
 * test cuts one stream of two requests at each position, to show that the answer turns from
 * Incomplete to Complete once and then stays.
 */
#include "web/request_framing.h"

#include <gtest/gtest.h>

namespace {

using State = RequestFrame::State;

const std::string kGet = "GET /match/current HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
const std::string kWithBody = "GET / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello";
// The two lengths agree, so the end of the body is still clear. With 2 and 3 the table expects
// 400, as the frame could end in two places.
const std::string kLengthTwice = "GET / HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nhi";

struct FrameCase {
  std::string name;
  std::string bytes;
  State state;
  std::size_t length_or_status;  // Complete: the frame's length; Refused: the status
};

TEST(RequestFraming, FindsWhereARequestEndsOrWhyItIsRefused) {
  const FrameLimits limits;
  // Follows "GET /" in the cases. With its first 14 bytes cut off, 5 + (limit - 14) + 9 for "
  // HTTP/1.1" comes to the limit exactly; uncut, the line is too long before the version even
  // arrives.
  const std::string long_target(limits.max_request_line, 'a');
  // After "X-Long: " the header line is 8 bytes over the limit, with or without its line end.
  const std::string long_value(limits.max_header_line, 'v');
  // Never gets its closing empty line, so the head must be refused for its size while it still
  // looks unfinished. Each filler line adds 1012 bytes, and the loop stops at the first size above
  // max_head.
  std::string many_headers = "GET / HTTP/1.1\r\n";
  while (many_headers.size() <= limits.max_head) many_headers += "X-Filler: " + std::string(1000, 'f') + "\r\n";
  // Bytes after the first frame do not count towards its length. The 20-digit Content-Length does
  // not fit into 64 bits and is refused as malformed (400), while 65537 can be read and is too
  // large (413).
  const std::vector<FrameCase> cases = {
      {"nothing yet", "", State::Incomplete, 0},
      {"half a request line", "GET /match/cur", State::Incomplete, 0},
      {"head without its empty line", "GET / HTTP/1.1\r\nHost: x\r\n", State::Incomplete, 0},
      {"a whole GET", kGet, State::Complete, kGet.size()},
      {"a GET and the start of the next", kGet + "GET /te", State::Complete, kGet.size()},
      {"a line ending in LF only does not end the head", "GET / HTTP/1.1\r\n\n", State::Incomplete, 0},
      {"a body framed by Content-Length", kWithBody + "GET", State::Complete, kWithBody.size()},
      {"a body not all here yet", "GET / HTTP/1.1\r\ncontent-length: 5\r\n\r\nhel", State::Incomplete, 0},
      {"the same length twice", kLengthTwice, State::Complete, kLengthTwice.size()},
      {"two different lengths", "GET / HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nhi!", State::Refused,
       400},
      {"a length that is not a number", "GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", State::Refused, 400},
      {"a length past every limit", "GET / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
       State::Refused, 400},
      {"a body over the limit", "GET / HTTP/1.1\r\nContent-Length: 65537\r\n\r\n", State::Refused, 413},
      {"a chunked body", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", State::Refused, 411},
      {"an unknown method", "BREW /pot HTTP/1.1\r\n\r\n", State::Refused, 405},
      {"a method in lower case", "get / HTTP/1.1\r\n\r\n", State::Refused, 405},
      {"a method that is not a token", "G(T / HTTP/1.1\r\n\r\n", State::Refused, 400},
      {"no space in the request line", "GET\r\n\r\n", State::Refused, 400},
      {"a request line at the limit", "GET /" + long_target.substr(14) + " HTTP/1.1\r\n\r\n", State::Complete,
       limits.max_request_line + 4},
      {"a request line over the limit", "GET /" + long_target + " HTTP/1.1\r\n\r\n", State::Refused, 414},
      {"a request line over the limit, still arriving", "GET /" + long_target, State::Refused, 414},
      {"a header line over the limit", "GET / HTTP/1.1\r\nX-Long: " + long_value + "\r\n\r\n", State::Refused, 431},
      {"a header line over the limit, still arriving", "GET / HTTP/1.1\r\nX-Long: " + long_value, State::Refused,
       431},
      {"a head over the limit", many_headers, State::Refused, 431},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RequestFrame frame = find_request_frame(c.bytes, limits);
    // A wrong state ends the test, because the checks below choose the field to compare by the
    // expected state. For Incomplete the table's 0 is not looked at.
    ASSERT_EQ(frame.state, c.state);
    if (c.state == State::Complete) {
      EXPECT_EQ(frame.length, c.length_or_status);
    }
    if (c.state == State::Refused) {
      EXPECT_EQ(frame.status, static_cast<int>(c.length_or_status));
      EXPECT_FALSE(frame.message.empty());
    }
  }
}

TEST(RequestFraming, ACompleteRequestStaysCompleteHoweverItArrives) {
  const std::string request = "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc" + kGet;
  // The first request has 46 bytes of head and 3 of body: cuts 0 to 48 are Incomplete, and from 49
  // on the length stays 49, however much of kGet follows.
  const std::size_t first = request.size() - kGet.size();
  for (std::size_t cut = 0; cut <= request.size(); ++cut) {
    SCOPED_TRACE(cut);
    const RequestFrame frame = find_request_frame(std::string_view(request).substr(0, cut), FrameLimits{});
    EXPECT_EQ(frame.state, cut < first ? State::Incomplete : State::Complete);
    if (cut >= first) {
      EXPECT_EQ(frame.length, first);
    }
  }
}

}  // namespace
