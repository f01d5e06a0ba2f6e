#pragma once

#include <cstddef>
#include <vector>

// The matches still to be played, in schedule order from the match in play on
// (it included), at most `count`: the break screen's "up next". `finished` has
// one entry per scheduled match; the result holds positions from 0.
std::vector<std::size_t> up_next_positions(const std::vector<bool>& finished, long long current_match,
                                           std::size_t count);

inline constexpr std::size_t kUpNextSlots = 3;
