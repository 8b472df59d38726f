// The save prompt: open, one frame, close, and the write of the typed name.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "alien/alien.h"
#include "alien/script/alien_lookup.h"
#include "level/traverse/arena.h"
#include "level/traverse/arena_switch.h"
#include "level/events/end_level.h"
#include "level/hero/hero.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "shell/files/data_paths.h"
#include "shell/run/error_page.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/saves/load_save_screens.h"
#include "shell/menus/menu.h"
#include "shell/files/name_compare.h"
#include "shell/screens/overlay_services.h"
#include "shell/input/pointer.h"
#include "shell/program.h"
#include "shell/saves/save_game.h"
#include "shell/shell_state.h"

SavePrompt save_prompt_state{};

namespace {

constexpr u8 kSaveMenu = 8;
constexpr int kFadeSteps = 30;
constexpr int kTitleRow = 31;
constexpr int kQuestionRow = 139;
constexpr int kFirstAnswerRow = 175;
constexpr int kAnswerStep = 36;
constexpr int kPointerTop = 149;
constexpr int kPointerMaxX = 590;
constexpr int kPointerMaxY = 350;
constexpr int kNameLeft = 188;
constexpr int kCellWidth = 28;
constexpr int kNameRow = 200;
constexpr int kCursorRow = 202;
constexpr u32 kCursorBlinkBit = 8;
// Key codes the name entry reads itself.
constexpr int kBackspace = 14;
constexpr int kDelete = 111;
constexpr int kHome = 102;
constexpr int kEnd = 107;
// The automatic save, which the program deletes when it ends.
constexpr const char* kLastGame = "LASTGAME";

OverlayServices& svc = overlay_services;
SavePrompt& sp = save_prompt_state;

i32 name_length() { return i32(std::strlen(sp.name)); }

bool arena_holds_type(const Arena* arena, i32 type) {
  for (const Alien* a = arena ? arena->alien_chain : nullptr; a; a = a->next)
    if (a->type_index == type) return true;
  return false;
}

// Saving during play needs the traverse level running undisturbed: no
// other screen, no event view, no end of level, a hero who is not dying
// (a game saved with no health left could never be loaded), and no
// air-strike craft in the arenas the hero sees.
bool play_can_save() {
  if (shell.GameMode != MODE_TRAVERSE || shell.MenuState != 0 || hero_damp.EventViewMode != 0 || end_level_flag != 0)
    return false;
  if (hero_play.health <= 0 || hero_damp.state == DAMP_DYING) return false;
  arena_stream_flush();
  if (!hero_damp.current_arena) return true;
  const i32 strike = enemy_type_find("X_STRIKE");
  if (strike < 0) return true;
  return !arena_holds_type(hero_damp.current_arena, strike) && !arena_holds_type(hero_damp.neighbour_arena, strike);
}

void question_frame() {
  if (menu_up_pressed()) sp.answer ^= 1;
  if (menu_down_pressed()) sp.answer ^= 1;
  PointerState& p = pointer_state;
  if (p.dx || p.dy || p.buttons) {
    p.pointer_x = std::min(p.pointer_x, kPointerMaxX);
    p.pointer_y = std::min(p.pointer_y, kPointerMaxY);
    const int row = (p.pointer_y - kPointerTop) / kAnswerStep;
    if (row >= 0 && row <= 1) sp.answer = row;
  }
  if (menu_select_pressed()) {
    if (sp.answer == 1) {
      save_prompt_close();
      return;
    }
    sp.asking = 0;
  }
  clear_screen();
  draw_text_centred(0, kQuestionRow, font_find("SV_ASK"));
  save_prompt_item_draw(0, "ABORT2");
  save_prompt_item_draw(1, "ABORT3");
}

void delete_at(i32 at) { std::memmove(sp.name + at, sp.name + at + 1, size_t(name_length() - at)); }

// Cursor keys, editing keys and typed characters; Enter writes the save.
// Returns false when the prompt closed.
bool name_keys() {
  if (key_flags.left_hit && sp.cursor > 0) --sp.cursor;
  if (key_flags.right_hit && sp.cursor < name_length()) ++sp.cursor;
  const int code = key_capture();
  const char c = scan_to_char(code);
  if (code == kBackspace && sp.cursor > 0) {
    delete_at(--sp.cursor);
  } else if (code == kDelete && sp.name[sp.cursor] != 0) {
    delete_at(sp.cursor);
  } else if (code == kHome) {
    sp.cursor = 0;
  } else if (code == kEnd) {
    sp.cursor = name_length();
  } else if (((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$') && sp.cursor < LOAD_NAME_SIZE) {
    if (sp.name[sp.cursor] == 0) sp.name[sp.cursor + 1] = 0;
    sp.name[sp.cursor++] = c;
  }
  // Enter saves the name shown once the cursor has left its first cell.
  if (key_flags.enter_hit && sp.cursor > 0 && save_prompt_write(sp.name)) {
    save_prompt_close();
    return false;
  }
  return true;
}

void draw_in_cell(int cell, int row, const char* text) {
  draw_text_big(0, kNameLeft + kCellWidth * cell + kCellWidth / 2 - text_width_big(text) / 2, row, text);
}

void name_frame() {
  if (!name_keys()) return;
  clear_screen();
  draw_text_centred(0, kTitleRow, font_find("SV_TITLE"));
  for (i32 k = 0; sp.name[k] != 0; ++k) {
    const char one[2] = {sp.name[k], 0};
    draw_in_cell(k, kNameRow, one);
  }
  if (shell.total_ticks & kCursorBlinkBit) draw_in_cell(sp.cursor, kCursorRow, "_");
}

}  // namespace

void save_prompt_open(int between_levels) {
  if (!between_levels && !play_can_save()) return;
  // The thumbnail is the frame shown now: grabbed before the clear, which in
  // d3dgame wipes both pages of the surface the grab reads.
  save_thumbnail_grab(sp.thumbnail);
  svc.display_clear();
  sp.between_levels = between_levels;
  sp.faded_in = 0;
  if (shell.GameMode != MODE_FRONT_END && shell.MenuState == 0) svc.SndPauseAll();
  sp.return_menu = shell.MenuState;
  shell.MenuState = kSaveMenu;
  shell.pause_enabled = 0;
  if (between_levels) {
    *std::to_chars(sp.name, sp.name + sizeof sp.name - 1, int(shell.level_number + 1)).ptr = 0;
    sp.cursor = name_length();
  }
  sp.cursor = std::clamp(sp.cursor, 0, name_length());
  // The keys that opened the prompt are not read again as its input.
  svc.mouse_update();
  // d3dgame shows the prompt without a fade and sends the palette again:
  // between levels the colours the fade would bring in, for the screen
  // before has faded itself out to black.
  if (is_d3dgame()) {
    u8 palette[768];
    palette_services.read(palette);
    palette_services.set(0, 256, between_levels ? system_palette : palette);
  }
  sp.asking = between_levels ? 1 : 0;
  sp.answer = 0;
}

void save_prompt() {
  if (key_flags.esc_hit) {
    save_prompt_close();
    return;
  }
  if (sp.asking) {
    question_frame();
    if (shell.MenuState != kSaveMenu) return;
  } else {
    name_frame();
    if (shell.MenuState != kSaveMenu) return;
  }
  draw_arrow_cursor(pointer_state.pointer_x, pointer_state.pointer_y);
  svc.present_frame();
  if (sp.between_levels && !sp.faded_in && !is_d3dgame()) fade_from_black(kFadeSteps, PaletteBytes(system_palette));
  sp.faded_in = 1;
  frame_clock_step_menu();
}

void save_prompt_close() {
  if (sp.between_levels) fade_current_to_black(kFadeSteps);
  svc.display_clear();
  shell.MenuState = sp.return_menu;
  shell.pause_enabled = 1;
  typed_text_clear();
  if (shell.GameMode != MODE_FRONT_END && shell.MenuState == 0) {
    svc.SndResumeAll();
    if (shell.GameMode == MODE_TRAVERSE && svc.sniper_view_restore) svc.sniper_view_restore();
  }
}

void save_prompt_item_draw(int i, const char* key) {
  draw_item_centred(sp.answer == i, kFirstAnswerRow + kAnswerStep * i, font_find(key));
}

int save_prompt_write(const char* name) {
  const std::string path = save_dir_path(std::string(name) + ".SAV");
  // The automatic save of that name is deleted when the program ends: a
  // game saved under it would be lost, so the name is refused as a failed
  // save is.
  if (name_equal_nocase(name, kLastGame)) {
    save_game_services.message_screen(save_fail_text(path));
    return 0;
  }
  return save_game(path, sp.thumbnail, sp.between_levels);
}
