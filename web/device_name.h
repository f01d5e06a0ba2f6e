#pragma once

#include <string>
#include <string_view>

// At most this many characters in a device's name.
constexpr std::size_t kMaxDeviceNameLength = 60;

// A name for a device that pairs, from its browser's User-Agent ("Chrome on
// Android 14", "Safari on iPhone (iOS 17.5)", "curl"), with the system's
// version where the User-Agent tells it truly (browsers freeze it at Windows
// 10, macOS 10.15 and, in Chrome's reduced form, Android 10: those go without).
// The phone offers it when it pairs; the operator can change it in the window.
// At most kMaxDeviceNameLength printable characters; "Unnamed device" when nothing fits.
std::string device_name_from_user_agent(const std::string& user_agent);

// The name a phone chose as it paired: control characters taken out, spaces
// trimmed, at most kMaxDeviceNameLength characters (never half of one); "" when
// nothing is left. `typed` is UTF-8.
std::string chosen_device_name(std::string_view typed);
