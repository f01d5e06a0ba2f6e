/*
 * Reads typed whole numbers with one strict parser; the two wrappers differ only in what a failed
 * parse means, zero for points and an exception for numbers that are required.
 */
#include "ui/number_text.h"

#include <QRegularExpression>

#include <charconv>
#include <string>

std::optional<int> parse_whole_number(const QString& text) {
  static const QRegularExpression whole_number(QStringLiteral("^[+-]?[0-9]+$"));
  const QString trimmed = text.trimmed();
  if (!whole_number.match(trimmed).hasMatch()) return std::nullopt;
  // std::from_chars takes a minus sign but no plus, so "+7" is cut to "7" while "-7" goes through
  // unchanged.
  const std::string digits = trimmed.startsWith(QLatin1Char('+')) ? trimmed.mid(1).toStdString()
                                                                  : trimmed.toStdString();
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The pattern sets no limit on length, so "99999999999" gets this far and is turned down here as
  // out of range.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

int points_from_text(const QString& text) { return parse_whole_number(text).value_or(0); }

int whole_number_from_text(const QString& text, const std::string& what) {
  const std::optional<int> value = parse_whole_number(text);
  if (!value) throw NotAWholeNumber(what, text);
  return *value;
}

NotAWholeNumber::NotAWholeNumber(const std::string& what, const QString& text)
    : ZentrelError("The " + what + " \"" + text.toStdString() + "\" is not a whole number.") {}
