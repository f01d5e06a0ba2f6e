#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/json.h"

// How an input shows a file, by the setting that names it.
enum class ObsInputRole { text, image, media };

struct ObsInput {
  std::string name;
  std::string kind;  // OBS's input kind, e.g. "text_ft2_source_v2"
  ObsInputRole role = ObsInputRole::image;
  std::string file;  // the file as the input names it
  Json settings;     // the input's own settings as OBS reported them
};

// Whether OBS's input kind is the Text (GDI+) source of Windows, in any of its
// versions ("text_gdiplus", "text_gdiplus_v2", "text_gdiplus_v3").
bool is_gdiplus_text_kind(const std::string& kind);

// Which OBS inputs read which label file, from OBS's inputs and their settings,
// kept current from its events. Files are compared by their clean absolute form,
// so "/labels/./a.txt" and "/labels/a.txt" are the same file.
//
// An input counts when its settings name a file: "text_file" of a FreeType 2
// text source with "from_file" on, "file" of a Text (GDI+) source with
// "read_from_file" on, "file" of an Image source, "local_file" of a Media source
// playing a local file. Only GDI+ is told by its kind (it shares "file" with the
// Image source); other kinds are not listed, so every platform's image and media
// kinds count.
class ObsInputMap {
 public:
  // Replaces what is known of the input (a new one, or its settings changed).
  void set_input(const std::string& name, const std::string& kind, const Json& settings);
  void remove_input(const std::string& name);
  void rename_input(const std::string& old_name, const std::string& new_name);
  void clear() { inputs_.clear(); }

  // Merges `changes` into the settings Zentrel itself sent (obs-websocket 5.1
  // reports no change it was asked for).
  void merge_settings(const std::string& name, const Json& changes);

  // The inputs showing `path`, by input name.
  std::vector<const ObsInput*> inputs_showing(const std::string& path) const;
  const ObsInput* find(const std::string& name) const;
  // The kind of any known input, showing a file or not ("" when unknown).
  std::string kind_of(const std::string& name) const;
  std::size_t size() const { return inputs_.size(); }

  // The form files are compared in.
  static std::string file_key(const std::string& path);

 private:
  std::map<std::string, ObsInput> inputs_;  // by input name; only inputs that show a file
  std::map<std::string, std::string> kinds_;  // every known input's kind, for settings-only updates
};
