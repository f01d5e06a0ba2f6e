/*
 * Fills the overlay responses from the live tournament: a rendered page with the state embedded,
 * the state alone, theme files and logos. The state builders, logo_url and logo share one
 * OverlayLogos, hence one set of versions. page, theme_file and logo throw their refusals before
 * they touch the response.
 */
#include "web/overlay_pages.h"

#include <stdexcept>

#include "app/commands/control_state.h"
#include "engine/errors.h"
#include "engine/tournament.h"
#include "web/content_types.h"
#include "web/overlay_state.h"
#include "web/overlay_themes.h"
#include "web/page_renderer.h"

namespace {

constexpr const char* kScript = "/static/overlay.js";
constexpr const char* kStylesheet = "overlay.css";

}  // namespace

OverlayPages::OverlayPages(const Tournament& tournament, const ControlState& control, const OverlayThemes& themes)
    : tournament_(tournament), control_(control), themes_(themes) {}

void OverlayPages::page(const WebRequest& request, const std::string& page, WebResponse& response) const {
  const std::string theme = query_value(request.target, "theme").value_or("default");
  // Comes before the name is built into the stylesheet's URL and used to look up the template.
  if (const auto refused = themes_.check_theme(theme)) throw *refused;
  const Json state = state_body();
  Json values = Json::object();
  values["theme"] = theme;
  values["page"] = page;
  values["stylesheet"] = "/overlay/theme/" + theme + "/" + kStylesheet;
  values["script"] = kScript;
  values["state"] = state;
  // The one state object goes in twice, as values and as text for a script, so both show the same
  // moment.
  values["state_json"] = json_for_script(state);
  // The scoreboard's casters strip, for a page asked for with ?casters=1.
  values["casters"] = query_value(request.target, "casters") == "1";
  const std::string text = render_template_text(themes_.page_template(theme, page), page + ".html", values);
  response.status = 200;
  response.set_header("Cache-Control", "no-store");
  response.set_content(text, "text/html; charset=utf-8");
}

void OverlayPages::state(WebResponse& response) const {
  response.status = 200;
  response.set_header("Cache-Control", "no-store");
  response.set_content(state_text().whole(), "application/json");
}

Json OverlayPages::state_body() const { return overlay_state(tournament_, control_.swapstate.load(), logos_); }

// Unlike state_body, this passes the kept schedule texts, so unchanged entries need not be
// serialised again.
OverlayStateText OverlayPages::state_text() const {
  return overlay_state_text(tournament_, control_.swapstate.load(), logos_, schedule_texts_);
}

std::optional<std::string> OverlayPages::logo_url(const Team& team) const {
  const std::string version = logos_.version_of(team.logo_small);
  // No fallback to the blank image here: the caller learns that the team has no logo of its own.
  if (version.empty()) return std::nullopt;
  return OverlayLogos::url(team.id, version);
}

void OverlayPages::theme_file(const std::string& path, WebResponse& response) const {
  const std::size_t slash = path.find('/');
  // Split at the first slash: "default/img/a.png" gives "default" and "img/a.png". Without a slash
  // the whole path is the theme and the name stays empty.
  const std::string theme = path.substr(0, slash);
  const std::string name = slash == std::string::npos ? std::string() : path.substr(slash + 1);
  OverlayThemes::Refusal refusal{};
  std::optional<std::string> bytes = themes_.read_file(theme, name, refusal);
  if (!bytes) throw refusal;
  response.status = 200;
  // Read afresh every time: an edit shows at the page's next load.
  response.set_header("Cache-Control", "no-store");
  response.set_content(std::move(*bytes), content_type_for(name));
}

void OverlayPages::logo(const WebRequest& request, const std::string& team_id, WebResponse& response) const {
  std::string path;
  std::string blank_image;
  {
    // Both paths are copied under the tournament's lock, which is released before the disk is
    // read, so a slow file does not hold up the tournament's other users.
    auto guard = tournament_.lock();
    path = tournament_.get_team(team_id).logo_small;
    blank_image = tournament_.blank_image;
  }
  std::optional<OverlayLogos::Logo> logo = logos_.load(path, blank_image);
  if (!logo) throw ResourceNotFound("logo", team_id);
  response.status = 200;
  // A stale version gets today's logo, but only for now: its URL is not this content's.
  const bool current = query_value(request.target, "v") == logo->version;
  // 31536000 seconds are 365 days. A request without `v` compares unequal and gets "no-cache",
  // which lets a browser store the logo but makes it ask before each reuse.
  response.set_header("Cache-Control", current ? "public, max-age=31536000, immutable" : "no-cache");
  // HTTP makes the quotes part of the tag.
  response.set_header("ETag", "\"" + logo->version + "\"");
  // Typed by the file actually served, which may be the blank image in another format than the
  // team's logo.
  response.set_content(std::move(logo->bytes), content_type_for(logo->path));
}
