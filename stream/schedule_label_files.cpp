/*
 * Writes the schedule-wide label files, each a different text view of the same matches in the
 * order of the vector. A single string is shared by the helper and the lambdas: the helper clears
 * it, a lambda appends one match at a time, and the helper writes the outcome. An empty schedule
 * therefore still writes every file, with empty text.
 */
#include "stream/schedule_label_files.h"

#include <string>
#include <string_view>

#include "stream/label_folder.h"
#include "stream/label_text.h"
#include "stream/match_labels.h"

namespace {

// One file whose content is `append_match` applied to every match in turn.
template <typename AppendMatch>
void write_schedule_file(LabelFolder& folder, std::string& text, std::string_view name,
                         const std::vector<MatchLabels>& schedule, AppendMatch append_match) {
  // `append_match` must append to this same `text`, which the callers' lambdas capture by
  // reference; anything appended to another string would not reach the file.
  text.clear();
  for (const MatchLabels& match : schedule) append_match(match);
  folder.write_text(name, text);
}

}  // namespace

void write_schedule_files(LabelFolder& folder, const std::vector<MatchLabels>& schedule) {
  std::string text;
  // A starting size only, 480 bytes for 10 matches; longer text still grows the string.
  text.reserve(schedule.size() * 48);

  write_schedule_file(folder, text, "schedule-teams.txt", schedule,
                      [&](const MatchLabels& match) { append_lines(text, match.names); });
  write_schedule_file(folder, text, "schedule-tricodes.txt", schedule,
                      [&](const MatchLabels& match) { append_joined(text, match.tricodes, " vs ", "\n"); });
  write_schedule_file(folder, text, "schedule-scores.txt", schedule,
                      [&](const MatchLabels& match) { append_joined(text, match.scores, " - ", "\n"); });
  // The extra newline leaves a blank line after each match, the last one included, so that the
  // blocks of lines stay apart.
  write_schedule_file(folder, text, "schedule-teams-combined.txt", schedule, [&](const MatchLabels& match) {
    append_lines(text, match.names);
    text += '\n';
  });
  write_schedule_file(folder, text, "schedule-scores-combined.txt", schedule, [&](const MatchLabels& match) {
    append_lines(text, match.scores);
    text += '\n';
  });
  write_schedule_file(folder, text, "schedule-tricodes-combined.txt", schedule, [&](const MatchLabels& match) {
    append_lines(text, match.tricodes);
    text += '\n';
  });
  // The first call's ending opens the bracket that the second one closes: names A and B with
  // scores 2 and 1 give "A vs B (2 - 1)".
  write_schedule_file(folder, text, "schedule-full-name.txt", schedule, [&](const MatchLabels& match) {
    append_joined(text, match.names, " vs ", " (");
    append_joined(text, match.scores, " - ", ")\n");
  });
  write_schedule_file(folder, text, "schedule-full-tricode.txt", schedule, [&](const MatchLabels& match) {
    append_joined(text, match.tricodes, " vs ", " (");
    append_joined(text, match.scores, " - ", ")\n");
  });
}
