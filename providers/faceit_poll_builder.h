#pragma once

#include <string>
#include <vector>

#include "engine/json.h"
#include "providers/faceit.h"

// Turns the FACEIT replies into teams and matches, giving each new team a tricode
// that differs from those given before in the same poll; a subscribed team's
// "members" with a nickname become its roster.
//
// Choices where the service's data leaves a gap: a side that no faction fills,
// or whose faction has a number other than 1 or 2, stays open (the placeholder);
// a missing "bestOf", or one below 1, counts as 1; a match against a "bye"
// entity is dropped whether finished or not, since it is never played and names
// no team.
class FaceitPollBuilder {
 public:
  // The reply of the subscriptions request.
  void add_subscriptions(const Json& subscriptions);
  // The reply of one group's bracket request.
  void add_bracket(const Json& bracket);
  // The poll with its matches in schedule order.
  FaceitPoll result() const;

 private:
  void add_team(const std::string& id, const std::string& name, std::vector<Player> players = {});
  void read_faction(const Json& faction, Match& match);
  std::string entity_slot(const Json& entity);
  Match bracket_match(const Json& record);

  std::vector<std::string> given_tricodes_;
  FaceitPoll poll_;
};
