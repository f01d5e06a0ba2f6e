/*
 * Builds an ImportProvider from plain data alone, so code that handles providers by their texts,
 * keys and remembered settings can be given one more entry with no network code behind it. A new
 * value is returned on each call, so a caller can change its own without touching another's.
 */
#pragma once

#include "app/imports/import_provider.h"

#include <string>
#include <vector>

// A third bracket service, described the way any provider is; no fetch.
inline ImportProvider third_provider() {
  // Designated initialisers must follow the order in which the struct declares its fields. fetch,
  // follow and report are null, so a test must not call through them.
  return {.id = "bracketly",
          .name = "Bracketly",
          .menu_text = "Open from &Bracketly…",
          .code_title = "Bracketly Event",
          .code_prompt = "Paste bracketly.test tournament code",
          .busy_message = "Importing the event from Bracketly…",
          .api = {"bracketly_api", "ZENTREL_BRACKETLY_API", "https://api.bracketly.test", false},
          .key = ProviderKeySetting{.config_key = "bracketly_token",
                                    .location_key = "bracketly_token_location",
                                    .default_key_file = "creds/bracketly-token",
                                    .label = "Bracketly token",
                                    .short_name = "Bracketly token",
                                    .noun = "token",
                                    .fallback = {"bracketly_fallback_token", "ZENTREL_BRACKETLY_FALLBACK_TOKEN", "", true},
                                    .fallback_help = "Bracketly token used when config.cfg has none.",
                                    .where_to_make = ""},
          .notice_after = "",
          .remembered = {{"use_bracketly", false}, {"bracketly_id", false}},
          .fetch = nullptr,
          .follow = nullptr,
          .report = nullptr};
}
