// The end by a fatal error: its message goes to standard error and the process ends with 101,
// whatever raised it (a failed step, an exception, or std::terminate).
#pragma once

#include <functional>
#include <string_view>

namespace quillmar {

inline constexpr int kFatalExitStatus = 101;

// Writes one fatal message, followed by a newline, to standard error.
void report_fatal(std::string_view message);

// Runs `body` and answers its status; an exception escaping it is reported as "error while
// running the application: " followed by its description, and answers 101.
int run_reporting_failures(const std::function<int()>& body);

// From now on std::terminate (an exception nobody catches, also one thrown through a C library's
// callback) reports the exception in flight and ends the process with 101 instead of aborting.
void install_fatal_terminate_handler();

}  // namespace quillmar
