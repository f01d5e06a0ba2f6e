#include "stream/label_file_time.h"

// The broadcasting software checks a file's time about once a second, in whole
// seconds, and reloads only when it differs from the one it loaded. So each new
// content gets a whole second later than its file had: the time of the write when
// that second has passed, else the next second (never more than 1 s ahead). A
// third change within one second cannot move on without running further ahead:
// it keeps the file's second and is dated again once the clock reaches it, so the
// last content of a burst is always noticed. A file dated further ahead than any
// pass would date it (a clock put back) just takes the time of the write, which
// differs from it all the same.
LabelFileTime label_file_time(std::optional<time_t> previous, const timespec& now) {
  if (!previous || *previous < now.tv_sec || *previous > now.tv_sec + 1) return {};
  if (*previous == now.tv_sec) return {timespec{now.tv_sec + 1, 0}, std::nullopt};
  return {timespec{*previous, 0}, *previous};
}

// Coarse like the kernel's own file times, so a write dated "now" never lands in
// an earlier second than the one this returned.
timespec file_clock_now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}
