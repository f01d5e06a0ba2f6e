/*
 * Anchors the tournament's output folder and image paths in the data folder, under the
 * tournament's lock.
 */
#include "app/folders.h"
#include "engine/tournament.h"

void Tournament::setup() { setup(resolve_folders(FolderInputs::of_this_process()).data_folder); }

void Tournament::setup(const std::string& data_folder) {
  auto guard = lock();
  base_dir = data_folder;
  output_folder = join_path(base_dir, output_folder);
  // join_path can return a path without a final slash, so it is added here.
  if (output_folder.empty() || output_folder.back() != '/') output_folder += '/';
  placeholder_team.logo_small = join_path(base_dir, placeholder_team.logo_small);
  default_placeholder_team.logo_small = join_path(base_dir, default_placeholder_team.logo_small);
  blank_image = join_path(base_dir, blank_image);
}
