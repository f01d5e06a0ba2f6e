/*
 * Anchors the store's output folder, placeholder logos and blank image in the data folder, under
 * the store lock.
 */
#include "app/persistence/tournament_setup.h"

#include "app/startup/folders.h"
#include "engine/tournament.h"

void setup(Tournament& tournament, const std::string& data_folder) {
  auto guard = tournament.lock();
  tournament.base_dir = data_folder;
  tournament.output_folder = join_path(data_folder, tournament.output_folder);
  // Guarantees a trailing slash, even on an empty path.
  if (tournament.output_folder.empty() || tournament.output_folder.back() != '/') tournament.output_folder += '/';
  tournament.placeholder_team.logo_small = join_path(data_folder, tournament.placeholder_team.logo_small);
  // The default needs it too, since loading a file without a placeholder copies this record.
  tournament.default_placeholder_team.logo_small =
      join_path(data_folder, tournament.default_placeholder_team.logo_small);
  tournament.blank_image = join_path(data_folder, tournament.blank_image);
}
