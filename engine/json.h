#pragma once

#include <nlohmann/json.hpp>

// Key order matters everywhere (files, replies, views): one ordered JSON type for all.
using Json = nlohmann::ordered_json;
