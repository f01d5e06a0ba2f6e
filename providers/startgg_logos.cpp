/*
 * Finds a picture address for each entrant, downloads it and sets the saved file as the team's
 * logo. The address is checked first for a known ending and a host, and the entrant must match a
 * team by id; otherwise it is skipped without a log line. Downloads go one after another through a
 * client kept per host. A failed download or write costs only that team's logo, while a cancel
 * ends the whole run.
 */
#include "providers/startgg_logos.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>

#include "base/file_io.h"
#include "engine/tournament.h"
#include "providers/network_error.h"
#include "providers/provider_json.h"

namespace {

// Only the picture kinds a label can show, by the address's ending.
std::optional<std::string> picture_extension(const std::string& url) {
  // The query and fragment are cut off first, so "a.PNG?v=2" is judged as "a.PNG" and gives
  // ".png".
  std::string path = url.substr(0, url.find_first_of("?#"));
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 would be as plain char.
  std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* extension : {".png", ".jpg", ".jpeg", ".gif", ".webp"}) {
    const std::string ending(extension);
    if (path.size() > ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0) {
      return ending;
    }
  }
  return std::nullopt;
}

// An id as a file name: letters, digits, '-' and '_' only.
std::string file_name_of(const std::string& id) {
  // Other bytes become '_', so "a/b.1" gives "a_b_1" and an id cannot add a folder or a second
  // extension to the path.
  std::string name;
  for (const unsigned char c : id) name += std::isalnum(c) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
  return name;
}

struct Address {
  std::string base;    // scheme and host
  std::string target;  // path and query
};

std::optional<Address> split(const std::string& url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return std::nullopt;
  const std::size_t path = url.find('/', scheme + 3);
  if (path == std::string::npos) return std::nullopt;
  return Address{url.substr(0, path), url.substr(path)};
}

}  // namespace

std::optional<std::string> startgg_profile_image(const Json& owner) {
  if (!has_value(owner, "images") || !owner.at("images").is_array()) return std::nullopt;
  for (const Json& image : owner.at("images")) {
    // A missing type reads as null, which does not equal "profile", so such an image is passed
    // over.
    if (has_value(image, "url") && image.at("url").is_string() && image.value("type", Json()) == "profile") {
      return image.at("url").get<std::string>();
    }
  }
  return std::nullopt;
}

std::optional<std::string> startgg_entrant_picture(const Json& entrant) {
  // A team without a profile image does not end the search; the participants are tried next.
  if (has_value(entrant, "team")) {
    if (auto picture = startgg_profile_image(entrant.at("team"))) return picture;
  }
  // With two or more participants no single player's picture stands for the entrant, so exactly
  // one is required.
  if (!has_value(entrant, "participants") || !entrant.at("participants").is_array() ||
      entrant.at("participants").size() != 1) {
    return std::nullopt;
  }
  const Json& player = entrant.at("participants").front();
  if (!has_value(player, "user")) return std::nullopt;
  return startgg_profile_image(player.at("user"));
}

void add_startgg_logos(Tournament& tournament, const Json& entrants, const std::string& folder,
                       HttpTimeouts timeouts, CancelSignal* cancel, const Logger& log) {
  std::map<std::string, std::unique_ptr<HttpClient>> clients;  // one per host: pictures share a few
  for (const Json& entrant : entrants) {
    const std::optional<std::string> url = startgg_entrant_picture(entrant);
    if (!url) continue;
    // Read outside the try below, so an exception here ends the whole call instead of costing one
    // picture.
    const std::string id = id_text(required_field(entrant, "id", "start.gg entrant"), "id", "start.gg entrant");
    Team* team = tournament.teams.find(id);
    const std::optional<std::string> extension = picture_extension(*url);
    const std::optional<Address> address = split(*url);
    if (!team || !extension || !address) continue;
    try {
      // The lookup inserts an empty pointer for a new host, which the next line fills. If that
      // construction throws, the slot stays empty and the next entrant on this host tries again.
      auto& client = clients[address->base];
      if (!client) client = std::make_unique<HttpClient>(address->base, timeouts, cancel);
      const HttpResponse reply = client->get(address->target, STARTGG_LOGO_MAX_BYTES);
      if (!reply.succeeded() || reply.body.empty()) {
        log.warning("The picture of " + team->name + " could not be had (status " + std::to_string(reply.status) +
                    "); the team has no logo.");
        continue;
      }
      // Made only once a picture has arrived, so a run without any leaves no empty folder.
      std::filesystem::create_directories(folder);
      // Forward slashes, as the tournament file holds its other paths (Windows too).
      const std::string path = (std::filesystem::path(folder) / (file_name_of(id) + *extension)).generic_string();
      write_file_atomically(path, reply.body);
      // Set after the write has returned, so a failed write never leaves the team pointing at a
      // file that was not saved.
      team->logo_small = path;
    } catch (const RequestCancelled&) {
      // Caught ahead of the general handler, so a cancel is not logged as one more missing
      // picture.
      throw;
    } catch (const std::exception& error) {
      log.warning("The picture of " + team->name + " could not be had (" + error.what() + "); the team has no logo.");
    }
  }
}
