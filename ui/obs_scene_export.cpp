#include "ui/file_menu_panel.h"

#include "app/folders.h"
#include "engine/tournament.h"
#include "stream/obs_scene_collection.h"
#include "ui/dialogs.h"
#include "ui/error_dialog.h"

namespace {

const char kSceneCollectionFilter[] = "OBS scene collection (*.json);;All Files (*)";
const char kSuggestedFile[] = "zentrel-scenes.json";

}  // namespace

// The collection names the label files, not their content: it stays right after
// later passes, unless a team icon changes between picture and video.
void FileMenuPanel::export_obs_scenes() {
  context_.errors.run_guarded([this] {
    const Tournament& tournament = context_.tournament;
    const QString start = QString::fromStdString(join_path(tournament.base_dir, kSuggestedFile));
    const QString chosen =
        context_.dialogs.save_file_name_at(&context_.window, "Export OBS scene collection", start, kSceneCollectionFilter);
    if (chosen.isEmpty()) return;
    export_obs_scene_collection(chosen.toStdString(), tournament.output_folder, native_obs_text_source());
  });
}
