#pragma once

#include <QObject>
#include <QTimer>

#include <optional>
#include <string>
#include <vector>

#include "ui/panel_context.h"

class BracketFollower;
class QAction;
class QDialog;
class QLabel;
class QListWidget;
class QMainWindow;

// The window's side of following a tournament's bracket service: its state in
// the status bar ("Challonge: followed, last update 12 s ago"), File → "Follow
// <service>" and File → "Differences with <service>…", the list of where the
// tournament and the service disagree. A new difference also shows for a while
// in the status bar. All of it is hidden while the tournament follows no service.
class FollowPanel : public QObject {
 public:
  FollowPanel(PanelContext context, QMainWindow& window);
  ~FollowPanel() override;

  // Without a follower (tests) nothing is shown.
  void set_follower(BracketFollower* follower);
  void set_follow(bool on);  // guarded
  void show_differences();

 private:
  void show_status();
  void show_list();

  PanelContext context_;
  QMainWindow& window_;
  BracketFollower* follower_ = nullptr;
  std::optional<int> status_observer_;
  std::optional<int> list_observer_;
  QLabel* status_label_ = nullptr;
  QAction* follow_action_ = nullptr;
  QAction* differences_action_ = nullptr;
  QDialog* dialog_ = nullptr;
  QListWidget* list_ = nullptr;
  std::vector<std::string> shown_;  // the differences the list shows
  QTimer ticker_;                   // the update's age, once a second
};
