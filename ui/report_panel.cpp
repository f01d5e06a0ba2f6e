/*
 * Keeps the window's report controls in step with the tournament's bracket source and the
 * reporter's entries. The constructor builds the menu entry, the status label and the list page;
 * set_reporter attaches the reporter later. User actions go out to the service or the reporter,
 * and the reporter's changes come back through the observer, which redraws everything with
 * show_all. The list and shown_ are filled together, so a row number leads to the entry's id.
 */
#include "ui/report_panel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "app/commands/tournament_service.h"
#include "app/imports/import_providers.h"
#include "app/reporting/match_results.h"
#include "app/reporting/result_reporter.h"
#include "engine/tournament.h"
#include "ui/error_dialog.h"

namespace {

QString state_text(const OutboxEntry& entry) {
  const QString reason = QString::fromStdString(entry.reason);
  if (entry.state == OutboxEntry::State::refused) return "refused: " + reason;
  if (entry.tries == 0) return "waiting";
  // One try gives "waiting (1 try failed: ...)", three give "3 tries failed". The reason is filled
  // in last, so a percent marker inside it stays as it is.
  return QString("waiting (%1 %2 failed: %3)").arg(entry.tries).arg(entry.tries == 1 ? "try" : "tries").arg(reason);
}

QString score_text(const OutboxEntry& entry) {
  const QString score = QString::fromStdString(report_score(entry.report));
  return entry.report.kind == ResultReport::Kind::reopen ? "take back " + score : score;
}

}  // namespace

ReportPanel::ReportPanel(PanelContext context, QMainWindow& window) : context_(std::move(context)), window_(window) {
  QMenu& menu = *context_.form.menuFile;
  report_action_ = new QAction(&menu);
  report_action_->setObjectName("report_results");
  report_action_->setCheckable(true);
  // Behind the entries about following the service.
  const QList<QAction*> entries = menu.actions();
  int after = static_cast<int>(entries.indexOf(context_.form.actionRecover));
  for (int index = 0; index < entries.size(); ++index) {
    const QString name = entries[index]->objectName();
    if (name == "follow_bracket" || name == "bracket_differences") after = index;
  }
  // Past the last entry value() gives null, and insertAction then appends: with 5 entries and
  // after at 4, the action goes to the end.
  menu.insertAction(entries.value(after + 1), report_action_);
  // triggered does not fire on setChecked, so show_entry can set the tick without calling
  // set_report again.
  QObject::connect(report_action_, &QAction::triggered, this, [this](bool on) { set_report(on); });

  status_label_ = new QLabel(&window_);
  status_label_->setObjectName("report_status");
  window_.statusBar()->addPermanentWidget(status_label_);

  tabs_ = context_.window.findChild<QTabWidget*>("panels_tab_widget");
  page_ = new QWidget(&window_);
  page_->setObjectName("reports_tab");
  auto* layout = new QVBoxLayout(page_);
  list_ = new QTableWidget(0, 3, page_);
  list_->setObjectName("report_list");
  list_->setHorizontalHeaderLabels({"Match", "Score", "State"});
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(list_);
  auto* buttons = new QHBoxLayout;
  send_again_ = new QPushButton("Send again", page_);
  send_again_->setObjectName("report_send_again");
  drop_ = new QPushButton("Drop", page_);
  drop_->setObjectName("report_drop");
  buttons->addWidget(send_again_);
  buttons->addWidget(drop_);
  buttons->addStretch();
  layout->addLayout(buttons);
  // Until it becomes a tab the page is a child of the window outside any layout, and if left
  // visible it would be drawn over the window.
  page_->hide();
  QObject::connect(list_, &QTableWidget::itemSelectionChanged, this, [this] {
    send_again_->setEnabled(selected().has_value());
    drop_->setEnabled(selected().has_value());
  });
  QObject::connect(send_again_, &QPushButton::clicked, this, [this] {
    if (const auto id = selected(); id && reporter_) reporter_->send_again(*id);
  });
  QObject::connect(drop_, &QPushButton::clicked, this, [this] {
    if (const auto id = selected(); id && reporter_) reporter_->drop(*id);
  });
  show_all();
}

// The observer captures this, so it has to be removed while the reporter still exists.
ReportPanel::~ReportPanel() { set_reporter(nullptr); }

void ReportPanel::set_reporter(ResultReporter* reporter) {
  // An observer id belongs to the reporter that gave it, so it is handed back before reporter_
  // changes.
  if (reporter_ && observer_) reporter_->remove_observer(*observer_);
  reporter_ = reporter;
  observer_.reset();
  if (reporter_) observer_ = reporter_->add_observer([this] { show_all(); });
  show_all();
}

void ReportPanel::set_report(bool on) {
  context_.errors.run_guarded([this, on] { context_.service.set_bracket_report(on); });
  // The click has already flipped the tick; the redraw sets it from the stored flag, so a change
  // that was not stored does not stay ticked.
  show_all();
}

std::optional<std::uint64_t> ReportPanel::selected() const {
  const int row = list_->currentRow();
  // A row can be current without being selected, and during a rebuild the list can briefly have
  // more rows than shown_; both count as no selection.
  if (row < 0 || row >= static_cast<int>(shown_.size()) || list_->selectedItems().isEmpty()) return std::nullopt;
  return shown_[static_cast<std::size_t>(row)];
}

void ReportPanel::show_all() {
  show_entry();
  show_list();
}

void ReportPanel::show_entry() {
  const std::optional<BracketSource>& source = context_.tournament.bracket_source;
  const ImportProvider* provider = nullptr;
  if (source) {
    for (const ImportProvider& candidate : import_providers()) {
      if (candidate.id == source->provider) provider = &candidate;
    }
  }
  report_action_->setVisible(provider != nullptr);
  if (!provider) return;
  const QString name = QString::fromStdString(provider->name);
  report_action_->setEnabled(static_cast<bool>(provider->report));
  report_action_->setText(provider->report ? "Report results to " + name
                                           : "Report results: " + name + "'s API takes no results");
  // The tick needs both the stored flag and a provider that takes reports.
  report_action_->setChecked(provider->report && source->report);
}

void ReportPanel::show_list() {
  std::vector<std::string> texts;
  if (reporter_) {
    for (const ReportStatus& status : reporter_->status()) texts.push_back(report_status_text(status));
  }
  QString text;
  for (const std::string& part : texts) text += (text.isEmpty() ? "" : "; ") + QString::fromStdString(part);
  status_label_->setText(text);
  status_label_->setVisible(!texts.empty());
  if (tabs_) {
    // The index is -1 while the page is no tab, so repeated redraws neither add it twice nor
    // remove another tab. removeTab does not delete the page, so it can come back.
    const int index = tabs_->indexOf(page_);
    if (!texts.empty() && index < 0) tabs_->addTab(page_, "Reports");
    if (texts.empty() && index >= 0) tabs_->removeTab(index);
  }

  // Read before shown_ is emptied, so the same entry is selected again by id even if its row
  // moved.
  const std::optional<std::uint64_t> was = selected();
  shown_.clear();
  list_->setRowCount(0);
  if (reporter_) {
    for (const OutboxEntry& entry : reporter_->entries()) {
      const int row = list_->rowCount();
      list_->insertRow(row);
      list_->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(entry.match_name)));
      list_->setItem(row, 1, new QTableWidgetItem(score_text(entry)));
      list_->setItem(row, 2, new QTableWidgetItem(state_text(entry)));
      // Stored before selectRow, whose selection signal looks this row up in shown_.
      shown_.push_back(entry.id);
      if (was && *was == entry.id) list_->selectRow(row);
    }
  }
  send_again_->setEnabled(selected().has_value());
  drop_->setEnabled(selected().has_value());
}
