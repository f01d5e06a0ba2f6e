#pragma once

#include "web/web_message.h"

// A "Range" request header applied to a whole 200 reply to a GET: one range
// gives 206 with Content-Range, a few give 206 "multipart/byteranges", a
// header that cannot be read, a range outside the body or more than
// `kMaxRangeParts` ranges give 416. Applied after the routes, so the request
// guard has already looked at the request.
inline constexpr std::size_t kMaxRangeParts = 5;
void apply_byte_ranges(const WebRequest& request, WebResponse& response);
