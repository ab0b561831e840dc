/*
 * Gives fatal errors one form of message and one exit status, whether they are caught around the
 * main body or reach std::terminate.
 */
#include "app/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <fmt/format.h>

namespace quillmar {
namespace {

// Rethrowing gives access to the exception's type. The pointer is null when std::terminate runs
// without an exception in flight, hence the first test.
std::string describe(const std::exception_ptr& error) {
  if (!error) return "unknown error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

[[noreturn]] void terminate_with_report() {
  report_fatal("error while running the application: uncaught failure: " +
               describe(std::current_exception()));
  std::fflush(stderr);
  // No clean-up: the state that failed may be anywhere.
  std::_Exit(kFatalExitStatus);
}

}  // namespace

void report_fatal(std::string_view message) {
  fmt::print(stderr, "{}\n", message);
}

// Status values returned by body pass through unchanged; only an escaping exception is reported
// here.
int run_reporting_failures(const std::function<int()>& body) {
  try {
    return body();
  } catch (...) {
    report_fatal("error while running the application: " + describe(std::current_exception()));
    return kFatalExitStatus;
  }
}

void install_fatal_terminate_handler() {
  std::set_terminate(terminate_with_report);
}

}  // namespace quillmar
