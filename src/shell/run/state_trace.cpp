#include "shell/run/state_trace.h"

#include <cstdio>
#include <cstdlib>

#include "level/level_trace.h"
#include "platform/movie_play.h"
#include "shell/menus/front_end.h"
#include "shell/shell_state.h"
#include "shell/screens/stats_screens.h"

namespace {

struct TraceFile {
  std::FILE* file;
  bool tried;  // ZUL_TRACE was looked at
};

TraceFile trace_file{};

void append(TraceLine& line, const char* format, auto... values) {
  const int room = int(sizeof line.text) - line.length;
  if (room <= 1) return;
  const int n = std::snprintf(line.text + line.length, size_t(room), format, values...);
  if (n > 0) line.length += n < room ? n : room - 1;
}

bool trace_open() {
  if (!trace_file.tried) {
    trace_file.tried = true;
    const char* path = std::getenv("ZUL_TRACE");
    if (path && *path) {
      trace_file.file = std::fopen(path, "w");
      if (!trace_file.file) std::fprintf(stderr, "ZUL_TRACE: cannot write %s\n", path);
      // A line at a time, so the trace is whole however the program ends.
      else std::setvbuf(trace_file.file, nullptr, _IOLBF, 4096);
    }
  }
  return trace_file.file != nullptr;
}

}  // namespace

void trace_put_int(TraceLine& line, const char* key, i64 value) { append(line, " %s=%lld", key, (long long)value); }

void trace_put_float(TraceLine& line, const char* key, f64 value) {
  // -0.00 reads as 0.00, so a value resting at zero always reads the same.
  if (value > -0.005 && value < 0.005) value = 0.0;
  append(line, " %s=%.2f", key, value);
}

void trace_put_text(TraceLine& line, const char* key, const char* value) {
  char word[64];
  size_t n = 0;
  for (; value && value[n] && n + 1 < sizeof word; ++n) {
    const char c = value[n];
    word[n] = (c <= ' ' || c == '=') ? '_' : c;
  }
  word[n] = 0;
  append(line, " %s=%s", key, n ? word : "-");
}

namespace {

// Between levels: the page shown and, on the debriefing, its text key.
void stats_trace_keys(TraceLine& line) {
  trace_put_int(line, "page", stats_state.page);
  if (stats_state.page != STATS_DEBRIEFING) return;
  StatsTextKey key;
  stats_debrief_key(key);
  trace_put_text(line, "debrief", key);
}

// The title menu: the start-up sequence's step while it runs, the frame
// the front end's animation (a logo or the menu's backdrop) has reached,
// whether it offers to continue the last game, and the item chosen.
void front_end_trace_keys(TraceLine& line) {
  if (shell.MenuState != 0) return;
  if (front_end.intro_step != 0) trace_put_int(line, "intro", front_end.intro_step);
  if (front_end.movie) trace_put_int(line, "flic", front_end.player.frame);
  trace_put_int(line, "continue", front_end.lastgame_valid);
  trace_put_int(line, "selected", front_end.selected);
}

}  // namespace

const char* trace_mode_name() {
  if (movie_file_playing) return "movie";
  if (shell.MenuState != 0) return "options";
  switch (shell.GameMode) {
    case MODE_FRONT_END: return "title";
    case MODE_FREE_FALL: return "fall";
    case MODE_TRAVERSE: return "traverse";
    case MODE_STREAM: return "stream";
    case MODE_STATS: return stats_state.page == STATS_BRIEFING ? "briefing" : "stats";
    case MODE_FINISH: return "finish";
    default: return nullptr;
  }
}

void trace_frame_presented(u64 frame) {
  if (!trace_open()) return;
  TraceLine line{};
  append(line, "frame=%llu", (unsigned long long)frame);
  if (const char* name = trace_mode_name()) append(line, " mode=%s", name);
  else append(line, " mode=%d", int(shell.GameMode));
  if (shell.MenuState != 0) trace_put_int(line, "menu", shell.MenuState);
  if (!movie_file_playing) {
    switch (shell.GameMode) {
      case MODE_FREE_FALL: fall_trace_keys(line); break;
      case MODE_TRAVERSE: traverse_trace_keys(line); break;
      case MODE_STREAM: stream_trace_keys(line); break;
      case MODE_STATS: stats_trace_keys(line); break;
      case MODE_FRONT_END: front_end_trace_keys(line); break;
      default: break;
    }
  }
  append(line, "\n");
  std::fputs(line.text, trace_file.file);
}

void trace_close() {
  if (trace_file.file) std::fclose(trace_file.file);
  trace_file.file = nullptr;  // frames presented after this are not traced
}
