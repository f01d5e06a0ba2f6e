/*
 * Drives one tournament through a chain of changes and compares a text builder that lives across
 * all of them with a build from scratch. The steps share one Tournament and one TournamentText, so
 * each starts from what the step before left, and their order matters. Each text is also parsed
 * and written again, which shows that it is already in the program's own JSON form.
 */
#include "app/persistence/tournament_text.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/persistence/tournament_file.h"
#include "base/json_syntax.h"
#include "base/json_text.h"
#include "engine/tournament.h"

namespace {

Tournament four_matches() {
  Tournament tournament;
  std::vector<std::string> ids;
  for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta"}) {
    ids.push_back(tournament.add_team(Team{"", name, std::string(name).substr(0, 3), 0, "", ""}));
  }
  for (int m = 0; m < 4; ++m) {
    Match match;
    match.best_of = 3;
    // The pairs form a ring: m = 0 gives Alpha-Bravo and m = 3 gives Delta-Alpha, since (3 + 1) %
    // 4 is 0, so every team has two matches.
    match.teams = {ids[m % 4], ids[(m + 1) % 4]};
    tournament.add_match(match);
  }
  return tournament;
}

struct Step {
  const char* name;
  std::function<void(Tournament&)> change;
};

}  // namespace

// One remembering text follows a run of changes; after each, its text is the
// text a fresh one gives, with the results and without, and the program's JSON
// text of what it holds (read back and written again, it stays the same).
TEST(TournamentText, KeptTextsGiveTheFreshText) {
  Tournament tournament = four_matches();
  // Clearing comes last because the removals take the first match and the first team, which must
  // still exist.
  const std::vector<Step> steps = {
      {"unchanged", [](Tournament&) {}},
      {"a game won", [](Tournament& t) { t.game_complete(0); }},
      {"the match won", [](Tournament& t) { t.game_complete(0); }},
      {"undone", [](Tournament& t) { t.undo(); }},
      {"a team renamed", [](Tournament& t) {
         Team team = t.teams.begin()->second;
         team.name = "Ålpha \"A\"";
         t.edit_team(team);
       }},
      {"a team added", [](Tournament& t) { t.add_team(Team{"", "Echo", "ECH", 0, "e.png", "e-small.png"}); }},
      {"a match added", [](Tournament& t) {
         Match match;
         match.teams = {t.schedule.empty() ? "" : t.get_match(t.schedule[0]).teams[0], PLACEHOLDER_ID};
         t.add_match(match);
       }},
      {"a match removed", [](Tournament& t) { t.delete_match(t.schedule.front()); }},
      {"a team removed", [](Tournament& t) { t.delete_team(t.teams.begin()->first); }},
      {"everything cleared", [](Tournament& t) { t.clear_everything(); }},
  };
  TournamentText text;
  for (const Step& step : steps) {
    step.change(tournament);
    // The second true asks for the text with results straight after the one without, so a kept
    // piece of one kind used for the other would show.
    for (bool savestate : {true, false, true}) {
      const std::string kept = text.text_of(tournament, savestate);
      const char* const kind = savestate ? ", with results" : ", without results";
      EXPECT_EQ(kept, tournament_file_text(tournament, savestate)) << step.name << kind;
      EXPECT_EQ(to_json_text(parse_json_text(kept)), kept) << step.name << kind;
    }
  }
}
