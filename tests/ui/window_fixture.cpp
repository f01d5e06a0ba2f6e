/*
 * Gives each window test its own temporary data folder, core, store and log, and the helpers to
 * fill the store and read back what the window wrote. The constructor builds the core, SetUp()
 * then copies the resources, opens the log and sets up the tournament, and the test body calls
 * open_window() when its store is ready. open_window() returns only after background work and
 * label passes have ended, so tests see a settled window. The window uses the core's parts by
 * reference, which is why TearDown() destroys it first.
 */
#include "window_fixture.h"

#include "base/logger.h"
#include "app/persistence/tournament_setup.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Binary mode keeps the line ends as they are on disk. A missing file gives an empty string, the
// same as an empty one; label_exists() tells the two apart.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

// Runs while `core_` is still being built, so it may use only members declared before it, here the
// data folder.
Config WindowTest::starting_config() const {
  const std::filesystem::path data = folder();
  Json values = Json::object();
  values["openfile"] = (data / "default-tournament.json").string();
  values["use_challonge"] = false;
  values["challonge_id"] = false;
  values["challonge_api_key"] = nullptr;
  values["version"] = "0.4";
  values["auto-write-changes-to-stream"] = true;
  return config_from_json(folder(), values);
}

// Uses the test's current settings and the same log, so what the second run logs also shows up in
// log_lines().
std::unique_ptr<Core> WindowTest::restarted_core(Config config, bool keep_recovery) const {
  CoreOptions options = CoreOptions::store_only(folder());
  options.config = std::move(config);
  options.settings = settings_;
  options.logger = log_;
  options.keep_recovery = keep_recovery;
  return std::make_unique<Core>(std::move(options));
}

namespace {

CoreOptions window_core_options(const std::string& folder, Config config, const Logger& log,
                                LabelFileReplace replace_labels = {}) {
  CoreOptions options = CoreOptions::store_only(folder);
  options.config = std::move(config);
  options.logger = log;
  options.keep_devices = true;
  options.replace_labels = std::move(replace_labels);
  return options;
}

}  // namespace

// The data folder exists before the core: it is the first member.
WindowTest::WindowTest() : WindowTest(LabelFileReplace()) {}

// `log_` and the data folder are declared before `core_` and so are ready for this call.
// `settings_` refers into the core and can be filled only in the body, which is still ahead of any
// window.
WindowTest::WindowTest(LabelFileReplace replace_labels)
    : core_(window_core_options(folder(), starting_config(), log_, std::move(replace_labels))) {
  settings_.project_url = "https://zentrel.example/project";
  settings_.releases_url = "https://zentrel.example/releases";
  settings_.version_url = "";  // no update check
}

void WindowTest::SetUp() {
  // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs without its
  // folder.
  ASSERT_TRUE(data_dir_.isValid());
  const std::filesystem::path data = folder();
  std::filesystem::copy(std::filesystem::path(ZENTREL_SOURCE_DIR) / "static", data / "static",
                        std::filesystem::copy_options::recursive);
  // The folder has to be there before the log file is opened in it.
  std::filesystem::create_directories(data / "logs");
  log_file_.open((data / "logs" / "zentrel.log").string());
  setup(tournament_, folder());
}

void WindowTest::TearDown() {
  // The window goes while the log is still open, as it may log until its end.
  window_.reset();
  log_file_.close();
}

Ui& WindowTest::construct_window() {
  // On a second call the new window is built before the old one is destroyed, so for a moment both
  // use the same store.
  window_ = std::make_unique<Ui>(*config_, tournament_, settings_, folder(), dialogs_,
                                 *service_, *pipeline_, label_passes_, log_);
  return *window_;
}

Ui& WindowTest::open_window() {
  construct_window().setup();
  finish_background_work();
  window_->wait_for_label_passes();
  return *window_;
}

// Sleeps until an event arrives instead of spinning, and returns at once without a window. There
// is no time limit: work that never ends hangs the test.
void WindowTest::finish_background_work() {
  while (window_ && window_->background_work_running()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

std::string WindowTest::add_team(const std::string& name, const std::string& tricode, const std::string& id) {
  Team team;
  // Only generated ids use the counter: a team without an id, one given "larks" and another
  // without give "t1", "larks" and "t2".
  team.id = id.empty() ? "t" + std::to_string(next_team_++) : id;
  team.name = name;
  team.tricode = tricode;
  return tournament_.add_team(team);
}

std::string WindowTest::add_match(const std::string& first_team, const std::string& second_team, int best_of) {
  Match match;
  match.teams = {first_team, second_team};
  match.best_of = best_of;
  tournament_.add_match(match);
  return match.id;
}

std::string WindowTest::folder() const { return data_dir_.path().toStdString(); }

std::string WindowTest::label_file(const std::string& name) {
  if (window_) window_->wait_for_label_passes();
  return read_file(folder() + "/streamlabels/" + name);
}

bool WindowTest::label_exists(const std::string& name) {
  if (window_) window_->wait_for_label_passes();
  return std::filesystem::exists(folder() + "/streamlabels/" + name);
}

std::vector<std::string> WindowTest::log_lines() const {
  std::vector<std::string> lines;
  std::istringstream in(read_file(folder() + "/logs/zentrel.log"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> WindowTest::error_log_lines() const {
  std::vector<std::string> errors;
  for (const std::string& line : log_lines()) {
    // rfind() with position 0 looks at the start of the line only, so the same words further
    // inside a message do not count.
    if (line.rfind("zentrel_main - ERROR - ", 0) == 0) errors.push_back(line);
  }
  return errors;
}

void WindowTest::replace_in_form(const std::string& from, const std::string& to) {
  const std::string path = folder() + "/static/form.ui";
  std::string form = read_file(path);
  const auto at = form.find(from);
  // Fatal only for this helper: the file stays as it was, but the calling test goes on with a
  // failure noted. Only the first place where `from` occurs is replaced.
  ASSERT_NE(at, std::string::npos) << from;
  form.replace(at, from.size(), to);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << form;
}

QStringList WindowTest::row_texts(const QListWidget* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
  return texts;
}

FormWidgets form_of(QWidget& window) { return FormWidgets::find_in(&window); }

QAction* import_entry(QWidget& window, const std::string& id) {
  auto* entry = window.findChild<QAction*>(QString::fromStdString("import_" + id));
  // Throws so that no caller gets a null pointer; GoogleTest reports the exception as a failed
  // test.
  if (entry == nullptr) throw std::runtime_error("the window has no import entry " + id);
  return entry;
}

// QString::replace() works in place, hence the copy.
QString shown_text(const QPushButton* button) { return QString(button->text()).replace('\n', ' '); }

QStringList WindowTest::item_texts(const QComboBox* combo_box) {
  QStringList texts;
  for (int index = 0; index < combo_box->count(); ++index) texts << combo_box->itemText(index);
  return texts;
}
