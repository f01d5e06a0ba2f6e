/*
 * Gives all callers of a parameter the same SharedBuild: the map is touched only under the lock,
 * the build runs outside it on a shared_ptr copy, so clearing the map cannot destroy one in use.
 */
#include "web/kept_bodies.h"

SharedBuild::Text KeptBodies::get(const std::string& parameter, const std::function<std::string()>& build) {
  std::shared_ptr<SharedBuild> kept;
  {
    std::lock_guard lock(mutex_);
    auto entry = builds_.find(parameter);
    if (entry == builds_.end()) {
      if (builds_.size() >= kMostKept) builds_.clear();
      entry = builds_.emplace(parameter, std::make_shared<SharedBuild>(SharedBuild::Keeping::until_forgotten)).first;
    }
    kept = entry->second;
  }
  try {
    return kept->get(build);
  } catch (...) {
    std::lock_guard lock(mutex_);
    const auto entry = builds_.find(parameter);
    // The entry may have been cleared and replaced since the failure; comparing pointers keeps a
    // newer build from being erased.
    if (entry != builds_.end() && entry->second == kept) builds_.erase(entry);
    throw;
  }
}

// Builds under way finish for their own callers; later ones start afresh.
void KeptBodies::forget() {
  std::lock_guard lock(mutex_);
  builds_.clear();
}
