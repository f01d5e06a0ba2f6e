/*
 * Composes the texts of the engine's exceptions and stores the details a handler may need beside
 * them. Helper functions build the texts that vary with their input, and each constructor hands
 * the finished text to ZentrelError, whose what() returns it. The base is initialised before the
 * members, so a constructor can read its by-value arguments for the text and only then move them
 * into fields.
 */
#include "engine/errors.h"

#include <cctype>

namespace {

// An actiontype outside the table adds no explanation, and an empty message counts as none. With
// "parse" and the message "bad row" the result has three paragraphs; with an unlisted action and
// no message, just the first sentence.
std::string provider_fail_text(const std::string& actiontype, const std::string& provider, const std::string& id,
                               const std::optional<std::string>& message) {
  static const std::pair<const char*, const char*> descriptions[] = {
      {"access", "Unable to contact the tournament server."},
      {"retrieve", "The tournament exists but the server returned an error."},
      {"parse", "The data was downloaded but wasn't in a format we were expecting."},
      {"load", "The data was downloaded and was in the correct format but did not contain matches or teams."},
  };
  std::string text = "Error attempting to " + actiontype + " " + id + " from " + provider + ".";
  for (const auto& [action, description] : descriptions) {
    if (actiontype == action) text += std::string("\n\n") + description;
  }
  if (message && !message->empty()) text += "\n\n" + *message;
  return text;
}

// Whether entry is present picks the case: 4 alone reports that entry 4 does not exist, while 4
// with "m1" reports that entry 4 points to a missing match m1.
std::string schedule_error_text(long long scheduleid, const std::optional<std::string>& entry) {
  if (entry) {
    return "Schedule error: Schedule entry " + std::to_string(scheduleid) + " referenced match " + *entry +
           ", which does not exist.";
  }
  return "Schedule error: Schedule entry " + std::to_string(scheduleid) + " does not exist.";
}

// Lowers everything after the first byte, so "TEAM" becomes "Team"; empty text comes back
// unchanged.
std::string capitalized(std::string text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // std::toupper and std::tolower are undefined for negative values other than EOF, and plain
    // char may be signed.
    const auto c = static_cast<unsigned char>(text[i]);
    text[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
  }
  return text;
}

std::string record_format_text(const std::string& record, const std::string& field, const std::string& problem) {
  // An empty field means the record as a whole is wrong, as when RecordReader is given something
  // other than an object.
  if (field.empty()) return record + ": " + problem;
  return record + " field \"" + field + "\": " + problem;
}

}  // namespace

MatchScheduleDesync::MatchScheduleDesync(OrderedMap<std::string, Match> matches_, std::vector<std::string> schedule_)
    : ZentrelError("Adding match created a desync between match storage and schedule."),
      matches(std::move(matches_)),
      schedule(std::move(schedule_)) {}

TournamentProviderFail::TournamentProviderFail(std::string actiontype_, std::string tournament_provider_,
                                               std::string tournament_id_, std::optional<std::string> message_)
    : ZentrelError(provider_fail_text(actiontype_, tournament_provider_, tournament_id_, message_)),
      actiontype(std::move(actiontype_)),
      tournament_provider(std::move(tournament_provider_)),
      tournament_id(std::move(tournament_id_)),
      provider_message(std::move(message_)) {}

ScheduleError::ScheduleError(long long scheduleid_, std::optional<std::string> schedule_entry_)
    : ZentrelError(schedule_error_text(scheduleid_, schedule_entry_)),
      scheduleid(scheduleid_),
      schedule_entry(std::move(schedule_entry_)) {}

MatchNotInSchedule::MatchNotInSchedule(std::string match_id_)
    : ZentrelError("Match " + match_id_ + " is not in the schedule."), match_id(std::move(match_id_)) {}

ResourceNotFound::ResourceNotFound(std::string type_, std::string id_)
    : ZentrelError(capitalized(type_) + " not found: " + id_), type(std::move(type_)), id(std::move(id_)) {}

// The message carries just the two counts; type is available only through the member.
AllResourcesNotFound::AllResourcesNotFound(std::string type_, long long request_, long long response_)
    : ZentrelError("Requested " + std::to_string(request_) + " records, only got " + std::to_string(response_) +
                   " records."),
      type(std::move(type_)),
      request(request_),
      response(response_) {}

RecordFormatError::RecordFormatError(const std::string& record, const std::string& field, const std::string& problem)
    : ZentrelError(record_format_text(record, field, problem)) {}

InvalidGameSide::InvalidGameSide(const std::string& match_id, int side)
    : ZentrelError("A game of match " + match_id + " names side " + std::to_string(side) +
                   "; a game is won by side 0 or 1.") {}

// The quotes keep an empty team_id visible, which get_standings passes when a match lists no team
// for that side.
StandingsError::StandingsError(const std::string& match_id, const std::string& team_id)
    : ZentrelError("Standings error: match " + match_id + " was decided with team \"" + team_id +
                   "\", which has no standing.") {}
