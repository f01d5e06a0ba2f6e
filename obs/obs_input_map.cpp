/*
 * Keeps a picture of OBS's inputs by name and answers which of them show a given file. Whatever
 * changes an input's settings goes through set_input(), which works out afresh from the settings
 * whether and how it shows a file. Inputs that show none are left out of inputs_, but their kind
 * is remembered, since a later settings change may come without it.
 */
#include "obs/obs_input_map.h"

#include <QDir>
#include <QString>

#include <optional>

namespace {

// An empty string counts as missing, so a source with no file chosen is not taken to show one.
std::optional<std::string> text_of(const Json& settings, const char* key) {
  const auto found = settings.find(key);
  if (found == settings.end() || !found->is_string() || found->get<std::string>().empty()) return std::nullopt;
  return found->get<std::string>();
}

// `absent` is the answer when the setting is missing or not a boolean: reading from a file counts
// as off for texts, playing a local file as on for media.
bool flag(const Json& settings, const char* key, bool absent) {
  const auto found = settings.find(key);
  if (found == settings.end() || !found->is_boolean()) return absent;
  return found->get<bool>();
}

// What the input shows, if it shows a file at all.
std::optional<ObsInput> shown_file(const std::string& name, const std::string& kind, const Json& settings) {
  ObsInput input{name, kind, ObsInputRole::image, {}, settings};
  // Asked first, or a GDI+ text would be taken for an image by its "file" setting.
  if (is_gdiplus_text_kind(kind)) {
    const auto file = text_of(settings, "file");
    if (!file || !flag(settings, "read_from_file", false)) return std::nullopt;
    input.role = ObsInputRole::text;
    input.file = *file;
  } else if (const auto text_file = text_of(settings, "text_file")) {
    if (!flag(settings, "from_file", false)) return std::nullopt;
    input.role = ObsInputRole::text;
    input.file = *text_file;
  } else if (const auto image = text_of(settings, "file")) {
    input.role = ObsInputRole::image;
    input.file = *image;
  } else if (const auto media = text_of(settings, "local_file")) {
    if (!flag(settings, "is_local_file", true)) return std::nullopt;
    input.role = ObsInputRole::media;
    input.file = *media;
  } else {
    return std::nullopt;
  }
  return input;
}

}  // namespace

bool is_gdiplus_text_kind(const std::string& kind) { return kind.rfind("text_gdiplus", 0) == 0; }

std::string ObsInputMap::file_key(const std::string& path) {
  // Works on the text alone, without looking at the disk: "/labels/x/../a.txt" becomes
  // "/labels/a.txt", and a relative path stays relative.
  return QDir::cleanPath(QDir::fromNativeSeparators(QString::fromStdString(path))).toStdString();
}

void ObsInputMap::set_input(const std::string& name, const std::string& kind, const Json& settings) {
  kinds_[name] = kind;
  // The old entry goes first, since emplace() would keep it and the input may no longer show a
  // file.
  inputs_.erase(name);
  if (!settings.is_object()) return;
  if (auto input = shown_file(name, kind, settings)) inputs_.emplace(name, std::move(*input));
}

void ObsInputMap::remove_input(const std::string& name) {
  kinds_.erase(name);
  inputs_.erase(name);
}

void ObsInputMap::rename_input(const std::string& old_name, const std::string& new_name) {
  if (const auto kind = kinds_.extract(old_name)) kinds_[new_name] = kind.mapped();
  // The entry is moved to its new key with its settings; the name inside it must change too, as
  // plan_push() reads it from there.
  if (auto input = inputs_.extract(old_name)) {
    input.key() = new_name;
    input.mapped().name = new_name;
    inputs_.insert(std::move(input));
  }
}

void ObsInputMap::merge_settings(const std::string& name, const Json& changes) {
  const auto found = inputs_.find(name);
  if (found == inputs_.end()) return;
  // A copy, because set_input() erases the entry that `found` points to.
  Json settings = found->second.settings;
  settings.update(changes);
  const std::string kind = found->second.kind;  // set_input drops the entry first
  set_input(name, kind, settings);
}

std::vector<const ObsInput*> ObsInputMap::inputs_showing(const std::string& path) const {
  const std::string key = file_key(path);
  std::vector<const ObsInput*> showing;
  for (const auto& [name, input] : inputs_) {
    // The pointers lead into the map and hold only until their entry is replaced or removed.
    if (file_key(input.file) == key) showing.push_back(&input);
  }
  return showing;
}

const ObsInput* ObsInputMap::find(const std::string& name) const {
  const auto found = inputs_.find(name);
  return found == inputs_.end() ? nullptr : &found->second;
}

std::string ObsInputMap::kind_of(const std::string& name) const {
  const auto found = kinds_.find(name);
  return found == kinds_.end() ? std::string() : found->second;
}
