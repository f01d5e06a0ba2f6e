/*
 * Both constructors join path and reason into one message; the read error also keeps the reason
 * alone.
 */
#include "base/file_errors.h"

FileReadError::FileReadError(const std::string& path, const std::string& reason_)
    : ZentrelError("Cannot read " + path + ": " + reason_), reason(reason_) {}

FileWriteError::FileWriteError(const std::string& path, const std::string& reason)
    : ZentrelError("Cannot write " + path + ": " + reason) {}
