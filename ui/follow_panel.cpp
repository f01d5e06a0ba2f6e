/*
 * Keeps the follow entries, the difference list and the status label in step with a
 * BracketFollower. The constructor builds the widgets; set_follower then registers two observers
 * whose callbacks run show_status and show_list, which read the follower afresh. The timer runs
 * show_status too, so the age in the label moves on between updates. A click goes the other way,
 * through the tournament service, and the state is then read back.
 */
#include "ui/follow_panel.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "app/commands/tournament_service.h"
#include "app/imports/bracket_follower.h"
#include "ui/error_dialog.h"

namespace {

constexpr int kNewDifferenceMs = 10'000;

}  // namespace

FollowPanel::FollowPanel(PanelContext context, QMainWindow& window) : context_(std::move(context)), window_(window) {
  QMenu& menu = *context_.form.menuFile;
  follow_action_ = new QAction(&menu);
  follow_action_->setObjectName("follow_bracket");
  follow_action_->setCheckable(true);
  differences_action_ = new QAction(&menu);
  differences_action_->setObjectName("bracket_differences");
  // Right after Recover…, with the other entries about where the tournament comes from.
  const QList<QAction*> entries = menu.actions();
  // QList::value gives nullptr when Recover is the last entry, and insertAction then appends. Both
  // new entries go before this same action, so Follow ends up above Differences.
  QAction* after_recover = entries.value(entries.indexOf(context_.form.actionRecover) + 1);
  menu.insertAction(after_recover, follow_action_);
  menu.insertAction(after_recover, differences_action_);
  // triggered answers the operator's click and not setChecked, so the tick set in show_status does
  // not come back here as a command.
  QObject::connect(follow_action_, &QAction::triggered, this, [this](bool on) { set_follow(on); });
  QObject::connect(differences_action_, &QAction::triggered, this, [this] { show_differences(); });

  dialog_ = new QDialog(&window_);
  dialog_->setObjectName("bracket_differences_dialog");
  list_ = new QListWidget(dialog_);
  list_->setObjectName("bracket_difference_list");
  auto* layout = new QVBoxLayout(dialog_);
  layout->addWidget(list_);
  dialog_->resize(560, 300);

  status_label_ = new QLabel(&window_);
  status_label_->setObjectName("follow_status");
  window_.statusBar()->addPermanentWidget(status_label_);
  ticker_.setInterval(1000);
  QObject::connect(&ticker_, &QTimer::timeout, this, [this] { show_status(); });
  show_status();
}

// The observers capture this, so they must go before the panel does. The follower and the window's
// widgets must still exist at this point, as set_follower uses both.
FollowPanel::~FollowPanel() { set_follower(nullptr); }

// Observer numbers belong to the follower that gave them, so the old one drops them before the
// pointer changes.
void FollowPanel::set_follower(BracketFollower* follower) {
  if (follower_) {
    follower_->remove_observer(*status_observer_);
    follower_->differences().remove_observer(*list_observer_);
  }
  follower_ = follower;
  status_observer_.reset();
  list_observer_.reset();
  if (follower_) {
    status_observer_ = follower_->add_observer([this] { show_status(); });
    list_observer_ = follower_->differences().add_observer([this] { show_list(); });
  }
  show_status();
  show_list();
}

void FollowPanel::set_follow(bool on) {
  context_.errors.run_guarded([this, on] { context_.service.set_bracket_follow(on); });
  // The click has already flipped the tick, and the guard swallows a failure; reading the status
  // again puts the tick back to the real state.
  show_status();
}

void FollowPanel::show_differences() {
  show_list();
  dialog_->show();
  dialog_->raise();
}

void FollowPanel::show_status() {
  const FollowStatus status = follower_ ? follower_->status() : FollowStatus{};
  const bool shown = status.state != FollowStatus::State::none;
  const QString service = QString::fromStdString(status.service);
  follow_action_->setVisible(shown);
  differences_action_->setVisible(shown);
  status_label_->setVisible(shown);
  follow_action_->setText("Follow " + service);
  follow_action_->setChecked(status.state == FollowStatus::State::followed ||
                             status.state == FollowStatus::State::failed);
  differences_action_->setText("Differences with " + service + "…");
  dialog_->setWindowTitle("Differences with " + service);
  status_label_->setText(
      QString::fromStdString(follow_status_text(status, std::chrono::steady_clock::now())));
  // Starting a running QTimer would restart its interval, hence the isActive test.
  if (shown && status.last_update && !ticker_.isActive()) ticker_.start();
  if (!shown) ticker_.stop();
}

void FollowPanel::show_list() {
  std::vector<std::string> texts;
  if (follower_) {
    for (const BracketDifference& difference : follower_->differences().list()) texts.push_back(difference.text);
  }
  if (texts == shown_) return;
  // With A and B shown and B and C read, only C is announced, and A leaves the list without a
  // message. Of several new texts the last stays visible, since each message replaces the one
  // before.
  for (const std::string& text : texts) {
    if (std::find(shown_.begin(), shown_.end(), text) == shown_.end()) {
      window_.statusBar()->showMessage(QString::fromStdString(text), kNewDifferenceMs);
    }
  }
  shown_ = texts;
  list_->clear();
  for (const std::string& text : texts) list_->addItem(QString::fromStdString(text));
  show_status();
}
