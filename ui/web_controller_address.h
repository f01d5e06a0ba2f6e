#pragma once

#include <string>
#include <vector>

// The host to put in the window's link to the web controller, which listens on
// `listen_host`: that host itself when the server listens on one address; for a
// server on every interface ("0.0.0.0"), the address the machine uses towards
// the local network (`routed`) unless that is the loopback, else the first of
// the machine's other addresses (`lan_addresses`), and the loopback only when
// the machine has nothing else.
std::string web_controller_host(const std::string& listen_host, const std::string& routed,
                                const std::vector<std::string>& lan_addresses);

// This machine's IPv4 addresses on interfaces that are up, loopback left out.
std::vector<std::string> lan_ipv4_addresses();

// The local IPv4 address of the interface that routes towards the local network;
// "127.0.0.1" on any failure.
std::string routed_ipv4_address();

// The window's web controller link carries the address it shows
// ("http://host:port") as this property, empty while the controller is not running.
inline constexpr char kWebControllerUrlProperty[] = "web_controller_url";
