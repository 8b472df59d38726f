/*
 * Appends development messages to debug.err and takes fatal errors to stderr, then to the error
 * page or the log, then to fatal_exit. Logging passes through error_log, which does nothing
 * outside development mode and counts the lines it writes.
 */
#include "shell/run/error_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "shell/run/error_page.h"
#include "shell/run/fatal_exit.h"
#include "shell/shell_state.h"

namespace {

struct ErrorLogState {
  unsigned lines = 0;
  bool page_permitted = true;
};
ErrorLogState error_log_state;

const char kLogName[] = "debug.err";

}  // namespace

void error_log(std::string_view text) {
  if (!shell.development_mode) return;
  // Opened and closed for each message, so earlier lines are in the file even if the program dies
  // later.
  FILE* f = std::fopen(kLogName, "at");
  if (!f) return;
  // A string_view need not end in a zero, so its length is passed along.
  std::fprintf(f, "%.*s\n", int(text.size()), text.data());
  std::fclose(f);
  ++error_log_state.lines;
}

void error_logf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  // Text beyond 1023 characters is cut off.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  error_log(buffer);
}

void error_log_reset() {
  std::remove(kLogName);
  error_log_state = ErrorLogState{};
}

void error_log_note() {
  if (error_log_state.lines != 0) std::printf("Debug error messages in debug.err file\n");
}

unsigned error_log_count() { return error_log_state.lines; }

// A message that cannot be shown on the page (too early in start-up for the
// view or the fonts, or raised while a page is up) is logged instead.
void error_report(std::string_view text) {
  if (error_log_state.page_permitted && error_page_ready()) {
    // Cleared before the page runs, so an error raised while it is up goes to the log instead of
    // opening a second page.
    error_log_state.page_permitted = false;
    std::string copy(text);
    error_screen(copy);
    error_log_state.page_permitted = true;
  } else {
    error_log(text);
  }
}

namespace {

[[noreturn]] void report_and_exit(std::string message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  // Flushed before the page is tried, so the message is out even if showing it fails.
  std::fflush(stderr);
  error_report(message);
  fatal_exit(999);
}

}  // namespace

void error_open_failed(std::string_view name) {
  report_and_exit("Error opening/accessing " + std::string(name));
}
void error_not_found(std::string_view name) { report_and_exit("Error finding " + std::string(name)); }
void error_bad_data(std::string_view name) { report_and_exit("Error in data in " + std::string(name)); }
void error_fatal(std::string_view text) { report_and_exit(std::string(text)); }
