#pragma once

#include <functional>
#include <string>

// How a finished temporary file takes its label's name in the label folder:
// rename_in_folder, which fails with errno EBUSY when a reader still holds the
// label (OBS on Windows). Tests stand in a reader that holds chosen files.
using LabelFileReplace = std::function<int(int folder, const std::string& from, const std::string& to)>;
