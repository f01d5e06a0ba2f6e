#pragma once

#include "engine/errors.h"

#include <QString>

#include <optional>

// Whole numbers typed or chosen in the window.

// A decimal whole number with an optional sign, white space around it allowed;
// nullopt for anything else, including a number outside the range of int.
std::optional<int> parse_whole_number(const QString& text);

// A team's starting points: text that is empty or not a whole number counts as 0.
int points_from_text(const QString& text);

// A best-of count or other number the window cannot do without; throws NotAWholeNumber.
int whole_number_from_text(const QString& text, const std::string& what);

class NotAWholeNumber : public ZentrelError {
 public:
  NotAWholeNumber(const std::string& what, const QString& text);
  std::string kind() const override { return "NotAWholeNumber"; }
};
