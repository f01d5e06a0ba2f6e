#pragma once

#include <string>

#include "engine/ordered_map.h"

// One user-facing message of the catalogue.
struct ErrorText {
  std::string title;
  std::string message;
  // The message goes on with a blank and the releases page's address, which is a
  // setting of the installation and so cannot be part of the constant text.
  bool ends_with_releases_url = false;
};

// The catalogue of user-facing messages: code -> title and message (14 rows).
extern const OrderedMap<std::string, ErrorText> ERRORS;

// The row's message as shown, with the releases page filled in where the row asks for it.
std::string catalogue_message(const ErrorText& row, const std::string& releases_url);
