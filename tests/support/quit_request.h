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
