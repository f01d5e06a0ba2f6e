#pragma once

#include <ctime>
#include <optional>

// How a replaced label file is dated (see label_file_time.cpp for why).
struct LabelFileTime {
  std::optional<timespec> set;        // none: the time of the write itself
  std::optional<time_t> again_from;   // the second from which it must be dated again
};

// The date of a label file whose bytes change now, when the file it replaces was
// dated in whole second `previous` (none: there was no file).
LabelFileTime label_file_time(std::optional<time_t> previous, const timespec& now);

// The clock the kernel dates written files by, read the same way.
timespec file_clock_now();
