/*
 * Creates matches, converts them to and from JSON, and adjusts imported scores. The basic form
 * omits results and veto progress but keeps the match's own veto format; from_dict accepts both
 * forms, since absent fields keep their defaults.
 */
#include "engine/match.h"

#include "engine/record_reader.h"
#include "engine/uuid.h"

Match::Match() : id(new_uuid_v4()) {}

Match::Match(std::string match_id) : id(std::move(match_id)) {}

Json Match::to_dict(bool state) const {
  Json object = Json::object();
  object["id"] = id;
  object["teams"] = teams;
  if (state) object["scores"] = scores;
  object["best_of"] = best_of;
  if (state) {
    object["finished"] = finished;
    object["in_progress"] = in_progress;
    object["winner"] = winner;
  }
  if (!veto.empty()) object["veto"] = veto;
  if (state && !pick.empty()) object["pick"] = pick;
  if (state && !veto_steps.empty()) object["veto_steps"] = veto_steps_to_json(veto_steps);
  return object;
}

Match Match::from_dict(const Json& object) {
  const RecordReader reader(object, "Match");
  // Starts with an empty id, as the default constructor would generate a UUID that a stored id
  // then replaces. The braces keep this from being parsed as a function declaration.
  Match match(std::string{});
  if (reader.has("id")) {
    reader.read("id", match.id);
  } else {
    match.id = new_uuid_v4();
  }
  reader.read("teams", match.teams);
  reader.read("scores", match.scores);
  reader.read("best_of", match.best_of);
  reader.read("finished", match.finished);
  reader.read("in_progress", match.in_progress);
  reader.read("winner", match.winner);
  reader.read("veto", match.veto);
  reader.read("pick", match.pick);
  if (reader.has("veto_steps")) match.veto_steps = veto_steps_from_json(object.at("veto_steps"));
  return match;
}

// Keeps a result whose winner has exactly the cutoff and whose loser is below it. For best_of 3,
// twice_cutoff is 4: 2-1 stays, while 3-0 becomes 2-0.
void Match::ensure_safe_scores() {
  // Work with twice the cutoff so that even best-ofs (cutoff x.5) compare exactly.
  const int twice_cutoff = best_of + 1;
  const int w = winner == 1 ? 1 : 0;
  const int l = 1 - w;
  const bool invalid = best_of < scores[0] + scores[1] || 2 * scores[w] != twice_cutoff ||
                       2 * scores[l] >= twice_cutoff || scores[0] < 0 || scores[1] < 0;
  if (!invalid) return;
  // Here twice_cutoff is 3, which no doubled score equals, so a best-of-2 result always reaches
  // this branch.
  if (best_of == 2) {
    if (winner == 0 || winner == 1) {
      scores[w] = 2;
    } else {
      scores = {1, 1};
    }
    return;
  }
  scores[w] = (best_of + 2) / 2;  // the cutoff, rounded up
  if (2 * scores[l] >= twice_cutoff || scores[l] < 0) scores[l] = 0;
}
