#pragma once

#include <array>
#include <chrono>
#include <string>
#include <vector>

// One message for a bracket service about one match of an imported tournament,
// as the outbox keeps it until the service confirmed it.
struct ResultReport {
  enum class Kind {
    result,  // the match's final result
    reopen,  // take back the result the service holds (start.gg resetSet, Challonge reopen)
  };
  Kind kind = Kind::result;
  std::string match_id;              // the service's id of the match, as the import gave it
  std::array<std::string, 2> teams;  // the service's ids of the two sides, in the match's order
  std::string winner;                // result: one of `teams`
  std::vector<std::string> game_winners;  // result: each game's winner, in the order played

  bool operator==(const ResultReport&) const = default;
};

// What the service made of one report.
struct ReportReply {
  enum class Outcome {
    confirmed,  // the service took it
    retry,      // not reached, timed out, 5xx or a rate-limit refusal: send it again later
    refused,    // a refusal that sending again cannot mend (unknown match, 401/403, ...)
  };
  Outcome outcome = Outcome::confirmed;
  std::string reason;                        // for the operator, when not confirmed; never holds a key
  std::chrono::milliseconds retry_after{0};  // the service's own wait, when it named one

  bool operator==(const ReportReply&) const = default;
};
