/*
 * Converts a recorded game to and from JSON. A missing or null field keeps its default on reading,
 * and an empty pick is left out on writing.
 */
#include "engine/game.h"

#include "engine/record_reader.h"

Json Game::to_dict() const {
  Json object = Json::object();
  object["match"] = match;
  object["winner"] = winner;
  object["scores"] = scores;
  if (!pick.empty()) object["pick"] = pick;
  return object;
}

Game Game::from_dict(const Json& object) {
  const RecordReader reader(object, "Game");
  Game game;
  reader.read("match", game.match);
  reader.read("winner", game.winner);
  reader.read("scores", game.scores);
  reader.read("pick", game.pick);
  return game;
}
