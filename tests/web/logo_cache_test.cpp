/*
 * Compares LogoCache with Team's own get_logo_b64, both on a first question and on a repeated one,
 * and pins down when a file is encoded again. Files go into a temporary folder with a modification
 * time the test chooses, while one cache lives through the whole test, so later answers depend on
 * earlier ones.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/platform_files.h"
#include "engine/team.h"
#include "web/logo_cache.h"

namespace {

class LogoCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  std::string write(const std::string& name, const std::string& bytes, time_t modified) const {
    const std::string path = dir_.path().toStdString() + "/" + name;
    // The unnamed stream closes at the end of this statement, so the time set below is not
    // overwritten by a late flush.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const timespec time{modified, 0};
    EXPECT_EQ(set_path_modification_time(path, &time), 0);
    return path;
  }

  static std::optional<std::string> team_rule(const std::string& path) {
    Team team;
    team.logo_small = path;
    return team.get_logo_b64();
  }

  QTemporaryDir dir_;
  LogoCache cache_;
};

TEST_F(LogoCacheTest, GivesWhatTheTeamRuleGivesForEveryKindOfPath) {
  const std::string logo = write("logo.png", "\x89PNG logo", 1000);
  const std::string empty = write("empty.png", "", 1000);
  for (const std::string& path : {logo, empty, dir_.path().toStdString() + "/missing.png", dir_.path().toStdString(),
                                  std::string()}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(cache_.base64_of(path), team_rule(path));
    EXPECT_EQ(cache_.base64_of(path), team_rule(path)) << "asked again";
  }
}

// Edited in place to the same size: only the modification time tells.
TEST_F(LogoCacheTest, ALogoIsEncodedAgainOnlyWhenItsSizeOrModificationTimeChanged) {
  const std::string path = write("logo.png", "\x89PNG first", 1000);
  const auto first = cache_.base64_of(path);
  ASSERT_EQ(first, team_rule(path));

  write("logo.png", "\x89PNG other", 1000);  // same size, same time: the cached text stands
  EXPECT_EQ(cache_.base64_of(path), first);

  write("logo.png", "\x89PNG other", 1001);
  EXPECT_EQ(cache_.base64_of(path), team_rule(path));
  // The time stays at 1001 while the file grows from 10 to 15 bytes, so here the size alone must
  // cause the new encoding.
  write("logo.png", "\x89PNG longer one", 1001);
  EXPECT_EQ(cache_.base64_of(path), team_rule(path));
  EXPECT_NE(cache_.base64_of(path), first);
}

}  // namespace
