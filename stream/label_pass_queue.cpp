#include "stream/label_pass_queue.h"

#include <utility>

#include "stream/label_writer.h"

// Every request waiting for a pass folds into that one pass, and a request that
// arrives while a pass runs cuts that pass short after its current-match files:
// the newest state's current match goes on air first, then its whole pass.
LabelPassQueue::LabelPassQueue(LabelWriter& writer, const Tournament& store, std::function<bool()> swap_now)
    : writer_(writer),
      store_(store),
      swap_now_(std::move(swap_now)),
      worker_([this](Pass&, const std::atomic<bool>& newer_waiting) {
                writer_.run_pass(store_, swap_now_, &newer_waiting);  // never throws
              },
              [](Pass& pending, Pass& newer) {
                for (auto& kept : newer.waiting) pending.waiting.push_back(std::move(kept));
                return true;
              }) {}

LabelPassQueue::~LabelPassQueue() = default;

void LabelPassQueue::request(std::shared_ptr<void> until_written) {
  Pass pass;
  if (until_written) pass.waiting.push_back(std::move(until_written));
  worker_.submit(std::move(pass));
}

void LabelPassQueue::wait_until_written() { worker_.wait_until_idle(); }

std::uint64_t LabelPassQueue::passes_run() const { return worker_.runs(); }
