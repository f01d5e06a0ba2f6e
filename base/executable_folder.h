#pragma once

#include <string>

// The folder of the running executable, asked of the system (usable before the
// Qt application exists); the current folder when the system cannot tell.
std::string executable_folder_of_process();
