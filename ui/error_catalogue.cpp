/*
 * Builds the table of user-facing messages once, before main runs, and turns a row into the text
 * shown. Callers name a message by its code; ErrorDialog::compose looks the code up in ERRORS and
 * passes the row it finds to catalogue_message, which adds the releases address where the row asks
 * for it. The table is constant from then on.
 */
#include "ui/error_catalogue.h"

namespace {

// Codes are plain strings matched at run time: one renamed here but not at its callers still
// compiles, and the dialog then shows BAD_UNKNOWN instead.
OrderedMap<std::string, ErrorText> build_catalogue() {
  OrderedMap<std::string, ErrorText> rows;
  rows.set("UNKNOWN", {"Unexpected error!", "ZENTREL encountered an error, and could not determine why."});
  // compose falls back to this row for a code without a row, so the row itself must stay.
  rows.set("BAD_UNKNOWN",
           {"Unexpected error!",
            "ZENTREL encountered an error. Additionally, the error code it tried to display is not valid."});
  rows.set("CHALLONGE_LOAD_FAIL",
           {"Challonge load error!", "The challonge tournament could not be loaded. Please check your code."});
  rows.set("CHALLONGE_PARSE_FAIL",
           {"Challonge parse error!",
            "The challonge tournament loaded, but ZENTREL couldn't parse it. Check the tournament page is working "
            "properly, or report this error. ZENTREL may need to update its challonge module."});
  rows.set("SAVE_FILE_ERROR",
           {"Could not load from file!",
            "The file you selected could not be loaded. It might be the wrong file, or have been saved in an old "
            "version of ZENTREL."});
  rows.set("SAVE_FILE_MISSING",
           {"Could not load from file!",
            "The default tournament configuration file could not be found. Loading empty tournament."});
  // Not a failure: the import panel shows this after a Challonge import has been taken over.
  rows.set("CHALLONGE_WARNING",
           {"Please read!",
            "Challonge does NOT tell us how many games are in a match. Incomplete matches will be assigned the "
            "default, please be sure your default best-of is set correctly, or adjust them by hand."});
  rows.set("FACEIT_LOAD_FAIL",
           {"FACEIT load error!",
            "Something went wrong trying to load data from FACEIT. Please try again later, or send us a copy of "
            "your log file if the error persists."});
  rows.set("REARRANGE_MIXED_FINISH_STATE",
           {"Can't swap mixed match states!",
            "Cannot swap a match that's finished with one that's not, or one that's in progress with one that's "
            "not started. Consider undoing your results first."});
  // The closing true sets ends_with_releases_url, so the text may stop at "available at":
  // catalogue_message supplies the rest.
  rows.set("CLIENT_OUT_OF_DATE",
           {"New Update Available!",
            "Get new features, bugfixes, and more in our latest update, available at", true});
  rows.set("CANT_USE_TBD_HERE",
           {"TBD team not allowed.",
            "Can't set a match that's already happened or is in progress to contain a TBD team."});
  rows.set("SAME_TEAM_BOTH_SIDES", {"Team vs itself?", "A team can't play against itself."});
  rows.set("BACKEND_ERROR",
           {"Backend error.",
            "The tournament engine experienced an error processing your request. Please check the log file for "
            "details, and consider reloading the program."});
  rows.set("FACEIT_STATUS",
           {"Tournament Error.",
            "Loaded teams, but unable to load matches from FACEIT. There may not be any configured, or the "
            "tournament setup may be incomplete."});
  return rows;
}

}  // namespace

// Initialised at run time, so the static initialisers of other source files must not read it:
// their order relative to this one is not fixed.
const OrderedMap<std::string, ErrorText> ERRORS = build_catalogue();

std::string catalogue_message(const ErrorText& row, const std::string& releases_url) {
  if (!row.ends_with_releases_url) return row.message;
  return row.message + " " + releases_url;
}
