/*
 * Delivers quit requests with kill; sending and naming both go through signal_of, so the name
 * printed matches the signal sent.
 */
#include "quit_request.h"

#include <signal.h>

#include <cstring>

namespace {

int signal_of(QuitRequest request) {
  switch (request) {
    case QuitRequest::interrupt:
      return SIGINT;
    case QuitRequest::hang_up:
      return SIGHUP;
    // Falls through to the SIGTERM return below.
    case QuitRequest::terminate:
      break;
  }
  return SIGTERM;
}

}  // namespace

bool request_quit(qint64 process_id, QuitRequest request) {
  return ::kill(static_cast<pid_t>(process_id), signal_of(request)) == 0;
}

std::string quit_request_name(QuitRequest request) { return strsignal(signal_of(request)); }

bool end_session_of(qint64) { return false; }
