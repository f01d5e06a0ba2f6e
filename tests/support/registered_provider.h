#pragma once

#include <stdexcept>
#include <string>

#include "app/imports/import_providers.h"

// A registered provider, as the window and the outbox find it.
inline const ImportProvider& registered_provider(const std::string& provider_id) {
  for (const ImportProvider& provider : import_providers()) {
    if (provider.id == provider_id) return provider;
  }
  throw std::invalid_argument("no provider " + provider_id);
}
