// The title menu: entering and leaving the front end, one frame of the menu
// with its items, backdrops and pointer, and the debug shortcuts into the
// levels.
#include "shell/menus/front_end.h"

#include <algorithm>
#include <cstring>

#include "level/fall/fall3d.h"
#include "level/hero/hero.h"
#include "level/stream/stream.h"
#include "level/traverse/traverse.h"
#include "platform/display.h"
#include "platform/sound.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "shell/files/bank.h"
#include "shell/files/data_paths.h"
#include "shell/run/error_page.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/saves/load_save_screens.h"
#include "shell/memory/mem_pool.h"
#include "shell/menus/menu.h"
#include "shell/run/new_game.h"
#include "shell/menus/options_screens.h"
#include "shell/menus/perf_check.h"
#include "shell/input/pointer.h"
#include "shell/random.h"
#include "shell/files/readbin.h"
#include "shell/saves/save_game.h"
#include "shell/shell_state.h"
#include "shell/screens/stats_screens.h"

FrontEndState front_end{};

namespace {

// The entries are matched by position, so their order must follow the fields of FrontEndServices.
const FrontEndServices game_services = {
    present_frame,    display_clear,     pump_messages, mouse_update,  save_probe_valid, load_game,
    new_game_reset,   copy_level_files,  stats_enter,   load_screen_open, options_menu_open, fall3d_load,
    stream_load,      traverse_load,     perf_check,    message_screen,
};

FrontEndServices& svc = front_end_services;
FrontEndState& fe = front_end;

constexpr int kItems = 5;
constexpr int kFirstRow = 31;
constexpr int kRowStep = 36;
constexpr int kPointerMaxX = 590;
constexpr int kPointerMaxY = 350;
constexpr f32 kIdleReset = 999.0f;  // while backdrop 1 shows, menu input moves on at once
constexpr f32 kBenchmarkPass = 30.0f;

// The first item the menu offers.
int first_item() { return fe.lastgame_valid ? 0 : 1; }

// Backdrop 1 is shown without the menu items. The large value is past its limit in backdrop_due,
// so input there brings the items back instead of restarting the wait.
void idle_reset() { fe.idle_timer = fe.backdrop == 1 ? kIdleReset : 0.0f; }

void select_item(int item) {
  // A pointer moving within the same item does not restart the idle timer.
  if (item == fe.selected) return;
  fe.selected = item;
  idle_reset();
}

void menu_keys() {
  if (menu_up_pressed()) {
    idle_reset();
    // The wrap respects the hidden item: without a valid last game, up from item 1 goes to item 4,
    // and down from 4 returns to 1.
    if (--fe.selected < first_item()) fe.selected = kItems - 1;
  }
  if (menu_down_pressed()) {
    idle_reset();
    if (++fe.selected >= kItems) fe.selected = first_item();
  }
  PointerState& p = pointer_state;
  if (p.dx || p.dy || p.buttons) {
    p.pointer_x = std::min(p.pointer_x, kPointerMaxX);
    p.pointer_y = std::min(p.pointer_y, kPointerMaxY);
    // The row under the pointer is offset by the first item offered: y 50 is row 1, which is item
    // 1 with a valid last game and item 2 without one.
    const int item = (p.pointer_y - 5) / kRowStep + first_item();
    if (item >= first_item() && item < kItems) select_item(item);
  }
}

// A new game: the play state reset and the files of the level with that
// index in place.
void new_game(int level_index) {
  svc.new_game_reset();
  svc.copy_level_files(level_index);
}

// The selected item's action.
void run_item() {
  switch (fe.selected) {
    case 0:
      if (!fe.lastgame_valid) break;
      clear_screen();
      frontend_leave();
      // The front end is already torn down here, so a failed load has to enter it again, without
      // the intro.
      if (!svc.load_game(save_dir_path("LASTGAME.SAV"))) options_enter(0);
      break;
    case 1:
      frontend_leave();
      new_game(0);
      svc.stats_enter(1);
      break;
    case 2:
      frontend_leave();
      svc.load_screen_open();
      break;
    case 3:
      svc.options_menu_open();  // over the front end, which keeps its resources
      break;
    case 4:
      shell.quit_requested = 1;
      frontend_leave();
      break;
    default:
      break;
  }
}

// The statistics screen with made-up figures.
void random_statistics() {
  HeroDamp& d = hero_damp;
  // Drawn again until there are at least 1000 shots, because the number of hits is then drawn with
  // the shots as its range.
  do {
    d.shots = game_rand();
  } while (d.shots < 1000);
  d.hits = random_range(d.shots);
  d.sniper_shots = random_range(128);
  d.sniper_hits = random_range(d.sniper_shots);
  d.head_count = random_range(32);
  d.targets = random_range(256);
  d.kills = random_range(d.targets);
}

// The level-select and part shortcuts; true when one ran.
bool debug_shortcuts() {
  if (fe.level_select == 0) level_keys_read();
  if (fe.level_select >= 3 && fe.level_select <= 8) {
    const int number = fe.level_select;
    // Cleared before the start, so the request is used up even when level_select_start does not
    // find the level.
    fe.level_select = 0;
    level_select_start(number);
    return true;
  }
  if (key_flags.f_hit) {
    new_game(4);
    // Set after new_game, so that the reset cannot overwrite it.
    hero_play.health = 100;
    frontend_leave();
    svc.fall3d_load();
  } else if (key_flags.s_hit) {
    clear_screen();
    new_game(0);
    frontend_leave();
    svc.stream_load();
  } else if (key_flags.d_hit) {
    clear_screen();
    new_game(0);
    random_statistics();
    frontend_leave();
    svc.stats_enter(0);
  } else {
    return false;
  }
  return true;
}

// Whether the backdrop moves on this frame.
bool backdrop_due() {
  // A movie plays to its end: the timer is held at zero and the right key is ignored until then,
  // so the wait starts after the last frame.
  if (fe.movie && !flic_finished(fe.player)) {
    fe.idle_timer = 0.0f;
    return false;
  }
  // The right key moves on at once; otherwise backdrop 0 waits for 5, backdrop 1 for 4 and later
  // ones for 2. A negative backdrop meets none of these conditions and stays.
  return (key_flags.right_hit && fe.backdrop >= 0) || (fe.backdrop == 0 && fe.idle_timer >= 5.0f) ||
         (fe.backdrop == 1 && fe.idle_timer >= 4.0f) || (fe.backdrop > 1 && fe.idle_timer >= 2.0f);
}

// The palette the new backdrop fades in with.
const u8* backdrop_palette() {
  // The sources are tested in the same order as in draw_backdrop, so the palette belongs to the
  // picture that will be drawn.
  if (fe.gif_pixels) return fe.gif_palette;
  if (fe.movie) return fe.player.palette.data();
  if (fe.zulopt) return fe.zulopt;
  return system_palette;
}

void draw_backdrop() {
  if (fe.gif_pixels) {
    copy_rect_to_screen(0, 0, SCREEN_W, SCREEN_H, fe.gif_pixels);
  } else if (fe.movie) {
    flic_next_frame(fe.player);
    copy_rect_to_screen(0, 0, SCREEN_W, SCREEN_H, fe.movie);
  } else if (fe.zulopt) {
    // The palette comes first in this image, and the pixels follow its header.
    copy_rect_to_screen(0, 0, SCREEN_W, SCREEN_H, fe.zulopt + PALETTE_IMAGE_HEADER);
  } else {
    clear_screen();
  }
}

void draw_items() {
  static const char* const keys[kItems] = {"OPT0", "OPT1", "OPT2", "OPT3", "OPT4"};
  const char* texts[kItems];
  int widest = 0;
  for (int i = 0; i < kItems; ++i) {
    texts[i] = font_find(keys[i]);
    // Item 0 is measured even when it is not offered, so the column does not depend on whether
    // there is a last game.
    widest = std::max(widest, text_width_big(texts[i]));
  }
  const int column = widest / 2;
  // Rows close up when item 0 is hidden, so item 1 then takes the first row. menu_keys relies on
  // the same layout to find the item under the pointer.
  for (int i = first_item(); i < kItems; ++i)
    draw_item_centred_on(i == fe.selected, column, kFirstRow + (i - first_item()) * kRowStep, texts[i]);
}

// The start-up benchmark of slow machines; false when the machine failed it
// and the program ends.
bool benchmark_gate() {
  if (!shell.benchmark_requested) return true;
  frontend_music_stop();
  if (svc.perf_check() < kBenchmarkPass) {
    svc.message_screen(font_find("FAIL486"));
    // The request stays set and false makes options_main return before it handles input or draws;
    // only a pass clears the request and restarts the music.
    shell.quit_requested = 1;
    return false;
  }
  shell.benchmark_requested = 0;
  frontend_music_start();
  return true;
}

}  // namespace

FrontEndServices front_end_services = game_services;

void front_end_services_reset() { front_end_services = game_services; }

void options_enter(int show_intro) {
  shell.GameMode = MODE_FRONT_END;
  fe.level_select = 0;
  fe.skip_latch = 0;
  fe.lastgame_valid = 0;
  if (svc.save_probe_valid(save_dir_path("LASTGAME.SAV"))) {
    fe.selected = 0;
    fe.lastgame_valid = 1;
  } else {
    fe.selected = 1;
  }
  // A positive backdrop starts over at 0, while a negative one is kept.
  if (fe.backdrop > 0) fe.backdrop = 0;
  // The bank must be loaded before the music and the intro, which both take their data from it.
  options_bank_load();
  frontend_music_start();
  if (show_intro) {
    fe.intro_step = 1;
    fe.intro1a = bank_get_item("INTRO1A");
    // INTRO2 may be absent from the bank; its span is then left empty.
    const u8* intro2 = bank_find("INTRO2");
    fe.intro2 = intro2 ? bank_get_item("INTRO2") : std::span<const u8>{};
    shell.intro_running = 1;
  } else {
    options_backdrop_open();
  }
}

void options_main() {
  if (!benchmark_gate()) return;
  SndUpdate(nullptr);
  if (fe.intro_step != 0) {
    intro_sequence();
    return;
  }
  menu_keys();
  if (menu_select_pressed()) {
    idle_reset();
    run_item();
    // The action may have left the front end and dropped its pictures, so the rest of the frame is
    // skipped.
    return;
  }
  if (shell.debug_keys_t && debug_shortcuts()) return;

  fe.idle_timer += main_clock.frame_time;
  const u8* fade_to = nullptr;
  if (backdrop_due()) {
    fe.idle_timer = 0.0f;
    backdrop_next();
    if (fe.backdrop >= 0) {
      // The change takes three stages: the old picture fades out, a cleared frame is presented,
      // and fade_to is remembered so that the new picture fades in after it has been presented
      // below.
      fade_current_to_black(4);
      clear_screen();
      svc.present_frame();
      fade_to = backdrop_palette();
    }
  }
  draw_backdrop();
  if (fe.backdrop != 1) draw_items();
  draw_arrow_cursor(pointer_state.pointer_x, pointer_state.pointer_y);
  svc.present_frame();
  if (fade_to) fade_from_black(4, PaletteBytes(fade_to, 768));
  frame_clock_step();
}

void frontend_leave() {
  // The music stops while the bank its sample came from is still loaded. After that the pointers
  // and spans into the bank are cleared along with it, and bank_loaded keeps a second call from
  // forgetting a bank again.
  frontend_music_stop();
  if (fe.bank_loaded) {
    bank_forget();
    fe.bank_loaded = 0;
    fe.zulopt = nullptr;
    fe.intro1a = {};
    fe.intro2 = {};
    fe.movie_frame = nullptr;
  }
  backdrop_free();
  movie_close();
  // This gives up all level memory at once, so callers must leave the front end before loading
  // anything into it.
  pool_level_reset();
}

void frontend_music_start() {
  // A song already loaded plays on; the null pointer set by frontend_music_stop is what allows a
  // new start.
  if (fe.music) return;
  fe.music = SndLoad("MAINSONG", bank_get_item("MAINSONG"), 32767, SNDSAMPLE_LOOP | SNDSAMPLE_MUSIC);
  SndPlaySingle(fe.music, 0);
}

void frontend_music_stop() {
  if (!fe.music) return;
  SndStopSample(fe.music);
  SndUpdate(nullptr);
  SndUnload(fe.music);
  fe.music = nullptr;
}

void level_keys_read() {
  // When several digits were hit in one frame, the highest slot wins.
  for (int slot = 3; slot <= 8; ++slot)
    if (key_flags.cmd_digit_hit[slot]) fe.level_select = slot;
}

void level_select_start(int level_number) {
  const auto at = std::find(LevelTable.begin(), LevelTable.end(), level_number);
  // An unknown level number returns before anything is reset, so the menu stays intact.
  if (at == LevelTable.end()) return;
  svc.new_game_reset();
  palette_set_black();
  // The files are chosen by position in LevelTable, not by the level number stored there.
  svc.copy_level_files(int(at - LevelTable.begin()));
  frontend_leave();
  svc.traverse_load(0);
}
