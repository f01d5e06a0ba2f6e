/*
 * Writes the label files of two schedule entries, first "current" and then "last". Each position
 * is resolved to a match, whose files are written in match order, then by side, with a few more
 * for "current". The writers share one LabelFileSet per label and its single text buffer, so each
 * text has to be written before the next is started. The first failure throws, which leaves the
 * files after it untouched.
 */
#include "stream/current_match_label_files.h"

#include <string>
#include <string_view>
#include <utility>

#include "engine/current_match_view.h"
#include "engine/errors.h"
#include "stream/label_folder.h"
#include "stream/label_pass_error.h"
#include "stream/label_text.h"
#include "stream/match_labels.h"

namespace {

struct Side {
  std::string_view colour;
  std::size_t index;  // into the match's teams and scores
};

// Keeps a reference to the folder and a view of the label, so both must outlive it.
class LabelFileSet {
 public:
  LabelFileSet(LabelFolder& folder, std::string_view label) : folder_(folder), label_(label) {}

  void write_text(std::string_view rest) { folder_.write_text(file(rest), text_); }
  void write_image(std::string_view rest, const std::string& team_image) { folder_.write_image(file(rest), team_image); }

  // The side's team, or a failure naming `rest` when the match has no team there.
  const Team& team_on(const Side& side, const MatchLabels& match, std::string_view rest) {
    // A side's index is 0 or 1, so a match with one team fails for red, or for blue when the sides
    // are swapped.
    if (side.index >= match.teams.size()) {
      throw LabelPassError(folder_.path_of(file(rest)),
                           "match " + match.match_id + " has no team on the " + std::string(side.colour) + " side");
    }
    return match.teams[side.index];
  }

  // Hands out the buffer that write_text sends, emptied; another call wipes whatever was built in
  // it.
  std::string& text() {
    text_.clear();
    return text_;
  }

 private:
  // "{label}-match-" followed by `rest`.
  const std::string& file(std::string_view rest) {
    // The returned name lasts only until the next call, which overwrites it.
    name_.assign(label_).append("-match-").append(rest);
    return name_;
  }

  LabelFolder& folder_;
  std::string_view label_;
  std::string name_;
  std::string text_;
};

void write_match_order_files(LabelFileSet& out, const MatchLabels& match) {
  append_joined(out.text(), match.names, " vs ", "\n");
  out.write_text("teams.txt");
  append_lines(out.text(), match.names);
  out.write_text("teams-vertical.txt");
  append_joined(out.text(), match.tricodes, " vs ", "\n");
  out.write_text("tricodes.txt");
  append_lines(out.text(), match.scores);
  out.write_text("scores.txt");
  append_joined(out.text(), match.scores, " - ", "");
  out.write_text("scores-horizontal.txt");
}

void write_side_files(LabelFileSet& out, const MatchLabels& match, const Side& blue, const Side& red) {
  for (const Side* side : {&blue, &red}) {
    const std::string rest = std::string(side->colour) + "-tricode.txt";
    out.text() = out.team_on(*side, match, rest).get_tricode() + '\n';
    out.write_text(rest);
  }
  for (const Side* side : {&blue, &red}) {
    const std::string rest = std::string(side->colour) + "-name.txt";
    out.text() = out.team_on(*side, match, rest).get_name() + '\n';
    out.write_text(rest);
  }
  for (const Side* side : {&blue, &red}) {
    // The loops above have thrown already if a side has no team; scores must have an entry for
    // that same index.
    out.text() = match.scores[side->index] + '\n';
    out.write_text(std::string(side->colour) + "-score.txt");
  }
  for (const Side* side : {&blue, &red}) {
    const std::string icon = std::string(side->colour) + "-icon";
    // The ".png" only names the file in a failure; write_image adds the extension of the image it
    // really copies.
    const Team& team = out.team_on(*side, match, icon + ".png");
    out.write_image(icon, team.logo_small);
    out.write_image(std::string(side->colour) + "-hero", team.logo_big);
  }
}

// The current match only, after its other files: the scoreboard shows the length
// of the series ("Best of 3").
void write_current_only_files(LabelFileSet& out, const MatchLabels& match) {
  std::string rest;
  // File numbers start at 1 and follow match order, so team1 is teams[0] even when the sides are
  // swapped.
  for (std::size_t k = 1; k <= match.teams.size(); ++k) {
    const Team& team = match.teams[k - 1];
    rest.assign("team");
    append_number(rest, static_cast<long long>(k));
    out.write_image(rest + "-icon", team.logo_small);
    out.write_image(rest + "-hero", team.logo_big);
  }
  std::string& best_of = out.text().append("Best of ");
  append_number(best_of, match.best_of);
  best_of += '\n';
  out.write_text("best-of.txt");
}

// A position outside the schedule (a current_match out of range) ends the pass
// with the store's own lookup error.
const MatchLabels& match_at(const LabelFolder& folder, std::string_view label,
                            const std::vector<MatchLabels>& schedule, long long position) {
  // Tested while still signed, since a negative position cast to size_t would become a huge index.
  if (position < 0 || position >= static_cast<long long>(schedule.size())) {
    throw LabelPassError(folder.path_of(std::string(label) + "-match-teams.txt"), ScheduleError(position).message());
  }
  return schedule[static_cast<std::size_t>(position)];
}

}  // namespace

// The caller must have filled the schedule entries for both positions beforehand, as they are read
// here without any lookup.
void write_current_match_files(LabelFolder& folder, const std::vector<MatchLabels>& schedule,
                               long long current_match, bool swap) {
  const long long current = shown_match_position(current_match, schedule.size());
  // The first match has none before it, so at position 0 "last" shows the same match as "current";
  // at 3 it shows 2.
  const long long previous = current == 0 ? 0 : current - 1;
  // Swapping changes only which team each colour points to; the file names keep their colours.
  const Side blue{"blue", swap ? 1u : 0u};
  const Side red{"red", swap ? 0u : 1u};

  for (const auto& [label, position] : {std::pair{std::string_view("current"), current},
                                        std::pair{std::string_view("last"), previous}}) {
    const MatchLabels& match = match_at(folder, label, schedule, position);
    // A match without teams is skipped, so its label's files keep what an earlier pass wrote.
    if (match.teams.empty()) continue;
    LabelFileSet out(folder, label);
    write_match_order_files(out, match);
    write_side_files(out, match, blue, red);
    if (label == "current") write_current_only_files(out, match);
  }
}
