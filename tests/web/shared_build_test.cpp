#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "web/shared_build.h"

namespace {

using namespace std::chrono_literals;

// Numbers its builds; the first one waits for `first_may_end`.
struct CountingBuild {
  std::atomic<int> builds{0};
  std::promise<void> first_started;
  std::shared_future<void> first_may_end;

  std::string operator()() {
    const int number = ++builds;
    if (number == 1) {
      // Reached by build 1 alone; setting the promise a second time would throw.
      first_started.set_value();
      first_may_end.wait();
    }
    return "build " + std::to_string(number);
  }
};

TEST(SharedBuildTest, CallersOneAfterTheOtherEachGetAFreshBuild) {
  SharedBuild shared;
  int builds = 0;
  const auto build = [&] { return "build " + std::to_string(++builds); };
  EXPECT_EQ(*shared.get(build), "build 1");
  EXPECT_EQ(*shared.get(build), "build 2");
}

TEST(SharedBuildTest, AKeptTextServesEveryCallerUntilForgotten) {
  SharedBuild shared(SharedBuild::Keeping::until_forgotten);
  int builds = 0;
  const auto build = [&] { return "build " + std::to_string(++builds); };
  EXPECT_EQ(*shared.get(build), "build 1");
  EXPECT_EQ(*shared.get(build), "build 1");
  shared.forget();
  EXPECT_EQ(*shared.get(build), "build 2");
  EXPECT_EQ(*shared.get(build), "build 2");
}

// A change during a build may have come too late for it: its text serves the
// callers waiting on it, but is not kept for those after the change.
TEST(SharedBuildTest, ATextBuiltAcrossAForgetIsNotKept) {
  SharedBuild shared(SharedBuild::Keeping::until_forgotten);
  int builds = 0;
  const auto build = [&] {
    ++builds;
    if (builds == 1) shared.forget();
    return "build " + std::to_string(builds);
  };
  EXPECT_EQ(*shared.get(build), "build 1");
  EXPECT_EQ(*shared.get(build), "build 2");
  EXPECT_EQ(*shared.get(build), "build 2");
}

TEST(SharedBuildTest, AFailedBuildIsNotKept) {
  SharedBuild shared(SharedBuild::Keeping::until_forgotten);
  int builds = 0;
  const auto build = [&]() -> std::string {
    if (++builds == 1) throw std::runtime_error("unreadable");
    return "build " + std::to_string(builds);
  };
  EXPECT_THROW(shared.get(build), std::runtime_error);
  EXPECT_EQ(*shared.get(build), "build 2");
}

TEST(SharedBuildTest, CallersDuringABuildShareTheNextOneNeverTheRunningOne) {
  SharedBuild shared;
  CountingBuild counting;
  std::promise<void> release;
  // Has to be set before the first get, as waiting on an empty shared_future is undefined.
  counting.first_may_end = release.get_future().share();
  const auto build = [&] { return counting(); };

  auto first = std::async(std::launch::async, [&] { return *shared.get(build); });
  counting.first_started.get_future().wait();
  // These ask after the first build began: it may miss a change they must see.
  std::vector<std::future<std::string>> later;
  for (int i = 0; i < 8; ++i) later.push_back(std::async(std::launch::async, [&] { return *shared.get(build); }));
  // Gives the eight callers time to reach get while build 1 is held. A late one still cannot
  // receive build 1, but may cause a third build.
  std::this_thread::sleep_for(200ms);
  release.set_value();

  EXPECT_EQ(first.get(), "build 1");
  for (auto& text : later) EXPECT_NE(text.get(), "build 1");
  // Eight callers, one or (if one came late) two builds after the first.
  EXPECT_LE(counting.builds.load(), 3);
}

TEST(SharedBuildTest, AFailedBuildFailsItsCallersAndTheNextCallBuildsAgain) {
  SharedBuild shared;
  int builds = 0;
  const auto build = [&]() -> std::string {
    if (++builds == 1) throw std::runtime_error("store unreadable");
    return "build " + std::to_string(builds);
  };
  EXPECT_THROW(shared.get(build), std::runtime_error);
  // "build 2" shows that the failure was not kept as a result.
  EXPECT_EQ(*shared.get(build), "build 2");
}

}  // namespace
