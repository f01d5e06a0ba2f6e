#pragma once

#include "app/imports/import_provider.h"

#include <string>
#include <vector>

// A third bracket service, described the way any provider is; no fetch.
inline ImportProvider third_provider() {
  return {.id = "bracketly",
          .name = "Bracketly",
          .menu_text = "Open from &Bracketly…",
          .code_title = "Bracketly Event",
          .code_site = "bracketly.test",
          .busy_message = "Importing the event from Bracketly…",
          .api = {"bracketly_api", "ZENTREL_BRACKETLY_API", "https://api.bracketly.test", false},
          .key = ProviderKeySetting{"bracketly_token", "Bracketly token",
                                    {"bracketly_fallback_token", "ZENTREL_BRACKETLY_FALLBACK_TOKEN", "", true},
                                    "Bracketly token used when config.cfg has none.",
                                    [](const Config&) { return std::string("Put one in config.cfg."); },
                                    [](Config&, const std::string&) { return std::vector<std::string>(); }},
          .notice_after = "",
          .remembered = {{"use_bracketly", false}, {"bracketly_id", false}},
          .fetch = nullptr,
          .follow = nullptr};
}
