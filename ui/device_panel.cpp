/*
 * Lists the registry's devices in a table and turns renames, revocations and new tokens into
 * service calls. After the constructor's first fill, changes lead to refresh_soon(), which queues
 * one refresh_list() on the GUI thread and may be called from the registry's callback on another
 * thread. While refresh_list() fills the table, filling_ keeps rename_row() from taking the new
 * items for edits. The two access widgets just carry values: show_settings() puts them in and
 * shown_settings() reads them back.
 */
#include "ui/device_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/access/device_registry.h"
#include "app/commands/tournament_service.h"
#include "ui/dialogs.h"
#include "ui/pairing_dialog.h"

namespace {

// The order must match the header labels and the list of fixed texts in refresh_list(); kColumns
// is the number of columns.
enum Column { kName, kKind, kPaired, kLastUsed, kRevoke, kColumns };

// Zero stands for a time that has not come yet, such as the last use of a device not used so far;
// other values are shown in local time.
QString time_text(std::int64_t ms) {
  if (ms == 0) return "never";
  return QDateTime::fromMSecsSinceEpoch(ms).toString("yyyy-MM-dd HH:mm");
}

// The token in a read-only field to copy, once: closing the box forgets it.
void show_token_once(QWidget* parent, const QString& name, const QString& token) {
  auto* box = new QDialog(parent);
  box->setObjectName("token_dialog");
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowTitle("New token");
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(new QLabel("The token for \"" + name.toHtmlEscaped() +
                                   "\". Copy it now: it is shown only this once. Send it as the header\n"
                                   "Authorization: Bearer <token>",
                               box));
  auto* field = new QLineEdit(token, box);
  field->setObjectName("token_field");
  field->setReadOnly(true);
  // The whole token is selected from the start, so one copy command takes all of it.
  field->selectAll();
  layout->addWidget(field);
  auto* close = new QPushButton("Close", box);
  layout->addWidget(close);
  QObject::connect(close, &QPushButton::clicked, box, &QDialog::accept);
  // Returns at once and does not wait for the box, which is why the box lives on the heap and
  // deletes itself when closed.
  box->show();
}

}  // namespace

DevicePanel::DevicePanel(TournamentService& service, DeviceRegistry& devices, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      service_(service),
      devices_(devices),
      dialogs_(dialogs),
      access_combo_(new QComboBox(this)),
      loopback_checkbox_(new QCheckBox("Let this machine press them without pairing", this)),
      table_(new QTableWidget(0, kColumns, this)) {
  setObjectName("device_panel");
  access_combo_->setObjectName("web_access_combo");
  access_combo_->addItems({"Anyone on the network", "Paired devices only"});
  loopback_checkbox_->setObjectName("web_loopback_checkbox");
  loopback_checkbox_->setToolTip("Requests from this computer itself (local tools, OBS docks) need no token.");
  table_->setObjectName("device_table");
  table_->setHorizontalHeaderLabels({"Name", "Kind", "Paired", "Last used", ""});
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Must follow the call for all columns, which would otherwise set this one back to its contents'
  // width.
  table_->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
  table_->verticalHeader()->hide();
  // Two phones may differ only at the end of their names: a long one is broken, never cut.
  table_->setWordWrap(true);
  table_->setTextElideMode(Qt::ElideNone);
  // The hidden vertical header still decides the row heights; this lets a row grow with a wrapped
  // name.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setMinimumHeight(80);
  auto* pair_button = new QPushButton("Pair a device…", this);
  pair_button->setObjectName("pair_device_button");
  auto* token_button = new QPushButton("New token…", this);
  token_button->setObjectName("new_token_button");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* form = new QFormLayout;
  form->addRow("Who can press the buttons", access_combo_);
  layout->addLayout(form);
  layout->addWidget(loopback_checkbox_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(pair_button);
  buttons->addWidget(token_button);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  layout->addWidget(table_);

  connect(pair_button, &QPushButton::clicked, this, &DevicePanel::open_pairing);
  connect(token_button, &QPushButton::clicked, this, &DevicePanel::make_token);
  connect(table_, &QTableWidget::cellChanged, this, &DevicePanel::rename_row);
  // A phone pairs on a server thread: the list is redrawn on this one.
  devices_.set_on_change([this] { refresh_soon(); });
  // Called directly, as no click or item change is under way yet.
  refresh_list();
}

// The callback is cleared under the registry's lock: none runs past this.
DevicePanel::~DevicePanel() { devices_.set_on_change(nullptr); }

void DevicePanel::show(StaleViews stale) {
  if (includes(stale, StaleViews::devices)) refresh_soon();
}

// Never redrawn inside the click or the item change that caused it: the
// redraw deletes the buttons and items.
void DevicePanel::refresh_soon() {
  // Sets the flag and reads its old value in one step, so when two threads arrive together just
  // one of them queues a redraw.
  if (refresh_queued_.exchange(true)) return;
  QMetaObject::invokeMethod(this, [this] {
    // Cleared before the list is read: a change that arrives during the read queues another
    // redraw. Cleared afterwards, that change could be missed.
    refresh_queued_ = false;
    refresh_list();
    if (pairing_) pairing_->show_code_state();
  }, Qt::QueuedConnection);
}

// Index 1 is "Paired devices only", by the order of the items in the constructor; shown_settings()
// relies on the same order.
void DevicePanel::show_settings(const WebAccessSettings& settings) {
  access_combo_->setCurrentIndex(settings.paired_only ? 1 : 0);
  loopback_checkbox_->setChecked(settings.loopback_allowed);
}

WebAccessSettings DevicePanel::shown_settings() const {
  return {access_combo_->currentIndex() == 1, loopback_checkbox_->isChecked()};
}

void DevicePanel::open_pairing() {
  auto* dialog = new PairingDialog(service_, devices_, controller_url_, this);
  // Deleting the dialog on close also empties the QPointer pairing_, so a later redraw does not
  // call into a dialog that is gone.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  pairing_ = dialog;
  dialog->show();
}

void DevicePanel::make_token() {
  const std::optional<QString> name = dialogs_.text(this, "New token", "Name of the script or button box:");
  // Both a cancelled dialog and a name of blanks end here, before a token is made.
  if (!name || name->trimmed().isEmpty()) return;
  std::string token;
  service_.new_script_token(name->trimmed().toStdString(), &token);
  show_token_once(this, name->trimmed(), QString::fromStdString(token));
}

void DevicePanel::refresh_list() {
  // Placing an item emits cellChanged at once, on this thread; without the flag each redraw would
  // send a rename for every row.
  filling_ = true;
  const std::vector<PairedDevice> list = devices_.devices();
  table_->setRowCount(static_cast<int>(list.size()));
  for (int row = 0; row < static_cast<int>(list.size()); ++row) {
    const PairedDevice& device = list[static_cast<std::size_t>(row)];
    const QString name = QString::fromStdString(device.name);
    auto* name_item = new QTableWidgetItem(name);
    // The device's id travels with the name item, so a rename finds its device even if the
    // registry's order has changed since the redraw.
    name_item->setData(Qt::UserRole, QString::fromStdString(device.id));
    table_->setItem(row, kName, name_item);
    const QStringList fixed = {device.script_token ? "token" : "device", time_text(device.paired_at_ms),
                               time_text(device.last_used_ms)};
    // Kind, paired and last used take entries 0 to 2 of the list. They lose the editable flag,
    // which leaves the name as the text that can be edited.
    for (int column = kKind; column <= kLastUsed; ++column) {
      auto* item = new QTableWidgetItem(fixed[column - kKind]);
      item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      table_->setItem(row, column, item);
    }
    auto* revoke_button = new QPushButton("Revoke", table_);
    revoke_button->setObjectName("revoke_button");
    // The click handler keeps its own copies of id and name, because the list that the device
    // refers to ends with this function.
    const std::string id = device.id;
    connect(revoke_button, &QPushButton::clicked, this, [this, id, name] { revoke(id, name); });
    table_->setCellWidget(row, kRevoke, revoke_button);
  }
  filling_ = false;
}

void DevicePanel::rename_row(int row, int column) {
  if (filling_ || column != kName) return;
  QTableWidgetItem* item = table_->item(row, kName);
  const QString name = item->text().trimmed();
  // An emptied name is not sent; the redraw puts the registry's name back into the cell.
  if (name.isEmpty()) {
    refresh_soon();  // a device keeps a name
    return;
  }
  service_.rename_device(item->data(Qt::UserRole).toString().toStdString(), name.toStdString());
}

// Asked first: a revoked phone must pair again. Once answered it takes effect
// with the device's next request.
void DevicePanel::revoke(const std::string& id, const QString& name) {
  const QString question = "Revoke \"" + name + "\"? It can no longer press the buttons and must pair again.";
  // The question box runs its own event loop, so a queued redraw may move or drop rows meanwhile.
  // The device is therefore known by its id and not by its row.
  if (!dialogs_.question(this, "Revoke", question)) return;
  service_.revoke_device(id);
}
