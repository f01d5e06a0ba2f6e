/*
 * Checks how the resource and data folders are chosen, and then what prepare_data_folder puts into
 * the data folder. resolve_folders works from the executable's folder, the platform name, the home
 * folder and the environment's data folders, and its result is what prepare_data_folder takes. The
 * tests build small folder trees in a temporary root, so the user's own folders stay untouched.
 * Those of PackagedDataFolder run once for each entry in PACKAGE_LAYOUTS.
 */
#include "app/startup/folders.h"

#include "app/startup/app_errors.h"
#include "support/test_helpers.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(ResolveFolders, PicksTheResourceAndDataFolderForEachCase) {
  TempFolder root;
  make_folder(root.file("plain"));
  make_folder(root.file("usr/bin"));
  make_folder(root.file("usr/share/zentrel"));
  make_folder(root.file("Zentrel.app/Contents/MacOS"));
  make_folder(root.file("Zentrel.app/Contents/Resources"));
  make_folder(root.file("mac-plain"));
  make_folder(root.file("portable/zentrel-resources"));
  // This folder is never made: resolving gives paths below it without needing it to exist.
  const std::string home = root.file("home");
  struct Case {
    const char* label;
    FolderInputs inputs;
    std::string resource_folder;
    std::string data_folder;
    bool packaged;
  };
  // The inputs are, in order, the executable's folder, platform, home, XDG data home and Windows
  // application data, so {} in fourth place leaves XDG unset to reach the fifth. Some rows end a
  // folder in a slash to show that the result holds no doubled one: "xdg-data/" gives
  // "xdg-data/zentrel".
  const std::vector<Case> cases = {
      {"not packaged", {root.file("plain"), "linux", home}, root.file("plain"), root.file("plain"), false},
      {"installed on Linux, XDG_DATA_HOME unset",
       {root.file("usr/bin"), "linux", home},
       root.file("usr/share/zentrel"),
       home + "/.local/share/zentrel",
       true},
      {"installed on Linux, XDG_DATA_HOME set",
       {root.file("usr/bin"), "linux", home, root.file("xdg-data/")},
       root.file("usr/share/zentrel"),
       root.file("xdg-data/zentrel"),
       true},
      {"installed on Linux, a relative XDG_DATA_HOME is ignored",
       {root.file("usr/bin"), "linux", home, "relative/data"},
       root.file("usr/share/zentrel"),
       home + "/.local/share/zentrel",
       true},
      {"a zentrel-resources folder beside the executable is no longer a package",
       {root.file("portable"), "linux", home},
       root.file("portable"),
       root.file("portable"),
       false},
      {"installed on Windows: the account's application data",
       {root.file("usr/bin"), "win32", home, {}, root.file("appdata")},
       root.file("usr/share/zentrel"),
       root.file("appdata/zentrel"),
       true},
      {"installed on Windows, APPDATA unset",
       {root.file("usr/bin"), "win32", home},
       root.file("usr/share/zentrel"),
       home + "/AppData/Roaming/zentrel",
       true},
      {"portable on Windows: the data beside the executable",
       {root.file("plain"), "win32", home, {}, root.file("appdata")},
       root.file("plain"),
       root.file("plain"),
       false},
      {"packaged on macOS",
       {root.file("Zentrel.app/Contents/MacOS"), "darwin", home},
       root.file("Zentrel.app/Contents/Resources"),
       home + "/Documents/zentrel",
       true},
      {"macOS platform names carry a version",
       {root.file("Zentrel.app/Contents/MacOS/"), "darwin23.1.0", home},
       root.file("Zentrel.app/Contents/Resources"),
       home + "/Documents/zentrel",
       true},
      {"macOS, not in a bundle",
       {root.file("mac-plain"), "darwin", home},
       root.file("mac-plain"),
       root.file("mac-plain"),
       false},
      {"a bundle layout on another platform is not a package",
       {root.file("Zentrel.app/Contents/MacOS"), "linux", home},
       root.file("Zentrel.app/Contents/MacOS"),
       root.file("Zentrel.app/Contents/MacOS"),
       false},
  };
  for (const Case& c : cases) {
    const Folders folders = resolve_folders(c.inputs);
    EXPECT_EQ(folders.resource_folder, c.resource_folder) << c.label;
    EXPECT_EQ(folders.data_folder, c.data_folder) << c.label;
    EXPECT_EQ(folders.packaged, c.packaged) << c.label;
  }
}

TEST(ResolveFolders, ThisProgramRunsNotPackagedFromItsOwnFolder) {
  // The test program lies in no package layout, so both folders are the executable's own. Qt can
  // tell that path once a QCoreApplication exists.
  const Folders folders = resolve_folders(FolderInputs::of_this_process());
  EXPECT_EQ(folders.data_folder, QCoreApplication::applicationDirPath().toStdString());
  EXPECT_EQ(folders.resource_folder, folders.data_folder);
}

TEST(FolderInputs, TakeTheXdgDataHomeFromTheEnvironment) {
  {
    // The inner block ends this override before the next one begins, so the two never overlap on
    // the same variable.
    ScopedEnv xdg{"XDG_DATA_HOME", "/srv/operator/data"};
    EXPECT_EQ(FolderInputs::of_this_process().xdg_data_home, "/srv/operator/data");
  }
  // With nullopt the variable is absent, and it is read as an empty string, the same value the
  // table above uses for unset.
  ScopedEnv unset{"XDG_DATA_HOME", std::nullopt};
  EXPECT_EQ(FolderInputs::of_this_process().xdg_data_home, "");
}

// A packaged program: the executable and its resource folder inside the test's
// root, the home folder at root/home.
struct PackageLayout {
  // The name becomes the last part of the test's name, so it must be unique and hold just letters,
  // digits or underscores.
  const char* name;
  const char* platform;
  const char* executable_folder;
  const char* resource_folder;
};

// Failure messages then show the layout's name in place of its bytes.
void PrintTo(const PackageLayout& layout, std::ostream* out) { *out << layout.name; }

const PackageLayout PACKAGE_LAYOUTS[] = {
    {"MacBundle", "darwin", "Zentrel.app/Contents/MacOS", "Zentrel.app/Contents/Resources"},
    {"LinuxInstall", "linux", "usr/bin", "usr/share/zentrel"},
};

class PackagedDataFolder : public ::testing::TestWithParam<PackageLayout> {
 protected:
  void SetUp() override {
    const PackageLayout& layout = GetParam();
    const std::string resources = root.file(layout.resource_folder);
    // The length is given because the content has a zero byte in it. Without the 6, the string
    // would end after "\x89PNG", and the test could not tell whether a copy stops at a zero byte.
    write_text(resources + "/static/tbd-team-icon.png", std::string("\x89PNG\0\1", 6));
    write_text(resources + "/static/fonts/a.ttf", "font");
    write_text(resources + "/overlays/default/overlay.css", "shipped default");
    write_text(resources + "/overlays/default/scoreboard.html", "shipped page");
    write_text(resources + "/overlays/neon/overlay.css", "shipped neon");
    make_folder(root.file(layout.executable_folder));
    // macOS needs Documents; on Linux not even ~/.local/share exists yet.
    if (is_macos_platform(layout.platform)) make_folder(root.file("home/Documents"));
    // This comes after the tree is built, so the layout is complete on disk when it is resolved.
    folders = resolve_folders({root.file(layout.executable_folder), layout.platform, root.file("home")});
    // A fatal failure in SetUp skips the test's body, so no test goes on with folders that are not
    // a package's.
    ASSERT_TRUE(folders.packaged);
  }
  std::string data(const std::string& name) const { return folders.data_folder + "/" + name; }

  TempFolder root;
  Folders folders;
};

TEST_P(PackagedDataFolder, AFirstStartMakesTheDataFolderAndCopiesStatic) {
  prepare_data_folder(folders);
  EXPECT_TRUE(QDir(QString::fromStdString(data("logs"))).exists());
  EXPECT_TRUE(QDir(QString::fromStdString(data("streamlabels"))).exists());
  EXPECT_EQ(read_text(data("static/tbd-team-icon.png")), std::string("\x89PNG\0\1", 6));
  EXPECT_EQ(read_text(data("static/fonts/a.ttf")), "font");
  // A ".partial" folder beside the finished one would mean that a copy was left half done.
  EXPECT_FALSE(QDir(QString::fromStdString(data("static.partial"))).exists());
}

TEST_P(PackagedDataFolder, AnExistingDataFolderGetsOnlyTheMissingStatic) {
  // The folder being there, even empty, is enough to make this no first start: logs and
  // streamlabels are not made, but static still comes.
  make_folder(folders.data_folder);
  prepare_data_folder(folders);
  EXPECT_EQ(read_text(data("static/fonts/a.ttf")), "font");
  EXPECT_FALSE(QDir(QString::fromStdString(data("logs"))).exists());
  EXPECT_FALSE(QDir(QString::fromStdString(data("streamlabels"))).exists());
}

TEST_P(PackagedDataFolder, AnExistingStaticIsLeftAsItIs) {
  // Writing the icon also creates the data folder and its static folder before the program's first
  // look at them.
  write_text(data("static/tbd-team-icon.png"), "operator's own icon");
  prepare_data_folder(folders);
  EXPECT_EQ(read_text(data("static/tbd-team-icon.png")), "operator's own icon");
  // static is judged as a whole folder. The shipped font is missing from it and stays missing,
  // since nothing is merged into a folder that exists.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(data("static/fonts/a.ttf"))));
}

TEST_P(PackagedDataFolder, AFirstStartCopiesTheShippedOverlayThemes) {
  prepare_data_folder(folders);
  EXPECT_EQ(read_text(data("overlays/default/overlay.css")), "shipped default");
  EXPECT_EQ(read_text(data("overlays/default/scoreboard.html")), "shipped page");
  EXPECT_EQ(read_text(data("overlays/neon/overlay.css")), "shipped neon");
  EXPECT_FALSE(QDir(QString::fromStdString(data("overlays/default.partial"))).exists());
}

// An edited theme stays as the crew left it, also when the package ships a
// newer one; a theme the data folder lacks (deleted, or new in an upgrade) comes.
TEST_P(PackagedDataFolder, AnOverlayThemeThereIsNeverOverwritten) {
  write_text(data("static/tbd-team-icon.png"), "operator's own icon");
  write_text(data("overlays/default/overlay.css"), "crew's edit");
  write_text(data("overlays/mine/overlay.css"), "crew's theme");
  prepare_data_folder(folders);
  // A second start must leave things as the first did, including the theme that the first one
  // copied.
  prepare_data_folder(folders);
  EXPECT_EQ(read_text(data("overlays/default/overlay.css")), "crew's edit");
  // Themes too are judged by folder: the edited default lacks the shipped page and does not get
  // it, while neon has no folder yet and is copied in full.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(data("overlays/default/scoreboard.html"))));
  EXPECT_EQ(read_text(data("overlays/mine/overlay.css")), "crew's theme");
  EXPECT_EQ(read_text(data("overlays/neon/overlay.css")), "shipped neon");
}

// The lambda names the runs, as in
// Layouts/PackagedDataFolder.AnExistingStaticIsLeftAsItIs/MacBundle, where GoogleTest would
// otherwise number them.
INSTANTIATE_TEST_SUITE_P(Layouts, PackagedDataFolder, ::testing::ValuesIn(PACKAGE_LAYOUTS),
                         [](const ::testing::TestParamInfo<PackageLayout>& info) { return info.param.name; });

TEST(PrepareDataFolder, AMacHomeWithoutDocumentsStopsStartUp) {
  TempFolder root;
  make_folder(root.file("Zentrel.app/Contents/MacOS"));
  write_text(root.file("Zentrel.app/Contents/Resources/static/x.png"), "x");
  // The home folder itself exists, so the missing Documents folder is what stops the start. It
  // must not be created on the way either.
  make_folder(root.file("home"));
  const Folders folders = resolve_folders({root.file("Zentrel.app/Contents/MacOS"), "darwin", root.file("home")});
  EXPECT_THROW(prepare_data_folder(folders), StartupError);
  EXPECT_FALSE(QDir(QString::fromStdString(root.file("home/Documents"))).exists());
}

TEST(PrepareDataFolder, DoesNothingWhenNotPackaged) {
  TempFolder root;
  write_text(root.file("plain/static/x.png"), "x");
  prepare_data_folder(resolve_folders({root.file("plain"), "linux", root.file("home"), root.file("xdg")}));
  // Neither home nor xdg appears in the root, although both were passed in, so no data folder was
  // made anywhere else.
  EXPECT_EQ(root.entries(), std::vector<std::string>{"plain"});
  EXPECT_FALSE(QDir(QString::fromStdString(root.file("plain/logs"))).exists());
}

TEST(JoinPath, KeepsAbsolutePathsAndJoinsRelativeOnes) {
  // Each row is base, path and result. A slash that ends the base is not doubled, one that ends
  // the path is kept, an absolute path replaces the base, and an empty base leaves the path
  // relative instead of turning it into "/static/x.png".
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"/data", "static/tbd-team-icon.png", "/data/static/tbd-team-icon.png"},
      {"/data/", "streamlabels/", "/data/streamlabels/"},
      {"/data", "/elsewhere/logo.png", "/elsewhere/logo.png"},
      {"", "static/x.png", "static/x.png"},
  };
  for (const auto& [base, path, joined] : cases) EXPECT_EQ(join_path(base, path), joined) << base << " + " << path;
}

}  // namespace
