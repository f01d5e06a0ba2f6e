#pragma once

#include <string>

// The bracket service a tournament was imported from, kept with it so the open
// tournament can follow the service while it runs.
struct BracketSource {
  std::string provider;  // the provider's id: "challonge", "faceit"
  std::string code;      // the operator's tournament code, as the import asked it
  bool follow = true;    // "Follow <service>": on after an import
  bool report = false;   // "Report results to <service>": off until the operator turns it on

  bool operator==(const BracketSource&) const = default;
};
