#include "stream/label_pass.h"

#include <chrono>
#include <string>
#include <vector>

#include "engine/current_match_view.h"
#include "engine/errors.h"
#include "engine/tournament.h"
#include "stream/crew_label_files.h"
#include "stream/current_match_label_files.h"
#include "stream/label_folder.h"
#include "stream/label_memory.h"
#include "stream/label_pass_error.h"
#include "stream/label_text.h"
#include "stream/match_label_files.h"
#include "stream/match_labels.h"
#include "stream/pick_label_files.h"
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

long long wall_clock_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The current match's files come first, so the on-air score lands before the
// rest. A current position outside the schedule (a hand-edited file) fails at the
// current label after the match and schedule files, as it always has.
bool write_labels(const Tournament& tournament, bool swap, LabelPassFiles* files, const std::atomic<bool>* stop,
                  const std::function<void()>& current_match_written, LabelMemory* memory,
                  const LabelFileReplace& replace) {
  const auto stopped = [stop] { return stop && stop->load(); };
  LabelMemory this_pass_only(false);
  LabelFolder folder(tournament.output_folder, tournament.blank_image, memory ? *memory : this_pass_only, files,
                     replace);
  // An empty schedule writes nothing: the files of earlier passes stay as they are.
  if (tournament.schedule.empty()) return true;

  const long long length = static_cast<long long>(tournament.schedule.size());
  std::vector<MatchLabels> schedule(tournament.schedule.size());
  std::vector<bool> looked_up(tournament.schedule.size(), false);
  const auto match_at = [&](long long position) -> const MatchLabels& {
    const auto index = static_cast<std::size_t>(position);
    if (!looked_up[index]) schedule[index] = look_up_match(folder, tournament, position);
    looked_up[index] = true;
    return schedule[index];
  };

  const long long current = shown_match_position(tournament.current_match, tournament.schedule.size());
  const bool current_in_schedule = current >= 0 && current < length;
  if (current_in_schedule) {
    match_at(current == 0 ? 0 : current - 1);
    match_at(current);
    write_current_match_files(folder, schedule, tournament.current_match, swap);
    write_pick_files(folder, tournament, match_at(current), swap);
    if (current_match_written) current_match_written();
  }
  // Behind a newer state the rest of this one is stale: the next pass writes it.
  for (long long position = 0; position < length; ++position) {
    if (stopped()) return false;
    write_match_files(folder, position + 1, match_at(position));
  }
  if (stopped()) return false;
  write_schedule_files(folder, schedule);
  if (!current_in_schedule) write_current_match_files(folder, schedule, tournament.current_match, swap);
  if (stopped()) return false;
  write_standings_files(folder, tournament);
  write_crew_files(folder, tournament.crew, schedule, tournament.current_match, wall_clock_ms());
  folder.finish();
  return true;
}
