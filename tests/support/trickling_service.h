#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_sockets.h"

// A service that answers slowly on 127.0.0.1: for every connection it reads the
// request head, sends `at_once` whole, then `trickled` one byte per `interval`,
// then keeps the connection open, silent, until stopped. Each byte arrives well
// inside any read time-out, so only a deadline for the whole request ends it.
// The destructor stops at once and joins.
class TricklingService {
 public:
  TricklingService(std::string at_once, std::string trickled, std::chrono::milliseconds interval);
  ~TricklingService();
  TricklingService(const TricklingService&) = delete;
  TricklingService& operator=(const TricklingService&) = delete;

  int port() const { return port_; }
  std::string base_url() const;  // "http://127.0.0.1:PORT"

 private:
  void accept_connections();
  void answer(TestSocket connection);
  // Waits `duration` unless stopped meanwhile; false once stopped.
  bool pause(std::chrono::milliseconds duration);

  std::string at_once_;
  std::string trickled_;
  std::chrono::milliseconds interval_;
  TestSocket listener_ = no_test_socket;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable stopping_;
  bool stopped_ = false;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};
