#include "ui/file_menu_panel.h"

#include "app/startup/folders.h"
#include "engine/tournament.h"
#include "obs/obs_scene_collection.h"
#include "ui/dialogs.h"
#include "ui/error_dialog.h"
#include "ui/web_controller_address.h"

#include <QLabel>
#include <QVariant>

namespace {

const char kSceneCollectionFilter[] = "OBS scene collection (*.json);;All Files (*)";
const char kSuggestedFile[] = "zentrel-scenes.json";

}  // namespace

// The collection names the label files, not their content: it stays right after
// later passes, unless a team icon changes between picture and video. While the
// web controller listens, the scenes can show its overlay pages instead.
void FileMenuPanel::export_obs_scenes() {
  context_.errors.run_guarded([this] {
    const Tournament& tournament = context_.tournament;
    const std::string web_controller_url =
        context_.form.web_controller_label->property(kWebControllerUrlProperty).toString().toStdString();
    const bool browser_sources =
        !web_controller_url.empty() &&
        context_.dialogs.question(&context_.window, "Export OBS scene collection",
                                  QString::fromStdString("Make the scenes of browser sources showing the overlay pages at " +
                                                         web_controller_url +
                                                         "/overlay/…, for an OBS with the Browser source?\n\n"
                                                         "No: text and image sources reading the label files."));
    const QString start = QString::fromStdString(join_path(tournament.base_dir, kSuggestedFile));
    const QString chosen =
        context_.dialogs.save_file_name_at(&context_.window, "Export OBS scene collection", start, kSceneCollectionFilter);
    if (chosen.isEmpty()) return;
    if (browser_sources) {
      export_obs_overlay_scene_collection(chosen.toStdString(), web_controller_url);
    } else {
      export_obs_scene_collection(chosen.toStdString(), tournament.output_folder, native_obs_text_source(),
                                  tournament.matches.size());
    }
  });
}
