/*
 * Finds the host to show in the link to the web controller. Two functions ask the system for this
 * machine's addresses, one through the routing table and one by walking the interfaces;
 * web_controller_host() only chooses among the values it is given, so it needs no network.
 */
#include "ui/web_controller_address.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char kLoopback[] = "127.0.0.1";

bool is_loopback(const std::string& address) {
  // Covers the whole 127 range and the IPv6 loopback, not just kLoopback; text that does not parse
  // as an address counts as not loopback.
  return QHostAddress(QString::fromStdString(address)).isLoopback();
}

}  // namespace

std::string web_controller_host(const std::string& listen_host, const std::string& routed,
                                const std::vector<std::string>& lan_addresses) {
  if (!listen_host.empty() && listen_host != "0.0.0.0") return listen_host;
  if (!routed.empty() && !is_loopback(routed)) return routed;
  for (const std::string& address : lan_addresses) {
    // The first match wins, so the order of the list decides between several networks.
    if (!is_loopback(address)) return address;
  }
  return kLoopback;
}

std::vector<std::string> lan_ipv4_addresses() {
  std::vector<std::string> addresses;
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    const auto flags = interface.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
        flags.testFlag(QNetworkInterface::IsLoopBack)) {
      continue;
    }
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
      const QHostAddress address = entry.ip();
      if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
        addresses.push_back(address.toString().toStdString());
      }
    }
  }
  return addresses;
}

// A UDP connect sends nothing; it only picks the interface that would route there.
std::string routed_ipv4_address() {
  const int socket_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (socket_fd < 0) return kLoopback;
  std::string address = kLoopback;
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(1);
  ::inet_pton(AF_INET, "10.255.255.255", &remote.sin_addr);
  sockaddr_in local{};
  socklen_t local_length = sizeof(local);
  char text[INET_ADDRSTRLEN] = {};
  // The order matters: connect() makes the kernel choose the local address, getsockname() reads it
  // and inet_ntop() turns it into text. If one step fails, the rest are skipped and the loopback
  // stays.
  if (::connect(socket_fd, reinterpret_cast<const sockaddr*>(&remote), sizeof(remote)) == 0 &&
      ::getsockname(socket_fd, reinterpret_cast<sockaddr*>(&local), &local_length) == 0 &&
      ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof(text)) != nullptr) {
    address = text;
  }
  ::close(socket_fd);
  return address;
}
