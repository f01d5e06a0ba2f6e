/*
 * Finds an address under which other devices can open the web controller. web_controller_host only
 * chooses among the values it is given, while the two lookups ask Qt for this machine's
 * candidates. Either lookup can come back without a usable address, and the choice then falls
 * through to its next source.
 */
#include "ui/web_controller_address.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QUdpSocket>

namespace {

const char kLoopback[] = "127.0.0.1";

bool is_loopback(const std::string& address) {
  return QHostAddress(QString::fromStdString(address)).isLoopback();
}

}  // namespace

std::string web_controller_host(const std::string& listen_host, const std::string& routed,
                                const std::vector<std::string>& lan_addresses) {
  if (!listen_host.empty() && listen_host != "0.0.0.0") return listen_host;
  // A loopback here may also be how routed_ipv4_address reports a failure, so it is passed over
  // rather than returned.
  if (!routed.empty() && !is_loopback(routed)) return routed;
  for (const std::string& address : lan_addresses) {
    if (!is_loopback(address)) return address;
  }
  return kLoopback;
}

std::vector<std::string> lan_ipv4_addresses() {
  std::vector<std::string> addresses;
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    const auto flags = interface.flags();
    // An interface can be enabled yet have no link, such as an unplugged cable, so both flags are
    // required.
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
  QUdpSocket socket;
  socket.connectToHost(QHostAddress(QStringLiteral("10.255.255.255")), 1);
  // This blocks the caller for at most one second.
  if (!socket.waitForConnected(1000)) return kLoopback;
  const QHostAddress local = socket.localAddress();
  if (local.protocol() != QAbstractSocket::IPv4Protocol) return kLoopback;
  return local.toString().toStdString();
}
