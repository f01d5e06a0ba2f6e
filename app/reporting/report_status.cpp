/*
 * Picks one line of text per service: a refusal comes first and hides how many results still wait.
 */
#include "app/reporting/report_status.h"

std::string report_status_text(const ReportStatus& status) {
  if (!status.refusal.empty()) return status.service + " refused a result: " + status.refusal;
  if (status.waiting == 0) return status.service + ": all results sent";
  return status.service + ": " + std::to_string(status.waiting) + (status.waiting == 1 ? " result" : " results") +
         " waiting";
}
