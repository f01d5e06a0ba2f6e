/*
 * Writes the text labels for casters, the break screen, upcoming matches and the countdown into
 * the label folder. Each numbered slot is written on every pass, with empty text when nothing
 * fills it, so a removed caster or a match that has moved on does not linger on screen. The
 * countdown has its own function so that it can be rewritten alone.
 */
#include "stream/crew_label_files.h"

#include <string>
#include <string_view>

#include "engine/crew.h"
#include "engine/up_next.h"
#include "stream/label_folder.h"
#include "stream/label_text.h"
#include "stream/match_labels.h"

namespace {

// A value on its own line; nothing at all when it is empty.
std::string line_of(std::string_view value) {
  std::string text(value);
  if (!text.empty()) text += '\n';
  return text;
}

// "Name @handle (pronouns)", each part only when set.
std::string caster_line(const Caster& caster) {
  // The handle is added as stored, with no "@" put in here: "Kit", "@kit" and "they/them" give
  // "Kit @kit (they/them)".
  std::string line = caster.name;
  if (!caster.handle.empty()) line.append(" ").append(caster.handle);
  if (!caster.pronouns.empty()) line.append(" (").append(caster.pronouns).append(")");
  return line;
}

// Slots count from 0 in code but from 1 in file names: "caster-", 0 and "-name.txt" give
// "caster-1-name.txt".
std::string slot_name(const char* group, std::size_t slot, const char* part) {
  std::string name = group;
  append_number(name, static_cast<long long>(slot + 1));
  name += part;
  return name;
}

}  // namespace

void write_countdown_file(LabelFolder& folder, const Crew& crew, long long now_ms) {
  folder.write_text("countdown.txt", line_of(crew.countdown.text_at(now_ms)));
}

void write_crew_files(LabelFolder& folder, const Crew& crew, const std::vector<MatchLabels>& schedule,
                      long long current_match, long long now_ms) {
  std::string text;
  // Holds every caster, also those beyond kCasterSlots that get no files of their own; one with
  // nothing set adds no line.
  for (const Caster& caster : crew.casters) text += line_of(caster_line(caster));
  folder.write_text("casters.txt", text);
  for (std::size_t slot = 0; slot < kCasterSlots; ++slot) {
    // A slot past the end takes a default Caster, whose blank fields empty its three files.
    const Caster caster = slot < crew.casters.size() ? crew.casters[slot] : Caster();
    folder.write_text(slot_name("caster-", slot, "-name.txt"), line_of(caster.name));
    folder.write_text(slot_name("caster-", slot, "-handle.txt"), line_of(caster.handle));
    folder.write_text(slot_name("caster-", slot, "-pronouns.txt"), line_of(caster.pronouns));
  }

  folder.write_text("break-title.txt", line_of(crew.break_title));
  folder.write_text("break-message.txt", line_of(crew.break_message));
  // Kept in the schedule's order, because the positions that come back from up_next_positions
  // index the schedule directly.
  std::vector<bool> finished;
  finished.reserve(schedule.size());
  for (const MatchLabels& match : schedule) finished.push_back(match.finished);
  const std::vector<std::size_t> up_next = up_next_positions(finished, current_match, kUpNextSlots);
  for (std::size_t slot = 0; slot < kUpNextSlots; ++slot) {
    // The text is shared by all slots and append_joined adds to it, so without clearing, a slot
    // would repeat the teams before it.
    text.clear();
    if (slot < up_next.size()) append_joined(text, schedule[up_next[slot]].names, " vs ", "\n");
    folder.write_text(slot_name("up-next-", slot, "-teams.txt"), text);
  }
  write_countdown_file(folder, crew, now_ms);
}
