#include "obs/obs_input_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The role is compared only in rows where shows is true, since otherwise there is no entry to read
// it from.
struct KindCase {
  const char* name;
  const char* kind;
  Json settings;
  bool shows;  // whether the input shows /labels/a.file
  ObsInputRole role;
};

// Every platform's kinds of text, image and media sources, told apart by the
// setting that names the file (GDI+, which shares "file" with the Image source,
// by its kind).
TEST(ObsInputMap, FindsTheInputsThatReadAFileWhateverTheirKind) {
  const std::vector<KindCase> cases = {
      {"freetype_from_file", "text_ft2_source_v2", {{"from_file", true}, {"text_file", "/labels/a.file"}}, true, ObsInputRole::text},
      {"freetype_typed_text", "text_ft2_source_v2", {{"text_file", "/labels/a.file"}}, false, ObsInputRole::text},
      {"gdiplus_from_file", "text_gdiplus_v2", {{"read_from_file", true}, {"file", "/labels/a.file"}}, true, ObsInputRole::text},
      {"gdiplus_v3_from_file", "text_gdiplus_v3", {{"read_from_file", true}, {"file", "/labels/a.file"}}, true, ObsInputRole::text},
      // GDI+ keeps "file" when it shows its own text: neither a text nor an image of the file.
      {"gdiplus_typed_text", "text_gdiplus_v2", {{"file", "/labels/a.file"}}, false, ObsInputRole::text},
      {"image", "image_source", {{"file", "/labels/a.file"}}, true, ObsInputRole::image},
      {"media_local", "ffmpeg_source", {{"local_file", "/labels/a.file"}}, true, ObsInputRole::media},
      {"media_stream", "ffmpeg_source", {{"is_local_file", false}, {"local_file", "/labels/a.file"}}, false, ObsInputRole::media},
      {"image_spelled_otherwise", "image_source", {{"file", "/labels/./x/../a.file"}}, true, ObsInputRole::image},
      {"image_of_another_file", "image_source", {{"file", "/labels/b.file"}}, false, ObsInputRole::image},
      {"colour_source", "color_source_v3", {{"color", 1}}, false, ObsInputRole::image},
  };
  for (const KindCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    ObsInputMap map;
    map.set_input("source", test_case.kind, test_case.settings);
    const auto showing = map.inputs_showing("/labels/a.file");
    ASSERT_EQ(showing.size(), test_case.shows ? 1u : 0u);
    if (test_case.shows) {
      EXPECT_EQ(showing[0]->role, test_case.role);
    }
  }
}

TEST(ObsInputMap, FollowsRenamesRemovalsAndSettingChanges) {
  ObsInputMap map;
  map.set_input("Blue score", "text_ft2_source_v2", {{"from_file", true}, {"text_file", "/labels/blue.txt"}});
  // Two inputs share one file, so removing this one must leave the other in place.
  map.set_input("Red score", "text_ft2_source_v2", {{"from_file", true}, {"text_file", "/labels/blue.txt"}});
  map.set_input("Backdrop", "color_source_v3", Json::object());

  map.rename_input("Blue score", "Left score");
  map.remove_input("Red score");
  auto showing = map.inputs_showing("/labels/blue.txt");
  ASSERT_EQ(showing.size(), 1u);
  EXPECT_EQ(showing[0]->name, "Left score");

  // A source that did not read a file starts to: its kind is still known.
  map.rename_input("Backdrop", "Logo");
  // The kind comes from the map, as it must when a settings change arrives without one. It has to
  // survive the rename even though the input read no file.
  map.set_input("Logo", map.kind_of("Logo"), {{"file", "/labels/blue.txt"}});
  EXPECT_EQ(map.inputs_showing("/labels/blue.txt").size(), 2u);
  EXPECT_EQ(map.find("Logo")->kind, "color_source_v3");

  // Setting a known name again replaces its entry. With from_file off it no longer counts, which
  // leaves only Logo.
  map.set_input("Left score", "text_ft2_source_v2", {{"from_file", false}, {"text_file", "/labels/blue.txt"}});
  EXPECT_EQ(map.inputs_showing("/labels/blue.txt").size(), 1u);
}

}  // namespace
