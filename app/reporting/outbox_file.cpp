/*
 * Converts the outbox to JSON and back, and keeps it in a file between runs. Writing goes from
 * write_outbox() through outbox_json() to result_json(); reading goes the other way through small
 * helpers that throw with the name of the field at fault. One bad record therefore fails the whole
 * file, and read_outbox() turns that into an empty outbox and a log entry. Entry ids are not
 * written, since add_kept() gives out new ones.
 */
#include "app/reporting/outbox_file.h"

#include <stdexcept>
#include <utility>

#include "base/file_io.h"
#include "base/json_text.h"
#include "base/platform_files.h"

namespace {

// Used both for queued reports and for held results. The kind is left out here because only queued
// reports need it; outbox_json() adds it to those.
Json result_json(const ResultReport& report) {
  return {{"match", report.match_id},
          {"teams", Json::array({report.teams[0], report.teams[1]})},
          {"winner", report.winner},
          {"games", report.game_winners}};
}

// Returns a reference into `object`, which has to outlive it. The object check comes first so that
// a record of another type gets a message of its own.
const Json& field(const Json& object, const char* key) {
  if (!object.is_object()) throw std::runtime_error("a record is not an object");
  const auto found = object.find(key);
  if (found == object.end()) throw std::runtime_error(std::string("a record has no \"") + key + "\"");
  return *found;
}

std::string text(const Json& object, const char* key) {
  const Json& value = field(object, key);
  if (!value.is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a text");
  return value.get<std::string>();
}

// Leaves the kind at its default. The caller sets it for queued reports, and held results have
// none in the file.
ResultReport result_from_json(const Json& object) {
  ResultReport report;
  report.match_id = text(object, "match");
  const Json& teams = field(object, "teams");
  // The size is checked before the elements are indexed, so a list of one or three teams ends in
  // the error below.
  if (!teams.is_array() || teams.size() != 2 || !teams[0].is_string() || !teams[1].is_string()) {
    throw std::runtime_error("\"teams\" is not two texts");
  }
  report.teams = {teams[0].get<std::string>(), teams[1].get<std::string>()};
  report.winner = text(object, "winner");
  const Json& games = field(object, "games");
  if (!games.is_array()) throw std::runtime_error("\"games\" is not a list");
  for (const Json& game : games) {
    if (!game.is_string()) throw std::runtime_error("a game's winner is not a text");
    report.game_winners.push_back(game.get<std::string>());
  }
  return report;
}

// Returns a copy, which a range-for keeps alive for the whole loop even when the call is written
// in its header.
Json list_of(const Json& file, const char* key) {
  const Json& list = field(file, key);
  if (!list.is_array()) throw std::runtime_error(std::string("\"") + key + "\" is not a list");
  return list;
}

}  // namespace

Json outbox_json(const Outbox& outbox) {
  Json reports = Json::array();
  for (const OutboxEntry& entry : outbox.entries()) {
    Json item = {{"provider", entry.tournament.provider},
                 {"code", entry.tournament.code},
                 {"kind", entry.report.kind == ResultReport::Kind::reopen ? "reopen" : "result"}};
    // items() refers to the value it is called on, so the result needs a name to live through the
    // loop. Its fields are merged flat into the item, which lets result_from_json() read a queued
    // report and a held result alike.
    const Json result = result_json(entry.report);
    for (const auto& [key, value] : result.items()) item[key] = value;
    item["match_name"] = entry.match_name;
    item["state"] = entry.state == OutboxEntry::State::refused ? "refused" : "waiting";
    item["reason"] = entry.reason;
    item["tries"] = entry.tries;
    reports.push_back(std::move(item));
  }
  Json confirmed = Json::array();
  for (const auto& [tournament, results] : outbox.confirmed()) {
    Json held = Json::array();
    for (const auto& [match, result] : results) held.push_back(result_json(result));
    confirmed.push_back({{"provider", tournament.provider}, {"code", tournament.code}, {"results", std::move(held)}});
  }
  return {{"reports", std::move(reports)}, {"confirmed", std::move(confirmed)}};
}

Outbox outbox_from_json(const Json& file) {
  Outbox outbox;
  for (const Json& item : list_of(file, "reports")) {
    OutboxEntry entry;
    entry.tournament = {text(item, "provider"), text(item, "code")};
    entry.report = result_from_json(item);
    const std::string kind = text(item, "kind");
    // An unknown word is refused rather than taken as a default: reading a misspelt reopen as a
    // result would send the opposite of what was queued.
    if (kind != "result" && kind != "reopen") throw std::runtime_error("\"kind\" is neither result nor reopen");
    entry.report.kind = kind == "reopen" ? ResultReport::Kind::reopen : ResultReport::Kind::result;
    entry.match_name = text(item, "match_name");
    const std::string state = text(item, "state");
    if (state != "waiting" && state != "refused") throw std::runtime_error("\"state\" is neither waiting nor refused");
    entry.state = state == "refused" ? OutboxEntry::State::refused : OutboxEntry::State::waiting;
    entry.reason = text(item, "reason");
    const Json& tries = field(item, "tries");
    if (!tries.is_number_integer()) throw std::runtime_error("\"tries\" is not a whole number");
    entry.tries = tries.get<int>();
    // Entries are appended in file order, which keeps a match's reopen ahead of the result that
    // follows it.
    outbox.add_kept(std::move(entry));
  }
  for (const Json& item : list_of(file, "confirmed")) {
    Outbox::Results results;
    for (const Json& result : list_of(item, "results")) {
      ResultReport report = result_from_json(result);
      // std::move is only a cast until the assignment runs, so the key is still read from an
      // intact report. If a match is listed twice, the later record wins.
      results[report.match_id] = std::move(report);
    }
    outbox.add_kept({text(item, "provider"), text(item, "code")}, std::move(results));
  }
  return outbox;
}

Outbox read_outbox(const std::string& path, const Logger& log) {
  if (!path_exists(path)) return {};
  try {
    return outbox_from_json(Json::parse(read_whole_file(path)));
  } catch (const std::exception& error) {
    // Moved aside because the next write_outbox() to this path would replace the unreadable file.
    // The outbox starts empty whether or not the rename succeeds.
    const std::string kept = path + ".bad";
    if (rename_path(path, kept) != 0) {
      log.error("The results waiting for the bracket services in " + path + " cannot be read (" + error.what() +
                ") nor kept aside as " + kept + "; they are not sent.");
      return {};
    }
    log.error("The results waiting for the bracket services in " + path + " cannot be read (" + error.what() +
              "); the file is kept as " + kept + " and those results are not sent.");
    return {};
  }
}

void write_outbox(const std::string& path, const Outbox& outbox) {
  write_file_atomically(path, to_json_text(outbox_json(outbox)), true);
}
