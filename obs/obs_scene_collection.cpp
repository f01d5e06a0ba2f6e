#include "obs/obs_scene_collection.h"

#include <QString>
#include <QUuid>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "base/file_io.h"
#include "engine/json.h"

namespace {

// The scenes are laid out for a 1920x1080 canvas.
constexpr double kCanvasWidth = 1920;
constexpr double kCanvasHeight = 1080;

// The oldest OBS the collection is written for (28.0.0, as libobs packs it). A
// source without this loads as one saved before OBS 23 and gets that era's
// upgrades.
constexpr std::int64_t kObsVersion = (28LL << 24);

// Source UUIDs are version 5 UUIDs of the source name in this namespace.
const QUuid kUuidNamespace(QStringLiteral("{ac38555f-e346-4495-85d2-ac4cd6dc3f7c}"));

struct Box {
  double x, y, width, height;
};

enum class Align { left, centre, right };

struct Colour {
  std::uint8_t red, green, blue, alpha;
};

const Colour kWhite{255, 255, 255, 255};
const Colour kBackdrop{15, 23, 42, 230};
const Colour kBlue{29, 78, 216, 255};
const Colour kRed{185, 28, 28, 255};

enum class Kind {
  label_text,   // a Text source reading a label file
  label_image,  // an Image (or Media) source showing a label image
  fixed_text,   // a Text source with its own text
  panel,        // a plain coloured rectangle
  browser,      // a Browser source showing a web page over the whole canvas
};

// One source of a scene, named after what it shows.
struct Element {
  Kind kind;
  std::string name;
  std::string content;  // label file, label image without extension, or the text itself
  Box box;
  Align align = Align::left;
  bool top = false;  // text hangs from the top of its box instead of its middle
  int font_size = 0;
  bool bold = false;
  Colour colour = kWhite;
};

Element label_text(std::string name, std::string file, Box box, Align align, int font_size, bool bold) {
  return {Kind::label_text, std::move(name), std::move(file), box, align, false, font_size, bold};
}

// A text of one line whose baseline stays put whatever its letters: a text
// source is as high as its letters reach down, so centred in its box a name
// with a descender ("Larks" against "Night Owls") would sit higher than one
// without. Hung from the top, every line starts at the same height; the box
// leaves room for the deepest letters, so no name is shrunk to fit (which would
// move its baseline).
Element label_line(std::string name, std::string file, Box box, Align align, int font_size, bool bold) {
  return {Kind::label_text, std::move(name), std::move(file), box, align, true, font_size, bold};
}

Element label_list(std::string name, std::string file, Box box, Align align, int font_size) {
  return {Kind::label_text, std::move(name), std::move(file), box, align, true, font_size, false};
}

Element label_image(std::string name, std::string stem, Box box) {
  return {Kind::label_image, std::move(name), std::move(stem), box, Align::centre};
}

Element heading(std::string name, std::string text, Box box) {
  return {Kind::fixed_text, std::move(name), std::move(text), box, Align::left, false, 64, true};
}

Element panel(std::string name, Box box, Colour colour) {
  return {Kind::panel, std::move(name), "", box, Align::left, false, 0, false, colour};
}

Element browser(std::string name, std::string url) {
  return {Kind::browser, std::move(name), std::move(url), {0, 0, kCanvasWidth, kCanvasHeight}};
}

struct Scene {
  std::string name;
  std::vector<Element> elements;  // bottom first
};

// One side of the scoreboard, laid out for blue on the left; red is its mirror
// image about the middle of the canvas.
std::vector<Element> scoreboard_side(const std::string& side, const std::string& title, Colour colour, bool mirror) {
  const std::string label = "current-match-" + side + "-";
  std::vector<Element> elements = {
      panel(title + " side panel", {120, 880, 830, 140}, colour),
      label_image(title + " team icon", label + "icon", {140, 890, 120, 120}),
      label_line(title + " team name", label + "name.txt", {280, 895, 500, 70}, Align::left, 52, true),
      label_line(title + " team tricode", label + "tricode.txt", {280, 968, 300, 46}, Align::left, 34, false),
      label_text(title + " team score", label + "score.txt", {800, 890, 130, 120}, Align::centre, 88, true),
  };
  if (!mirror) return elements;
  for (Element& element : elements) {
    element.box.x = kCanvasWidth - element.box.x - element.box.width;
    if (element.align == Align::left) element.align = Align::right;
  }
  return elements;
}

// Up to this many matches the schedule is one list that grows with the
// schedule; a longer one would shrink to fit until it cannot be read on air, so
// it is shown in pages of this many matches, one scene each, a line per match.
constexpr std::size_t kMatchesPerPage = 10;
constexpr double kPageLineHeight = 66;

std::vector<Element> schedule_page(std::size_t first, std::size_t last, std::size_t match_count) {
  std::vector<Element> elements = {panel("Schedule backdrop", {360, 120, 1200, 840}, kBackdrop)};
  if (match_count <= kMatchesPerPage) {
    elements.push_back(heading("Schedule heading", "Schedule", {400, 150, 1120, 90}));
    elements.push_back(label_list("Schedule with scores", "schedule-full-name.txt", {400, 260, 1120, 660}, Align::left, 40));
    return elements;
  }
  const std::string range = std::to_string(first) + "–" + std::to_string(last);
  elements.front().name = "Schedule backdrop " + range;
  elements.push_back(heading("Schedule heading " + range, "Schedule, matches " + range, {400, 150, 1120, 90}));
  for (std::size_t number = first; number <= last; ++number) {
    const double top = 260 + kPageLineHeight * static_cast<double>(number - first);
    const std::string match = "match-" + std::to_string(number) + "-";
    const std::string name = "Match " + std::to_string(number);
    elements.push_back(label_line(name, match + "teams-horizontal.txt", {400, top, 900, kPageLineHeight}, Align::left, 40, false));
    elements.push_back(label_line(name + " score", match + "scores-horizontal.txt", {1320, top, 200, kPageLineHeight},
                                  Align::right, 40, false));
  }
  return elements;
}

std::vector<Scene> schedule_scenes(std::size_t match_count) {
  std::vector<Scene> scenes;
  for (std::size_t first = 1; first == 1 || first <= match_count; first += kMatchesPerPage) {
    const std::size_t last = std::min(match_count, first + kMatchesPerPage - 1);
    const std::string name = "Zentrel – Schedule" + (first == 1 ? std::string() : " " + std::to_string(scenes.size() + 1));
    scenes.push_back({name, schedule_page(first, last, match_count)});
  }
  return scenes;
}

// Between games: the crew's title and message, the countdown, the next three
// matches and the casters, each from its label file.
std::vector<Element> break_scene() {
  std::vector<Element> elements = {
      panel("Break backdrop", {260, 90, 1400, 900}, kBackdrop),
      label_line("Break title", "break-title.txt", {300, 120, 1320, 100}, Align::centre, 80, true),
      label_line("Break message", "break-message.txt", {300, 230, 1320, 60}, Align::centre, 40, false),
      label_line("Countdown", "countdown.txt", {300, 310, 1320, 170}, Align::centre, 140, true),
      heading("Up next heading", "Up next", {300, 500, 1320, 80}),
  };
  for (int slot = 1; slot <= 3; ++slot) {
    const std::string number = std::to_string(slot);
    const double top = 590 + 70.0 * (slot - 1);
    elements.push_back(label_line("Up next " + number, "up-next-" + number + "-teams.txt", {300, top, 1320, 70},
                                  Align::left, 40, false));
  }
  elements.push_back(label_line("Casters", "casters.txt", {300, 820, 1320, 150}, Align::centre, 32, false));
  return elements;
}

std::vector<Scene> zentrel_scenes(std::size_t match_count) {
  std::vector<Element> scoreboard = {panel("Scoreboard backdrop", {100, 860, 1720, 180}, kBackdrop)};
  for (Element& element : scoreboard_side("blue", "Blue", kBlue, false)) scoreboard.push_back(std::move(element));
  for (Element& element : scoreboard_side("red", "Red", kRed, true)) scoreboard.push_back(std::move(element));
  // The length of the series, on a tab above the middle of the scoreboard.
  scoreboard.push_back(panel("Best-of tab", {810, 806, 300, 54}, kBackdrop));
  scoreboard.push_back(label_text("Best-of", "current-match-best-of.txt", {810, 810, 300, 46}, Align::centre, 30, false));
  std::vector<Scene> scenes = {{"Zentrel – Scoreboard", std::move(scoreboard)}};
  for (Scene& page : schedule_scenes(match_count)) scenes.push_back(std::move(page));
  scenes.push_back(
      {"Zentrel – Standings",
       {
           panel("Standings backdrop", {460, 120, 1000, 840}, kBackdrop),
           heading("Standings heading", "Standings", {500, 150, 920, 90}),
           // Name and points on one line of one source: a long name that makes the
           // text shrink to fit shrinks its points with it, so rows never drift apart.
           label_list("Standings with points", "standings-complete.txt", {500, 260, 920, 660}, Align::left, 40),
       }});
  scenes.push_back({"Zentrel Break", break_scene()});
  return scenes;
}

// The same scenes, each one Browser source with the overlay page of that name,
// the scene name's last word (the schedule page shows every match itself).
std::vector<Scene> overlay_scenes(const std::string& web_controller_url) {
  std::vector<Scene> scenes = zentrel_scenes(0);
  for (Scene& scene : scenes) {
    const std::string page = scene.name.substr(scene.name.rfind(' ') + 1);  // "Scoreboard", ...
    std::string path = page;
    for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    scene.elements = {browser(page + " overlay", web_controller_url + "/overlay/" + path)};
  }
  return scenes;
}

std::string uuid_for(const std::string& source_name) {
  return QUuid::createUuidV5(kUuidNamespace, QString::fromStdString(source_name))
      .toString(QUuid::WithoutBraces)
      .toStdString();
}

// OBS keeps colours as 0xAABBGGRR.
std::int64_t obs_colour(Colour colour) {
  return (std::int64_t{colour.alpha} << 24) | (std::int64_t{colour.blue} << 16) | (std::int64_t{colour.green} << 8) |
         colour.red;
}

Json vec2(double x, double y) { return Json{{"x", x}, {"y", y}}; }

// OBS's alignment flags: centre 0, left 1, right 2, top 4.
int obs_alignment(const Element& element) {
  const int horizontal = element.align == Align::left ? 1 : element.align == Align::right ? 2 : 0;
  return horizontal | (element.top ? 4 : 0);
}

class CollectionWriter {
 public:
  CollectionWriter(const std::string& label_folder, ObsTextSource text_source,
                   const std::set<std::string>& video_labels)
      : folder_(label_folder), text_source_(text_source), video_labels_(video_labels) {
    while (!folder_.empty() && folder_.back() == '/') folder_.pop_back();
    folder_ += '/';
  }

  void add(const Scene& scene) {
    Json items = Json::array();
    for (const Element& element : scene.elements) {
      sources_.push_back(source(element));
      items.push_back(item(element, static_cast<int>(items.size()) + 1));
    }
    const auto count = static_cast<int>(items.size());
    Json settings{{"custom_size", false}, {"id_counter", count}, {"items", std::move(items)}};
    scenes_.push_back(entry(scene.name, "scene", "scene", std::move(settings)));
    order_.push_back(Json{{"name", scene.name}});
  }

  Json collection(const std::string& first_scene) {
    for (Json& scene : scenes_) sources_.push_back(std::move(scene));
    return Json{{"name", "Zentrel"},
                {"current_scene", first_scene},
                {"current_program_scene", first_scene},
                {"scene_order", std::move(order_)},
                {"sources", std::move(sources_)},
                {"groups", Json::array()}};
  }

 private:
  static Json entry(const std::string& name, const char* id, const char* versioned_id, Json settings) {
    return Json{{"prev_ver", kObsVersion}, {"name", name},          {"uuid", uuid_for(name)},
                {"id", id},                {"versioned_id", versioned_id}, {"settings", std::move(settings)}};
  }

  Json source(const Element& element) const {
    switch (element.kind) {
      case Kind::label_text:
        return text(element, true);
      case Kind::fixed_text:
        return text(element, false);
      case Kind::label_image:
        return image(element);
      case Kind::browser:
        return entry(element.name, "browser_source", "browser_source",
                     Json{{"url", element.content},
                          {"width", static_cast<int>(element.box.width)},
                          {"height", static_cast<int>(element.box.height)},
                          {"css", ""},  // the page's own transparent background, not OBS's default rule
                          {"shutdown", false},
                          {"restart_when_active", false}});
      case Kind::panel:
        break;
    }
    return entry(element.name, "color_source", "color_source_v3",
                 Json{{"color", obs_colour(element.colour)},
                      {"width", static_cast<int>(element.box.width)},
                      {"height", static_cast<int>(element.box.height)}});
  }

  Json text(const Element& element, bool from_file) const {
    Json font{{"face", text_source_ == ObsTextSource::gdiplus ? "Arial" : "Sans Serif"},
              {"style", element.bold ? "Bold" : "Regular"},
              {"size", element.font_size},
              {"flags", element.bold ? 1 : 0}};
    if (text_source_ == ObsTextSource::gdiplus) {
      static const char* const alignments[] = {"left", "center", "right"};  // in Align's order
      Json settings{{"font", std::move(font)}, {"read_from_file", from_file}};
      settings[from_file ? "file" : "text"] = from_file ? folder_ + element.content : element.content;
      settings["color"] = obs_colour(kWhite) & 0xFFFFFF;  // GDI+ keeps the opacity apart
      settings["opacity"] = 100;
      settings["align"] = alignments[static_cast<int>(element.align)];
      settings["valign"] = element.top ? "top" : "center";
      return entry(element.name, "text_gdiplus", "text_gdiplus_v2", std::move(settings));
    }
    Json settings{{"font", std::move(font)}, {"from_file", from_file}};
    settings[from_file ? "text_file" : "text"] = from_file ? folder_ + element.content : element.content;
    settings["color1"] = obs_colour(kWhite);
    settings["color2"] = obs_colour(kWhite);
    settings["antialiasing"] = true;
    return entry(element.name, "text_ft2_source", "text_ft2_source_v2", std::move(settings));
  }

  Json image(const Element& element) const {
    if (video_labels_.count(element.content)) {
      Json media = entry(element.name, "ffmpeg_source", "ffmpeg_source",
                         Json{{"is_local_file", true},
                              {"local_file", folder_ + element.content + ".mp4"},
                              {"looping", true},
                              {"restart_on_activate", true}});
      media["muted"] = true;  // a logo has nothing to say on air
      return media;
    }
    return entry(element.name, "image_source", "image_source", Json{{"file", folder_ + element.content + ".png"}});
  }

  static Json item(const Element& element, int id) {
    // Images scale to fit their box; text keeps its font size and only shrinks
    // when a long name would overflow. Panels and pages are their own size.
    const bool own_size = element.kind == Kind::panel || element.kind == Kind::browser;
    const int bounds_type = own_size ? 0 : element.kind == Kind::label_image ? 2 : 6;
    return Json{{"name", element.name},
                {"source_uuid", uuid_for(element.name)},
                {"visible", true},
                {"locked", false},
                {"rot", 0.0},
                {"pos", vec2(element.box.x, element.box.y)},
                {"scale", vec2(1.0, 1.0)},
                {"align", 5},  // top left
                {"bounds_type", bounds_type},
                {"bounds_align", obs_alignment(element)},
                {"bounds", vec2(element.box.width, element.box.height)},
                {"crop_left", 0},
                {"crop_top", 0},
                {"crop_right", 0},
                {"crop_bottom", 0},
                {"id", id},
                {"group_item_backup", false},
                {"scale_filter", "disable"},
                {"blend_method", "default"},
                {"blend_type", "normal"},
                {"private_settings", Json::object()}};
  }

  std::string folder_;  // ends with '/'
  ObsTextSource text_source_;
  const std::set<std::string>& video_labels_;
  Json sources_ = Json::array();
  Json scenes_ = Json::array();
  Json order_ = Json::array();
};

// True when `file` exists and `than` is older or missing.
bool newer(const std::filesystem::path& file, const std::filesystem::path& than) {
  std::error_code error;
  const auto file_time = std::filesystem::last_write_time(file, error);
  if (error) return false;
  const auto other_time = std::filesystem::last_write_time(than, error);
  return error || file_time > other_time;
}

}  // namespace

ObsTextSource native_obs_text_source() {
#ifdef _WIN32
  return ObsTextSource::gdiplus;
#else
  return ObsTextSource::freetype2;
#endif
}

namespace {

std::string collection_text(const std::vector<Scene>& scenes, const std::string& label_folder,
                            ObsTextSource text_source, const std::set<std::string>& video_labels) {
  CollectionWriter writer(label_folder, text_source, video_labels);
  for (const Scene& scene : scenes) writer.add(scene);
  return writer.collection(scenes.front().name).dump(4) + '\n';
}

std::string with_json_extension(const std::string& path) { return path.ends_with(".json") ? path : path + ".json"; }

}  // namespace

std::string obs_scene_collection(const std::string& label_folder, ObsTextSource text_source,
                                 const std::set<std::string>& video_labels, std::size_t match_count) {
  return collection_text(zentrel_scenes(match_count), label_folder, text_source, video_labels);
}

std::string obs_overlay_scene_collection(const std::string& web_controller_url) {
  std::string url = web_controller_url;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return collection_text(overlay_scenes(url), "", native_obs_text_source(), {});
}

std::set<std::string> video_labels_in(const std::string& label_folder) {
  std::set<std::string> videos;
  const std::filesystem::path folder(label_folder);
  for (const Scene& scene : zentrel_scenes(0)) {  // the schedule shows no picture
    for (const Element& element : scene.elements) {
      if (element.kind != Kind::label_image) continue;
      if (newer(folder / (element.content + ".mp4"), folder / (element.content + ".png"))) {
        videos.insert(element.content);
      }
    }
  }
  return videos;
}

std::string export_obs_scene_collection(const std::string& path, const std::string& label_folder,
                                        ObsTextSource text_source, std::size_t match_count) {
  const std::string name = with_json_extension(path);
  const std::string folder = std::filesystem::absolute(label_folder).lexically_normal().generic_string();
  write_file_atomically(name, obs_scene_collection(folder, text_source, video_labels_in(folder), match_count));
  return name;
}

std::string export_obs_overlay_scene_collection(const std::string& path, const std::string& web_controller_url) {
  const std::string name = with_json_extension(path);
  write_file_atomically(name, obs_overlay_scene_collection(web_controller_url));
  return name;
}
