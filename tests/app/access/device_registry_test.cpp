/*
 * Drives the device registry through time and across a reopening: a short pairing code is
 * exchanged for a long token, the token then names its device, and rename or revoke act on the
 * device's id. The fixture supplies a temporary folder and a clock that moves only when a test
 * moves it, so expiry and the limit on tries can be checked exactly.
 */
#include "app/access/device_registry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/file_io.h"
#include "support/file_access.h"
#include "engine/json.h"

namespace {

class DeviceRegistryTest : public ::testing::Test {
 protected:
  std::string path() const { return folder.path().toStdString() + "/devices.json"; }
  // The clock lambda reads clock_ms at the time of the call, so changing the field moves time for
  // a registry that is already open.
  std::unique_ptr<DeviceRegistry> open() {
    return std::make_unique<DeviceRegistry>(path(), Logger(), [this] { return clock_ms; });
  }

  QTemporaryDir folder;
  std::int64_t clock_ms = 1'700'000'000'000;
};

TEST_F(DeviceRegistryTest, RightCodeGivesATokenThatNamesTheDevice) {
  auto registry = open();
  const std::string code = registry->new_pairing_code();
  ASSERT_EQ(code.size(), 9u);
  EXPECT_EQ(code[4], '-');
  // Typed on a phone: lower case, spaces, no dash.
  std::string typed = code.substr(0, 4) + " " + code.substr(5);
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(registry->paired_with_code(code), std::nullopt);
  const PairingResult paired = registry->pair(typed, "Chrome on Android", "192.168.1.20");
  ASSERT_EQ(paired.outcome, PairingOutcome::Paired);
  EXPECT_EQ(registry->paired_with_code(code), "Chrome on Android") << "the window can say which phone paired";
  registry->new_pairing_code();
  EXPECT_EQ(registry->paired_with_code(code), std::nullopt);
  EXPECT_GE(paired.token.size(), 43u);  // 256 bits in base64url
  EXPECT_EQ(registry->device_for_token(paired.token), "Chrome on Android");
  EXPECT_EQ(registry->device_for_token(paired.token + "x"), std::nullopt);
  EXPECT_EQ(registry->device_for_token(""), std::nullopt);
  ASSERT_EQ(registry->devices().size(), 1u);
  EXPECT_EQ(registry->devices()[0].paired_at_ms, clock_ms);
  EXPECT_EQ(registry->devices()[0].last_used_ms, clock_ms);
}

TEST_F(DeviceRegistryTest, CodeServesOneDeviceWithinTwoMinutes) {
  auto registry = open();
  const std::string code = registry->new_pairing_code();
  EXPECT_EQ(registry->pairing_code_remaining_ms(), DeviceRegistry::kCodeLifetimeMs);
  EXPECT_EQ(registry->paired_with_code(code), std::nullopt) << "unused";
  ASSERT_EQ(registry->pair(code, "first", "10.0.0.1").outcome, PairingOutcome::Paired);
  EXPECT_EQ(registry->pair(code, "second", "10.0.0.2").outcome, PairingOutcome::AlreadyUsed);
  // Use ends the code's life at once: the clock has not moved, yet no time is left.
  EXPECT_EQ(registry->pairing_code_remaining_ms(), 0);
  EXPECT_EQ(registry->paired_with_code(code), "first") << "the device that used it, not a later try";

  const std::string late = registry->new_pairing_code();
  EXPECT_EQ(registry->paired_with_code(code), std::nullopt) << "replaced by a newer code";
  // Exactly the lifetime has passed, and that already counts as expired, so the last valid moment
  // lies before it.
  clock_ms += DeviceRegistry::kCodeLifetimeMs;
  EXPECT_EQ(registry->pair(late, "late", "10.0.0.3").outcome, PairingOutcome::Expired);
  EXPECT_EQ(registry->paired_with_code(late), std::nullopt) << "expired unused";
  EXPECT_EQ(registry->devices().size(), 1u);

  // A new code replaces the one before.
  const std::string old_code = registry->new_pairing_code();
  const std::string new_code = registry->new_pairing_code();
  // Two random codes can turn out equal, and then the old text is the valid new code, so the
  // refusal is expected only when they differ.
  if (old_code != new_code) {
    EXPECT_EQ(registry->pair(old_code, "old", "10.0.0.4").outcome, PairingOutcome::WrongCode);
  }
  EXPECT_EQ(registry->pair(new_code, "new", "10.0.0.4").outcome, PairingOutcome::Paired);
}

TEST_F(DeviceRegistryTest, FiveWrongCodesAMinuteFromOneAddressThenEvenTheRightOneIsRefused) {
  auto registry = open();
  const std::string code = registry->new_pairing_code();
  for (int i = 0; i < DeviceRegistry::kTriesPerMinute; ++i) {
    // With its digit added the text is ten characters, one more than a real code with its dash, so
    // it cannot hit the right code by chance.
    EXPECT_EQ(registry->pair("AAAA-AAAA" + std::to_string(i), "x", "10.0.0.9").outcome, PairingOutcome::WrongCode);
    clock_ms += 1000;
  }
  EXPECT_EQ(registry->pair(code, "x", "10.0.0.9").outcome, PairingOutcome::TooManyTries);
  // Another address is not held back by it.
  const std::string other = registry->new_pairing_code();
  // The limited address is refused before its code is looked at, so the new
  // code stays unused for the other one.
  EXPECT_EQ(registry->pair(other, "x", "10.0.0.9").outcome, PairingOutcome::TooManyTries);
  EXPECT_EQ(registry->pair(other, "y", "10.0.0.8").outcome, PairingOutcome::Paired);
  // A minute after the first wrong try, one more is allowed.
  clock_ms += 60'000 - 5'000;
  // The clock now stands 60 s after the first wrong try (five tries 1 s apart, then 55 s), which
  // leaves four of them inside the minute. The two refusals at 5 s must not count as tries, or
  // this one would be refused as well.
  const std::string again = registry->new_pairing_code();
  EXPECT_EQ(registry->pair(again, "x", "10.0.0.9").outcome, PairingOutcome::Paired);
}

TEST_F(DeviceRegistryTest, RevokedTokenIsRefusedAtOnceAndScriptTokensAreNamed) {
  auto registry = open();
  const std::string token = registry->new_script_token("Stream Deck");
  const std::string other = registry->new_script_token("curl");
  ASSERT_EQ(registry->devices().size(), 2u);
  EXPECT_TRUE(registry->devices()[0].script_token);
  // A script token is listed before its first use, with 0 as its last use; a paired device starts
  // with its pairing time.
  EXPECT_EQ(registry->devices()[0].last_used_ms, 0);
  EXPECT_EQ(registry->device_for_token(token), "Stream Deck");
  ASSERT_TRUE(registry->rename(registry->devices()[0].id, "Deck left"));
  EXPECT_EQ(registry->device_for_token(token), "Deck left");
  ASSERT_TRUE(registry->revoke(registry->devices()[0].id));
  EXPECT_EQ(registry->device_for_token(token), std::nullopt);
  EXPECT_EQ(registry->device_for_token(other), "curl");
  EXPECT_FALSE(registry->revoke("no such id"));
}

TEST_F(DeviceRegistryTest, FileHoldsOnlyHashesIsOwnerOnlyAndSurvivesARestart) {
  std::string device_token, script_token;
  {
    auto registry = open();
    device_token = registry->pair(registry->new_pairing_code(), "Pixel", "10.0.0.1").token;
    script_token = registry->new_script_token("Companion");
    // Index 1 is the first script token, since the paired device was added before it; the variable
    // is then overwritten with the second one's token.
    registry->revoke(registry->devices()[1].id);
    script_token = registry->new_script_token("Companion 2");
    // Moving the clock makes the last use differ from the pairing time, so the check after
    // reopening shows that the use was saved.
    clock_ms += 5 * 60'000;
    registry->device_for_token(device_token);
    registry->flush();
  }
  const std::string text = read_whole_file(path());
  EXPECT_EQ(text.find(device_token), std::string::npos);
  EXPECT_EQ(text.find(script_token), std::string::npos);
  // The closing quote matters: without it the search would also hit the second script token's
  // name, which starts the same.
  EXPECT_EQ(text.find("Companion\""), std::string::npos) << "a revoked entry stays gone";
  if (!file_access_unavailable()) {
    EXPECT_EQ(permissions_of(path()), 0600u);
  }

  auto reopened = open();
  EXPECT_EQ(reopened->device_for_token(device_token), "Pixel");
  EXPECT_EQ(reopened->device_for_token(script_token), "Companion 2");
  ASSERT_EQ(reopened->devices().size(), 2u);
  EXPECT_EQ(reopened->devices()[0].last_used_ms, clock_ms);
}

TEST_F(DeviceRegistryTest, UnreadableFileIsKeptAsideAndEveryDeviceMustPairAgain) {
  // Three ways to be unreadable: no JSON at all, an entry without name and hash, and a hash far
  // too short for SHA-256.
  for (const std::string& bad : {std::string("not json"), std::string(R"({"devices": [{"id": "a"}]})"),
                                std::string(R"({"devices": [{"id": "a", "name": "n", "token_sha256": "abc"}]})")}) {
    SCOPED_TRACE(bad);
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // open() reads it.
    std::ofstream(path()) << bad;
    auto registry = open();
    EXPECT_TRUE(registry->devices().empty());
    // From the second round on a .bad file already exists, and the newer text has to take its
    // place.
    EXPECT_EQ(read_whole_file(path() + ".bad"), bad);
    EXPECT_FALSE(path_exists(path()));
  }
}

TEST_F(DeviceRegistryTest, ChangeCallbackFollowsPairingRenameAndRevoke) {
  auto registry = open();
  int calls = 0;
  registry->set_on_change([&calls] { ++calls; });
  // One call for the pairing alone: making the code does not count as a change.
  const std::string token = registry->pair(registry->new_pairing_code(), "Phone", "10.0.0.1").token;
  EXPECT_EQ(calls, 1);
  registry->device_for_token(token);  // first use: the list shows it
  EXPECT_EQ(calls, 2);
  registry->device_for_token(token);
  EXPECT_EQ(calls, 2);
  registry->rename(registry->devices()[0].id, "Stage phone");
  registry->revoke(registry->devices()[0].id);
  EXPECT_EQ(calls, 4);
}

}  // namespace
