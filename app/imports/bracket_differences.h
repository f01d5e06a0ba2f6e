#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/imports/bracket_merge.h"

// The "Differences with <service>" list: where the open tournament and its
// bracket service disagree, as the last merge found it. Fronts observe it; only
// the thread that owns the store changes it.
class BracketDifferences {
 public:
  using Observer = std::function<void()>;

  const std::string& service() const { return service_; }
  const std::vector<BracketDifference>& list() const { return list_; }

  // Replaces the list; gives the differences it did not hold before.
  std::vector<BracketDifference> set(const std::string& service, std::vector<BracketDifference> differences);
  void clear();

  int add_observer(Observer observer);
  void remove_observer(int id);

 private:
  void notify() const;

  std::string service_;
  std::vector<BracketDifference> list_;
  std::map<int, Observer> observers_;
  int next_id_ = 0;
};
