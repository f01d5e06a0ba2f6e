/*
 * Shows how the connection to OBS stands and, on request, builds the Zentrel scenes in the
 * connected OBS. Both signals of the connection end in show_set_up_obs_state, which reads status
 * and readiness afresh, so label, tip and enabled action agree. The set-up builds its scene list
 * from the tournament, asks OBS which scenes it has, returns to the panel's thread to ask about
 * clashing names, and sends the scenes only after that. Everything handed between the threads is
 * captured by value.
 */
#include "ui/obs_link_panel.h"

#include "engine/tournament.h"
#include "obs/obs_client.h"
#include "obs/obs_connection.h"
#include "obs/obs_scene_setup.h"
#include "obs/obs_scene_collection.h"
#include "ui/dialogs.h"
#include "ui/error_dialog.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMetaObject>
#include <QStatusBar>

#include <filesystem>
#include <utility>

namespace {

// What "Set up OBS" says about itself in this state of the connection.
QString set_up_obs_tip(const QString& status, bool ready) {
  if (ready) return "Makes the Zentrel scenes in the connected OBS";
  if (status == "OBS: off") {
    return "Needs the connection to OBS, which is off: tick \"Tell OBS Studio when a label changed (obs-websocket)\" "
           "under the program settings";
  }
  // The order of the tests matters: a connected status gets here only while ready is still false.
  // Other states keep their own words: "OBS: refused" becomes "Needs the connection to OBS:
  // refused".
  if (status.startsWith("OBS: connected")) return "Waits until OBS has listed its sources and scenes";
  return "Needs the connection to OBS: " + status.mid(QString("OBS: ").size());
}

}  // namespace

ObsLinkPanel::ObsLinkPanel(PanelContext context, QMainWindow& window) : context_(std::move(context)), window_(window) {}

// Call it once: a second connect would run the set-up twice for each trigger.
void ObsLinkPanel::connect_actions() {
  connect(form_.actionSetUpObs, &QAction::triggered, this, [this] { set_up_obs(); });
}

void ObsLinkPanel::set_obs_connection(ObsConnection* obs) {
  obs_ = obs;
  if (!obs_) return;
  connect(obs_, &ObsConnection::status_changed, this, &ObsLinkPanel::show_obs_status);
  connect(obs_, &ObsConnection::ready_changed, this, &ObsLinkPanel::show_set_up_obs_state);
  // The signals report later changes only, so the present status is fetched once by hand.
  show_obs_status(obs_->status());
}

// Menu tooltips show only when the menu is asked to; the status tip shows on
// hover in the status bar.
void ObsLinkPanel::show_set_up_obs_state() {
  const bool ready = obs_ && obs_->ready();
  const QString tip = set_up_obs_tip(obs_ ? obs_->status() : QString("OBS: off"), ready);
  form_.actionSetUpObs->setEnabled(ready);
  form_.actionSetUpObs->setToolTip(tip);
  form_.actionSetUpObs->setStatusTip(tip);
  for (QWidget* widget : form_.actionSetUpObs->associatedWidgets()) {
    if (auto* menu = qobject_cast<QMenu*>(widget)) menu->setToolTipsVisible(true);
  }
}

void ObsLinkPanel::show_obs_status(const QString& status) {
  // The label is made with the first status, so a window without a connection gets none. As a
  // permanent widget it is not hidden by the passing messages of showMessage.
  if (!status_label_) {
    status_label_ = new QLabel(&window_);
    status_label_->setObjectName("obs_status_label");
    window_.statusBar()->addPermanentWidget(status_label_);
  }
  status_label_->setText(status);
  show_set_up_obs_state();
}

void ObsLinkPanel::set_up_obs() {
  context_.errors.run_guarded([this] {
    if (!obs_) return;
    // OBS is another process with its own working directory, so a relative folder would not lead
    // it to the labels. With "out/../labels" under "/srv/z" the result is "/srv/z/labels".
    const std::string folder =
        std::filesystem::absolute(context_.tournament.output_folder).lexically_normal().generic_string();
    std::vector<ObsSetupScene> scenes =
        obs_setup_scenes(obs_scene_collection(folder, native_obs_text_source(), video_labels_in(folder),
                                              context_.tournament.matches.size()));
    // An empty string means success. The queued call makes it usable from either thread.
    const auto report = [this](const std::string& failure) {
      QMetaObject::invokeMethod(this, [this, failure] {
        if (failure.empty()) {
          window_.statusBar()->showMessage("OBS: the Zentrel scenes are set up");
        } else {
          context_.dialogs.warning(&window_, "Set up OBS", QString::fromStdString(failure));
        }
      }, Qt::QueuedConnection);
    };
    // OBS answers on its own thread; the question is asked back on this one.
    obs_->with_client([this, scenes, report](ObsClient& client) {
      const bool sent = client.send_request("GetSceneList", Json::object(), [this, scenes, report](const Json& reply) {
        QStringList clashes;
        // The defaults turn a reply without a scene list into one with no clashes.
        for (const Json& scene : reply.value("responseData", Json::object()).value("scenes", Json::array())) {
          const std::string name = scene.value("sceneName", std::string());
          for (const ObsSetupScene& own : scenes) {
            if (own.name == name) clashes << QString::fromStdString(name);
          }
        }
        // Dialogs may be shown only on the GUI thread; being queued, the question does not hold up
        // the OBS thread.
        QMetaObject::invokeMethod(this, [this, scenes, report, clashes] {
          if (!clashes.isEmpty() &&
              !context_.dialogs.question(&window_, "Set up OBS",
                                         "OBS already has these scenes:\n" + clashes.join("\n") +
                                             "\n\nReplace them?")) {
            return;
          }
          obs_->with_client([scenes, report](ObsClient& client) { set_up_obs_scenes(client, scenes, report); });
        }, Qt::QueuedConnection);
      });
      if (!sent) report("OBS is not connected");
    });
  });
}
