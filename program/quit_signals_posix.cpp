/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call of the quit callback from the Qt event loop. The
 * handler only writes a byte to a non-blocking pipe, since little else may run inside a signal
 * handler. A socket notifier wakes on the read end, and on_readable empties the pipe before it
 * calls quit_, so signals that arrive together ask once.
 */
#include "program/quit_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

const int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
int pipe_ends[2] = {-1, -1};

extern "C" void write_to_pipe(int number) {
  const unsigned char byte = static_cast<unsigned char>(number);
  // write() may change errno, which the interrupted code might be about to read.
  const int saved = errno;
  [[maybe_unused]] const ssize_t written = ::write(pipe_ends[1], &byte, 1);
  errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> quit, QObject* parent) : QObject(parent), quit_(std::move(quit)) {
  if (::pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe for the quit signals");
  auto* notifier = new QSocketNotifier(pipe_ends[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this] { on_readable(); });
  notifier_ = notifier;
  struct sigaction action {};
  action.sa_handler = write_to_pipe;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : kQuitSignals) ::sigaction(number, &action, nullptr);
}

QuitSignals::~QuitSignals() {
  // The handlers go first, so that none writes to a closed descriptor.
  for (const int number : kQuitSignals) std::signal(number, SIG_DFL);
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  pipe_ends[0] = pipe_ends[1] = -1;
}

void QuitSignals::saved() {}

void QuitSignals::on_readable() {
  unsigned char byte = 0;
  while (::read(pipe_ends[0], &byte, 1) == 1) {
  }
  quit_();
}
