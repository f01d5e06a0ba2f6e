#pragma once

#include <optional>
#include <string>

// What folder resolution depends on, gathered once so tests can give their own.
struct FolderInputs {
  std::string executable_folder;  // absolute
  std::string platform;           // "linux", "darwin", "win32", ...
  std::string home_folder;

  // The running program's executable folder, platform and home folder.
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

// The package's resource folder when the program runs from a package: on macOS
// the bundle's Contents/Resources (executable in Contents/MacOS), elsewhere a
// folder "zentrel-resources" beside the executable. Nothing when not packaged.
std::optional<std::string> package_resource_folder(const FolderInputs& inputs);

Folders resolve_folders(const FolderInputs& inputs);

// Packaged on macOS only: makes the data folder (one level) with "logs" and
// "streamlabels" when it is missing, and copies the resource folder's "static"
// into it when it has none. Does nothing in the other cases. Throws StartupError.
void prepare_data_folder(const Folders& folders);

// Makes "logs" in the data folder when it is missing. Throws StartupError.
void ensure_logs_folder(const std::string& data_folder);

// `path` inside `base`; an absolute path (or an empty base) leaves `path` as it is.
std::string join_path(const std::string& base, const std::string& path);
