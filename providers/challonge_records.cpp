/*
 * Brings single Challonge records into the one shape that import, bracket view and report rely on.
 * The normalise functions unwrap an entry, work on a copy and turn its ids into text, so that ids
 * can be compared directly whatever type the service sent. read_challonge_scores does the same for
 * the score text, giving plain numbers or a RecordFormatError.
 */
#include "providers/challonge_records.h"

#include "engine/errors.h"
#include "engine/tournament.h"
#include "providers/provider_json.h"

namespace {

const std::string MATCH_RECORD = "Challonge match";
const std::string PARTICIPANT_RECORD = "Challonge participant";

bool open_slot(const Json& value) {
  return value.is_null() || (value.is_string() && value.get<std::string>().empty());
}

void normalise_player(Json& match, const char* field) {
  const auto found = match.find(field);
  // The right side of an assignment is evaluated first (since C++17), so `found` is read before
  // match[field] can insert a missing key.
  match[field] = found == match.end() || open_slot(*found) ? PLACEHOLDER_ID : id_text(*found, field, MATCH_RECORD);
}

int whole_number(const std::string& piece, const std::string& scores_csv) {
  const bool digits_only = !piece.empty() && piece.find_first_not_of("0123456789") == std::string::npos;
  // Nine digits fit in an int, so std::stoi cannot overflow; a longer piece is refused even if it
  // is only leading zeros.
  if (digits_only && piece.size() <= 9) {
    const int value = std::stoi(piece);
    if (value <= MAX_CHALLONGE_SCORE) return value;
  }
  throw RecordFormatError(MATCH_RECORD, "scores_csv",
                          "\"" + scores_csv + "\" is not whole-number scores (at most " +
                              std::to_string(MAX_CHALLONGE_SCORE) + ") joined by hyphens");
}

}  // namespace

Json normalise_challonge_match(const Json& entry) {
  Json match = required_field(entry, "match", MATCH_RECORD);
  if (!match.is_object()) throw RecordFormatError(MATCH_RECORD, "match", "is not a JSON object");
  match["id"] = id_text(required_field(match, "id", MATCH_RECORD), "id", MATCH_RECORD);
  normalise_player(match, "player1_id");
  normalise_player(match, "player2_id");
  if (has_value(match, "winner_id")) {
    match["winner_id"] = id_text(match["winner_id"], "winner_id", MATCH_RECORD);
  } else {
    // With a null winner removed, result_replay can take the mere presence of "winner_id" as a
    // named winner.
    match.erase("winner_id");
  }
  return match;
}

Json normalise_challonge_participant(const Json& entry) {
  Json participant = required_field(entry, "participant", PARTICIPANT_RECORD);
  if (!participant.is_object()) throw RecordFormatError(PARTICIPANT_RECORD, "participant", "is not a JSON object");
  participant["id"] = id_text(required_field(participant, "id", PARTICIPANT_RECORD), "id", PARTICIPANT_RECORD);
  // Older tournaments have no "group_player_ids"; null counts as none.
  const auto group_ids = participant.find("group_player_ids");
  if (group_ids != participant.end() && group_ids->is_array() && !group_ids->empty()) {
    // A participant with id 7 and group ids [91, 92] becomes "91". Its own id must still be valid,
    // as it was read first.
    participant["id"] = id_text(group_ids->front(), "group_player_ids", PARTICIPANT_RECORD);
  }
  return participant;
}

std::string challonge_team_name(const Json& participant) {
  const char* field = has_value(participant, "display_name") ? "display_name" : "name";
  return text_value(required_field(participant, field, PARTICIPANT_RECORD), field, PARTICIPANT_RECORD);
}

std::vector<int> read_challonge_scores(const std::string& scores_csv) {
  // One game a set, as results reported from here are: the games each side won.
  std::vector<int> games{0, 0};
  // Entered only when there is a comma. "1-0,0-1,1-0" counts up to {2, 1}; any other set drops the
  // count and leaves the text to the hyphen split.
  for (std::size_t start = 0; scores_csv.find(',') != std::string::npos;) {
    const std::size_t comma = scores_csv.find(',', start);
    const std::string set = scores_csv.substr(start, comma - start);
    if (set != "1-0" && set != "0-1") break;
    ++games[set == "1-0" ? 0 : 1];
    if (comma == std::string::npos) return games;
    start = comma + 1;
  }
  // "2-1" gives {2, 1}. "11-4,11-5" fails at the piece "4,11", and a leading hyphen fails at the
  // empty piece before it.
  std::vector<int> scores;
  std::size_t start = 0;
  while (true) {
    const std::size_t hyphen = scores_csv.find('-', start);
    scores.push_back(whole_number(scores_csv.substr(start, hyphen - start), scores_csv));
    if (hyphen == std::string::npos) return scores;
    start = hyphen + 1;
  }
}
