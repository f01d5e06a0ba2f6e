#pragma once

#include <mutex>

// Label passes run one at a time: each holds this lock for its whole run.
// Lock order: this lock first, then the store lock (Tournament::lock()). A pass
// takes its copy of the store only once it holds this lock, so the pass that runs
// last writes the newest state. Never start a pass while holding the store lock.
std::mutex& label_writer_lock();
