#pragma once

#include <string>

// A name for a device that pairs, from its browser's User-Agent ("Chrome on
// Android", "Safari on iPhone", "curl"); the operator can change it in the
// window. At most 60 printable characters; "Unnamed device" when nothing fits.
std::string device_name_from_user_agent(const std::string& user_agent);
