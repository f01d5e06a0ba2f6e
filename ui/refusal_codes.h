#pragma once

#include <exception>
#include <optional>
#include <string>

// The one table from a rule's refusal (a typed core error) to the error
// dialog's code for it; nothing for any other failure.
std::optional<std::string> refusal_code(const std::exception& refusal);
