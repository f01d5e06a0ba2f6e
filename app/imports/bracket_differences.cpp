/*
 * Holds the latest differences together with the service they belong to, and calls the observers
 * only when one of the two has changed.
 */
#include "app/imports/bracket_differences.h"

#include <algorithm>
#include <utility>

std::vector<BracketDifference> BracketDifferences::set(const std::string& service,
                                                       std::vector<BracketDifference> differences) {
  std::vector<BracketDifference> added;
  for (const BracketDifference& difference : differences) {
    // Compared with the old list before it is replaced: if A and B are held and B and C come in,
    // only C is returned.
    if (std::find(list_.begin(), list_.end(), difference) == list_.end()) added.push_back(difference);
  }
  const bool same = service == service_ && differences == list_;
  service_ = service;
  list_ = std::move(differences);
  if (!same) notify();
  return added;
}

void BracketDifferences::clear() {
  if (list_.empty() && service_.empty()) return;
  service_.clear();
  list_.clear();
  notify();
}

int BracketDifferences::add_observer(Observer observer) {
  observers_.emplace(next_id_, std::move(observer));
  return next_id_++;
}

void BracketDifferences::remove_observer(int id) { observers_.erase(id); }

void BracketDifferences::notify() const {
  for (const auto& [id, observer] : observers_) observer();
}
