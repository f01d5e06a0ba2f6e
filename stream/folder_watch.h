#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "stream/unique_fd.h"

// Which names in watched folders changed since the last look (inotify), so the
// label writer need not stat files that nothing touched. It never blocks: the
// events are read when asked for. Without inotify (and on Windows) nothing is
// watched, and the caller checks every file itself.
class FolderWatch {
 public:
  FolderWatch();

  bool working() const { return static_cast<bool>(fd_); }
  // Returns the folder's watch (the same one for every spelling of it), -1 when
  // it cannot be watched.
  int watch(const std::string& folder);
  void unwatch(int watch);

  struct Events {
    std::function<void(int watch, std::string_view name, bool renamed_here)> changed;  // written, touched, created, removed, renamed
    std::function<void(int watch)> lost;  // the folder itself was removed or moved
    std::function<void()> overflow;       // events were lost: anything may have changed
  };
  // Reports what happened since the last call. `renamed_here` is a file renamed
  // into the folder under that name.
  void take(const Events& events);

 private:
  UniqueFd fd_;
};
