#pragma once

#include <string>

#include "engine/json.h"

#include "web/web_message.h"

// The page template renderer over the resource folder's `templates` folder.
// The template is read on every render, so a page fixed on disk is served at
// once; it is small and "/" is not a polled route.
class PageRenderer {
 public:
  explicit PageRenderer(std::string templates_folder);

  // Renders `web_controller.html` with:
  //   request      method, path, host (the Host header) and remote_addr
  //   status       the current-match view, for text in the page (HTML-escaped
  //                by {{...}} as usual)
  //   status_json  the same view as JSON text safe inside <script>, for {{{...}}}
  //   device_name  the name the browser's User-Agent suggests, offered when the phone pairs
  // Throws std::runtime_error when the template is missing or does not parse.
  std::string render_controller_page(const WebRequest& request, const Json& status) const;

  const std::string& templates_folder() const { return templates_folder_; }

 private:
  std::string templates_folder_;
};

// Renders the mustache template `text` (named `name` in errors) with `values`:
// objects, lists, texts and booleans as they are, null as false, numbers as
// their JSON text. Throws std::runtime_error when it does not parse.
std::string render_template_text(const std::string& text, const std::string& name, const Json& values);

// JSON text that can sit inside an HTML <script> element: "<", ">", "&" and the
// line separators U+2028/U+2029 are written as \uXXXX escapes, which leaves the
// value unchanged but means no "</script>" or "<!--" can close or confuse it.
// Invalid UTF-8 is replaced rather than refused.
std::string json_for_script(const Json& value);
