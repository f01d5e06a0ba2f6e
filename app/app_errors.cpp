/*
 * Builds one message from file name and problem, and keeps the cause kind separately.
 */
#include "app/app_errors.h"

TournamentFileError::TournamentFileError(const std::string& filename, const std::string& problem,
                                         std::string cause_kind)
    : ZentrelError("Cannot load the tournament file " + filename + ": " + problem), kind_(std::move(cause_kind)) {}
