// Demo mode: the demo list, opening each recording with its picture, and
// leaving for the front end. The keyboard update reads the recorded keys
// (keyboard.cpp) and the frame clock the recorded frame times
// (frame_clock.cpp).
#include "shell/saves/demo.h"

#include <algorithm>

#include "level/fall/fall3d.h"
#include "level/stream/stream.h"
#include "level/traverse/traverse.h"
#include "platform/display.h"
#include "platform/palette.h"
#include "platform/sound.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "shell/bytes.h"
#include "shell/files/data_paths.h"
#include "shell/run/error_log.h"
#include "shell/run/frame_clock.h"
#include "shell/menus/front_end.h"
#include "shell/input/keyboard.h"
#include "shell/memory/mem_heap.h"
#include "shell/run/new_game.h"
#include "shell/input/pointer.h"
#include "shell/random.h"
#include "shell/files/readbin.h"
#include "shell/saves/save_file.h"
#include "shell/saves/save_game.h"
#include "shell/shell_state.h"
#include "shell/screens/stats_screens.h"
#include "sys/win32.h"

DemoState demo_state{};

namespace {

const DemoServices game_services = {
    new_game_start, copy_level_files,  traverse_load, stats_enter,  options_enter, level_shutdown,
    present_frame,  display_clear,     palette_set_black, pump_messages, mouse_update, clock_ms,
    [](u32 ms) { Sleep(ms); },
};

DemoServices& svc = demo_services;
DemoState& D = demo_state;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The picture shown before a recording, when there is one: its pixels into
// the view (as much of them as fits) and its colours onto the display.
void show_picture(const std::string& name) {
  clear_screen();
  svc.display_clear();
  const std::string path = "demo\\" + name;
  FILE* probe = name.empty() ? nullptr : zulfopen(path, "rb");
  if (probe) {
    std::fclose(probe);
    i32 width = 0, height = 0;
    u8* pixels = nullptr;
    u8 palette[768];
    readbin_image(path, width, height, pixels, palette);
    palette_set(0, 256, palette);
    copy_rect_to_screen(0, 0, width, height, pixels);  // clipped to the view
    MemFree(pixels);
  } else {
    error_log("Demo picture " + path + " not found");
  }
  svc.present_frame();
}

// Playback starts from a clean keyboard and fresh pacing (the main clock was
// reset when the recording opened), so that nothing pressed or timed before
// the recording reaches it.
void playback_reset() {
  input_clear();
  typed_text_clear();
  typed_text.fresh = 0;
  frame_clock_reset(demo_clock);
  frame_clock.recorded_total = 0;
  frame_clock.real_total = 0;
  frame_clock.dropped = 0;
}

}  // namespace

DemoServices demo_services = game_services;

void demo_services_reset() { demo_services = game_services; }

void demo_list_split(std::string_view line, std::string& recording, std::string& picture) {
  size_t end = 0;
  while (end < line.size() && line[end] != 0 && !is_space(line[end])) ++end;
  recording.assign(line.substr(0, end));
  picture.clear();
  if (end >= line.size() || line[end] == 0) return;
  size_t p = end + 1;
  while (p < line.size() && line[p] != 0 && !is_space(line[p])) picture += line[p++];
}

void demo_start() {
  shell.demo_pending = 0;
  D.list = zulfopen(DEMO_LIST_NAME, "rt");
  if (!D.list) {
    error_report("Open failure on demo_set.txt");
    demo_stop();
    return;
  }
  D.list_open = 1;
  demo_next();
}

void demo_next() {
  shell.demo_pending = 0;
  if (!D.list_open) return;
  char line[DEMO_LINE_MAX + 1];
  if (!D.list || !std::fgets(line, sizeof line, D.list)) {
    demo_stop();
    return;
  }
  std::string recording, picture;
  demo_list_split(line, recording, picture);
  // The part still running (the front end, or the last recording's part)
  // is released first: the new game's screens take the level memory afresh.
  svc.level_shutdown();
  svc.new_game_start(0);
  svc.level_shutdown();
  const bool opened = demo_open(recording) != 0;
  // A recording starts a traverse level or the briefing; a snapshot runs
  // the world it has just rebuilt.
  if (!opened || !load_game_body() ||
      (save_game_state.level_start && shell.GameMode != MODE_TRAVERSE && shell.GameMode != MODE_STATS)) {
    error_log("Open failure on demo file");
    demo_close();
    demo_stop();
    return;
  }
  SndStopAll();
  show_picture(picture);
  if (!demo_picture_wait()) return;
  playback_reset();
  if (save_game_state.level_start) {
    if (shell.GameMode == MODE_TRAVERSE) {
      svc.copy_level_files(shell.level_number);
      svc.traverse_load(0);
    } else {
      svc.stats_enter(1);
    }
  }
  svc.display_clear();
  svc.palette_set_black();
}

void demo_close() {
  if (!D.demo_playing) return;
  save_close_read();
  D.demo_playing = 0;
}

void demo_stop() {
  demo_close();
  if (D.list) std::fclose(D.list);
  D.list = nullptr;
  D.list_open = 0;
  svc.level_shutdown();
  D.demo_playing = 0;
  shell.demo_pending = 0;
  svc.display_clear();
  svc.palette_set_black();
  svc.options_enter(1);
}

int demo_open(std::string_view name) {
  if (D.demo_playing) return 0;
  const std::string path = "demo/" + std::string(name);
  if (!save_open_read_data(path)) {
    error_report("Cannot open demo file " + path);
    return 0;
  }
  D.demo_playing = 1;
  frame_clock_reset(main_clock);
  u8 rate[4];
  // The header's packets are read quietly: a report of one of them would
  // show its page while the recording is open, and that page would read
  // its keys from the recording. The one report comes after the close.
  save_file.quiet = 1;
  const bool header = save_read_packet("DEMO", nullptr) && save_read_packet("KEYS", D.keys) &&
                      save_read_packet("RATE", rate);
  save_file.quiet = 0;
  if (!header) {
    // Closed before the report, whose page reads the keyboard while it waits.
    demo_close();
    error_report("SAVE CORRUPT: demo file " + path + " does not have the correct header");
    return 0;
  }
  main_clock.ticks = i32(std::min<u32>(get_u32le(rate), 0x7FFFFFFFu));
  game_srand(SAVE_RANDOM_SEED);
  return 1;
}

int demo_picture_wait() {
  const i32 playing = D.demo_playing;
  D.demo_playing = 0;
  const u32 start = svc.clock_ms();
  do {
    svc.pump_messages();
    svc.mouse_update();
    if (!D.list_open || shell.demo_pending || shell.quit_requested) return 0;
    svc.sleep_ms(DEMO_PICTURE_POLL_MS);  // the wait need not keep the processor busy
  } while (svc.clock_ms() - start < DEMO_PICTURE_MS);
  D.demo_playing = playing;
  return 1;
}

int demo_read_packet(const char* id, void* payload) {
  const long at = save_file.stream ? std::ftell(save_file.stream) : -1;
  if (at < 0 || u64(at) >= save_file.length) return 0;
  return save_read_packet(id, payload);
}

void level_shutdown() {
  switch (shell.GameMode) {
    case MODE_FREE_FALL: fall3d_shutdown(); break;
    case MODE_TRAVERSE: traverse_free(); break;
    case MODE_STREAM: stream_free(); break;
    case MODE_STATS: stats_free(); break;
    default: break;
  }
  // The front end is left, not entered: the recording's part (or the front
  // end, when demo mode ends) is started by the caller.
  frontend_leave();
  shell.GameMode = MODE_FRONT_END;
  SndStopAll();
}
