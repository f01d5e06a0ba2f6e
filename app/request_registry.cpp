#include "app/request_registry.h"

void RequestRegistry::request_started(const std::string& request_id) {
  std::lock_guard guard(mutex_);
  pending_.try_emplace(request_id);
}

void RequestRegistry::request_finished(const std::string& request_id) {
  bool empty = false;
  {
    std::lock_guard guard(mutex_);
    const auto entry = pending_.find(request_id);
    if (entry == pending_.end()) return;
    entry->second.finished = true;
    empty = end_if_free(entry);
  }
  if (empty) all_finished_.notify_all();
}

bool RequestRegistry::end_if_free(std::map<std::string, Pending>::iterator entry) {
  if (entry->second.kept > 0 || !entry->second.finished) return false;
  pending_.erase(entry);
  return pending_.empty();
}

void RequestRegistry::bracket_started(const std::string& request_id) {
  std::lock_guard guard(mutex_);
  pending_.try_emplace(request_id).first->second.finished = false;
  in_bracket_ = request_id;
}

void RequestRegistry::bracket_finished(const std::string& request_id) {
  {
    std::lock_guard guard(mutex_);
    in_bracket_.reset();
  }
  request_finished(request_id);
}

// The registry outlives every holder: it is made once, before the threads that hold.
struct RequestRegistry::Kept {
  Kept(RequestRegistry& registry, std::string id) : registry(registry), id(std::move(id)) {}
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;
  ~Kept() { registry.release(id); }

  RequestRegistry& registry;
  std::string id;
};

std::shared_ptr<void> RequestRegistry::keep_pending() {
  std::lock_guard guard(mutex_);
  if (!in_bracket_) return nullptr;
  const auto entry = pending_.find(*in_bracket_);
  if (entry == pending_.end()) return nullptr;
  ++entry->second.kept;
  return std::make_shared<Kept>(*this, *in_bracket_);
}

void RequestRegistry::release(const std::string& request_id) {
  bool empty = false;
  {
    std::lock_guard guard(mutex_);
    const auto entry = pending_.find(request_id);
    if (entry == pending_.end()) return;
    --entry->second.kept;
    empty = end_if_free(entry);
  }
  if (empty) all_finished_.notify_all();
}

bool RequestRegistry::nothing_pending() const {
  std::lock_guard guard(mutex_);
  return pending_.empty();
}

void RequestRegistry::wait_for_outstanding_requests(std::chrono::milliseconds limit) const {
  std::unique_lock guard(mutex_);
  all_finished_.wait_for(guard, limit, [this] { return pending_.empty(); });
}
