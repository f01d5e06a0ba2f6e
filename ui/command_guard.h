#pragma once

#include <exception>
#include <functional>
#include <string>

#include "base/logger.h"

class ErrorDialog;

// A "logged" window command: its failure is written to the log at ERROR and the
// window goes on, without a dialog.
void run_logged(const Logger& log, const std::string& command_name, const std::function<void()>& command);

// A rule's refusal as the error dialog of its code (refusal_codes.h). Called
// inside a catch block: any other failure is thrown on.
void show_refusal(const ErrorDialog& errors, const std::exception& refusal);
