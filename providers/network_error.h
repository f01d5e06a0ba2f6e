#pragma once

#include <string>

#include "engine/errors.h"

// A service that could not be reached or did not answer in time. The text names
// the host and what failed, never the request's path or query (a provider key
// travels in the query).
class NetworkError : public ZentrelError {
 public:
  explicit NetworkError(const std::string& message) : ZentrelError(message) {}
  std::string kind() const override { return "NetworkError"; }
};

// The operator cancelled the request; nothing it fetched is used.
class RequestCancelled : public ZentrelError {
 public:
  explicit RequestCancelled(const std::string& host) : ZentrelError("The request to " + host + " was cancelled.") {}
  std::string kind() const override { return "RequestCancelled"; }
};
