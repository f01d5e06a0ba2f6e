/*
 * Hands out one process-wide mutex, built on the first call.
 */
#include "stream/writer_lock.h"

std::mutex& label_writer_lock() {
  static std::mutex lock;
  return lock;
}
