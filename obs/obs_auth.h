#pragma once

#include <string>

// obs-websocket 5's answer to the Hello's challenge:
// base64(sha256(base64(sha256(password + salt)) + challenge)).
std::string obs_authentication(const std::string& password, const std::string& salt, const std::string& challenge);
