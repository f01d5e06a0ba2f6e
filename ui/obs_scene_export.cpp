#include "ui/ui.h"

#include "app/folders.h"
#include "engine/tournament.h"
#include "stream/obs_scene_collection.h"
#include "ui/dialogs.h"

namespace {

const char kSceneCollectionFilter[] = "OBS scene collection (*.json);;All Files (*)";
const char kSuggestedFile[] = "zentrel-scenes.json";

}  // namespace

// The collection names the label files, not their content: it stays right after
// later passes, unless a team icon changes between picture and video.
void Ui::export_obs_scenes() {
  guarded([this] {
    const QString start = QString::fromStdString(join_path(tournament.base_dir, kSuggestedFile));
    const QString chosen =
        dialogs_.save_file_name_at(this, "Export OBS scene collection", start, kSceneCollectionFilter);
    if (chosen.isEmpty()) return;
    export_obs_scene_collection(chosen.toStdString(), tournament.output_folder, native_obs_text_source());
  });
}
