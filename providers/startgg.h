#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/logger.h"
#include "engine/json.h"
#include "engine/team.h"
#include "providers/bracket_view.h"

class StartggApi;
class Tournament;

// What the operator typed, as start.gg's slugs: "tournament/<t>" and, when one
// was named, "tournament/<t>/event/<e>".
struct StartggSlug {
  std::string tournament;
  std::string event;  // empty: the tournament's events are to be chosen from
};

// Reads a start.gg address ("https://start.gg/tournament/<t>/event/<e>/...") or
// slug ("tournament/<t>/event/<e>", "tournament/<t>", "<t>"). Anything else
// raises TournamentProviderFail ("retrieve") saying what is expected.
StartggSlug startgg_slug(const std::string& typed);

struct StartggEvent {
  std::string id;
  std::string name;
  std::string slug;
};

// The events of a tournament ("tournament/<t>"); an unknown slug raises
// TournamentProviderFail ("retrieve") naming it.
std::vector<StartggEvent> startgg_events(StartggApi& api, const std::string& tournament_slug);

// An event by its slug: {id, name, slug, phaseGroups} (its id as text or a
// number, as start.gg sent it). An unknown slug raises TournamentProviderFail
// ("retrieve") naming it.
Json startgg_event(StartggApi& api, const std::string& event_slug);

// An event as the import reads it: {"event": {id, name, phaseGroups}, "entrants":
// [...], "sets": [...]}, each list the nodes as start.gg sent them. An unknown
// slug raises TournamentProviderFail ("retrieve") naming it.
Json poll_startgg(StartggApi& api, const std::string& event_slug);

// What a set node asks for in the import's sets query.
extern const char* const STARTGG_SET_FIELDS;
// How many objects start.gg counts for one such node, to size the first page.
inline constexpr int STARTGG_OBJECTS_PER_SET = 12;

// Every entrant of an event (its id as start.gg gives it), page after page, with
// its participants and pictures.
std::vector<Json> startgg_event_entrants(StartggApi& api, const std::string& event_id);

// Every set of an event (its id as start.gg gives it), page after page, each
// node asking for `fields`: the import asks for STARTGG_SET_FIELDS; a follow may
// ask for fewer, with its own count of objects per node.
std::vector<Json> startgg_event_sets(StartggApi& api, const std::string& event_id,
                                     const std::string& fields = STARTGG_SET_FIELDS,
                                     int objects_per_set = STARTGG_OBJECTS_PER_SET);

// One set as the import reads it.
struct StartggSet {
  std::string id;           // a number as decimal text; "preview_..." for a phase not started
  std::string phase_group;  // empty when the node names none
  int round = 0;            // negative on the losers' side
  std::string round_text;
  std::optional<int> total_games;
  int state = 1;  // 1 not started, 2 in progress, 3 completed (start.gg has a few more)
  std::optional<std::string> winner;
  std::array<std::optional<std::string>, 2> entrants;  // none while the slot is undecided
  std::array<int, 2> games{0, 0};                      // the slots' game counts; a DQ's -1 counts as 0

  bool completed() const { return state == 3; }
  bool grand_final() const;  // "Grand Final" and its reset
};

// A set node as STARTGG_SET_FIELDS asks for it (a follow's smaller query gives
// what it asked for; absent fields keep their defaults). A node not of that
// shape raises RecordFormatError naming the field.
StartggSet startgg_set(const Json& node);

// A team from an entrant node: its id, its name, and its participants as players
// (gamerTag; the user's pronouns and profile picture address where the node has
// them). No tricode yet. A node not of that shape raises RecordFormatError.
Team startgg_team(const Json& entrant);

// The id start.gg gave a set before its phase started ("preview_<phase group>_
// <round>_<place in that round>"), from its phase group, round and place among
// the event's sets of that round; empty for a set named by no phase group.
std::string startgg_preview_id(const StartggSet& set, int place_in_round);

// A polled event (as load_from_startgg reads it) as following compares it: its
// sets in bracket order, each with the preview id it had before its phase
// started, and its entrants as teams with tricodes. A poll not of the expected
// shape throws RecordFormatError.
BracketView startgg_bracket_view(const Json& poll);

// Replaces the tournament with a polled event: teams from the entrants (tricodes
// from their names), matches from the sets in bracket order (each phase group's
// winners' rounds, losers' rounds, then the grand final and its reset), finished
// sets first with their results replayed game by game, then those in progress,
// then the rest, whose undecided slots hold the placeholder. Built apart and put
// in place whole: a poll not of the expected shape throws RecordFormatError (or
// the tricode's error) and leaves the tournament as it was. Writes no labels.
void load_from_startgg(Tournament& tournament, const Json& poll, const Logger& log);
