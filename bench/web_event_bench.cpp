// The live events and the cost of connections, in process:
//  - from a web win (GET /win/team1 sent) to its "match" event arriving at each
//    of 100 subscribers, over 200 wins: p50, p99, max;
//  - resident memory per idle connection (500 held) and per subscriber (200).
// The store's side (tournament service and pipeline) runs on the main thread;
// the pipeline publishes the events through the same observer main() adds.
// ZENTREL_BENCH_IO_THREADS sets the server's I/O threads (to compare 1 and 2).
// Not a Google Benchmark: scripts/bench-web.sh runs it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>

#include "program/live_events.h"
#include "web/event_hub.h"
#include "web_bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// The socket is left blocking and belongs to the caller, who closes it. If socket() fails, fd is
// already -1: the connect is skipped and -1 is returned.
int connect_to(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// With MSG_NOSIGNAL, a send on a connection the server has closed fails with an error instead of
// raising SIGPIPE, which would end the whole benchmark.
void send_text(int fd, const std::string& text) {
  [[maybe_unused]] const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

// The second field of statm is the resident page count. It covers the whole process, so the client
// side's own buffers are counted along with the server's.
long resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// Reads every subscriber until each has seen `count` more "match" events
// (or 5 s pass); returns when each saw its first of them.
std::vector<Clock::time_point> await_match_events(std::vector<int>& fds, std::vector<std::string>& pending) {
  // An entry left at the default time_point means no event arrived; the caller tests for exactly
  // that value.
  std::vector<Clock::time_point> arrived(fds.size());
  std::vector<bool> done(fds.size(), false);
  std::size_t left = fds.size();
  const auto until = Clock::now() + std::chrono::seconds(5);
  while (left > 0 && Clock::now() < until) {
    // Built in the order of `fds`, so polled[i] belongs to fds[i] and pending[i]. The 50 ms
    // timeout brings the loop back to check the deadline.
    std::vector<pollfd> polled;
    for (const int fd : fds) polled.push_back({fd, POLLIN, 0});
    ::poll(polled.data(), polled.size(), 50);
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if ((polled[i].revents & POLLIN) == 0) continue;
      char buffer[65536];
      const ssize_t n = ::recv(fds[i], buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0) continue;
      pending[i].append(buffer, static_cast<std::size_t>(n));
      std::size_t end;
      // A blank line ends an event; a partial one stays in `pending` for the next read or call.
      // The HTTP head ends in "\r\n\r\n", which holds no "\n\n", so it is erased together with the
      // first event.
      while ((end = pending[i].find("\n\n")) != std::string::npos) {
        const bool match = pending[i].compare(0, end, "event: match") == 0 ||
                           pending[i].substr(0, end).find("\nevent: match\n") != std::string::npos;
        pending[i].erase(0, end + 2);
        // Further match events in the same wait are consumed but neither move the time nor lower
        // `left` twice.
        if (match && !done[i]) {
          done[i] = true;
          arrived[i] = Clock::now();
          --left;
        }
      }
    }
  }
  return arrived;
}

// `values` must not be empty, or size() - 1 wraps around. With 200 values, 0.5 picks index 100,
// and 1.0 gives 200, which is clamped to 199, the maximum.
double percentile(std::vector<double> values, double part) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(values.size() * part))];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const auto root = std::filesystem::temp_directory_path() / ("zentrel-web-events-" + std::to_string(::getpid()));
  auto filled = std::make_unique<Tournament>();
  web_bench::fill_tournament(*filled, root, 32, 128, 1024, 0);
  web_bench::StoreSide store(std::move(filled), false);
  Tournament& tournament = store.tournament();
  ControlState& control = store.control();
  ListenAddress address;
  address.host = "127.0.0.1";
  address.port = 0;
  ServerLimits limits;
  if (const char* threads = std::getenv("ZENTREL_BENCH_IO_THREADS")) limits.io_threads = std::strtoul(threads, nullptr, 10);
  WebServerThread server(tournament, control, store.commands(), Logger(), ZENTREL_SOURCE_DIR, address, {}, nullptr, limits);
  follow_with_live_events(store.pipeline(), server.events());
  std::string error;
  if (!server.bind(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  server.start();
  const int port = server.port();
  int status = 0;

  std::thread measuring([&] {
    // Memory: idle connections, then subscribers.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long base = resident_bytes();
    std::vector<int> idle;
    for (int i = 0; i < 500; ++i) idle.push_back(connect_to(port));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long with_idle = resident_bytes();
    for (const int fd : idle) ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::vector<int> subscribers;
    std::vector<std::string> pending;
    const long before_subscribers = resident_bytes();
    for (int i = 0; i < 200; ++i) {
      subscribers.push_back(connect_to(port));
      pending.emplace_back();
      send_text(subscribers.back(), "GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    await_match_events(subscribers, pending);  // the present state
    const long with_subscribers = resident_bytes();
    std::printf("memory: %.1f KiB per idle connection (500 held), %.1f KiB per subscriber (200 open)\n",
                (with_idle - base) / 500.0 / 1024, (with_subscribers - before_subscribers) / 200.0 / 1024);
    std::fflush(stdout);
    while (subscribers.size() > 100) {
      ::close(subscribers.back());
      subscribers.pop_back();
      pending.pop_back();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (std::size_t i = 0; i < subscribers.size(); ++i) {
      char sink[65536];
      while (::recv(subscribers[i], sink, sizeof sink, MSG_DONTWAIT) > 0) {
      }
      pending[i].clear();
    }

    // Win to event, 100 subscribers.
    std::vector<double> latencies;
    int missing = 0;
    for (int round = 0; round < 200; ++round) {
      const int command = connect_to(port);  // a phone's tap: one request on its own connection
      const auto sent = Clock::now();
      send_text(command, "GET /win/team1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
      const std::vector<Clock::time_point> arrived = await_match_events(subscribers, pending);
      for (const auto& at : arrived) {
        if (at == Clock::time_point()) {
          ++missing;
        } else {
          latencies.push_back(std::chrono::duration<double, std::milli>(at - sent).count());
        }
      }
      ::close(command);
    }
    if (latencies.empty()) {
      std::printf("win to match event: no event arrived\n");
      status = 1;
    } else {
      std::printf("win to match event at each of %zu subscribers, 200 wins: p50 %.2f ms, p99 %.2f ms, max %.2f ms, "
                  "%d missing\n",
                  subscribers.size(), percentile(latencies, 0.5), percentile(latencies, 0.99),
                  percentile(latencies, 1.0), missing);
      if (missing > 0) status = 1;
    }
    std::fflush(stdout);
    for (const int fd : subscribers) ::close(fd);
    QMetaObject::invokeMethod(&app, [&app] { app.quit(); }, Qt::QueuedConnection);
  });
  app.exec();
  measuring.join();
  server.stop();
  std::filesystem::remove_all(root);
  return status;
}
