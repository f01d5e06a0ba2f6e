/*
 * Converts a roster to editable text and back; both directions rely on the same field order and
 * separator.
 */
#include "ui/roster_text.h"

#include <QStringList>

QString roster_text(const std::vector<Player>& players) {
  QStringList lines;
  for (const Player& player : players) {
    QStringList parts{QString::fromStdString(player.name)};
    // Empty pronouns are still written when a picture follows, which keeps the picture in third
    // place.
    if (!player.pronouns.empty() || !player.picture.empty()) parts << QString::fromStdString(player.pronouns);
    if (!player.picture.empty()) parts << QString::fromStdString(player.picture);
    lines << parts.join(" | ");
  }
  return lines.join('\n');
}

std::vector<Player> roster_from_text(const QString& text) {
  std::vector<Player> players;
  for (const QString& line : text.split('\n')) {
    const QStringList parts = line.split('|');
    Player player;
    player.name = parts.value(0).trimmed().toStdString();
    if (player.name.empty()) continue;
    player.pronouns = parts.value(1).trimmed().toStdString();
    // Further bars belong to the picture: "Ann|she|a|b.png" gives the picture "a|b.png".
    player.picture = parts.mid(2).join('|').trimmed().toStdString();
    players.push_back(std::move(player));
  }
  return players;
}
