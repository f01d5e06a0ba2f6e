#include "app/startup.h"

#include <exception>
#include <iostream>

int main() {
  try {
    CoreObjects core = start_core(FolderInputs::of_this_process());
    // The Qt application, the window, the page templates and the server thread
    // follow here once they exist.
    restore_default_interrupt();
    std::cout << "Zentrel " << core.config.values().value("version", "") << ": data folder " << core.folders.data_folder
              << ". The window comes later.\n";
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "Zentrel cannot start: " << error.what() << "\n";
    return 1;
  }
}
