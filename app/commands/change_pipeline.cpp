#include "app/commands/change_pipeline.h"

#include <exception>
#include <utility>

#include "app/persistence/config.h"
#include "app/persistence/recovery_writer.h"
#include "engine/tournament.h"
#include "stream/label_pass_queue.h"

ChangePipeline::ChangePipeline(const Tournament& store, ControlState& control, const Config& config,
                               LabelPassQueue* labels, RecoveryWriter* recovery)
    : store_(store), control_(control), config_(config), labels_(labels), recovery_(recovery) {}

int ChangePipeline::add_observer(Observer observer) {
  observers_.emplace_back(next_observer_, std::move(observer));
  return next_observer_++;
}

void ChangePipeline::remove_observer(int id) {
  std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

// The pipeline's own hold goes when run() returns, after the observers, so the
// completion also resolves when an observer throws: the change was made.
CommandCompletion ChangePipeline::run(const Change& change) {
  auto [completion, hold] = CommandCompletion::pending();
  publish(change);
  request_labels(change, hold);
  record(change, hold);
  notify(change);
  return completion;
}

// The flags first, then the generation: a route reads the generation before the
// flags, so a command carrying the new generation was checked against new flags.
void ChangePipeline::publish(const Change& change) {
  control_.publish(change.allowed);
  control_.tournament_generation.store(change.generation);
}

void ChangePipeline::request_labels(const Change& change, const CommandCompletion::Hold& hold) {
  if (!labels_) return;
  if (includes(change.stale, StaleViews::labels_now) ||
      (includes(change.stale, StaleViews::labels) && config_.auto_write_to_stream())) {
    labels_->request(hold);
  }
}

// The copy is the only work done here; the recovery writer's worker writes it.
void ChangePipeline::record(const Change& change, const CommandCompletion::Hold& hold) {
  if (!recovery_ || !change.tournament_changed) return;
  auto guard = store_.lock();
  TournamentFields copy = store_;
  guard.unlock();
  recovery_->record(std::move(copy), config_.open_file().value_or(""), includes(change.stale, StaleViews::replaced),
                    hold);
}

void ChangePipeline::notify(const Change& change) {
  std::exception_ptr first_failure;
  for (const auto& [id, observer] : observers_) {
    try {
      observer(change);
    } catch (...) {
      if (!first_failure) first_failure = std::current_exception();
    }
  }
  if (first_failure) std::rethrow_exception(first_failure);
}
