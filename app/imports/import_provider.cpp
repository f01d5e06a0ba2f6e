/*
 * Drives an import or prepares a background call through the ImportProvider record alone, whatever
 * the service behind it.
 */
#include "app/imports/import_provider.h"

#include <utility>

#include "app/persistence/config.h"
#include "app/startup/install_settings.h"

BuiltImport run_import(const ImportProvider& provider, Tournament base, const ImportSource& source,
                       CancelSignal* cancel, const Logger& log) {
  BuiltImport built = provider.fetch(std::move(base), source, cancel, log);
  // Set after the fetch, so it replaces whatever source `base` carried in. For a provider without
  // `follow`, the field stays as the fetch left it.
  if (provider.follow) built.tournament.bracket_source = BracketSource{provider.id, source.code, true};
  return built;
}

ImportSource service_source(const ImportProvider& provider, const Config& config, const InstallSettings& settings) {
  // `code` and `timeouts` keep their defaults here.
  ImportSource source;
  source.api_base = settings.provider_setting(provider.api.file_key);
  if (provider.key) source.api_key = config.provider_key(provider.key->config_key).value_or("");
  return source;
}

std::string missing_key(const ImportProvider& provider, const ImportSource& source) {
  if (!provider.key || !source.api_key.empty()) return "";
  return "no " + provider.key->label + " is set";
}
