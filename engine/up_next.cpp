/*
 * Walks the schedule forward from the match in play, a negative position counting as 0, and
 * collects unfinished positions until enough are found.
 */
#include "engine/up_next.h"

std::vector<std::size_t> up_next_positions(const std::vector<bool>& finished, long long current_match,
                                           std::size_t count) {
  std::vector<std::size_t> positions;
  for (std::size_t position = current_match < 0 ? 0 : static_cast<std::size_t>(current_match);
       position < finished.size() && positions.size() < count; ++position) {
    if (!finished[position]) positions.push_back(position);
  }
  return positions;
}
