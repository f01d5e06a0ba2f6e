#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Content type of a served file, from its extension, whatever its letter case
// (a logo uploaded as "TEAM.PNG" is still an image). Unknown extensions are
// sent as bytes.
std::string content_type_for(std::string_view path);

// The extensions the server knows, lower case, with their content types.
const std::vector<std::pair<std::string, std::string>>& known_content_types();
