#pragma once

#include <stdexcept>
#include <string>

#include "app/imports/import_providers.h"

// The key setting of a registered provider, as start-up settles it.
inline const ProviderKeySetting& registered_key(const std::string& provider_id) {
  for (const ImportProvider& provider : import_providers()) {
    if (provider.id == provider_id && provider.key) return *provider.key;
  }
  throw std::invalid_argument("no provider with a key: " + provider_id);
}
