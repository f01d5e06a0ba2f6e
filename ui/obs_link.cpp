/*
 * Ties the window to an OBS connection: the status text and the set-up action follow its signals,
 * and the settings form is filled from the configuration and read back over it. Setting up OBS
 * runs in steps: the scene list is requested, its names are compared with the scenes to be made,
 * the operator is asked about clashes, and then the scenes are sent. Work that touches widgets is
 * posted back to the window's thread.
 */
#include "ui/ui.h"

#include "app/config.h"
#include "app/obs_settings.h"
#include "engine/tournament.h"
#include "obs/obs_client.h"
#include "obs/obs_connection.h"
#include "obs/obs_scene_setup.h"
#include "stream/obs_scene_collection.h"
#include "ui/dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QStatusBar>

#include <filesystem>

namespace {

const char kSavedPasswordHint[] = "saved (type a new one to replace it)";

}  // namespace

void Ui::set_obs_connection(ObsConnection* obs) {
  obs_ = obs;
  if (!obs_) return;
  connect(obs_, &ObsConnection::status_changed, this, &Ui::show_obs_status);
  connect(obs_, &ObsConnection::ready_changed, form.actionSetUpObs, &QAction::setEnabled);
  // The signals tell of later changes only, so the present status and readiness are applied once
  // by hand.
  show_obs_status(obs_->status());
  form.actionSetUpObs->setEnabled(obs_->ready());
}

void Ui::show_obs_status(const QString& status) {
  // Made on the first status and reused afterwards, so a change of status does not add another
  // label to the bar.
  if (!obs_status_label_) {
    obs_status_label_ = new QLabel(this);
    obs_status_label_->setObjectName("obs_status_label");
    statusBar()->addPermanentWidget(obs_status_label_);
  }
  obs_status_label_->setText(status);
}

// The password is never put back into the field: the field only says whether
// one is saved.
void Ui::show_obs_settings() {
  const ObsSettings saved = obs_settings_of(config);
  form.obs_enabled_checkbox->setChecked(saved.enabled);
  form.obs_address_field->setText(QString::fromStdString(saved.address));
  form.obs_password_field->clear();
  form.obs_password_field->setPlaceholderText(saved.password.empty() ? "none" : kSavedPasswordHint);
}

// An empty password field keeps the saved password.
ObsSettings Ui::obs_settings_from_panel() const {
  // Starting from the stored settings carries over whatever is not overwritten below.
  ObsSettings settings = obs_settings_of(config);
  settings.enabled = form.obs_enabled_checkbox->isChecked();
  const QString address = form.obs_address_field->text().trimmed();
  // A blank address falls back to the one a default-made ObsSettings holds.
  settings.address = address.isEmpty() ? ObsSettings{}.address : address.toStdString();
  if (!form.obs_password_field->text().isEmpty()) settings.password = form.obs_password_field->text().toStdString();
  return settings;
}

void Ui::set_up_obs() {
  guarded([this] {
    if (!obs_) return;
    // OBS is a separate process with its own working directory, so a relative folder would point
    // somewhere else there.
    const std::string folder = std::filesystem::absolute(tournament.output_folder).lexically_normal().generic_string();
    std::vector<ObsSetupScene> scenes =
        obs_setup_scenes(obs_scene_collection(folder, native_obs_text_source(), video_labels_in(folder)));
    // An empty failure text means success. The call is queued because it may come from the
    // connection's thread, where widgets must not be touched.
    const auto report = [this](const std::string& failure) {
      QMetaObject::invokeMethod(this, [this, failure] {
        if (failure.empty()) {
          statusBar()->showMessage("OBS: the Zentrel scenes are set up");
        } else {
          dialogs_.warning(this, "Set up OBS", QString::fromStdString(failure));
        }
      }, Qt::QueuedConnection);
    };
    // OBS answers on its own thread; the question is asked back on this one.
    obs_->with_client([this, scenes, report](ObsClient& client) {
      const bool sent = client.send_request("GetSceneList", Json::object(), [this, scenes, report](const Json& reply) {
        // Missing keys read as an empty list, so a reply without scenes gives no clashes and no
        // question.
        QStringList clashes;
        for (const Json& scene : reply.value("responseData", Json::object()).value("scenes", Json::array())) {
          const std::string name = scene.value("sceneName", std::string());
          for (const ObsSetupScene& own : scenes) {
            if (own.name == name) clashes << QString::fromStdString(name);
          }
        }
        // Scenes and report are captured by copy, since set_up_obs has returned long before this
        // runs.
        QMetaObject::invokeMethod(this, [this, scenes, report, clashes] {
          if (!clashes.isEmpty() &&
              !dialogs_.question(this, "Set up OBS",
                                 "OBS already has these scenes:\n" + clashes.join("\n") + "\n\nReplace them?")) {
            return;
          }
          obs_->with_client([scenes, report](ObsClient& client) { set_up_obs_scenes(client, scenes, report); });
        }, Qt::QueuedConnection);
      });
      if (!sent) report("OBS is not connected");
    });
  });
}
