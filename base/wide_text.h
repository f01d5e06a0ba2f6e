#pragma once

#include <string>
#include <string_view>

// UTF-8 to UTF-16 and back, for the Windows calls that take wide text.
std::wstring wide_text(std::string_view text);
std::string narrow_text(std::wstring_view text);
