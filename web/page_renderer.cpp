/*
 * Turns Json values into mustache data and fills page templates with it. PageRenderer reads its
 * template from disk and adds facts about the request, while render_template_text works on text
 * its caller already has. In both, a template that does not parse ends in an exception before any
 * rendering. The status reaches the controller page twice, as mustache data and, through
 * json_for_script, as text for a script.
 */
#include "web/page_renderer.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <kainjow/mustache.hpp>

#include "web/device_name.h"

namespace {

using kainjow::mustache::data;
using kainjow::mustache::list;
using kainjow::mustache::mustache;

data to_mustache(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      data object(data::type::object);
      for (const auto& [key, item] : value.items()) object.set(key, to_mustache(item));
      return object;
    }
    case Json::value_t::array: {
      list items;
      for (const Json& item : value) items.push_back(to_mustache(item));
      return data(items);
    }
    case Json::value_t::string:
      return data(value.get<std::string>());
    case Json::value_t::boolean:
      return data(value.get<bool>());
    case Json::value_t::null:
      // False makes a section over a null vanish and its inverted section show, so a template can
      // test for a missing value.
      return data(data::type::bool_false);
    default:
      // Numbers go in as text, so 3 becomes "3".
      return data(value.dump());
  }
}

data request_values(const WebRequest& request) {
  data values(data::type::object);
  values.set("method", request.method);
  values.set("path", request.path);
  values.set("host", request.get_header_value("Host"));
  values.set("remote_addr", request.remote_addr);
  return values;
}

std::string read_whole_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("Cannot read the page template " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

PageRenderer::PageRenderer(std::string templates_folder) : templates_folder_(std::move(templates_folder)) {}

std::string PageRenderer::render_controller_page(const WebRequest& request, const Json& status) const {
  const std::string path = templates_folder_ + "/web_controller.html";
  mustache page(read_whole_file(path));
  if (!page.is_valid()) throw std::runtime_error("The page template " + path + " does not parse: " + page.error_message());
  data values(data::type::object);
  values.set("request", request_values(request));
  values.set("status", to_mustache(status));
  values.set("status_json", json_for_script(status));
  values.set("device_name", device_name_from_user_agent(request.get_header_value("User-Agent")));
  return page.render(values);
}

std::string render_template_text(const std::string& text, const std::string& name, const Json& values) {
  mustache page(text);
  if (!page.is_valid()) throw std::runtime_error("The page template " + name + " does not parse: " + page.error_message());
  return page.render(to_mustache(values));
}

std::string json_for_script(const Json& value) {
  // Non-ASCII text stays as raw UTF-8 here, which is why the line separators are matched as bytes
  // below. In JSON the characters escaped in the loop occur only inside strings, where such an
  // escape is valid.
  const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string safe;
  safe.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<') {
      safe += "\\u003c";
    } else if (c == '>') {
      safe += "\\u003e";
    } else if (c == '&') {
      safe += "\\u0026";
    } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      safe += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      // With the loop's own step this passes all three bytes of the separator: one at 10 to 12
      // continues at 13.
      i += 2;
    } else {
      safe.push_back(c);
    }
  }
  return safe;
}
