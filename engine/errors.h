/*
 * Defines exception types for the store, the schedule, providers and file loading, all derived
 * from ZentrelError. Each one's kind() returns its own class name as fixed text, so a handler
 * holding only the base can tell them apart. Several also keep the values behind the failure as
 * public fields, so a handler need not parse the message.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/match.h"
#include "engine/ordered_map.h"
#include "engine/zentrel_error.h"

// Holds the match map and schedule by value, so a handler can still read them once the throwing
// code has unwound.
class MatchScheduleDesync : public ZentrelError {
 public:
  MatchScheduleDesync(OrderedMap<std::string, Match> matches, std::vector<std::string> schedule);
  std::string kind() const override { return "MatchScheduleDesync"; }
  OrderedMap<std::string, Match> matches;
  std::vector<std::string> schedule;
  std::string code = "MATCH_SCHEDULE_DESYNC";
};

class TournamentProviderFail : public ZentrelError {
 public:
  TournamentProviderFail(std::string actiontype, std::string tournament_provider, std::string tournament_id,
                         std::optional<std::string> message = std::nullopt);
  std::string kind() const override { return "TournamentProviderFail"; }
  std::string actiontype;
  std::string tournament_provider;
  std::string tournament_id;
  std::optional<std::string> provider_message;
};

class ScheduleError : public ZentrelError {
 public:
  explicit ScheduleError(long long scheduleid, std::optional<std::string> schedule_entry = std::nullopt);
  std::string kind() const override { return "ScheduleError"; }
  long long scheduleid;
  std::optional<std::string> schedule_entry;
};

// Raised by the replay in update_match_scores when a recorded game's match has no position in the
// schedule.
class MatchNotInSchedule : public ZentrelError {
 public:
  explicit MatchNotInSchedule(std::string match_id);
  std::string kind() const override { return "MatchNotInSchedule"; }
  std::string match_id;
};

class ResourceNotFound : public ZentrelError {
 public:
  ResourceNotFound(std::string type, std::string id);
  std::string kind() const override { return "ResourceNotFound"; }
  std::string type;
  std::string id;
};

class AllResourcesNotFound : public ZentrelError {
 public:
  AllResourcesNotFound(std::string type, long long request, long long response);
  std::string kind() const override { return "AllResourcesNotFound"; }
  std::string type;
  long long request;
  long long response;
};

// A JSON object that cannot become a record: names the record type and the field.
class RecordFormatError : public ZentrelError {
 public:
  // PickPool::from_dict, for instance, passes "PickPool", "picks" and "expected a list, got
  // string".
  RecordFormatError(const std::string& record, const std::string& field, const std::string& problem);
  std::string kind() const override { return "RecordFormatError"; }
};

// undo() with an empty game history.
class NothingToUndo : public ZentrelError {
 public:
  // undo() checks for this before it removes anything, so the history is untouched.
  NothingToUndo() : ZentrelError("There is no game to undo.") {}
  std::string kind() const override { return "NothingToUndo"; }
};

// A recorded game whose winning side is neither 0 nor 1 (only a hand-edited file holds one).
class InvalidGameSide : public ZentrelError {
 public:
  // apply_game throws this before using the side as an index into the scores. A Game loaded
  // without "winner" keeps 3 and so ends here on replay.
  InvalidGameSide(const std::string& match_id, int side);
  std::string kind() const override { return "InvalidGameSide"; }
};

// A decided match names a team that has no standing (the placeholder, or an unknown id).
class StandingsError : public ZentrelError {
 public:
  StandingsError(const std::string& match_id, const std::string& team_id);
  std::string kind() const override { return "StandingsError"; }
};
