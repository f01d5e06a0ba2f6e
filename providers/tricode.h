#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Tricodes for imported teams. Texts are UTF-8; every count, position and slice
// is in Unicode code points.

// Gives a number in [0, n) for n > 0, uniformly. Tests inject their own.
using RandomIndex = std::function<std::size_t(std::size_t n)>;

// The process's random source: a Mersenne Twister seeded from std::random_device,
// one per thread.
RandomIndex default_random_index();

inline const std::string VOWELS = "AEIOUaeiou _-";

// A 2 to 4 character code for `name` that is not in `given` and holds no space,
// or "ERR" when every candidate and 102 random tries are taken.
// Throws TricodeError when the name leaves nothing to pick random letters from.
std::string determine_tricode(const std::string& name, const std::vector<std::string>& given,
                              const RandomIndex& random = default_random_index());

bool is_tricode_unique(const std::string& candidate, const std::vector<std::string>& given);

// Removes every ' " ( ) { } [ ].
std::string strip_bad(const std::string& text);

// Drops the characters of VOWELS.
std::string consonants_only(const std::string& text);

// Removes, once each and in this order, the leading runs of T/E/A/M characters,
// underscores, spaces and hyphens.
std::string strip_team_prefix(const std::string& text);

// The first `count` characters (code points) of a tricode.
std::string shortened_tricode(const std::string& tricode, std::size_t count);

// Three uniform picks (repetition allowed) from `text`, or from A-Z when
// `anything`. Throws TricodeError when there is nothing to pick from.
std::string generate_random_tricode_from_name(const std::string& text, bool anything,
                                              const RandomIndex& random = default_random_index());
