// Diagnostics: the development log "debug.err", the error report and the
// fatal wrappers that end the program with exit code 999.
#pragma once

#include <string_view>

// Appends one line to debug.err, only in development mode. Never fatal.
void error_log(std::string_view text);
// printf-style form of error_log (the text is formatted into a bounded buffer).
void error_logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Deletes debug.err (once, at start-up) and clears the line counter.
void error_log_reset();
// At exit: tells on standard output that lines were written to debug.err.
void error_log_note();
// Lines written to debug.err in this run.
unsigned error_log_count();

// Shows the text on the error page while that is permitted and a page can
// be drawn, else logs it.
void error_report(std::string_view text);

// Report and end the program with exit code 999. The message also goes to
// standard error, so a fatal error is never silent.
[[noreturn]] void error_open_failed(std::string_view name);  // "Error opening/accessing %s"
[[noreturn]] void error_not_found(std::string_view name);    // "Error finding %s"
[[noreturn]] void error_bad_data(std::string_view name);     // "Error in data in %s"
[[noreturn]] void error_fatal(std::string_view text);
