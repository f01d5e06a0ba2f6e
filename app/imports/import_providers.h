#pragma once

#include <vector>

#include "app/imports/import_provider.h"

// Every provider, Challonge and FACEIT first, then those registered since, in
// the order of the File menu and of --help. Registered and read on the main
// thread, before the window and the settings are made; workers get copies.
const std::vector<ImportProvider>& import_providers();

// Resets what every provider's import remembered in the configuration, as
// opening a tournament file does.
void forget_imports(Config& config);

// Adds a provider behind the others for as long as the registration lives.
class ImportProviderRegistration {
 public:
  explicit ImportProviderRegistration(ImportProvider provider);
  ~ImportProviderRegistration();
  ImportProviderRegistration(const ImportProviderRegistration&) = delete;
  ImportProviderRegistration& operator=(const ImportProviderRegistration&) = delete;

 private:
  std::string id_;
};
