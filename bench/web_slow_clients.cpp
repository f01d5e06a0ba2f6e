// A normal client of the web controller while others misbehave: holds IDLE
// connections that never send a byte, SLOW clients that send one header line
// a second and never finish, and READERS that pipeline 50 GET
// /tournament/status and read one byte a second (all reconnect whenever the
// server closes them), and meanwhile times a fresh GET /match/current every
// 100 ms.
// Not a Google Benchmark: scripts/bench-web.sh runs it against web_route_server.
// Usage: web_slow_clients PORT [IDLE SLOW SECONDS [READERS]]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int connect_to(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool send_all(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// One misbehaving connection; reopened whenever the server closes it.
struct Holder {
  int fd = -1;
  bool slow = false;
  bool reader = false;
  int lines_sent = 0;
};

struct HolderCounts {
  std::atomic<long> opened{0};
  std::atomic<long> closed_by_server{0};
  std::atomic<bool> all_open{false};
};

void open_holder(Holder& holder, int port, HolderCounts& counts) {
  holder.fd = connect_to(port);
  holder.lines_sent = 0;
  if (holder.fd < 0) return;
  ++counts.opened;
  if (holder.slow) send_all(holder.fd, "GET /match/current HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  if (holder.reader) {
    const int small = 4096;
    ::setsockopt(holder.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    std::string pipelined;
    for (int i = 0; i < 50; ++i) pipelined += "GET /tournament/status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    send_all(holder.fd, pipelined);
  }
}

// Keeps the holders open until `stop`; a slow holder adds a header line each second.
void hold(std::vector<Holder>& holders, int port, HolderCounts& counts, const std::atomic<bool>& stop) {
  for (Holder& holder : holders) open_holder(holder, port, counts);
  counts.all_open = true;
  auto next_line = Clock::now() + std::chrono::seconds(1);
  while (!stop) {
    std::vector<pollfd> polled;
    // A reader's socket is always readable (it takes a byte a second): polling
    // it would make this loop spin and take the CPU from the server it measures.
    for (const Holder& holder : holders) polled.push_back({holder.reader ? -1 : holder.fd, POLLIN, 0});
    ::poll(polled.data(), polled.size(), 50);
    for (std::size_t i = 0; i < holders.size(); ++i) {
      Holder& holder = holders[i];
      if (holder.fd < 0) {
        open_holder(holder, port, counts);
        continue;
      }
      if (polled[i].revents == 0 || holder.reader) continue;
      char sink[4096];
      if (::recv(holder.fd, sink, sizeof sink, MSG_DONTWAIT) <= 0) {  // closed, or a refusal then closed
        ::close(holder.fd);
        ++counts.closed_by_server;
        open_holder(holder, port, counts);
      }
    }
    if (Clock::now() >= next_line) {
      next_line += std::chrono::seconds(1);
      for (Holder& holder : holders) {
        if (holder.slow && holder.fd >= 0) {
          send_all(holder.fd, "X-Slow-" + std::to_string(holder.lines_sent++) + ": still typing\r\n");
        }
        char byte;
        if (holder.reader && holder.fd >= 0 && ::recv(holder.fd, &byte, 1, MSG_DONTWAIT) == 0) {
          ::close(holder.fd);
          ++counts.closed_by_server;
          open_holder(holder, port, counts);
        }
      }
    }
  }
  for (Holder& holder : holders) {
    if (holder.fd >= 0) ::close(holder.fd);
  }
}

// A fresh connection, one GET, the whole reply; milliseconds, or -1 when no
// complete 200 reply came within 5 s.
double probe(int port) {
  const auto start = Clock::now();
  const int fd = connect_to(port);
  if (fd < 0) return -1;
  timeval limit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::string reply;
  bool ok = send_all(fd, "GET /match/current HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  char buffer[16384];
  while (ok) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const std::size_t head_end = reply.find("\r\n\r\n");
  if (reply.rfind("HTTP/1.1 200", 0) != 0 || head_end == std::string::npos) return -1;
  const std::size_t length_at = reply.find("Content-Length: ");
  if (length_at == std::string::npos || length_at > head_end) return -1;
  const std::size_t length = std::strtoul(reply.c_str() + length_at + 16, nullptr, 10);
  return reply.size() - head_end - 4 == length ? elapsed : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: web_slow_clients PORT [IDLE SLOW SECONDS [READERS]]\n");
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const int idle = argc >= 5 ? std::atoi(argv[2]) : 200;
  const int slow = argc >= 5 ? std::atoi(argv[3]) : 50;
  const int seconds = argc >= 5 ? std::atoi(argv[4]) : 10;
  const int readers = argc == 6 ? std::atoi(argv[5]) : 0;

  std::vector<Holder> holders(static_cast<std::size_t>(idle + slow + readers));
  for (int i = 0; i < slow; ++i) holders[static_cast<std::size_t>(i)].slow = true;
  for (int i = slow; i < slow + readers; ++i) holders[static_cast<std::size_t>(i)].reader = true;
  HolderCounts counts;
  std::atomic<bool> stop{false};
  std::thread holder_thread([&] { hold(holders, port, counts, stop); });
  const auto opening = Clock::now();
  while (!counts.all_open) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const double opening_ms = std::chrono::duration<double, std::milli>(Clock::now() - opening).count();
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the slow ones have sent a line more

  std::vector<double> answered;
  int failed = 0;
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    const double ms = probe(port);
    if (ms < 0) {
      ++failed;
    } else {
      answered.push_back(ms);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  stop = true;
  holder_thread.join();

  std::sort(answered.begin(), answered.end());
  const long within = std::count_if(answered.begin(), answered.end(), [](double ms) { return ms <= 1000; });
  const std::size_t probes = answered.size() + static_cast<std::size_t>(failed);
  std::printf("%d idle + %d slow-header + %d slow-reader connections held, %d s: %ld of %zu probes answered within 1 s",
              idle, slow, readers, seconds, within, probes);
  if (!answered.empty()) {
    std::printf(" (p50 %.1f ms, p99 %.1f ms, max %.1f ms)", answered[answered.size() / 2],
                answered[std::min(answered.size() - 1, answered.size() * 99 / 100)], answered.back());
  }
  std::printf("; holders opened in %.0f ms, %ld holder connections opened, %ld closed by the server\n", opening_ms,
              counts.opened.load(), counts.closed_by_server.load());
  return within == static_cast<long>(probes) ? 0 : 1;
}
