#pragma once

#include <string>

// Percent-encodes every byte but A-Z a-z 0-9 - _ ~, so the text stays one path
// segment or one query value: "/" is encoded, and so is "." so that an id of ".."
// cannot climb the path.
std::string percent_encode(const std::string& text);
