#pragma once

// inet_pton(), gethostname() with HOST_NAME_MAX, and the AF_INET constants, from wherever the system keeps them.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#define HOST_NAME_MAX 255  // gethostname's documented longest name
#else
#include <arpa/inet.h>
#include <unistd.h>
#endif
