#pragma once

#include <optional>
#include <string>

// What folder resolution depends on, gathered once so tests can give their own.
struct FolderInputs {
  std::string executable_folder;  // absolute
  std::string platform;           // "linux", "darwin", "win32", ...
  std::string home_folder;
  std::string xdg_data_home = {};  // $XDG_DATA_HOME; empty when unset
  std::string app_data = {};       // %APPDATA% (Windows); empty when unset

  // The running program's executable folder, platform, home folder,
  // XDG data home and application data folder.
  static FolderInputs of_this_process();
};

// The two folders of the run. The resource folder holds the shipped files (only
// read); the data folder everything the program writes and the operator supplies.
struct Folders {
  std::string resource_folder;
  std::string data_folder;
  bool packaged = false;
  bool on_macos = false;
};

bool is_macos_platform(const std::string& platform);
bool is_windows_platform(const std::string& platform);

// The package's resource folder when the program runs from a package: on macOS
// the bundle's Contents/Resources (executable in Contents/MacOS), elsewhere the
// installed layout's share/zentrel (executable in <prefix>/bin, so
// "../share/zentrel" from the executable's folder; the Windows installer lays
// it out the same way). Nothing when not packaged: a portable build keeps its
// data beside the executable.
std::optional<std::string> package_resource_folder(const FolderInputs& inputs);

Folders resolve_folders(const FolderInputs& inputs);

// Packaged only: makes the data folder with "logs" and "streamlabels" when it
// is missing, copies the resource folder's "static" into it when it has
// none, and each theme of the resource folder's "overlays" that its
// "overlays" lacks (never over one that is there). On macOS only the last level is made (Documents must exist); elsewhere
// missing parents of the XDG data home are made too. Does nothing when not
// packaged. Throws StartupError.
void prepare_data_folder(const Folders& folders);

// Makes "logs" in the data folder when it is missing. Throws StartupError.
void ensure_logs_folder(const std::string& data_folder);

// `path` inside `base`; an absolute path (or an empty base) leaves `path` as it is.
std::string join_path(const std::string& base, const std::string& path);
