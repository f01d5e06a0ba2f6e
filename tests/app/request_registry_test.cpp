/*
 * Checks when a request stops counting as pending. The wrapper from from_api ends it when the
 * handler returns or throws, unless the handler took a handle from keep_pending; then resetting
 * that handle ends it. The tests call the wrapper directly with one id and read nothing_pending
 * after each step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "app/request_registry.h"

namespace {

const std::string request = "3f0c8a52-4a4e-4c4b-9d55-0c0ffee00001";

TEST(RequestRegistry, AKeptRequestStaysPendingAfterItsHandlerUntilReleasedOnAnotherThread) {
  RequestRegistry registry;
  std::shared_ptr<void> kept;
  registry.request_started(request);  // as the route registers it when it emits
  registry.from_api([&] { kept = registry.keep_pending(); })(request);
  ASSERT_NE(kept, nullptr);
  EXPECT_FALSE(registry.nothing_pending()) << "its handler is done, its labels are not";

  registry.request_finished(request);  // a route that gave up waiting changes nothing
  EXPECT_FALSE(registry.nothing_pending());

  // Moving the handle leaves no copy in this thread, so the worker's reset alone ends the request.
  // A copy left here would keep it pending through the whole wait.
  std::thread worker([kept = std::move(kept)]() mutable { kept.reset(); });
  registry.wait_for_outstanding_requests(std::chrono::seconds(30));
  worker.join();
  EXPECT_TRUE(registry.nothing_pending());
}

TEST(RequestRegistry, WithoutKeepingTheBracketEndsTheRequestAndOutsideABracketNothingIsKept) {
  RequestRegistry registry;
  registry.from_api([] {})(request);
  EXPECT_TRUE(registry.nothing_pending());
  EXPECT_EQ(registry.keep_pending(), nullptr);

  // A handler that throws still ends its request, kept parts aside.
  std::shared_ptr<void> kept;
  EXPECT_THROW(registry.from_api([&] {
    kept = registry.keep_pending();
    throw std::runtime_error("handler failed");
  })(request),
               std::runtime_error);
  EXPECT_FALSE(registry.nothing_pending());
  kept.reset();
  EXPECT_TRUE(registry.nothing_pending());
}

}  // namespace
