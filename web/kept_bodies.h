#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "web/shared_build.h"

// The bodies of one read route with a parameter ("/team/<id>"), each kept per
// parameter as a SharedBuild until forgotten: a body that changes only with the
// tournament is built once per change, however many ask for it. A parameter
// whose build fails keeps nothing, so requests for names that do not exist
// cannot fill the memory; past `kMostKept` parameters every kept body is let go.
//
// Thread-safe; the lock is a leaf, never held while building.
class KeptBodies {
 public:
  SharedBuild::Text get(const std::string& parameter, const std::function<std::string()>& build);
  // A change made every body stale.
  void forget();

 private:
  static constexpr std::size_t kMostKept = 1024;

  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<SharedBuild>> builds_;
};
