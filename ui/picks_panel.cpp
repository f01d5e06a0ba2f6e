/*
 * Builds the picks tab and keeps it in step with the tournament, which it reads directly but
 * changes only through the service. show redraws the parts named by the stale flags: the pool
 * settings below, the match in play above. Commands read their fields first and then go through
 * run, which puts success or refusal in the status line; the import is the exception, since it
 * only fills the pool field and leaves storing to "Apply picks". Blue and red are sides of the
 * screen here, turned into team indexes just before the service is called.
 */
#include "ui/picks_panel.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

#include "app/commands/tournament_service.h"
#include "engine/match_picks_view.h"
#include "engine/pick_refused.h"
#include "engine/tournament.h"
#include "ui/dialogs.h"
#include "ui/error_dialog.h"

namespace {

// Hands back the same pointer with its own type, so a widget can be made, named and stored in one
// expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// The button has no parent yet; it gets one when its row joins a layout that is set on a widget.
QPushButton* button(const QString& text, const char* name) { return named(new QPushButton(text), name); }

// The counterpart of pool_from_text: a pick with a picture becomes "Ace | ace.png", one without is
// the bare name with no bar.
QString pool_text(const PickPool& pool) {
  QStringList lines;
  for (const PoolPick& pick : pool.picks) {
    QString line = QString::fromStdString(pick.name);
    if (!pick.picture.empty()) line += " | " + QString::fromStdString(pick.picture);
    lines << line;
  }
  return lines.join('\n');
}

// Splits each line at its first bar, so a name cannot hold a bar but a picture can: "Ace |
// a|b.png" gives the name "Ace" and the picture "a|b.png". Lines without a name are dropped, blank
// ones and "| ace.png" alike. Duplicates stay, in the order typed.
std::vector<PoolPick> pool_from_text(const QString& text) {
  std::vector<PoolPick> picks;
  for (const QString& line : text.split('\n')) {
    const int bar = line.indexOf('|');
    PoolPick pick{(bar < 0 ? line : line.left(bar)).trimmed().toStdString(),
                  bar < 0 ? std::string() : line.mid(bar + 1).trimmed().toStdString()};
    if (!pick.name.empty()) picks.push_back(std::move(pick));
  }
  return picks;
}

// Refills the box only when the list differs and keeps what the operator has typed. The text is
// saved first because clear empties it and adding items to an empty box selects the first one;
// without the last line a redraw would put that first item in the field.
void set_items(QComboBox* box, const QStringList& items) {
  const QString typed = box->currentText();
  QStringList known;
  for (int index = 0; index < box->count(); ++index) known << box->itemText(index);
  if (known != items) {
    box->clear();
    box->addItems(items);
  }
  if (box->isEditable()) box->setEditText(typed);
}

// An open step is just its action, such as "ban". A taken one names team and choice, as in "ABC
// bans Ace", except the decider, which belongs to no team. A side outside the team list leaves the
// tricode empty instead of reading past the end.
QString step_text(const MatchPicksView::Step& step, const std::vector<Team>& teams) {
  const QString action = QString::fromUtf8(veto_action_name(step.action));
  if (!step.taken) return action;
  const QString choice = QString::fromStdString(step.choice);
  if (step.action == VetoAction::decider) return "decider " + choice;
  const QString team = step.side >= 0 && static_cast<std::size_t>(step.side) < teams.size()
                           ? QString::fromStdString(teams[static_cast<std::size_t>(step.side)].get_tricode())
                           : QString();
  return team + " " + action + "s " + choice;
}

}  // namespace

// Only builds and connects the widgets; the stored values come in with the first call of show.
PicksPanel::PicksPanel(PanelContext context) : context_(std::move(context)) {
  auto* tab = named(new QWidget, "picks_tab");
  auto* layout = new QVBoxLayout(tab);

  auto* match_group = named(new QGroupBox(tr("Match in play")), "match_picks_group");
  auto* match_layout = new QVBoxLayout(match_group);
  next_pick_label_ = named(new QLabel, "next_pick_label");
  match_layout->addWidget(next_pick_label_);
  auto* pick_row = new QHBoxLayout;
  pick_field_ = named(new QComboBox, "pick_field");
  pick_field_->setEditable(true);
  // Enter must not add the typed text to the list: the list has to stay what set_items put there,
  // as that is what it compares with the next time.
  pick_field_->setInsertPolicy(QComboBox::NoInsert);
  auto* set_pick_button = button(tr("Set pick"), "set_pick_button");
  auto* clear_pick_button = button(tr("Clear pick"), "clear_pick_button");
  pick_row->addWidget(pick_field_, 1);
  pick_row->addWidget(set_pick_button);
  pick_row->addWidget(clear_pick_button);
  match_layout->addLayout(pick_row);
  veto_label_ = named(new QLabel, "veto_label");
  veto_label_->setWordWrap(true);
  match_layout->addWidget(veto_label_);
  auto* veto_row = new QHBoxLayout;
  veto_choice_ = named(new QComboBox, "veto_choice");
  veto_choice_->setEditable(true);
  veto_choice_->setInsertPolicy(QComboBox::NoInsert);
  veto_blue_button_ = button(tr("Blue"), "veto_blue_button");
  veto_red_button_ = button(tr("Red"), "veto_red_button");
  veto_decider_button_ = button(tr("Decider"), "veto_decider_button");
  veto_undo_button_ = button(tr("Undo step"), "veto_undo_button");
  veto_row->addWidget(veto_choice_, 1);
  for (QPushButton* each : {veto_blue_button_, veto_red_button_, veto_decider_button_, veto_undo_button_}) {
    veto_row->addWidget(each);
  }
  match_layout->addLayout(veto_row);
  auto* match_veto_row = new QHBoxLayout;
  match_veto_field_ = named(new QLineEdit, "match_veto_field");
  match_veto_field_->setPlaceholderText(tr("The tournament's default"));
  auto* match_veto_button = button(tr("Set this match's veto"), "match_veto_button");
  match_veto_row->addWidget(match_veto_field_, 1);
  match_veto_row->addWidget(match_veto_button);
  match_layout->addLayout(match_veto_row);
  layout->addWidget(match_group);

  auto* pool_group = named(new QGroupBox(tr("Pick pool")), "pick_pool_group");
  auto* form = new QFormLayout(pool_group);
  called_field_ = named(new QLineEdit, "pick_called_field");
  called_field_->setPlaceholderText(tr("Pick"));
  form->addRow(tr("A pick is called"), called_field_);
  pool_field_ = named(new QPlainTextEdit, "pick_pool_field");
  // Tab moves on to the next field instead of typing a tab character into a pick.
  pool_field_->setTabChangesFocus(true);
  pool_field_->setPlaceholderText(tr("One a line: name | picture"));
  form->addRow(tr("Picks"), pool_field_);
  default_veto_field_ = named(new QLineEdit, "default_veto_field");
  default_veto_field_->setPlaceholderText(tr("ban, ban, pick, pick, ban, ban, decider"));
  form->addRow(tr("Default veto"), default_veto_field_);
  auto* pool_buttons = new QHBoxLayout;
  auto* import_button = button(tr("Import list…"), "import_pick_list_button");
  auto* apply_button = button(tr("Apply picks"), "apply_picks_button");
  pool_buttons->addWidget(import_button);
  pool_buttons->addStretch(1);
  pool_buttons->addWidget(apply_button);
  form->addRow(pool_buttons);
  layout->addWidget(pool_group);
  status_label_ = named(new QLabel, "picks_status_label");
  status_label_->setWordWrap(true);
  layout->addWidget(status_label_);
  layout->addStretch(1);

  // The tab widget must already be in the window under this name when the panel is made. It takes
  // over the tab, and with it the fields this class points to.
  context_.window.findChild<QTabWidget*>("panels_tab_widget")->addTab(tab, tr("Picks"));

  const auto on_click = [this](QPushButton* each, std::function<void()> command) {
    connect(each, &QPushButton::clicked, this, std::move(command));
  };
  on_click(set_pick_button, [this] { set_pick(); });
  on_click(clear_pick_button, [this] { clear_pick(); });
  // These are screen sides, not team indexes; veto_step translates them.
  on_click(veto_blue_button_, [this] { veto_step(0); });
  on_click(veto_red_button_, [this] { veto_step(1); });
  on_click(veto_decider_button_, [this] { veto_step(-1); });
  on_click(veto_undo_button_, [this] { undo_veto_step(); });
  on_click(match_veto_button, [this] { set_match_veto(); });
  on_click(import_button, [this] { import_pick_list(); });
  on_click(apply_button, [this] { apply_pick_settings(); });
}

// Settings are in both masks because the pool also fills the choice boxes of the match. Picks and
// the current match are left out of the first one, since redrawing the settings overwrites pool
// text that was typed but not yet applied.
void PicksPanel::show(StaleViews stale) {
  if (includes(stale, StaleViews::settings | StaleViews::replaced)) show_pick_settings();
  if (includes(stale, StaleViews::picks | StaleViews::current_match | StaleViews::settings | StaleViews::replaced)) {
    show_match_picks();
  }
}

void PicksPanel::show_pick_settings() {
  const Tournament& tournament = context_.tournament;
  called_field_->setText(QString::fromStdString(tournament.pick_pool.called));
  pool_field_->setPlainText(pool_text(tournament.pick_pool));
  default_veto_field_->setText(QString::fromStdString(tournament.default_veto));
}

// Works without a match too: picks and teams then stay empty, the labels say so and all four veto
// buttons are off.
void PicksPanel::show_match_picks() {
  const Tournament& tournament = context_.tournament;
  QStringList pool;
  for (const PoolPick& pick : tournament.pick_pool.picks) pool << QString::fromStdString(pick.name);
  // The index may lie outside the schedule, which means no match is in play. With three matches, 0
  // to 2 are in play, while -1 and 3 are not. get_current_match is called only after this test.
  const bool in_play = tournament.current_match >= 0 &&
                       tournament.current_match < static_cast<long long>(tournament.schedule.size());
  std::optional<MatchPicksView> picks;
  std::vector<Team> teams;
  std::string own_veto;
  if (in_play) {
    const Match match = tournament.get_current_match();
    picks = MatchPicksView::of(tournament, match);
    teams = tournament.get_teams_from_ids(match.teams);
    own_veto = match.veto;
  }
  const QString called = QString::fromStdString(tournament.pick_pool.called_or_default());
  const QString next = picks && !picks->next_pick.empty() ? QString::fromStdString(picks->next_pick) : tr("none set");
  next_pick_label_->setText(in_play ? tr("%1 of the next game: %2").arg(called, next) : tr("No match is in play."));
  set_items(pick_field_, pool);

  QStringList steps;
  QStringList left = pool;
  // Points into picks->veto, so it is valid only as long as picks is left alone.
  const MatchPicksView::Step* next_step = nullptr;
  if (picks) {
    for (const MatchPicksView::Step& step : picks->veto) {
      steps << step_text(step, teams);
      // Takes each choice already used off the offered names. With the pool A, B, C and A banned,
      // B and C are left, and the first open step decides which buttons work.
      if (step.taken) left.removeAll(QString::fromStdString(step.choice));
      if (!step.taken && !next_step) next_step = &step;
    }
  }
  veto_label_->setText(steps.isEmpty() ? tr("No veto.") : tr("Veto: ") + steps.join(", "));
  set_items(veto_choice_, left);
  const bool deciding = next_step && next_step->action == VetoAction::decider;
  // A ban or pick needs a team, the decider has none: either the two side buttons are on or the
  // decider button, and none once every step is taken.
  veto_blue_button_->setEnabled(next_step && !deciding);
  veto_red_button_->setEnabled(next_step && !deciding);
  veto_decider_button_->setEnabled(deciding);
  // Looking at the first step is enough because steps are taken from the front.
  veto_undo_button_->setEnabled(picks && !picks->veto.empty() && picks->veto.front().taken);
  // Left empty for a match without its own veto, so the placeholder about the tournament's default
  // shows.
  match_veto_field_->setText(QString::fromStdString(own_veto));
}

// The inner catch has to sit inside run_guarded, or a refusal would end in the error dialog. The
// done text is set only after the command has returned, so a command that throws never reports
// success. Callers capture locals by reference, so the command must not be kept for later.
void PicksPanel::run(const std::function<void()>& command, const QString& done) {
  context_.errors.run_guarded([&] {
    try {
      command();
      status_label_->setText(done);
    } catch (const PickRefused& refused) {
      status_label_->setText(tr("Refused: ") + QString::fromStdString(refused.message()));
    }
  });
}

// The text goes to the service as typed, even if it is not in the pool. An empty field sends the
// same as "Clear pick".
void PicksPanel::set_pick() {
  const std::string pick = pick_field_->currentText().toStdString();
  run([&] { context_.service.set_game_pick(pick); }, tr("Pick set."));
}

void PicksPanel::clear_pick() {
  run([&] { context_.service.set_game_pick(""); }, tr("Pick cleared."));
}

// Turns the screen side into a team index. Unswapped, blue is 0 and red is 1; swapped, blue is 1
// and red is 0. The decider keeps -1, whatever the sides.
void PicksPanel::veto_step(int screen_side) {
  const std::string choice = veto_choice_->currentText().toStdString();
  int side = -1;
  if (screen_side >= 0) {
    const int blue = context_.service.swapped() ? 1 : 0;
    side = screen_side == 0 ? blue : 1 - blue;
  }
  run([&] { context_.service.veto_step(side, choice); }, tr("Veto step taken."));
}

void PicksPanel::undo_veto_step() {
  run([&] { context_.service.undo_veto_step(); }, tr("Veto step taken back."));
}

void PicksPanel::set_match_veto() {
  const std::string format = match_veto_field_->text().toStdString();
  run(
      [&] {
        // Tested inside the command, so that the PickRefused thrown here reaches the status line
        // through run.
        const Tournament& tournament = context_.tournament;
        if (tournament.current_match < 0 ||
            tournament.current_match >= static_cast<long long>(tournament.schedule.size())) {
          throw PickRefused("No match is in play.");
        }
        context_.service.set_match_veto(tournament.get_current_match().id, format);
      },
      tr("This match's veto is set."));
}

// Uses run_guarded directly, as it sets its own status texts. Nothing is stored: the list replaces
// the text of the pool field, and a cancelled dialog or unreadable file leaves that text alone.
void PicksPanel::import_pick_list() {
  context_.errors.run_guarded([this] {
    const QString path = context_.dialogs.open_file_name(&context_.window, tr("Import a pick list"),
                                                         tr("Text files (*.txt);;All files (*)"), QString());
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      status_label_->setText(tr("Cannot read %1: %2").arg(path, file.errorString()));
      return;
    }
    const std::vector<PoolPick> picks = parse_pick_list(file.readAll().toStdString());
    QStringList names;
    // Only the names are taken over, so pictures that stood in the field before are gone from it
    // and must be typed again before applying.
    for (const PoolPick& pick : picks) names << QString::fromStdString(pick.name);
    pool_field_->setPlainText(names.join('\n'));
    status_label_->setText(tr("%n pick(s) read; press \"Apply picks\" to keep them.", nullptr, names.size()));
  });
}

// Sends the pool, the word for a pick and the default veto in one command, so a refusal concerns
// all three together. The pool is read anew from the text, not merged with the stored one.
void PicksPanel::apply_pick_settings() {
  PickPool pool;
  pool.called = called_field_->text().trimmed().toStdString();
  pool.picks = pool_from_text(pool_field_->toPlainText());
  const std::string format = default_veto_field_->text().toStdString();
  run([&] { context_.service.edit_pick_settings(pool, format); }, tr("Picks applied."));
}
