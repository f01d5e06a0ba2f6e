#include "app/app_errors.h"

FileReadError::FileReadError(const std::string& path, const std::string& reason_)
    : ZentrelError("Cannot read " + path + ": " + reason_), reason(reason_) {}

FileWriteError::FileWriteError(const std::string& path, const std::string& reason)
    : ZentrelError("Cannot write " + path + ": " + reason) {}

TournamentFileError::TournamentFileError(const std::string& filename, const std::string& problem,
                                         std::string cause_kind)
    : ZentrelError("Cannot load the tournament file " + filename + ": " + problem), kind_(std::move(cause_kind)) {}
