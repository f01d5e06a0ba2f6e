#pragma once

#include <optional>
#include <string>

#include "base/logger.h"
#include "engine/json.h"
#include "providers/http_client.h"

class CancelSignal;
class Tournament;

// A logo larger than this is not taken.
inline constexpr std::size_t STARTGG_LOGO_MAX_BYTES = 2 * 1024 * 1024;

// The address of the "profile" image of a node with `images` (a user, a team);
// nothing when it has none.
std::optional<std::string> startgg_profile_image(const Json& owner);

// The address of an entrant node's picture: its team's profile image, else its
// only player's; nothing when the node has none.
std::optional<std::string> startgg_entrant_picture(const Json& entrant);

// Downloads each entrant's picture (with `timeouts`, at most
// STARTGG_LOGO_MAX_BYTES) into `folder` as "<entrant id>.<ext>" and makes it that
// team's logo. A picture that cannot be had is left out and logged: the team
// keeps no logo. A cancel signalled meanwhile raises RequestCancelled.
void add_startgg_logos(Tournament& tournament, const Json& entrants, const std::string& folder,
                       HttpTimeouts timeouts, CancelSignal* cancel, const Logger& log);
