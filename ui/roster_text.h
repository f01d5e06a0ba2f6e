#pragma once

#include <QString>

#include <vector>

#include "engine/player.h"

// A roster as the teams tab edits it: one player a line, "name | pronouns |
// picture", the parts after the name optional. Lines without a name are left out.
QString roster_text(const std::vector<Player>& players);
std::vector<Player> roster_from_text(const QString& text);
