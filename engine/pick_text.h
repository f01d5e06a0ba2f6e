#pragma once

#include <string>

// A pick or veto choice as typed: white space (a "\r" of a Windows list
// included) around it removed.
std::string trimmed_pick(const std::string& text);
