/*
 * Derives a short code from a team name by trying candidate shapes in a fixed order and taking the
 * first that is free. determine_tricode passes the upper-cased name through the try_ helpers; each
 * returns true once the shared CandidateSearch has accepted a candidate, and the search then holds
 * the text to return. If no shape is free, random letters are drawn. The work is done on code
 * points, with conversion from and to UTF-8 at the edges.
 */
#include "providers/tricode.h"

#include <QString>

#include <algorithm>
#include <random>

#include "providers/tricode_error.h"

namespace {

// Code points, so that counts and slices never split a character.
using Text = std::u32string;

Text to_text(const std::string& utf8) { return QString::fromStdString(utf8).toStdU32String(); }

std::string to_utf8(const Text& text) { return QString::fromStdU32String(text).toStdString(); }

// Full Unicode upper-case mapping (ß becomes SS).
Text upper(const std::string& utf8) { return QString::fromStdString(utf8).toUpper().toStdU32String(); }

// A slice that reaches past the end is cut off there.
Text slice(const Text& text, std::size_t begin, std::size_t end) {
  // A begin past the end, or an end not after begin, gives empty text, which unique() then
  // rejects.
  if (begin >= text.size() || end <= begin) return {};
  return text.substr(begin, std::min(end, text.size()) - begin);
}

Text first(const Text& text, std::size_t count) { return slice(text, 0, count); }

Text last(const Text& text, std::size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

const Text ALPHABET = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool contains(const Text& text, char32_t c) { return text.find(c) != Text::npos; }

bool starts_with(const Text& text, const Text& prefix) { return text.starts_with(prefix); }

Text remove_all(const Text& text, const Text& characters) {
  Text kept;
  kept.reserve(text.size());
  for (char32_t c : text) {
    if (!contains(characters, c)) kept.push_back(c);
  }
  return kept;
}

Text strip_bad_text(const Text& text) { return remove_all(text, U"'\"(){}[]"); }

Text consonants_only_text(const Text& text) { return remove_all(text, to_text(VOWELS)); }

// `characters` is a set, not a word: with "TEAM", the text "TEAMATE9" loses its first seven
// characters and leaves "9".
Text strip_leading_run(const Text& text, const Text& characters) {
  std::size_t start = 0;
  while (start < text.size() && contains(characters, text[start])) ++start;
  return text.substr(start);
}

// Each run is removed once, so the order shows: "TEAM _X" leaves "_X", because underscores were
// handled before the space was gone.
Text strip_team_prefix_text(const Text& text) {
  Text rest = strip_leading_run(text, U"TEAM");
  rest = strip_leading_run(rest, U"_");
  rest = strip_leading_run(rest, U" ");
  return strip_leading_run(rest, U"-");
}

// Gives one part more than there are separators, so neighbouring separators produce empty parts
// and callers must check before taking a first letter.
std::vector<Text> split(const Text& text, char32_t separator) {
  std::vector<Text> parts(1);
  for (char32_t c : text) {
    if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back().push_back(c);
    }
  }
  return parts;
}

// The comparison is exact, case included. The minimum of two characters also rejects the empty and
// one-letter candidates that the shapes produce for short names.
bool unique(const Text& candidate, const std::vector<std::string>& given) {
  if (candidate.size() < 2 || contains(candidate, U' ')) return false;
  return std::find(given.begin(), given.end(), to_utf8(candidate)) == given.end();
}

// The pool must not be empty, as the random source needs n > 0; both callers check this first.
Text random_pick(const Text& pool, const RandomIndex& random) {
  Text picked;
  for (int i = 0; i < 3; ++i) picked.push_back(pool[random(pool.size())]);
  return picked;
}

// Tries candidates in order and remembers the first that is not taken.
class CandidateSearch {
 public:
  explicit CandidateSearch(const std::vector<std::string>& given) : given_(given) {}

  bool accepts(const Text& candidate) {
    if (!unique(candidate, given_)) return false;
    found_ = candidate;
    return true;
  }
  std::string result() const { return to_utf8(found_); }

 private:
  // Held by reference, so the list must outlive the search.
  const std::vector<std::string>& given_;
  Text found_;
};

bool try_bracket_tag(const Text& n, CandidateSearch& search) {
  const std::size_t open = n.find(U'[');
  const std::size_t close = n.find(U']');
  if (open == Text::npos || close == Text::npos) return false;
  // A distance below 6 allows at most four characters: "[ABCD]" has 5 and passes, "[ABCDE]" has 6
  // and does not. The signed casts keep the difference negative when "]" comes first.
  if (static_cast<long long>(close) - static_cast<long long>(open) >= 6) return false;
  return search.accepts(slice(n, open + 1, close));
}

// For "BIG CLAN" the candidates are BIG, BGC, BC, BIC and BCL, in that order. "THE" is not used as
// a code itself, so "THE FOX" starts with TF.
bool try_two_words(const Text& a, const Text& b, CandidateSearch& search) {
  if (a.size() == 3 && a != U"THE") {
    if (search.accepts(a)) return true;
    if (!b.empty() && search.accepts(Text{a[0], a[2], b[0]})) return true;
  }
  if (a.size() == 2 && !b.empty() && search.accepts(a + b[0])) return true;
  if (a.empty() || b.empty()) return false;
  if (search.accepts(Text{a[0], b[0]})) return true;
  // For "TEAM FOX" only TF is tried here; TFO follows later from try_team_prefix.
  const bool team_word = starts_with(a, U"TEAM");
  if (a.size() > 1 && !team_word && search.accepts(first(a, 2) + b[0])) return true;
  return b.size() > 1 && !team_word && search.accepts(a[0] + first(b, 2));
}

bool try_words(const Text& n, CandidateSearch& search) {
  if (!contains(n, U' ') && !contains(n, U'_') && !contains(n, U'-')) return false;
  Text spaced = n;
  std::replace(spaced.begin(), spaced.end(), U'_', U' ');
  std::replace(spaced.begin(), spaced.end(), U'-', U' ');
  const std::vector<Text> words = split(spaced, U' ');
  // With three or more words only the first three initials are tried. "RED  FOX" with two spaces
  // also counts as three words, and its empty middle one yields no candidate.
  if (words.size() >= 3) {
    const bool initials = !words[0].empty() && !words[1].empty() && !words[2].empty();
    return initials && search.accepts(Text{words[0][0], words[1][0], words[2][0]});
  }
  return words.size() == 2 && try_two_words(words[0], words[1], search);
}

// "ALPHA.PRO" gives APR; the part after the first dot needs at least two characters.
bool try_dotted(const Text& n, CandidateSearch& search) {
  if (!contains(n, U'.')) return false;
  const std::vector<Text> parts = split(n, U'.');
  if (parts.size() < 2 || parts[0].empty() || parts[1].size() <= 1) return false;
  return search.accepts(parts[0][0] + first(parts[1], 2));
}

// "TEAMROUGE" leaves "ROUGE" and tries TRO, TRU and TRE; try_team_consonants then adds TRG.
bool try_team_prefix(const Text& n, CandidateSearch& search) {
  if (!starts_with(n, U"TEAM")) return false;
  const Text rest = strip_team_prefix_text(n);
  if (search.accepts(U"T" + first(rest, 2))) return true;
  if (rest.size() <= 2) return false;
  return search.accepts(Text{U'T', rest[0], rest[2]}) || search.accepts(Text{U'T', rest[0], rest.back()});
}

bool try_team_consonants(const Text& n, CandidateSearch& search) {
  if (!starts_with(n, U"TEAM")) return false;
  return search.accepts(U"T" + first(consonants_only_text(strip_team_prefix_text(n)), 2));
}

bool try_first_three(const Text& n, CandidateSearch& search) {
  // Names like "GEEKS" would give GEE, so a double E or O here leaves them to the later shapes.
  const Text second_third = slice(n, 1, 3);
  if (second_third == U"EE" || second_third == U"OO") return false;
  return search.accepts(first(n, 3));
}

bool try_consonant_shapes(const Text& n, CandidateSearch& search) {
  if (n.size() <= 2) return false;
  // Looks at the third and fourth characters: "GEEKS" has "EK" there, which gives GK.
  if (search.accepts(n[0] + consonants_only_text(slice(n, 2, 4)))) return true;
  return search.accepts(first(consonants_only_text(n), 3));
}

bool try_first_and_last(const Text& n, CandidateSearch& search) {
  // From four characters on, "GEEKS" gives GS and then GKS.
  if (n.size() <= 3) return false;
  return search.accepts(Text{n[0], n.back()}) || search.accepts(n[0] + last(n, 2));
}

std::string random_tricode(const Text& pool, const std::string& name, const std::vector<std::string>& given,
                           const RandomIndex& random) {
  if (pool.empty()) throw TricodeError(name);
  for (int attempt = 0; attempt < 102; ++attempt) {
    // The first 12 tries draw from the name's own characters, the other 90 from A-Z.
    const Text candidate = random_pick(attempt < 12 ? pool : ALPHABET, random);
    if (unique(candidate, given)) return to_utf8(candidate);
  }
  return "ERR";
}

}  // namespace

RandomIndex default_random_index() {
  return [](std::size_t n) {
    // Seeded once per thread and kept between calls, so separately obtained sources on one thread
    // continue the same sequence.
    thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine);
  };
}

std::string determine_tricode(const std::string& name, const std::vector<std::string>& given,
                              const RandomIndex& random) {
  CandidateSearch search(given);
  Text n = upper(name);
  // The tag must be looked for before strip_bad_text, which removes the brackets that mark it.
  if (try_bracket_tag(n, search)) return search.result();
  n = strip_bad_text(n);
  if (try_words(n, search) || try_dotted(n, search) || try_team_prefix(n, search) ||
      try_team_consonants(n, search) || try_first_three(n, search)) {
    return search.result();
  }
  // Spaces stay until here because try_words splits on them; without them the last shapes and the
  // random pool cannot yield a candidate with a space.
  n = remove_all(n, U" ");
  if (try_consonant_shapes(n, search) || try_first_and_last(n, search)) return search.result();
  return random_tricode(n, name, given, random);
}

bool is_tricode_unique(const std::string& candidate, const std::vector<std::string>& given) {
  return unique(to_text(candidate), given);
}

std::string strip_bad(const std::string& text) { return to_utf8(strip_bad_text(to_text(text))); }

std::string consonants_only(const std::string& text) { return to_utf8(consonants_only_text(to_text(text))); }

std::string strip_team_prefix(const std::string& text) { return to_utf8(strip_team_prefix_text(to_text(text))); }

std::string shortened_tricode(const std::string& tricode, std::size_t count) {
  return to_utf8(first(to_text(tricode), count));
}

// Unlike determine_tricode, this neither upper-cases the text nor checks the result against codes
// already given; a space in `text` can be picked.
std::string generate_random_tricode_from_name(const std::string& text, bool anything, const RandomIndex& random) {
  const Text pool = anything ? ALPHABET : to_text(text);
  if (pool.empty()) throw TricodeError(text);
  return to_utf8(random_pick(pool, random));
}
