#pragma once

#include <string_view>

// Text without the white space around it. The three differ in what counts as
// white space, and each caller keeps the rule it was written for.

// Spaces only: the parts of a Range header ("bytes=0-9, 20-").
std::string_view trimmed_spaces(std::string_view text);
// Spaces and tabs, HTTP's optional white space around a header value.
std::string_view trimmed_blanks(std::string_view text);
// Every ASCII white-space character (std::isspace): text that may come from
// a setting or a hand-written header, with line ends or form feeds in it.
std::string_view trimmed_white_space(std::string_view text);
