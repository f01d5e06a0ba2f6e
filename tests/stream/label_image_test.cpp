/*
 * Checks which bytes a pass copies for a team's image and under which extension. Each test adds
 * teams with source paths, runs write_to_stream and reads the labels back, comparing them with the
 * source or the blank image. The parameterised cases cover the choice of extension and the
 * fallback to the blank; the other tests cover sources that change between passes, large and empty
 * files, and a blank image that is itself missing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "label_folder_fixture.h"
#include "support/test_helpers.h"

namespace {

// One source and the label it must lead to. The kind says what really stands at the path, so a
// video name can point to a folder or to nothing.
struct ImageCase {
  std::string description;
  std::string source;           // file name of the team's image ("" for none)
  enum { File, Missing, Folder, Fifo } kind;
  std::string expected_name;    // the hero file written for team 1 of match 1
  bool copies_own_bytes;        // else the blank image
  std::string absent_name;      // the other extension, never written
};
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.description; }

// The length is given because the text starts with a zero byte, at which a plain C string would
// end. The zero, line ending and 0xff bytes would show any copying as text.
const std::string own_bytes{"\0\x01video or image bytes\r\n\xff", 25};

class ImageRuleTest : public LabelFolderTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ImageRuleTest, HeroImageIsCopiedByTheImageRule) {
  const ImageCase& c = GetParam();
  std::string path;
  if (!c.source.empty()) {
    // The path is set for every named source, so in the Missing case the team refers to a file
    // that was not created.
    path = root_ + "images/" + c.source;
    std::filesystem::create_directories(root_ + "images");
    switch (c.kind) {
      case ImageCase::File: write_source("images/" + c.source, own_bytes); break;
      case ImageCase::Missing: break;
      case ImageCase::Folder: std::filesystem::create_directories(path); break;
      case ImageCase::Fifo:
        // Skips only this case where the system has no FIFOs; the others still run.
        if (const char* why = fifos_unavailable()) GTEST_SKIP() << why;
        ASSERT_TRUE(make_fifo(path));
        break;
    }
  }
  // The fourth argument is the large image, which becomes the hero file; the third, the icon,
  // stays empty.
  add_match(add_team("Alpha", "ALP", "", path), add_team("Bravo", "BRV"));

  write_to_stream(tournament, label_writer);

  EXPECT_EQ(label(c.expected_name), c.copies_own_bytes ? own_bytes : blank_bytes);
  EXPECT_FALSE(has_label(c.absent_name));
  // The same rule holds for the side and current-match copies.
  const std::string extension = c.expected_name.substr(c.expected_name.size() - 4);
  // Both possible extensions, ".png" and ".mp4", have four characters, so the cut above fits
  // either.
  EXPECT_EQ(label("current-match-blue-hero" + extension), label(c.expected_name));
  EXPECT_EQ(label("current-match-team1-hero" + extension), label(c.expected_name));
  // Falling back to the blank image is normal and leaves no record, even for a missing file or a
  // folder.
  EXPECT_TRUE(log_records().empty());
}

// A source that can be copied keeps its bytes and only its label's extension varies: clip.mov goes
// to .mp4, photo.jpg to .png. The comparison respects case, so clip.MOV goes to .png. Where the
// blank stands in, the label is .png whatever the source was called, as with gone.mov and
// folder.mov.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageRuleTest,
    ::testing::Values(
        ImageCase{"mov", "clip.mov", ImageCase::File, "match-1-team1-hero.mp4", true, "match-1-team1-hero.png"},
        ImageCase{"mkv", "clip.mkv", ImageCase::File, "match-1-team1-hero.mp4", true, "match-1-team1-hero.png"},
        ImageCase{"avi", "clip.avi", ImageCase::File, "match-1-team1-hero.mp4", true, "match-1-team1-hero.png"},
        ImageCase{"mp4", "clip.mp4", ImageCase::File, "match-1-team1-hero.mp4", true, "match-1-team1-hero.png"},
        ImageCase{"upper_case_MOV", "clip.MOV", ImageCase::File, "match-1-team1-hero.png", true,
                  "match-1-team1-hero.mp4"},
        ImageCase{"jpeg", "photo.jpg", ImageCase::File, "match-1-team1-hero.png", true, "match-1-team1-hero.mp4"},
        ImageCase{"no_extension", "logo", ImageCase::File, "match-1-team1-hero.png", true,
                  "match-1-team1-hero.mp4"},
        ImageCase{"none", "", ImageCase::File, "match-1-team1-hero.png", false, "match-1-team1-hero.mp4"},
        ImageCase{"missing_file", "gone.png", ImageCase::Missing, "match-1-team1-hero.png", false,
                  "match-1-team1-hero.mp4"},
        ImageCase{"missing_video", "gone.mov", ImageCase::Missing, "match-1-team1-hero.png", false,
                  "match-1-team1-hero.mp4"},
        ImageCase{"folder", "folder.mov", ImageCase::Folder, "match-1-team1-hero.png", false,
                  "match-1-team1-hero.mp4"},
        ImageCase{"fifo", "pipe.png", ImageCase::Fifo, "match-1-team1-hero.png", false,
                  "match-1-team1-hero.mp4"}),
    [](const auto& info) { return info.param.description; });

TEST_F(LabelFolderTest, AnImageWhoseExtensionChangedLeavesTheOldCopyBehind) {
  const std::string video = write_source("clip.mov", "video");
  const std::string alpha = add_team("Alpha", "ALP", "", video);
  add_match(alpha, add_team("Bravo", "BRV"));
  write_to_stream(tournament, label_writer);
  ASSERT_EQ(label("match-1-team1-hero.mp4"), "video");

  // The edit is made on a copy and takes effect through edit_team().
  Team changed = tournament.get_team(alpha);
  changed.logo_big = write_source("still.png", "still");
  tournament.edit_team(changed);
  write_to_stream(tournament, label_writer);
  EXPECT_EQ(label("match-1-team1-hero.png"), "still");
  EXPECT_EQ(label("match-1-team1-hero.mp4"), "video");
}

TEST_F(LabelFolderTest, ImagesAreReadAfreshByEveryPass) {
  const std::string icon = write_source("icon.png", "first");
  add_match(add_team("Alpha", "ALP", icon), add_team("Bravo", "BRV"));
  write_to_stream(tournament, label_writer);
  // The path stays the same and only the content changes, so a pass that compared paths alone
  // would miss it.
  write_source("icon.png", "second, longer than the first");
  write_source("blank.png", "new blank");
  write_to_stream(tournament, label_writer);
  EXPECT_EQ(label("match-1-team1-icon.png"), "second, longer than the first");
  // Bravo has no icon, so its label shows the rewritten blank image.
  EXPECT_EQ(label("match-1-team2-icon.png"), "new blank");

  std::filesystem::remove(icon);
  write_to_stream(tournament, label_writer);
  EXPECT_EQ(label("match-1-team1-icon.png"), "new blank") << "removed";

  // Puts a different file at the old path, as programs do that save by renaming.
  std::filesystem::rename(write_source("icon.new", "third"), icon);
  write_to_stream(tournament, label_writer);
  EXPECT_EQ(label("match-1-team1-icon.png"), "third") << "renamed into place";
}

TEST_F(LabelFolderTest, LargeImageIsCopiedWhole) {
  // The extra 17 bytes keep the size from being a multiple of a usual buffer size, so the last
  // read is a short one.
  std::string bytes(3 * 1024 * 1024 + 17, '\0');
  // The pattern starts 0, 138, 25 and repeats every 251 bytes. As 251 is odd, blocks of a power of
  // two do not line up with it, and a lost or repeated block shows.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
  add_match(add_team("Alpha", "ALP", "", write_source("big.mp4", bytes)), add_team("Bravo", "BRV"));
  write_to_stream(tournament, label_writer);
  // The first match is both the current and the last one: four copies of one source.
  for (const char* name : {"match-1-team1-hero.mp4", "current-match-blue-hero.mp4", "current-match-team1-hero.mp4",
                           "last-match-blue-hero.mp4"}) {
    EXPECT_EQ(label(name), bytes) << name;
  }
}

TEST_F(LabelFolderTest, EmptyImageFileIsCopiedEmpty) {
  add_match(add_team("Alpha", "ALP", write_source("empty.png", "")), add_team("Bravo", "BRV"));
  write_to_stream(tournament, label_writer);
  // An existing file without content still counts as the team's image; the blank is not used for
  // it.
  EXPECT_EQ(label("match-1-team1-icon.png"), "");
}

TEST_F(LabelFolderTest, MissingBlankImageEndsThePassWithOneError) {
  // Neither team has images, so every image label depends on this missing file.
  tournament.blank_image = root_ + "no-such-blank.png";
  add_match(add_team("Alpha", "ALP"), add_team("Bravo", "BRV"));

  write_to_stream(tournament, label_writer);

  // The current match's files come first; its first image is the first to fail.
  EXPECT_EQ(label("current-match-teams.txt"), "Alpha vs Bravo\n");  // written before the first image
  EXPECT_EQ(label("current-match-red-score.txt"), "0\n");
  EXPECT_FALSE(has_label("current-match-blue-icon.png"));
  // The per-match files come after the failed image, so they are never reached.
  EXPECT_FALSE(has_label("match-1-teams.txt"));
  const auto records = log_records();
  ASSERT_EQ(records.size(), 1u);
  // rfind with position 0 looks only at the start, so this checks the record's prefix.
  EXPECT_EQ(records[0].rfind("zentrel_main - ERROR - ", 0), 0u) << records[0];
  EXPECT_NE(records[0].find("current-match-blue-icon.png"), std::string::npos) << records[0];
  EXPECT_NE(records[0].find("no-such-blank.png"), std::string::npos) << records[0];
  EXPECT_EQ(label_folder().size(), 11u);  // the eleven text files, no temporary file
}

}  // namespace
