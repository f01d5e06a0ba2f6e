/*
 * Keeps the entries in a vector, which sets the iteration order, and a hash index from key to
 * vector position for fast lookup. Every change must keep both in step: index_[entries_[i].first]
 * is i for each entry.
 */
#pragma once

#include <cstddef>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

// Map that iterates in the order in which keys were first stored. Storing under a
// present key replaces the value in place; erasing removes the entry.
template <typename Key, typename Value>
class OrderedMap {
 public:
  using Entry = std::pair<Key, Value>;
  using iterator = typename std::vector<Entry>::iterator;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  void set(const Key& key, Value value) {
    auto found = index_.find(key);
    if (found != index_.end()) {
      entries_[found->second].second = std::move(value);
      return;
    }
    // The size before the append is the position the new entry will get, so this must come before
    // emplace_back.
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
  }

  bool contains(const Key& key) const { return index_.count(key) != 0; }

  // nullptr when the key is absent.
  const Value* find(const Key& key) const {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : &entries_[found->second].second;
  }
  // The pointer refers into the vector: storing a new key may reallocate it, and erasing shifts
  // later entries, so don't keep it across either.
  Value* find(const Key& key) {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : &entries_[found->second].second;
  }

  const Value& at(const Key& key) const {
    const Value* value = find(key);
    if (!value) throw std::out_of_range("OrderedMap::at: key not present");
    return *value;
  }
  Value& at(const Key& key) {
    Value* value = find(key);
    if (!value) throw std::out_of_range("OrderedMap::at: key not present");
    return *value;
  }

  bool erase(const Key& key) {
    auto found = index_.find(key);
    if (found == index_.end()) return false;
    // Copied out because erasing from the index invalidates found.
    const std::size_t position = found->second;
    index_.erase(found);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    // Later entries moved down by one; erasing position 1 of A, B, C leaves C at 1, so its index
    // changes from 2 to 1. This makes erase linear in the number of entries.
    for (std::size_t i = position; i < entries_.size(); ++i) index_[entries_[i].first] = i;
    return true;
  }

  void clear() {
    entries_.clear();
    index_.clear();
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // Values may be changed through these iterators, but changing a key would leave the index
  // pointing from the old one.
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  // Order counts: the same pairs stored in a different order compare unequal.
  bool operator==(const OrderedMap& other) const { return entries_ == other.entries_; }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<Key, std::size_t> index_;
};
