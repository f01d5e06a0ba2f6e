/*
 * Converts players and whole rosters to and from JSON, and builds the name shown for a player.
 * Pronouns and picture are written only when set, and read back as empty when absent.
 */
#include "engine/player.h"

#include "engine/errors.h"
#include "engine/record_reader.h"

Json Player::to_dict() const {
  Json object = Json::object();
  object["name"] = name;
  if (!pronouns.empty()) object["pronouns"] = pronouns;
  if (!picture.empty()) object["picture"] = picture;
  return object;
}

Player Player::from_dict(const Json& object) {
  const RecordReader reader(object, "Player");
  Player player;
  reader.read("name", player.name);
  reader.read("pronouns", player.pronouns);
  reader.read("picture", player.picture);
  return player;
}

std::string Player::shown_name() const { return pronouns.empty() ? name : name + " (" + pronouns + ")"; }

Json players_to_json(const std::vector<Player>& players) {
  Json list = Json::array();
  for (const Player& player : players) list.push_back(player.to_dict());
  return list;
}

std::vector<Player> players_from_json(const Json& list) {
  // Null is no array and throws too, so the caller must deal with a missing roster first. The
  // error names Team, whose field this list is.
  if (!list.is_array()) throw RecordFormatError("Team", "players", std::string("expected a list, got ") + list.type_name());
  std::vector<Player> players;
  players.reserve(list.size());
  for (const Json& item : list) players.push_back(Player::from_dict(item));
  return players;
}
