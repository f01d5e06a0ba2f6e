#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The JSON texts of the entries of a long array (a schedule), kept by position
// from one build of its body to the next. An entry's text is built again only
// when the entry it is made of changed (Entry compares everything its text
// shows), so a win re-serialises one or two entries of hundreds.
//
// Thread-safe: a body may be built on several threads at once. The lock is a
// leaf and is never held while a text is built.
template <class Entry>
class KeptEntryTexts {
 public:
  // The JSON array of the entries' texts, "[a,b]" (or the object of their
  // "key":value texts, with `open` '{' and `close` '}'); `build` gives the
  // text of the entry at a position whose kept text is stale. Keeps what it returns.
  std::string joined(const std::vector<Entry>& entries, const std::function<std::string(std::size_t)>& build,
                     char open = '[', char close = ']') {
    std::vector<std::shared_ptr<const Kept>> kept;
    {
      std::lock_guard guard(mutex_);
      kept = kept_;
    }
    kept.resize(entries.size());
    std::string text(1, open);
    for (std::size_t position = 0; position < entries.size(); ++position) {
      if (!kept[position] || !(kept[position]->entry == entries[position])) {
        kept[position] = std::make_shared<const Kept>(Kept{entries[position], build(position)});
      }
      if (position > 0) text += ',';
      text += kept[position]->text;
    }
    text += close;
    std::lock_guard guard(mutex_);
    kept_ = std::move(kept);
    return text;
  }

 private:
  struct Kept {
    Entry entry;
    std::string text;
  };

  std::mutex mutex_;
  std::vector<std::shared_ptr<const Kept>> kept_;
};
