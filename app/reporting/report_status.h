#pragma once

#include <string>

// Where one service's reports stand, as the status bar says it.
struct ReportStatus {
  std::string service;  // the provider's name
  int waiting = 0;
  std::string refusal;  // the newest refused report's reason; empty when none is refused

  bool operator==(const ReportStatus&) const = default;
};

// "start.gg: 2 results waiting", "start.gg: 1 result waiting", "start.gg: all
// results sent", or while a report stays refused "start.gg refused a result: <reason>".
std::string report_status_text(const ReportStatus& status);
