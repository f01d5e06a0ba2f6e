#pragma once

#include <string>

#include "web/web_message.h"

// The files of the resource folder's `static` folder, served under "/static/"
// (not "/static": "/staticfoo.png" is no file of it) with the content type of
// their extension in any letter case. A path that climbs out of the folder
// after decoding ("..", "%2e%2e", "..%2f") is never served. "/favicon.ico"
// is the program's icon, static/qorvi.ico.
class StaticFolder {
 public:
  explicit StaticFolder(std::string folder);

  bool exists() const;
  // Answers a GET or HEAD of a file in the folder; false leaves the request
  // to the 404 reply.
  bool serve(const WebRequest& request, WebResponse& response) const;

 private:
  std::string folder_;
};
