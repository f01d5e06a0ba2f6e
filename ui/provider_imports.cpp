#include "ui/ui.h"

#include "app/config.h"
#include "app/install_settings.h"
#include "base/logger.h"
#include "app/provider_key.h"
#include "app/tournament_service.h"
#include "engine/errors.h"
#include "engine/tournament.h"
#include "providers/challonge.h"
#include "providers/faceit.h"
#include "ui/busy_indicator.h"
#include "ui/dialogs.h"

#include <QStatusBar>

namespace {

// The operator's tournament code; nothing when the dialog was cancelled or left empty.
std::optional<std::string> asked_code(Dialogs& dialogs, QWidget* parent, const QString& title,
                                      const QString& web_domain) {
  const std::optional<QString> code = dialogs.text(parent, title, "Paste " + web_domain + " tournament code");
  if (!code || code->isEmpty()) return std::nullopt;
  return code->toStdString();
}

std::optional<std::string> challonge_api_key(const Json& values) {
  const auto key = values.find("challonge_api_key");
  if (key == values.end() || !key->is_string() || key->get<std::string>().empty()) return std::nullopt;
  return key->get<std::string>();
}

}  // namespace

// The requests run on the GUI thread; the window shows it is busy until they end.
// Importing replaces the tournament but not "openfile": a later Save writes the
// import over the file opened before.
void Ui::open_challonge() {
  guarded([this] {
    const std::optional<std::string> api_key = challonge_api_key(config.values());
    if (!api_key) {
      log_.warning("Open from Challonge: no Challonge API key is set.");
      dialogs_.warning(this, "No Challonge API key",
                       QString::fromStdString("Importing from Challonge needs a Challonge API key, and none is "
                                              "set.\n\n" + challonge_key_places(config)));
      return;
    }
    const std::optional<std::string> code = asked_code(dialogs_, this, "Challonge Tournament ID", "challonge.com");
    if (!code) return;
    ChallongeLoad load;
    Json poll;
    {
      BusyIndicator busy(statusBar(), "Importing the tournament from Challonge…");
      poll = poll_challonge(*code, *api_key, settings_.challonge_api, import_timeouts);
      if (poll.at("matches").size() < 2 || poll.at("participants").size() < 2) {
        throw TournamentProviderFail("load", "challonge", *code);
      }
    }
    service_.replace([&](Tournament& store) { load = load_from_challonge(store, poll, label_writer_, log_); },
                     [&](Config& imported) {
                       Json& values = imported.values();
                       values["use_challonge"] = true;
                       values["challonge_id"] = *code;
                     });
    show_error("CHALLONGE_WARNING", nullptr,
               load.complete ? std::nullopt : std::optional<std::string>(load.stop_reason));
  });
}

void Ui::open_faceit() {
  guarded([this] {
    const std::optional<std::string> code = asked_code(dialogs_, this, "FACEIT Tournament ID", "faceit.com");
    if (!code) return;
    FaceitPoll poll;
    {
      BusyIndicator busy(statusBar(), "Importing the championship from FACEIT…");
      poll = poll_faceit(*code, settings_.faceit_api, import_timeouts);
      // The load takes every match of the poll, so a poll without one would leave
      // nothing to play: refused before the tournament changes.
      if (poll.matches.empty()) throw TournamentProviderFail("load", "faceit", *code);
    }
    service_.replace([&poll](Tournament& store) { load_from_faceit(store, poll); },
                     [&code](Config& imported) {
                       Json& values = imported.values();
                       values["use_faceit"] = true;
                       values["faceit_id"] = *code;
                       values["tournament_provider"] = "faceit";
                     });
  });
}
