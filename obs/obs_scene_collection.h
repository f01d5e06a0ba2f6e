#pragma once

#include <cstddef>
#include <set>
#include <string>

// The kind of OBS Studio text source that reads a label file: GDI+ on Windows,
// FreeType 2 everywhere else.
enum class ObsTextSource { freetype2, gdiplus };

// The text source of the platform this program was built for.
ObsTextSource native_obs_text_source();

// An OBS Studio scene collection (the JSON that Scene Collection > Import reads,
// OBS 28 to 30) with four scenes over the label files in `label_folder`, an
// absolute path: a lower-third scoreboard of the current match, the schedule,
// the standings and the break screen ("Zentrel Break": title, message,
// countdown, up next, casters). A schedule of more than 10 of `match_count` matches is shown in
// pages of 10, one scene each ("Zentrel – Schedule", "Zentrel – Schedule 2", ...)
// between the scoreboard and the standings. `video_labels` names the image labels (file name without its
// extension, "current-match-blue-icon") whose copy is the ".mp4" one; they become
// Media sources, the others Image sources. The text holds no time stamp and its
// UUIDs follow from the source names, so the same input gives the same bytes.
std::string obs_scene_collection(const std::string& label_folder, ObsTextSource text_source,
                                 const std::set<std::string>& video_labels, std::size_t match_count);

// The image labels of the collection whose newest copy in `label_folder` is the
// ".mp4" one. A label pass writes only one of the two extensions and leaves the
// other behind, so the newer file is the one the pass wrote.
std::set<std::string> video_labels_in(const std::string& label_folder);

// Writes the collection for `label_folder` (made absolute) to `path`, with
// ".json" added where it is missing (OBS's import dialog lists only those),
// replacing the file atomically. Returns the name written. Throws FileWriteError.
std::string export_obs_scene_collection(const std::string& path, const std::string& label_folder,
                                        ObsTextSource text_source, std::size_t match_count);

// The same collection (name, scenes, order; the schedule in one scene) for an OBS with the Browser source:
// each scene holds one 1920x1080 Browser source showing the overlay page of
// the web controller at `web_controller_url` ("http://192.168.1.20:8000"):
// "/overlay/scoreboard", "/overlay/schedule", "/overlay/standings" and "/overlay/break".
std::string obs_overlay_scene_collection(const std::string& web_controller_url);

// Writes it as export_obs_scene_collection does. Throws FileWriteError.
std::string export_obs_overlay_scene_collection(const std::string& path, const std::string& web_controller_url);
