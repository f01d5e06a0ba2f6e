#include "stream/label_writer.h"

#include <exception>
#include <mutex>

#include "app/logger.h"
#include "engine/tournament.h"
#include "stream/label_pass.h"
#include "stream/writer_lock.h"

namespace {

LabelPassResult report_failure(const std::string& reason) {
  LabelPassResult result{"Stream label pass failed: " + reason};
  try {
    Logger::main().error(result.failure);
  } catch (...) {
    // A pass must never end the program, not even when the log cannot be written.
  }
  return result;
}

}  // namespace

LabelPassResult run_label_pass(const Tournament& store, const std::function<bool()>& swap_now) {
  try {
    std::lock_guard writer(label_writer_lock());
    const Tournament copy = store.snapshot();
    const bool swap = swap_now ? swap_now() : false;
    write_labels(copy, swap);
    return {};
  } catch (const std::exception& error) {
    return report_failure(error.what());
  } catch (...) {
    return report_failure("unknown error");
  }
}

void Tournament::write_to_stream(bool swap) const {
  run_label_pass(*this, [swap] { return swap; });
}

void Tournament::write_to_stream(const std::function<bool()>& swap_now) const {
  run_label_pass(*this, swap_now);
}
