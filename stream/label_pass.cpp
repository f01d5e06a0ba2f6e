#include "stream/label_pass.h"

#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/tournament.h"
#include "stream/current_match_label_files.h"
#include "stream/label_folder.h"
#include "stream/label_pass_error.h"
#include "stream/label_text.h"
#include "stream/match_label_files.h"
#include "stream/match_labels.h"
#include "stream/schedule_label_files.h"
#include "stream/standings_label_files.h"

namespace {

// A lookup that fails is reported against the first file of the match.
MatchLabels look_up_match(const LabelFolder& folder, const Tournament& tournament, long long position) {
  try {
    return MatchLabels::at_position(tournament, position);
  } catch (const ZentrelError& error) {
    std::string name = "match-";
    append_number(name, position + 1);
    name += "-teams.txt";
    throw LabelPassError(folder.path_of(name), error.message());
  }
}

}  // namespace

void write_labels(const Tournament& tournament, bool swap) {
  LabelFolder folder(tournament.output_folder, tournament.blank_image);
  // An empty schedule writes nothing: the files of earlier passes stay as they are.
  if (tournament.schedule.empty()) return;

  const long long length = static_cast<long long>(tournament.schedule.size());
  std::vector<MatchLabels> schedule;
  schedule.reserve(tournament.schedule.size());
  for (long long position = 0; position < length; ++position) {
    schedule.push_back(look_up_match(folder, tournament, position));
    write_match_files(folder, position + 1, schedule.back());
  }
  write_schedule_files(folder, schedule);
  write_current_match_files(folder, schedule, tournament.current_match, swap);
  write_standings_files(folder, tournament);
}
