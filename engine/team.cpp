/*
 * Maps a team to and from its JSON record, chooses the text that names it and loads its small
 * logo. Writing and reading use the same keys, but the points are written only on request and the
 * Base64 image is not read back. A record written without points therefore loads with 0.
 */
#include "engine/team.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <system_error>

#include "engine/record_reader.h"

Json Team::to_dict(bool state, bool b64images) const {
  Json object = Json::object();
  object["id"] = id;
  object["name"] = name;
  object["tricode"] = tricode;
  if (state) object["points"] = points;
  object["logo_big"] = logo_big;
  object["logo_small"] = logo_small;
  if (!players.empty()) object["players"] = players_to_json(players);
  if (b64images) {
    // An existing logo that cannot be opened throws here, so with `b64images` the whole conversion
    // can fail, while a missing logo only gives null.
    const auto logo = get_logo_b64();
    object["logo_small_b64"] = logo ? Json(*logo) : Json(nullptr);
  }
  return object;
}

Team Team::from_dict(const Json& object) {
  const RecordReader reader(object, "Team");
  Team team;
  reader.read("id", team.id);
  reader.read("name", team.name);
  reader.read("tricode", team.tricode);
  reader.read("points", team.points);
  reader.read("logo_big", team.logo_big);
  reader.read("logo_small", team.logo_small);
  if (reader.has("players")) team.players = players_from_json(object.at("players"));
  return team;
}

std::string Team::get_name() const { return name.empty() ? tricode : name; }

std::string Team::get_tricode() const { return tricode.empty() ? name : tricode; }

std::string Team::get_display_name() const {
  if (name.empty() && !tricode.empty()) return tricode;
  if (tricode.empty() && !name.empty()) return name;
  // Reached with both texts set, as in "ABC: Alpha", or with both empty, which gives just ": ".
  return tricode + ": " + name;
}

std::optional<std::string> Team::get_logo_b64() const {
  if (logo_small.empty()) return std::nullopt;
  const QString path = QString::fromStdString(logo_small);
  const QFileInfo info(path);
  if (!info.isFile() || info.size() == 0) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::system_error(std::make_error_code(std::errc::permission_denied),
                            "Cannot read logo " + logo_small + ": " + file.errorString().toStdString());
  }
  const QByteArray bytes = file.readAll();
  if (bytes.isEmpty()) return std::nullopt;
  return bytes.toBase64().toStdString();
}
