/*
 * Decides where the program reads its shipped files and where it writes, and fills the writable
 * folder on a packaged start. resolve_folders turns FolderInputs into Folders and only looks at
 * the disk; prepare_data_folder then creates and copies what is missing. That step has to come
 * second, as it works on the paths and flags found by the first. A folder or file that cannot be
 * created or copied ends in a StartupError.
 */
#include "app/startup/folders.h"

#include "app/startup/app_errors.h"
#include "base/executable_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// From <prefix>/bin to <prefix>/share/zentrel, as the package installs them.
const char* const INSTALLED_RESOURCES = "../share/zentrel";

QString native(const std::string& path) { return QString::fromStdString(path); }

// is_macos_platform and is_windows_platform test for these strings, so a change here has to be
// made there too.
std::string current_platform() {
#if defined(Q_OS_MACOS)
  return "darwin";
#elif defined(Q_OS_WIN)
  return "win32";
#else
  return "linux";
#endif
}

std::string current_executable_folder() {
  if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath().toStdString();
  // Folders are resolved before the Qt application exists; the system knows.
  return executable_folder_of_process();
}

bool is_folder(const QString& path) { return QFileInfo(path).isDir(); }

// The user's own data folder of an installed program. A relative
// XDG_DATA_HOME is invalid by the XDG rules and ignored like an unset one.
std::string xdg_data_folder(const FolderInputs& inputs) {
  // An empty string is not absolute either, so unset and relative values both take the fallback:
  // with the home folder /home/op, the value data gives /home/op/.local/share/zentrel, while /data
  // gives /data/zentrel.
  const QString xdg_data_home = native(inputs.xdg_data_home);
  const QString data_home = QDir::isAbsolutePath(xdg_data_home) ? xdg_data_home
                                                                 : native(inputs.home_folder) + "/.local/share";
  return QDir::cleanPath(data_home + "/zentrel").toStdString();
}

// An installed program's data folder on Windows: %APPDATA%\zentrel (the
// roaming application data of the account).
std::string windows_data_folder(const FolderInputs& inputs) {
  const QString app_data = QDir::fromNativeSeparators(native(inputs.app_data));
  const QString roaming = QDir::isAbsolutePath(app_data) ? app_data : native(inputs.home_folder) + "/AppData/Roaming";
  return QDir::cleanPath(roaming + "/zentrel").toStdString();
}

void make_folder(const QString& path, bool with_parents) {
  if (is_folder(path)) return;
  const bool made = with_parents ? QDir().mkpath(path) : QDir().mkdir(path);
  if (!made) throw StartupError("Cannot create the folder " + path.toStdString());
}

void copy_tree(const QString& from, const QString& to) {
  make_folder(to, false);
  // Hidden entries have to be asked for, or the copy would leave them out.
  QDirIterator entries(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  while (entries.hasNext()) {
    const QFileInfo entry(entries.next());
    const QString target = to + "/" + entry.fileName();
    if (entry.isDir()) {
      // The recursive call makes its own target folder without parents, which works because this
      // level's folder was made first.
      copy_tree(entry.filePath(), target);
    } else if (!QFile::copy(entry.filePath(), target)) {
      throw StartupError("Cannot copy " + entry.filePath().toStdString() + " to " + target.toStdString());
    }
  }
}

// Copies into a temporary sibling first, so a failed copy never leaves a partial
// folder that later starts would take as complete.
void copy_folder_whole(const QString& from, const QString& to) {
  const QString partial = to + ".partial";
  // A run that was cut short may have left this folder behind, and QFile::copy refuses to
  // overwrite a file.
  QDir(partial).removeRecursively();
  try {
    copy_tree(from, partial);
  } catch (...) {
    QDir(partial).removeRecursively();
    throw;
  }
  if (!QDir().rename(partial, to)) {
    QDir(partial).removeRecursively();
    throw StartupError("Cannot create the folder " + to.toStdString());
  }
}

void copy_static_folder(const QString& resource_static, const QString& data_static) {
  if (!is_folder(resource_static)) {
    throw StartupError("The package has no static folder at " + resource_static.toStdString());
  }
  copy_folder_whole(resource_static, data_static);
}

// Each shipped theme the data folder lacks, so a theme added by an upgrade
// arrives too; a theme already there, edited or not, is never touched.
void copy_missing_overlay_themes(const QString& resource_overlays, const QString& data_overlays) {
  // Themes are optional in a package, unlike the static folder, whose absence stops the start.
  if (!is_folder(resource_overlays)) return;
  make_folder(data_overlays, false);
  QDirIterator themes(resource_overlays, QDir::Dirs | QDir::NoDotAndDotDot);
  while (themes.hasNext()) {
    const QFileInfo theme(themes.next());
    const QString target = data_overlays + "/" + theme.fileName();
    // exists follows links and is false for a broken one, so the link test is needed to leave such
    // a link in place.
    if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) copy_folder_whole(theme.filePath(), target);
  }
}

}  // namespace

FolderInputs FolderInputs::of_this_process() {
  return FolderInputs{current_executable_folder(), current_platform(), QDir::homePath().toStdString(),
                      qEnvironmentVariable("XDG_DATA_HOME").toStdString(),
                      qEnvironmentVariable("APPDATA").toStdString()};
}

// Matches the start of the string, so darwin20 counts as well; the Windows test wants the exact
// text.
bool is_macos_platform(const std::string& platform) { return platform.rfind("darwin", 0) == 0; }

bool is_windows_platform(const std::string& platform) { return platform == "win32"; }

std::optional<std::string> package_resource_folder(const FolderInputs& inputs) {
  const QDir executable(native(inputs.executable_folder));
  if (is_macos_platform(inputs.platform)) {
    // Both the folder names and Resources must fit: a bare executable that happens to have a
    // Resources folder next to its own folder is not taken for a bundle.
    const bool in_bundle = QDir::cleanPath(executable.path()).endsWith("/Contents/MacOS");
    const QString resources = QDir::cleanPath(executable.filePath("../Resources"));
    if (in_bundle && is_folder(resources)) return resources.toStdString();
    return std::nullopt;
  }
  // From /usr/bin this gives /usr/share/zentrel; cleanPath takes out the .. by text alone, without
  // following links.
  const QString resources = QDir::cleanPath(executable.filePath(INSTALLED_RESOURCES));
  if (is_folder(resources)) return resources.toStdString();
  return std::nullopt;
}

Folders resolve_folders(const FolderInputs& inputs) {
  Folders folders;
  folders.on_macos = is_macos_platform(inputs.platform);
  const std::string executable_folder = QDir::cleanPath(native(inputs.executable_folder)).toStdString();
  const auto resources = package_resource_folder(inputs);
  folders.packaged = resources.has_value();
  if (!folders.packaged) {
    // One folder serves both purposes here, which is why prepare_data_folder has nothing to copy.
    folders.resource_folder = executable_folder;
    folders.data_folder = executable_folder;
  } else if (folders.on_macos) {
    folders.resource_folder = *resources;
    folders.data_folder = QDir::cleanPath(native(inputs.home_folder) + "/Documents/zentrel").toStdString();
  } else if (is_windows_platform(inputs.platform)) {
    folders.resource_folder = *resources;
    folders.data_folder = windows_data_folder(inputs);
  } else {
    // The program's own folders belong to the system; each user writes in theirs.
    folders.resource_folder = *resources;
    folders.data_folder = xdg_data_folder(inputs);
  }
  return folders;
}

void prepare_data_folder(const Folders& folders) {
  if (!folders.packaged) return;
  const QString data = native(folders.data_folder);
  // logs and streamlabels are made only along with a new data folder. The checks for static and
  // the themes run on every packaged start, so a copy that failed last time is tried again.
  if (!is_folder(data)) {
    const QString parent = QFileInfo(data).absolutePath();
    if (folders.on_macos && !is_folder(parent)) {
      throw StartupError("The folder " + parent.toStdString() + " does not exist, so the data folder " +
                         folders.data_folder + " cannot be made");
    }
    // A fresh account may have no ~/.local/share yet.
    make_folder(data, !folders.on_macos);
    make_folder(data + "/logs", false);
    make_folder(data + "/streamlabels", false);
  }
  if (!is_folder(data + "/static")) copy_static_folder(native(folders.resource_folder) + "/static", data + "/static");
  copy_missing_overlay_themes(native(folders.resource_folder) + "/overlays", data + "/overlays");
}

void ensure_logs_folder(const std::string& data_folder) { make_folder(native(data_folder) + "/logs", true); }

// Adds a slash only when base lacks one: /data and /data/ both turn logs into /data/logs. An empty
// path gives the base with a slash at its end.
std::string join_path(const std::string& base, const std::string& path) {
  if (base.empty() || QDir::isAbsolutePath(native(path))) return path;
  if (base.back() == '/') return base + path;
  return base + "/" + path;
}
