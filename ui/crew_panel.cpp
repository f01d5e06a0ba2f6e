/*
 * Ties the crew page's widgets to the tournament's crew data in both directions. A button handler
 * reads the widgets and hands a command to the service inside run_guarded, so a failure ends in a
 * dialog and not in Qt's event loop. What the tournament then holds comes back through show(),
 * which overwrites the widgets. The countdown label also refreshes itself: show_countdown() draws
 * it and sets the timer that calls show_countdown() again. The constructor fills the page last,
 * once the widgets and the timer connection are in place.
 */
#include "ui/crew_panel.h"

#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "app/commands/tournament_service.h"
#include "engine/tournament.h"
#include "ui/error_dialog.h"

namespace {

// Wall-clock milliseconds since the epoch, the same scale as the end time that the "Count down to"
// button sends.
long long now_ms() { return QDateTime::currentMSecsSinceEpoch(); }

// A cell that was never filled has no item at all, as in a row just added by insertRow; it reads
// as an empty text.
QString cell_text(const QTableWidget& table, int row, int column) {
  const QTableWidgetItem* item = table.item(row, column);
  return item ? item->text().trimmed() : QString();
}

}  // namespace

CrewPanel::CrewPanel(PanelContext context) : context_(std::move(context)) {
  auto* tabs = context_.window.findChild<QTabWidget*>("panels_tab_widget");
  // Made without a parent: addTab below hands the page to the tab widget, which then owns it and
  // the widgets inside it.
  page_ = new QWidget;
  page_->setObjectName("crew_tab");
  auto* layout = new QVBoxLayout(page_);

  auto* casters_box = new QGroupBox("Casters", page_);
  auto* casters_layout = new QVBoxLayout(casters_box);
  // The column order name, handle, pronouns is repeated in apply_casters() and show_casters(); all
  // three must change together.
  casters_ = new QTableWidget(0, 3, casters_box);
  casters_->setObjectName("casters_table");
  casters_->setHorizontalHeaderLabels({"Name", "Handle", "Pronouns"});
  casters_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  casters_->verticalHeader()->setVisible(false);
  casters_layout->addWidget(casters_);
  auto* caster_buttons = new QHBoxLayout;
  QPushButton* add = button("add_caster_button", "Add caster");
  QPushButton* remove = button("remove_caster_button", "Remove caster");
  QPushButton* apply = button("apply_casters_button", "Apply casters");
  for (QPushButton* each : {add, remove, apply}) caster_buttons->addWidget(each);
  casters_layout->addLayout(caster_buttons);
  layout->addWidget(casters_box);

  auto* break_box = new QGroupBox("Break screen", page_);
  auto* break_layout = new QFormLayout(break_box);
  break_title_ = new QLineEdit(break_box);
  break_title_->setObjectName("break_title_field");
  break_title_->setPlaceholderText("Starting soon");
  break_message_ = new QLineEdit(break_box);
  break_message_->setObjectName("break_message_field");
  break_message_->setPlaceholderText("Back in 5");
  break_layout->addRow("Title", break_title_);
  break_layout->addRow("Message", break_message_);
  QPushButton* apply_break = button("apply_break_texts_button", "Apply break texts");
  break_layout->addRow(apply_break);
  layout->addWidget(break_box);

  auto* countdown_box = new QGroupBox("Countdown", page_);
  auto* countdown_layout = new QVBoxLayout(countdown_box);
  countdown_text_ = new QLabel("off", countdown_box);
  countdown_text_->setObjectName("countdown_text");
  countdown_layout->addWidget(countdown_text_);
  auto* set_row = new QHBoxLayout;
  countdown_minutes_ = new QSpinBox(countdown_box);
  countdown_minutes_->setObjectName("countdown_minutes_spinbox");
  // Up to 1440 minutes, which is 24 hours; without a range of its own a spin box stops at 99.
  countdown_minutes_->setRange(0, 1440);
  countdown_minutes_->setValue(5);
  countdown_minutes_->setSuffix(" min");
  QPushButton* set_minutes = button("countdown_set_button", "Set");
  // Proposes a time 15 minutes ahead. The addition wraps at midnight: at 23:50 it gives 00:05,
  // which the button's handler takes as tomorrow's.
  countdown_until_ = new QTimeEdit(QTime::currentTime().addSecs(15 * 60), countdown_box);
  countdown_until_->setObjectName("countdown_until_field");
  countdown_until_->setDisplayFormat("HH:mm");
  QPushButton* set_until = button("countdown_until_button", "Count down to");
  set_row->addWidget(countdown_minutes_);
  set_row->addWidget(set_minutes);
  set_row->addStretch();
  set_row->addWidget(countdown_until_);
  set_row->addWidget(set_until);
  countdown_layout->addLayout(set_row);
  auto* run_row = new QHBoxLayout;
  QPushButton* start = button("countdown_start_button", "Start");
  QPushButton* pause = button("countdown_pause_button", "Pause");
  // The escape takes exactly four hex digits, so this is the minus sign U+2212 followed by the
  // digit 1.
  QPushButton* minus = button("countdown_minus_button", QString::fromUtf8("\u22121 min"));
  QPushButton* plus = button("countdown_plus_button", "+1 min");
  QPushButton* clear = button("countdown_clear_button", "Clear");
  for (QPushButton* each : {start, pause, minus, plus, clear}) run_row->addWidget(each);
  countdown_layout->addLayout(run_row);
  layout->addWidget(countdown_box);
  layout->addStretch();
  if (tabs) tabs->addTab(page_, "Crew");

  using Action = CountdownCommand::Action;
  // Adding and removing rows changes the table alone; the tournament learns of it when "Apply
  // casters" is pressed. A redraw before that drops the unapplied rows.
  connect(add, &QPushButton::clicked, this, [this] { casters_->insertRow(casters_->rowCount()); });
  connect(remove, &QPushButton::clicked, this, [this] {
    // The current row is -1 while no cell is current, and then nothing is removed.
    const int row = casters_->currentRow();
    if (row >= 0) casters_->removeRow(row);
  });
  connect(apply, &QPushButton::clicked, this, [this] { apply_casters(); });
  connect(apply_break, &QPushButton::clicked, this, [this] { apply_break_texts(); });
  // The service gets milliseconds: 5 minutes become 5 * 60 * 1000 = 300000.
  connect(set_minutes, &QPushButton::clicked, this,
          [this] { countdown({Action::set_duration, countdown_minutes_->value() * 60LL * 1000}); });
  connect(set_until, &QPushButton::clicked, this, [this] {
    // The next time of day it names: a time already past today is tomorrow's.
    QDateTime end(QDate::currentDate(), countdown_until_->time());
    // The present moment itself also counts as past. One calendar day is added, not 24 hours, so
    // the time of day stays as entered when the clocks change overnight.
    if (end <= QDateTime::currentDateTime()) end = end.addDays(1);
    // The number in a command depends on its action: a moment since the epoch here, a length for
    // set_duration, a signed difference for nudge.
    countdown({Action::set_end, end.toMSecsSinceEpoch()});
  });
  connect(start, &QPushButton::clicked, this, [this] { countdown({Action::start, 0}); });
  connect(pause, &QPushButton::clicked, this, [this] { countdown({Action::pause, 0}); });
  connect(minus, &QPushButton::clicked, this, [this] { countdown({Action::nudge, -60 * 1000}); });
  connect(plus, &QPushButton::clicked, this, [this] { countdown({Action::nudge, 60 * 1000}); });
  connect(clear, &QPushButton::clicked, this, [this] { countdown({Action::clear, 0}); });
  // Qt's default coarse timer may fire some percent early, and the label would then still read the
  // old second.
  countdown_tick_.setTimerType(Qt::PreciseTimer);
  connect(&countdown_tick_, &QTimer::timeout, this, [this] { show_countdown(); });
  show_casters();
  show_countdown();
}

// The page is the button's first parent; adding the button to a box's layout moves it under that
// box.
QPushButton* CrewPanel::button(const char* name, const QString& text) {
  auto* made = new QPushButton(text, page_);
  made->setObjectName(name);
  return made;
}

// Sends the whole table as the new list, in row order. Nothing is filtered here: a blank row goes
// along as a caster with three empty texts.
void CrewPanel::apply_casters() {
  context_.errors.run_guarded([this] {
    std::vector<Caster> casters;
    for (int row = 0; row < casters_->rowCount(); ++row) {
      casters.push_back({cell_text(*casters_, row, 0).toStdString(), cell_text(*casters_, row, 1).toStdString(),
                         cell_text(*casters_, row, 2).toStdString()});
    }
    context_.service.set_casters(casters);
  });
}

void CrewPanel::apply_break_texts() {
  context_.errors.run_guarded([this] {
    context_.service.set_break_texts(break_title_->text().trimmed().toStdString(),
                                     break_message_->text().trimmed().toStdString());
  });
}

void CrewPanel::countdown(const CountdownCommand& command) {
  // Capturing the command by reference is enough, because run_guarded calls the function before it
  // returns.
  context_.errors.run_guarded([this, &command] { context_.service.countdown(command); });
}

void CrewPanel::show(StaleViews stale) {
  // A redraw replaces text that was typed but not yet applied, so changes that do not concern this
  // page have to stop here.
  if (!includes(stale, StaleViews::crew | StaleViews::replaced)) return;
  show_casters();
  break_title_->setText(QString::fromStdString(context_.tournament.crew.break_title));
  break_message_->setText(QString::fromStdString(context_.tournament.crew.break_message));
  show_countdown();
}

void CrewPanel::show_casters() {
  const std::vector<Caster>& casters = context_.tournament.crew.casters;
  // Sets the row count first, since setItem needs an existing row; surplus rows go with their
  // items. The table owns each new item and deletes the one it replaces.
  casters_->setRowCount(static_cast<int>(casters.size()));
  for (int row = 0; row < casters_->rowCount(); ++row) {
    const Caster& caster = casters[static_cast<std::size_t>(row)];
    int column = 0;
    for (const std::string* text : {&caster.name, &caster.handle, &caster.pronouns}) {
      casters_->setItem(row, column++, new QTableWidgetItem(QString::fromStdString(*text)));
    }
  }
}

// The label's text, "mm:ss" as countdown.txt has it; redrawn when its second changes.
void CrewPanel::show_countdown() {
  const Countdown& countdown = context_.tournament.crew.countdown;
  // One reading of the clock serves both the text and the next change, so the two cannot disagree.
  const long long now = now_ms();
  QString text = countdown.set ? QString::fromStdString(countdown.text_at(now)) : QString("off");
  if (countdown.set && !countdown.running) text += " (paused)";
  countdown_text_->setText(text);
  // Zero means that no further change is due, and the timer stops until a later call starts it
  // again.
  const long long next = countdown.next_change_after(now);
  if (next == 0) {
    countdown_tick_.stop();
  } else {
    // Waits one millisecond past the change so that the redraw finds the new text: a change 400 ms
    // away gives 401. Each timeout comes back here and sets the next interval.
    countdown_tick_.start(static_cast<int>(next - now + 1));
  }
}
