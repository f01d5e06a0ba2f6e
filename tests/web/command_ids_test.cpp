/*
 * Checks the handling of repeated ids at two levels. Most CommandIdsTest cases send HTTP requests
 * to a running server and compare the replies with the calls the window recorded; the rest hand
 * CommandReplies::answer() a lambda that plays the command and counts its own runs. In the HTTP
 * cases a read of /match/current between commands lets a win finish, and events are delivered
 * before the window's records are checked. The tests of expiry and capacity pass in their own
 * clock, so no test has to sleep for a minute.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "web_test_fixture.h"

#include "web/command_replies.h"

// Commands sent with a client command id ("?id="): a repeat is applied once
// and gets the first answer.
namespace {

using namespace std::chrono_literals;

constexpr const char* kId = "0f8fad5b-d9cb-469f-a165-70867728950e";

class CommandIdsTest : public WebServerTest {
 protected:
  void SetUp() override {
    WebServerTest::SetUp();
    build_sample();
    start_server();
  }
};

struct RepeatCase {
  std::string path;
  std::function<void()> prepare;
  // Gets the window after both requests were sent and looks at the one record its command leaves
  // there.
  std::function<void(ObservedChanges&)> applied_once;
};

TEST_F(CommandIdsTest, EveryCommandSentTwiceWithItsIdIsAppliedOnceAndAnsweredAlike) {
  const std::vector<RepeatCase> cases = {
      {"/win/blue", [] {}, [](ObservedChanges& seen) { EXPECT_EQ(seen.wins, std::vector<int>{0}); }},
      {"/win/team2", [] {}, [](ObservedChanges& seen) { EXPECT_EQ(seen.wins, std::vector<int>{1}); }},
      {"/sideswap", [] {}, [](ObservedChanges& seen) { EXPECT_EQ(seen.swaps, 1); }},
      {"/undo",
       [this] {
         // Two games, so that a second undo would have something to take back: if the repeat were
         // applied, undos would be 2 and not hidden behind a refusal.
         tournament.game_complete(0);
         tournament.game_complete(0);
         window.set_button_states();
       },
       [](ObservedChanges& seen) { EXPECT_EQ(seen.undos, 1); }},
      {"/stream/refresh", [] {}, [](ObservedChanges& seen) { EXPECT_EQ(seen.stream_refreshes, 1); }},
  };
  int n = 0;
  for (const RepeatCase& c : cases) {
    SCOPED_TRACE(c.path);
    // The server is started once for all cases, so the sample is built anew and the recorded calls
    // are dropped after prepare(); otherwise one case's wins would count in the next.
    rebuild_sample();
    c.prepare();
    window.forget_calls();
    // A fresh id for each case; the same one, in other letter case, for the repeat.
    std::string id = kId;
    // kId ends in "e"; the five cases replace that with 0 to 4. This works for up to ten cases, as
    // '0' + 10 is no longer a digit.
    id.back() = static_cast<char>('0' + n++);
    std::string upper = id;
    // The repeat goes out as 0F8FAD5B-..., so an id compared byte for byte would look new and the
    // command would run twice.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const HttpReply first = get(c.path + "?id=" + id);
    get("/match/current");  // waits for a win to be applied
    const HttpReply again = get(c.path + "?id=" + upper);
    get("/match/current");
    deliver_events();
    // Checked before the comparison, because two equal refusals would also count as answered
    // alike.
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(again.status, first.status);
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(again.content_type, first.content_type);
    c.applied_once(window);
  }
}

TEST_F(CommandIdsTest, ARefusalIsRepeatedAsWell) {
  const std::string path = std::string("/undo?id=") + kId;  // nothing to undo
  const HttpReply first = get(path);
  // From here on an undo is possible, so a 400 for the repeat can only be the kept answer of the
  // first try.
  tournament.game_complete(0);
  window.set_button_states();
  const HttpReply again = get(path);
  deliver_events();
  EXPECT_EQ(first.status, 400);
  EXPECT_EQ(again.status, 400);
  EXPECT_EQ(window.undos, 0) << "the repeat is not a new undo";
  EXPECT_EQ(get("/undo").status, 200) << "the same command without the id is a new one";
}

TEST_F(CommandIdsTest, CommandsWithoutAnIdOrWithAnotherAreEachApplied) {
  ASSERT_EQ(get("/win/team1").status, 200);
  get("/match/current");
  ASSERT_EQ(get("/win/team2").status, 200);
  get("/match/current");
  ASSERT_EQ(get(std::string("/win/team1?id=") + kId).status, 200);
  get("/match/current");
  ASSERT_EQ(get("/win/team2?id=7c9e6679-7425-40de-944b-e07fc1f90ae7").status, 200);
  get("/match/current");
  deliver_events();
  // Sides alternate, so the list shows the order as well as the count: two wins without an id,
  // then two with different ids.
  EXPECT_EQ(window.wins, (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(CommandIdsTest, AMalformedIdIsRefusedAndNothingIsDone) {
  // In order: empty, too short, one digit missing at the end, a letter where a hyphen belongs, a
  // "g" that is no hex digit, one digit too many, and an encoded NUL byte in front.
  for (const std::string id : {"", "123", "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5bxd9cb-469f-a165-70867728950e",
                               "0f8fad5b-d9cb-469f-a165-70867728950g", "0f8fad5b-d9cb-469f-a165-70867728950e0",
                               "%00f8fad5b-d9cb-469f-a165-70867728950"}) {
    SCOPED_TRACE(id);
    const HttpReply reply = get("/win/blue?id=" + id);
    deliver_events();
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.content_type, "application/json");
    EXPECT_EQ(reply.json()["message"],
              "The command id must be a UUID such as 123e4567-e89b-42d3-a456-426614174000; nothing was done.");
  }
  EXPECT_TRUE(window.wins.empty());
}

TEST_F(CommandIdsTest, AnIdOnARejectedCloseIsNotKeptSoTheCommandCanBeSentAgain) {
  // Not applied (503): the same id later is a new try, not a repeat of the refusal.
  std::atomic<bool> closing{true};
  // This is a separate memory, not the server's: the lambdas below decide the reply, which makes
  // the refusal and the later success easy to produce.
  CommandReplies replies;
  WebRequest request;
  request.target = std::string("/win/blue?id=") + kId;
  int runs = 0;
  WebResponse refused;
  replies.answer(request, refused, [&](WebResponse& reply) {
    ++runs;
    reply.status = closing ? 503 : 200;
    // This flag, and not the 503, frees the id: the next test answers 503 without setting it, and
    // there the second attempt does not run.
    reply.nothing_applied = closing;
  });
  closing = false;
  WebResponse applied;
  replies.answer(request, applied, [&](WebResponse& reply) {
    ++runs;
    reply.status = closing ? 503 : 200;
    reply.nothing_applied = closing;
  });
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(applied.status, 200);
  EXPECT_EQ(runs, 2);
}

TEST_F(CommandIdsTest, AnIdWhoseCommandWasTakenButNotDoneInTimeIsKept) {
  // The 503 of a slow command: it is still applied, so its retry must not run it again.
  CommandReplies replies;
  WebRequest request;
  request.target = std::string("/win/blue?id=") + kId;
  int runs = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    WebResponse reply;
    replies.answer(request, reply, [&](WebResponse& answer) {
      ++runs;
      answer.status = 503;
    });
    EXPECT_EQ(reply.status, 503);
  }
  // Both attempts got the 503, but the second one came from memory, as nothing_applied was left
  // unset.
  EXPECT_EQ(runs, 1);
}

// ---- the memory itself ----

WebRequest with_id(const std::string& id) {
  WebRequest request;
  request.target = "/win/blue?id=" + id;
  return request;
}

// Gives well-formed ids that differ only in the last group: nth_id(3) ends in 000000000003. The
// text is 36 characters long, and the buffer has one more for the closing NUL. Meant for n from 0
// up.
std::string nth_id(int n) {
  char text[37];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return text;
}

TEST(CommandRepliesTest, AnIdIsRememberedForAMinuteOnly) {
  CommandReplies::Clock::time_point now{};
  // The lambda holds now by reference, so adding to now moves the time that replies sees.
  CommandReplies replies(CommandReplies::kRemembered, CommandReplies::kCapacity, [&] { return now; });
  int runs = 0;
  // The body is the number of the run, so a repeated body means a kept answer and a higher number
  // means that the command ran again.
  const auto command = [&](WebResponse& reply) { reply.body = std::to_string(++runs); };
  WebResponse reply;
  replies.answer(with_id(kId), reply, command);
  now += 59s;
  replies.answer(with_id(kId), reply, command);
  EXPECT_EQ(reply.body, "1");
  // Exactly 60 s after the first answer the id is already free. It also shows that the repeat at
  // 59 s did not extend the time.
  now += 1s;
  replies.answer(with_id(kId), reply, command);
  EXPECT_EQ(reply.body, "2") << "a minute later the id names a new command";
  // The second answer was kept at 60 s and is now 61 s old. Storing another id clears it out, so
  // the size is 1 and not 2.
  now += 61s;
  replies.answer(with_id(nth_id(1)), reply, command);
  EXPECT_EQ(replies.size(), 1u) << "what is older than a minute is forgotten";
}

TEST(CommandRepliesTest, PastTheCapacityTheOldestIsForgottenFirst) {
  CommandReplies::Clock::time_point now{};
  CommandReplies replies(CommandReplies::kRemembered, 3, [&] { return now; });
  int runs = 0;
  const auto command = [&](WebResponse& reply) { reply.body = std::to_string(++runs); };
  WebResponse reply;
  // Ids 0 to 3 get the bodies "1" to "4"; with room for three, storing id 3 pushes out id 0.
  for (int i = 0; i < 4; ++i) replies.answer(with_id(nth_id(i)), reply, command);
  EXPECT_EQ(replies.size(), 3u);
  replies.answer(with_id(nth_id(3)), reply, command);
  EXPECT_EQ(reply.body, "4") << "the newest is still known";
  replies.answer(with_id(nth_id(0)), reply, command);
  EXPECT_EQ(reply.body, "5") << "the oldest was forgotten";
}

TEST(CommandRepliesTest, ARepeatWhileTheFirstRunsWaitsForItsAnswer) {
  CommandReplies replies;
  std::promise<void> started;
  std::promise<void> release;
  std::atomic<int> runs{0};
  auto first = std::async(std::launch::async, [&] {
    WebResponse reply;
    replies.answer(with_id(kId), reply, [&](WebResponse& out) {
      ++runs;
      started.set_value();
      // Keeps the first command running until the test releases it, so the repeat surely arrives
      // in the middle.
      release.get_future().wait();
      out.status = 201;
      out.body = "first";
    });
    return reply;
  });
  // Without this wait the second thread could reach answer() first and become the one that runs.
  started.get_future().wait();
  auto repeat = std::async(std::launch::async, [&] {
    WebResponse reply;
    replies.answer(with_id(kId), reply, [&](WebResponse& out) {
      ++runs;
      out.body = "repeat";
    });
    return reply;
  });
  // Must come before the release: a repeat that ran its own lambda, or returned an empty reply,
  // would be finished within these 100 ms.
  EXPECT_EQ(repeat.wait_for(100ms), std::future_status::timeout) << "the repeat waits";
  release.set_value();
  const WebResponse answered = repeat.get();
  // The repeat's own lambda sets no status and another body, so 201 and "first" can only be copied
  // from the first answer.
  EXPECT_EQ(answered.status, 201);
  EXPECT_EQ(answered.body, "first");
  EXPECT_EQ(first.get().body, "first");
  EXPECT_EQ(runs, 1);
}

}  // namespace
