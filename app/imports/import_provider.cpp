#include "app/imports/import_provider.h"

#include <utility>

BuiltImport run_import(const ImportProvider& provider, Tournament base, const ImportSource& source,
                       CancelSignal* cancel, const Logger& log) {
  BuiltImport built = provider.fetch(std::move(base), source, cancel, log);
  if (provider.follow) built.tournament.bracket_source = BracketSource{provider.id, source.code, true};
  return built;
}
