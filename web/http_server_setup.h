#pragma once

#include <string>

namespace httplib {
class Server;
}  // namespace httplib

class Logger;

// Serves `static_folder` under "/static/" with content types chosen by
// extension in any letter case. cpp-httplib refuses paths that climb out of the
// folder after decoding. False when the folder does not exist.
bool mount_static_folder(httplib::Server& server, const std::string& static_folder);

// The server's own replies: a JSON {"message": ...} body for 404, 405 and 500
// replies that have none (a refused command's 400 stays empty), an exception
// that escapes a handler becomes a plain 500 (never its text in a header), and
// the access log.
void apply_reply_settings(httplib::Server& server, const Logger& log);
