/*
 * Joins the entries' JSON texts into one array, copying the kept pointers out under the lock so
 * that building runs outside it.
 */
#include "web/overlay_schedule_texts.h"

std::string OverlayScheduleTexts::joined(const std::vector<Entry>& entries,
                                         const std::function<std::string(std::size_t)>& build) {
  std::vector<std::shared_ptr<const Kept>> kept;
  {
    std::lock_guard guard(mutex_);
    kept = kept_;
  }
  kept.resize(entries.size());
  std::string text = "[";
  for (std::size_t position = 0; position < entries.size(); ++position) {
    if (!kept[position] || !(kept[position]->entry == entries[position])) {
      kept[position] = std::make_shared<const Kept>(Kept{entries[position], build(position)});
    }
    if (position > 0) text += ',';
    text += kept[position]->text;
  }
  text += ']';
  // When two builds overlap, the later one's list replaces the other's whole.
  std::lock_guard guard(mutex_);
  kept_ = std::move(kept);
  return text;
}
