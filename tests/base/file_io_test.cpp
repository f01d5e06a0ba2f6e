/*
 * Checks three file helpers that treat failure differently. The atomic write either replaces the
 * whole file or throws FileWriteError and leaves the old state, read_whole_file throws
 * FileReadError with the path and reason, and read_regular_file returns std::nullopt where there
 * is no regular file to read. Each test works in its own temporary folder, and some list its
 * entries to catch temporary files left behind.
 */
#include "base/file_io.h"

#include "base/file_errors.h"
#include "support/test_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(WriteFileAtomically, ReplacesTheWholeFile) {
  TempFolder folder;
  const std::string path = folder.file("config.cfg");
  // The old content is longer than the new, so overwriting in place without truncating would leave
  // a visible tail.
  write_text(path, "a much longer earlier content");
  write_file_atomically(path, "new");
  EXPECT_EQ(read_text(path), "new");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"config.cfg"});
}

TEST(WriteFileAtomically, AWriteThatFailsMidwayLeavesTheOldFileAndNoTemporaryFile) {
  if (const char* why = full_disk_unavailable()) GTEST_SKIP() << why;
  // Small texts sit in Qt's write buffer until the commit; large ones are written at once.
  for (const std::size_t size : {std::size_t{300}, std::size_t{64 * 1024}}) {
    TempFolder folder;
    const std::string path = folder.file("tournament.json");
    write_text(path, "old content");
    {
      // The limit lies below both sizes, so neither write can complete. The block confines it to
      // the write, away from the checks that follow.
      ScopedFileSizeLimit full_disk(100);
      EXPECT_THROW(write_file_atomically(path, std::string(size, 'x')), FileWriteError) << size;
    }
    EXPECT_EQ(read_text(path), "old content") << size;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"tournament.json"}) << size;
  }
}

TEST(WriteFileAtomically, RefusesTargetsThatCannotBeFiles) {
  TempFolder folder;
  write_text(folder.file("plain-file"), "keep");
  make_folder(folder.file("a-folder/inside"));
  // The targets have a plain file as parent, a missing parent, which must not be created silently,
  // and an existing folder as the target itself.
  for (const std::string& target :
       {folder.file("plain-file/x.json"), folder.file("missing/x.json"), folder.file("a-folder")}) {
    try {
      write_file_atomically(target, "text");
      ADD_FAILURE() << "no error for " << target;
    } catch (const FileWriteError& error) {
      EXPECT_NE(std::string(error.what()).find(target), std::string::npos) << error.what();
    }
  }
  // A refused write must also leave what stood in its way untouched, including the folder's
  // contents.
  EXPECT_EQ(read_text(folder.file("plain-file")), "keep");
  EXPECT_TRUE(QDir(QString::fromStdString(folder.file("a-folder/inside"))).exists());
}

TEST(ReadWholeFile, SaysWhyAFileCannotBeRead) {
  TempFolder folder;
  make_folder(folder.file("a-folder"));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {folder.file("missing.json"), "does not exist"},
      {folder.file("a-folder"), "is a folder"},
  };
  for (const auto& [path, reason] : cases) {
    try {
      read_whole_file(path);
      ADD_FAILURE() << path;
    } catch (const FileReadError& error) {
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
    }
  }
}

// Logos and theme files may be absent or be anything: only a regular file's
// bytes come back, through a link too, and nothing else throws.
TEST(ReadRegularFile, GivesTheBytesOfARegularFileAndNothingForAnythingElse) {
  if (const char* why = symbolic_links_unavailable()) GTEST_SKIP() << why;
  TempFolder folder;
  // The length is given because the bytes include a NUL; without it the string would end after
  // four bytes instead of ten.
  write_text(folder.file("logo.png"), std::string("\x89PNG\0bytes", 10));
  make_folder(folder.file("a-folder"));
  std::filesystem::create_symlink(folder.file("logo.png"), folder.file("linked.png"));
  // A link may be created before its target exists, which is how this one comes to point at
  // nothing.
  std::filesystem::create_symlink(folder.file("missing.png"), folder.file("dangling.png"));
  EXPECT_EQ(read_regular_file(folder.file("logo.png")), std::string("\x89PNG\0bytes", 10));
  EXPECT_EQ(read_regular_file(folder.file("linked.png")), std::string("\x89PNG\0bytes", 10));
  for (const std::string& path : {folder.file("missing.png"), folder.file("a-folder"), folder.file("dangling.png"),
                                  std::string()}) {
    EXPECT_EQ(read_regular_file(path), std::nullopt) << path;
  }
}

}  // namespace
