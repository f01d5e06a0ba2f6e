#pragma once

#include <ctime>
#include <string>

#include "web/web_message.h"

// The web server's access log: one line per request served, on standard output,
// so a phone polling the page every second does not drown the program's log file.
// Each line is written out at once, also when the output is redirected to a
// file or a pipe.
//   192.168.1.20 - - [05/Mar/2025 19:04:11] "GET /match/current HTTP/1.1" 200 412
// A command from a paired device names it where the user would stand:
//   192.168.1.20 - "Chrome on Android" [05/Mar/2025 19:04:12] "GET /win/blue HTTP/1.1" 200 2
// Bytes outside printable ASCII in the request line are written as \xNN, so a
// crafted request cannot send control sequences to the operator's terminal.
std::string access_log_line(const WebRequest& request, const WebResponse& response, std::time_t when);

void write_access_log(const WebRequest& request, const WebResponse& response);

// `text` from a request (its target, say) made safe for one log line the same way.
std::string printable_request_text(const std::string& text);
