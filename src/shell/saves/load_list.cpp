// The list of saved games: open, one frame, close.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "shell/files/data_paths.h"
#include "shell/files/file_io.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/saves/load_save_screens.h"
#include "shell/memory/mem_heap.h"
#include "shell/menus/menu.h"
#include "shell/screens/overlay_services.h"
#include "shell/input/pointer.h"
#include "shell/files/readbin.h"
#include "shell/saves/save_game.h"
#include "shell/shell_state.h"

LoadList load_list{};

namespace {

constexpr u8 kLoadMenu = 1;
constexpr size_t kPaletteBytes = 768;
constexpr int kListTop = 103;
// The pointer picks rows by (y - kListTop) / kRowStep, so 103 to 310 spans offsets 0 to 207, which
// are rows 0 to 12.
constexpr int kListBottom = 310;
constexpr int kRowStep = 16;
constexpr int kNameX = 98;
constexpr int kThumbX = 418;
constexpr int kPictureCentre = 450;
constexpr int kPointerMaxX = 590;
constexpr int kPointerMaxY = 350;
constexpr u32 kPageRepeat = 7;
// Must not fall below kPageRepeat, or a deadline just set would already count as stale in
// page_key_repeat.
constexpr u32 kRepeatStale = 100;

OverlayServices& svc = overlay_services;
LoadList& ll = load_list;

i32 count() { return i32(ll.names.size()); }

// Folding to upper case places '_' (95) after the letters, since 'Z' is 90; folding to lower case
// would place it before them.
u8 fold(u8 c) { return c >= 'a' && c <= 'z' ? u8(c - 32) : c; }

// Slot 0 keeps the palette found on opening, and slot i + 1 that of level picture i.
u8* lut_palette(int i) { return ll.lut + size_t(i) * kPaletteBytes; }

// The listed form of a file name: up to 8 characters, stopping at a blank
// or a dot.
void list_name(const std::string& file, char (&out)[LOAD_NAME_SIZE + 1]) {
  size_t n = 0;
  while (n < LOAD_NAME_SIZE && n < file.size() && file[n] != 0 && file[n] != ' ' && file[n] != '.') {
    out[n] = file[n];
    ++n;
  }
  out[n] = 0;
}

void list_saves() {
  ll.names.clear();
  for (const std::string& file : file_list(save_dir_path(""), ".SAV")) {
    LoadName entry{};
    list_name(file, entry.name);
    // A file name starting with a dot or a blank gives an empty listed name and is left out.
    if (entry.name[0] == 0) continue;
    entry.file = file;
    ll.names.push_back(std::move(entry));
  }
  // Names that list alike keep the order of their file names, so the list
  // does not depend on the directory's order.
  std::sort(ll.names.begin(), ll.names.end(), [](const LoadName& a, const LoadName& b) {
    const int c = load_name_compare(a.name, b.name);
    return c != 0 ? c < 0 : a.file < b.file;
  });
}

// Each picture's pixels stay owned by ll.pictures until pictures_free, while its colours go
// straight into ll.lut, which must be allocated first.
void pictures_read() {
  for (int i = 0; i < LOAD_PICTURES; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "MISC\\LOAD_%d.LBB", int(LevelTable[size_t(i)]));
    LoadPicture& p = ll.pictures[i];
    readbin_image(name, p.width, p.height, p.pixels, std::span<u8, kPaletteBytes>(lut_palette(i + 1), kPaletteBytes));
  }
}

void pictures_free() {
  for (LoadPicture& p : ll.pictures) {
    if (p.pixels) MemFree(p.pixels);
    // Clearing the entry lets a later call, or a close with no pictures loaded, free nothing.
    p = LoadPicture{};
  }
}

void move_selection(int by) {
  if (count() == 0) return;
  ll.selected = std::clamp(ll.selected + by, 0, count() - 1);
}

void list_keys() {
  if (menu_up_pressed()) move_selection(-1);
  if (menu_down_pressed()) move_selection(1);
  if (key_flags.home_down) ll.selected = 0;
  // Without the count check an empty list would get selection -1.
  if (key_flags.end_down && count() > 0) ll.selected = count() - 1;
  if (page_key_repeat(1, key_flags.pgup_down)) ll.selected = std::max(ll.selected - LOAD_ROWS, 0);
  if (page_key_repeat(2, key_flags.pgdn_down) && count() > 0) ll.selected = std::min(ll.selected + LOAD_ROWS, count() - 1);
}

// A letter, digit, _ or $ typed goes to the first name whose first
// character, as it stands, is not below it, or to the last name.
void typed_jump() {
  const char c = scan_to_char(key_capture());
  const bool wanted = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
  if (!wanted || count() == 0) return;
  // Stopping at count() - 1 makes the last name the answer when every name is below the typed
  // character.
  i32 i = 0;
  while (i < count() - 1 && u8(ll.names[size_t(i)].name[0]) < u8(c)) ++i;
  ll.selected = i;
}

void pointer_keys() {
  PointerState& p = pointer_state;
  p.pointer_x = std::min(p.pointer_x, kPointerMaxX);
  p.pointer_y = std::min(p.pointer_y, kPointerMaxY);
  // A pointer at rest leaves the selection to the keys. With first_visible 5, y = 140 gives (140 -
  // 103) / 16 = 2, so name 7 is selected.
  if (p.dx || p.dy || p.buttons) {
    ll.pointer_used = 1;
    if (count() > 0 && p.pointer_y >= kListTop && p.pointer_y <= kListBottom)
      ll.selected = std::min(ll.first_visible + (p.pointer_y - kListTop) / kRowStep, count() - 1);
  }
  // Held above or below the rows, the pointer scrolls the list.
  if (ll.pointer_used && count() > 0) {
    // This runs every frame and needs no new movement, because pointer_used stays set once the
    // pointer has been touched.
    if (p.pointer_y < kListTop) move_selection(-1);
    else if (p.pointer_y > kListBottom) move_selection(1);
  }
}

void choose() {
  ll.pointer_used = 0;
  // With nothing loadable selected, choosing acts as a cancel and the interrupted part goes on, so
  // this test must precede the shutdown.
  if (count() == 0 || ll.bad) {
    load_screen_close(1);
    return;
  }
  void (*shutdown)() = nullptr;
  switch (shell.GameMode) {
    case MODE_FREE_FALL: shutdown = svc.fall3d_shutdown; break;
    case MODE_TRAVERSE: shutdown = svc.traverse_free; break;
    case MODE_STREAM: shutdown = svc.stream_free; break;
    case MODE_STATS: shutdown = svc.stats_free; break;
    default: break;
  }
  // The running part is released before the load, so a failed load cannot resume it and goes to
  // options_enter instead.
  if (shutdown) shutdown();
  clear_screen();
  // The file's own name: a name cut for the list would open another file.
  const std::string path = save_dir_path(ll.names[size_t(ll.selected)].file);
  // Closing clears ll.names, so the path has to be built before this call.
  load_screen_close(0);
  if (!load_game(path)) svc.options_enter(0);
  else shell.MenuState = 0;
}

void scroll() {
  // Scrolls just far enough to put the selection on the last visible row, or on the first one when
  // it lies above the window.
  if (ll.first_visible + LOAD_ROWS <= ll.selected) ll.first_visible = ll.selected - (LOAD_ROWS - 1);
  if (ll.selected < ll.first_visible) ll.first_visible = ll.selected;
}

// A save is readable when its GAME words name something a load accepts:
// the level indexes the pictures, so one outside 0..5 is bad too.
void preview() {
  // The save is read again only when the selected index changes, not on every frame.
  if (count() == 0 || ll.selected == ll.previewed) return;
  const std::string path = save_dir_path(ll.names[size_t(ll.selected)].file);
  GameWords g{};
  const int read = save_probe_info(path, ll.thumbnail, &g.level, &g.health, &g.play_word4, &g.mode);
  ll.level = g.level;
  ll.health = g.health;
  ll.play_word4 = g.play_word4;
  ll.mode = g.mode;
  // The word the probe does not give is not read by the check either.
  g.play_word5 = 0;
  ll.valid = read && game_words_loadable(g);
  ll.bad = !ll.valid;
  ll.previewed = ll.selected;
  if (!ll.valid) return;
  // A snapshot brings its own colours at the head of the thumbnail; other saves use those of their
  // level's picture.
  if (ll.mode >= 1000) palette_set_upper(PaletteBytes(ll.thumbnail, kPaletteBytes));
  else if (ll.lut) palette_set_upper(PaletteBytes(lut_palette(ll.level + 1), kPaletteBytes));
}

void draw() {
  clear_screen();
  if (ll.bad) {
    draw_text_small(0, 10, 354, font_find("SVBAD"));
  } else if (ll.valid) {
    if (ll.mode >= 1000) {
      copy_rect_to_screen(kThumbX, kListTop, int(THUMB_W), int(THUMB_H), ll.thumbnail + THUMB_PALETTE);
    } else {
      const LoadPicture& p = ll.pictures[ll.level];
      // A picture 64 wide starts at 450 - 32 = 418, the same column as a snapshot's thumbnail.
      if (p.pixels) copy_rect_to_screen(kPictureCentre - p.width / 2, kListTop, p.width, p.height, p.pixels);
    }
  }
  if (count() == 0) {
    draw_text_lines(100, font_find("SVOPT3"));
  } else {
    draw_text_lines(31, font_find("SVOPT1"));
    for (i32 k = 0; k < LOAD_ROWS && ll.first_visible + k < count(); ++k) {
      const i32 i = ll.first_visible + k;
      draw_text_small(i == ll.selected, kNameX, kListTop + kRowStep * k, ll.names[size_t(i)].name);
    }
  }
  draw_arrow_cursor(pointer_state.pointer_x, pointer_state.pointer_y);
  svc.present_frame();
  frame_clock_step_menu();
}

}  // namespace

// Returns negative, zero or positive, ignoring ASCII case: "GAME" against "game1" matches for four
// characters, then 0 - 49 puts "GAME" first.
int load_name_compare(const char* a, const char* b) {
  for (size_t i = 0;; ++i) {
    const u8 x = fold(u8(a[i])), y = fold(u8(b[i]));
    if (x != y) return int(x) - int(y);  // a name that ends first sorts first
    if (x == 0) return 0;
  }
}

// Returns 1 when a held key should act. Firing at tick 100 sets the deadline to 107, so the next
// firing comes at 108. Both page keys share one deadline, and only releasing the key that fired
// last clears it, so a fresh press acts at once.
int page_key_repeat(int id, u32 down) {
  if (!down) {
    if (id == ll.page_last_id) ll.page_deadline = 0;
    return 0;
  }
  // A deadline this far ahead means total_ticks has gone back since it was set; keeping it would
  // block the key until the clock caught up.
  if (id == ll.page_last_id && ll.page_deadline > shell.total_ticks + kRepeatStale) ll.page_deadline = 0;
  if (shell.total_ticks <= ll.page_deadline) return 0;
  ll.page_deadline = shell.total_ticks + kPageRepeat;
  ll.page_last_id = id;
  return 1;
}

void load_screen_open() {
  if (shell.GameMode != MODE_FRONT_END) svc.SndPauseAll();
  shell.MenuState = kLoadMenu;
  list_saves();
  if (count() > 0) {
    ll.lut = static_cast<u8*>(MemAlloc(kPaletteBytes * (LOAD_PICTURES + 1), "lut"));
    // Must run before any preview changes the colours, as load_screen_close puts this palette
    // back.
    palette_services.read(lut_palette(0));
    pictures_read();
  }
  ll.valid = 0;
  ll.bad = 0;
  ll.pointer_used = 0;
  // No index equals -1, so the first frame reads the selected save.
  ll.previewed = -1;
  // The selection carries over from the last opening, but the list may have shrunk. The inner max
  // keeps the upper bound at 0 for an empty list, since std::clamp needs low <= high.
  ll.selected = std::clamp(ll.selected, 0, std::max(count() - 1, 0));
  ll.first_visible = std::clamp(ll.first_visible, 0, ll.selected);
  svc.display_clear();
}

void load_screen() {
  list_keys();
  typed_jump();
  pointer_keys();
  if (menu_select_pressed()) {
    choose();
    // The list is closed by now, so scrolling, previewing and drawing must not follow.
    return;
  }
  if (key_flags.esc_hit) {
    load_screen_close(1);
    return;
  }
  scroll();
  preview();
  draw();
}

// A nonzero resume returns to what was running before; choose passes 0 because it has already shut
// that part down.
void load_screen_close(int resume) {
  ll.names.clear();
  svc.display_clear();
  pictures_free();
  // An empty list never allocated the palettes, so there is nothing to restore or free.
  if (ll.lut) {
    palette_set_upper(PaletteBytes(lut_palette(0), kPaletteBytes));
    MemFree(ll.lut);
    ll.lut = nullptr;
  }
  ll.valid = 0;
  if (resume) {
    if (shell.GameMode != MODE_FRONT_END) {
      svc.SndResumeAll();
      if (shell.GameMode == MODE_TRAVERSE && svc.sniper_view_restore) svc.sniper_view_restore();
    } else {
      svc.options_enter(0);
    }
  }
  shell.MenuState = 0;
}
