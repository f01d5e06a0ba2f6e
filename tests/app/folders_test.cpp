/*
 * Checks how start-up picks the resource and data folders from a program folder, a platform name
 * and a home folder, and how the data folder of a macOS bundle is then filled. The folder tests
 * build a small tree in a TempFolder and pass it to resolve_folders; the preparation tests hand
 * the resulting Folders on to prepare_data_folder and look at what is on disk afterwards. The last
 * test covers the path joining rules with plain strings.
 */
#include "app/folders.h"

#include "app/app_errors.h"
#include "app_test_support.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// The trees must exist before the cases run: "plain" and "portable" are passed with the same
// platform and home, and what sets them apart is the zentrel-resources folder inside the second.
TEST(ResolveFolders, PicksTheResourceAndDataFolderForEachCase) {
  TempFolder root;
  make_folder(root.file("plain"));
  make_folder(root.file("portable/zentrel-resources"));
  make_folder(root.file("Zentrel.app/Contents/MacOS"));
  make_folder(root.file("Zentrel.app/Contents/Resources"));
  make_folder(root.file("mac-plain"));
  const std::string home = root.file("home");
  struct Case {
    const char* label;
    FolderInputs inputs;
    std::string resource_folder;
    std::string data_folder;
    bool packaged;
  };
  // The version case also ends the program folder with a slash, which must not upset the step from
  // MacOS to its sibling Resources. The last case reuses the bundle path with "linux", so the
  // platform alone decides that Contents/Resources is ignored.
  const std::vector<Case> cases = {
      {"not packaged", {root.file("plain"), "linux", home}, root.file("plain"), root.file("plain"), false},
      {"packaged, not macOS",
       {root.file("portable"), "linux", home},
       root.file("portable/zentrel-resources"),
       root.file("portable"),
       true},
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
  // applicationDirPath() needs a QCoreApplication to exist, so the test program has to create one
  // before the tests run.
  const Folders folders = resolve_folders(FolderInputs::of_this_process());
  EXPECT_EQ(folders.data_folder, QCoreApplication::applicationDirPath().toStdString());
  EXPECT_EQ(folders.resource_folder, folders.data_folder);
}

class MacPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The length is given because the data holds a zero byte: without it the string would end
    // after "\x89PNG", at 4 bytes instead of 6, and a copy cut short there would go unnoticed.
    write_text(root.file("Zentrel.app/Contents/Resources/static/tbd-team-icon.png"), std::string("\x89PNG\0\1", 6));
    write_text(root.file("Zentrel.app/Contents/Resources/static/fonts/a.ttf"), "font");
    // Documents exists but Documents/zentrel does not, which is the state before a first start.
    make_folder(root.file("home/Documents"));
    folders = resolve_folders({root.file("Zentrel.app/Contents/MacOS"), "darwin", root.file("home")});
  }
  std::string data(const std::string& name) const { return folders.data_folder + "/" + name; }

  TempFolder root;
  Folders folders;
};

TEST_F(MacPackage, AFirstStartMakesTheDataFolderAndCopiesStatic) {
  prepare_data_folder(folders);
  EXPECT_TRUE(QDir(QString::fromStdString(data("logs"))).exists());
  EXPECT_TRUE(QDir(QString::fromStdString(data("streamlabels"))).exists());
  EXPECT_EQ(read_text(data("static/tbd-team-icon.png")), std::string("\x89PNG\0\1", 6));
  EXPECT_EQ(read_text(data("static/fonts/a.ttf")), "font");
  EXPECT_FALSE(QDir(QString::fromStdString(data("static.partial"))).exists());
}

// An existing data folder means this is no first start, so logs and streamlabels are not made
// again, while a missing static is still copied.
TEST_F(MacPackage, AnExistingDataFolderGetsOnlyTheMissingStatic) {
  make_folder(folders.data_folder);
  prepare_data_folder(folders);
  EXPECT_EQ(read_text(data("static/fonts/a.ttf")), "font");
  EXPECT_FALSE(QDir(QString::fromStdString(data("logs"))).exists());
  EXPECT_FALSE(QDir(QString::fromStdString(data("streamlabels"))).exists());
}

// The check is on static as a whole: fonts/a.ttf is missing from it and still is not added.
TEST_F(MacPackage, AnExistingStaticIsLeftAsItIs) {
  write_text(data("static/tbd-team-icon.png"), "operator's own icon");
  prepare_data_folder(folders);
  EXPECT_EQ(read_text(data("static/tbd-team-icon.png")), "operator's own icon");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(data("static/fonts/a.ttf"))));
}

// The data folder is made inside Documents, but Documents itself is not created in passing.
TEST_F(MacPackage, AHomeWithoutDocumentsStopsStartUp) {
  QDir(QString::fromStdString(root.file("home/Documents"))).removeRecursively();
  EXPECT_THROW(prepare_data_folder(folders), StartupError);
  EXPECT_FALSE(QDir(QString::fromStdString(root.file("home/Documents"))).exists());
}

// A portable package has its data folder beside its resources, so nothing is copied and the home
// folder, which does not exist here, is not made.
TEST(PrepareDataFolder, DoesNothingOutsideAMacPackage) {
  TempFolder root;
  write_text(root.file("portable/zentrel-resources/static/x.png"), "x");
  prepare_data_folder(resolve_folders({root.file("portable"), "linux", root.file("home")}));
  EXPECT_FALSE(QDir(QString::fromStdString(root.file("portable/static"))).exists());
  EXPECT_FALSE(QDir(QString::fromStdString(root.file("home"))).exists());
}

// An absolute path wins over the base, a slash at the end of either part is neither doubled nor
// dropped, and an empty base leaves the path relative instead of turning it into "/static/x.png".
TEST(JoinPath, KeepsAbsolutePathsAndJoinsRelativeOnes) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"/data", "static/tbd-team-icon.png", "/data/static/tbd-team-icon.png"},
      {"/data/", "streamlabels/", "/data/streamlabels/"},
      {"/data", "/elsewhere/logo.png", "/elsewhere/logo.png"},
      {"", "static/x.png", "static/x.png"},
  };
  for (const auto& [base, path, joined] : cases) EXPECT_EQ(join_path(base, path), joined) << base << " + " << path;
}

}  // namespace
