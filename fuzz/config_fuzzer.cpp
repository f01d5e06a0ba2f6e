// config.cfg as start-up reads it. Any content is either used or kept as
// config.cfg.bad with the defaults written in its place; the configuration is
// then written back. Any exception, a crash or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>

#include "app/persistence/config.h"
#include "app/persistence/config_loader.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzFolder folder;
  write_input(folder.file("config.cfg"), data, size);
  const LoadedConfig loaded = load_config(folder.path());
  save_config(loaded.config);
  return 0;
}
