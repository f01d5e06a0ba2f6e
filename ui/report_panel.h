#pragma once

#include <QObject>

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/panel_context.h"

class QAction;
class QLabel;
class QMainWindow;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QWidget;
class ResultReporter;

// The window's side of reporting results to the bracket service: File →
// "Report results to <service>" for a tournament imported from a service that
// takes results (for one that does not, the entry says so and is off), where
// the reports stand in the status bar ("start.gg: 2 results waiting"), and the
// "Reports" tab listing each report waiting or refused with "Send again" and
// "Drop". The tab shows while the tournament reports or the outbox holds any.
class ReportPanel : public QObject {
 public:
  ReportPanel(PanelContext context, QMainWindow& window);
  ~ReportPanel() override;

  // Without a reporter (tests) nothing is shown but the menu entry.
  void set_reporter(ResultReporter* reporter);
  void set_report(bool on);  // guarded

 private:
  void show_all();
  void show_entry();
  void show_list();
  std::optional<std::uint64_t> selected() const;

  PanelContext context_;
  QMainWindow& window_;
  ResultReporter* reporter_ = nullptr;
  std::optional<int> observer_;
  QAction* report_action_ = nullptr;
  QLabel* status_label_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QWidget* page_ = nullptr;
  QTableWidget* list_ = nullptr;
  QPushButton* send_again_ = nullptr;
  QPushButton* drop_ = nullptr;
  std::vector<std::uint64_t> shown_;  // the entries the list shows, by row
};
