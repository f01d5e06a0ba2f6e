/*
 * Sets up a cpp-httplib server in two independent steps: serving a static folder with the
 * program's own content types, and shaping error replies and logs. The two handlers of the second
 * step work together: the exception handler leaves a bare 500, and the error handler then gives it
 * a JSON body.
 */
#include "web/http_server_setup.h"

#include <algorithm>
#include <cctype>

#include <httplib.h>

#include "base/logger.h"
#include "engine/json.h"
#include "web/access_log.h"
#include "web/content_types.h"

namespace {

std::string upper(std::string text) {
  // The unsigned char matters: toupper() is undefined for negative values other than EOF.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string reason_text(int status) {
  switch (status) {
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 500:
      return "Internal Server Error";
    default:
      return "Error " + std::to_string(status);
  }
}

}  // namespace

// Returns false when the folder does not exist, as the mount is then refused.
bool mount_static_folder(httplib::Server& server, const std::string& static_folder) {
  for (const auto& [extension, type] : known_content_types()) {
    server.set_file_extension_and_mimetype_mapping(extension, type);
    server.set_file_extension_and_mimetype_mapping(upper(extension), type);
  }
  // Mixed-case names ("Logo.Png") too: the type is decided here, once.
  server.set_file_request_handler([](const httplib::Request& request, httplib::Response& response) {
    // set_header() adds to a multimap, so without the erase the reply would carry two Content-Type
    // headers.
    response.headers.erase("Content-Type");
    response.set_header("Content-Type", content_type_for(request.path));
  });
  // "/static/", not "/static": the mount is a plain prefix match.
  return server.set_mount_point("/static/", static_folder);
}

void apply_reply_settings(httplib::Server& server, const Logger& log) {
  server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&,
                                                                     httplib::Response& response) {
    // Replies that already have a body keep it, and 400 stays with the library. An empty 405
    // becomes {"message":"Method Not Allowed"}.
    if (response.status == 400 || !response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    Json body = Json::object();
    body["message"] = reason_text(response.status);
    response.set_content(body.dump(), "application/json");
    return httplib::Server::HandlerResponse::Handled;
  }));
  // The logger is captured by copy, so the handler does not depend on how long the caller's object
  // lives.
  server.set_exception_handler([log](const httplib::Request& request, httplib::Response& response,
                                  std::exception_ptr failure) {
    std::string what = "unknown error";
    try {
      // Rethrowing is the way to look inside an exception_ptr; what is not a std::exception stays
      // "unknown error".
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      what = error.what();
    } catch (...) {
    }
    log.error("Web request " + printable_request_text(request.target) + " failed inside the server: " + what);
    // Throws away headers and body the failed route had already set, so no half-built reply goes
    // out with the 500.
    response = httplib::Response();
    response.status = 500;
  });
  server.set_logger(write_access_log);
}
