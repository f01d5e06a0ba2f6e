#pragma once

#include <QtGlobal>

#include <string>

// Asks a running Zentrel to quit the clean way. On POSIX it sends the signal;
// on Windows, which has no signals between processes, it sets the program's
// named quit event (its counterpart of them all).
enum class QuitRequest { terminate, interrupt, hang_up };

// False when the request could not be delivered.
bool request_quit(qint64 process_id, QuitRequest request = QuitRequest::terminate);
std::string quit_request_name(QuitRequest request);

// Ends the session for the process as Windows does at log-off and shut-down:
// WM_QUERYENDSESSION, then WM_ENDSESSION to each of its top-level windows, then
// the process is ended as soon as they have returned. False when it has no
// window to tell, and always on POSIX, whose session's end is SIGTERM.
bool end_session_of(qint64 process_id);
