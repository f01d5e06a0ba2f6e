#include "web/access_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

void append_printable(std::string& out, const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  for (const unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\\x";
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0x0F]);
    }
  }
}

// Month names spelled out here: Qt sets the process locale, and strftime's %b
// would follow it.
const std::string& local_time_text(std::time_t when) {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // A worker serves many requests within one second.
  thread_local std::time_t cached_when = -1;
  thread_local std::string cached_text;
  if (when == cached_when) return cached_text;
  std::tm parts{};
  localtime_r(&when, &parts);
  char text[40];
  std::snprintf(text, sizeof text, "%02d/%s/%04d %02d:%02d:%02d", parts.tm_mday, months[parts.tm_mon],
                parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
  cached_when = when;
  cached_text = text;
  return cached_text;
}

}  // namespace

std::string access_log_line(const WebRequest& request, const WebResponse& response, std::time_t when) {
  std::string line;
  line.reserve(96 + request.target.size());
  append_printable(line, request.remote_addr);
  // The user field names the paired device, never its token.
  if (response.device_name.empty()) {
    line += " - - [";
  } else {
    line += " - \"";
    append_printable(line, response.device_name);
    line += "\" [";
  }
  line += local_time_text(when);
  line += "] \"";
  append_printable(line, request.method);
  line += ' ';
  append_printable(line, request.target);
  line += ' ';
  append_printable(line, request.version);
  line += "\" ";
  line += std::to_string(response.status);
  line += ' ';
  line += std::to_string(response.content().size());
  line += '\n';
  return line;
}

std::string printable_request_text(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  append_printable(out, text);
  return out;
}

void write_access_log(const WebRequest& request, const WebResponse& response) {
  const std::string line = access_log_line(request, response, std::time(nullptr));
  // One write(2) per line, past stdio: nothing waits in a buffer for a run that
  // ends by a signal, and no stdio lock lines the workers up behind each other.
  // The kernel keeps each line whole (a pipe up to PIPE_BUF, a file under its
  // offset lock). Nothing else in the program writes to standard output.
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t count = ::write(STDOUT_FILENO, line.data() + written, line.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;  // a closed or full output must not stop the server
    written += static_cast<std::size_t>(count);
  }
}
