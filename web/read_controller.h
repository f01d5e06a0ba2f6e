#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/json.h"
#include "engine/match.h"
#include "engine/ordered_map.h"
#include "engine/readable_match.h"
#include "engine/team.h"
#include "web/kept_bodies.h"
#include "web/logo_cache.h"
#include "web/shared_build.h"
#include "web/web_message.h"

struct ControlState;

// What one entry of "/tournament/status"'s schedule is made of.
class PageRenderer;
class RouteTable;
class Tournament;

// The controller's page and the read routes: the current match and its
// logos, teams, schedule, matches and standings. A read copies what it needs
// from the tournament under the store lock (or through an operation that
// does) and never changes it. Thread-safe: route workers and the I/O threads
// read at once.
class ReadController {
 public:
  ReadController(const Tournament& tournament, const ControlState& control, const PageRenderer& page);

  void add_routes(RouteTable& table) const;

  // The bodies of "/match/current" and "/schedule", which the live events carry too.
  Json current_match_body() const;
  Json schedule_body() const;
  // "/tournament/status" without its teams, and a copy of the teams, taken together.
  std::pair<Json, OrderedMap<std::string, Team>> standings_and_teams() const;
  // The same taken apart, each schedule entry as the match and its teams.
  struct StandingsCopy {
    std::vector<ReadableMatch> schedule;
    Json standings;
    OrderedMap<std::string, Team> teams;
  };
  StandingsCopy standings_copy() const;

  // A change made the bodies kept across requests stale: each is built again
  // when next asked.
  void forget_kept() const;

 private:
  void web_home(const WebRequest&, const std::string&, WebResponse&) const;
  void get_current_match(const WebRequest&, const std::string&, WebResponse&) const;
  void get_tournament_state_readable(const WebRequest&, const std::string&, WebResponse&) const;
  void get_tournament_all(const WebRequest&, const std::string&, WebResponse&) const;
  void get_current_match_team1_logo_small(const WebRequest&, const std::string& team_index,
                                          WebResponse&) const;
  void get_all_teams(const WebRequest&, const std::string&, WebResponse&) const;
  void get_team(const WebRequest&, const std::string& team_id, WebResponse&) const;
  void get_schedule_all(const WebRequest&, const std::string&, WebResponse&) const;
  void get_schedule(const WebRequest&, const std::string& item, WebResponse&) const;
  void get_all_matches(const WebRequest&, const std::string&, WebResponse&) const;
  void get_match(const WebRequest&, const std::string& match_id, WebResponse&) const;

  // The small logo of the current match's team at `team_index` ("0" or "1"), or the blank image.
  void serve_current_team_logo(const std::string& team_index, WebResponse& response) const;

  const Tournament& tournament_;
  const ControlState& control_;
  const PageRenderer& page_;
  mutable LogoCache logos_;  // thread-safe; reads fill it
  // The bodies of the whole-list routes, each built once per change that
  // touches the tournament's data: a logo replaced on disk shows with the next change.
  mutable SharedBuild standings_text_{SharedBuild::Keeping::until_forgotten};  // "/tournament/status"
  mutable SharedBuild current_match_text_{SharedBuild::Keeping::until_forgotten};
  mutable SharedBuild schedule_text_{SharedBuild::Keeping::until_forgotten};
  mutable SharedBuild matches_text_{SharedBuild::Keeping::until_forgotten};
  mutable SharedBuild teams_text_{SharedBuild::Keeping::until_forgotten};
  // The same for the routes of one schedule position or match, by parameter
  // ("/team/<id>" reads its logo afresh on every request).
  mutable KeptBodies schedule_item_texts_;
  mutable KeptBodies match_texts_;
};
