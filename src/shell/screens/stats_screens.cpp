// The screens between levels: entering and leaving them, the fades and the
// wait every page shares, the picture pages and the typed-out debriefing
// and briefing. The figures page is in stats_figures.cpp.
#include "shell/screens/stats_screens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "d3d/texture.h"
#include "level/hero/hero.h"
#include "platform/display.h"
#include "platform/palette.h"
#include "platform/sound.h"
#include "render/material.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "shell/files/bank.h"
#include "shell/bytes.h"
#include "shell/run/error_log.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/saves/load_save_screens.h"
#include "shell/memory/mem_pool.h"
#include "shell/screens/message_queue.h"
#include "shell/program.h"
#include "shell/files/readbin.h"
#include "shell/shell_state.h"

// Shared with the figures page. The pages run intermission, debriefing, figures, briefing; each
// sets itself up when page_ready is 0 and ends through stats_page_end.
StatsScreenState stats_state{};

namespace {

StatsScreenState& S = stats_state;

constexpr const char* kBankName = "MISC\\STATS.BNI";
constexpr const char* kMaterialsName = "MISC\\STATS.MTI";
constexpr f32 kFadeRate = 2.0f;
constexpr f32 kTypeRate = 15.0f;  // characters a second; four times that when fast
// A character position meant to lie beyond the end of a briefing; type_on cuts it back to the
// text's length.
constexpr f32 kSkipWhole = 2000.0f;
constexpr int kDebriefLines = 3;
constexpr int kDebriefY[kDebriefLines] = {64, 120, 300};
constexpr int kBriefY = 64;
constexpr int kTextLineStep = 18;

// Loaded by index into S.sounds, so the order has to match the SOUND_ constants.
constexpr const char* kSoundNames[] = {"CGUN",   "SNIPER",  "RICO1",   "RICO2",   "RICO3",
                                       "ALDIE",  "XGHEAD1", "XGHEAD2", "TELETYPE"};
// Entries 0 and 1 head the figures page, 2 to 6 label its five rows and 7 the heads; both accuracy
// rows use the same text.
constexpr const char* kLabelKeys[8] = {"ST_SCR", "ST_DAMP", "ST_SHF", "ST_ACC", "ST_SNF", "ST_ACC", "ST_KILL", "ST_HEAD"};

// A palette image of the bank that fills the view: its palette, u16 width,
// u16 height and the pixels. Anything else is broken data.
const u8* view_picture(const char* name) {
  const std::span<const u8> item = bank_get_item(name);
  constexpr size_t pixels = size_t(SCREEN_W) * SCREEN_H;
  // The size is tested first, so the width and height are not read from an item too short to hold
  // them.
  if (item.size() < PALETTE_IMAGE_HEADER + pixels || get_u16le(item.data() + 768) != SCREEN_W ||
      get_u16le(item.data() + 770) != SCREEN_H)
    error_bad_data(kBankName);
  return item.data();
}

// The page palette: the system colours, then the picture's own.
void take_picture_colours(const u8* picture) { std::memcpy(S.palette + 192, picture + 192, 768 - 192); }

const u8* map_picture() {
  char name[24];
  // Level numbers count from 0 while the names count from 1: level 0 takes L1_MAP.
  std::snprintf(name, sizeof name, "L%d_MAP", int(shell.level_number + 1));
  return view_picture(name);
}

void start_page() {
  S.page_ready = 1;
  S.fade_in = 0.0f;
  S.fade_out = 0.0f;
  S.waiting = 1;
}

void fades() {
  // At a rate of 2 a fade lasts half a second, or a quarter when fast.
  const f32 step = main_clock.frame_time * (S.fast ? 2.0f : 1.0f);
  const PaletteBytes page(S.palette, 768);
  if (S.fade_in < 1.0f) {
    S.fade_in += S.fade_in_rate * step;
    if (S.fade_in >= 1.0f) {
      S.fade_in = 1.0f;
      // The last step sends the page's palette itself, and it then stays untouched until the
      // fade-out.
      palette_set(0, 256, S.palette);
    } else if (S.page == STATS_INTERMISSION) {
      palette_blend_to_rgb(S.fade_in, page, 255, 255, 255);
    } else {
      palette_blend_to_rgb(S.fade_in, page, 0, 0, 0);
    }
  } else if (S.fade_out > 0.0f && S.fade_out < 1.0f) {
    S.fade_out = std::min(1.0f, S.fade_out + S.fade_out_rate * step);
    palette_blend_to_rgb(1.0f - S.fade_out, page, 0, 0, 0);
  }
}

bool any_action() {
  // The action flags follow one another in the key-flag block.
  const u32* first = &key_flags.cmd_left;
  // One past the last flag, so cmd_side_right counts too. Moving flags in that block changes which
  // keys end a page.
  const u32* end = &key_flags.cmd_side_right + 1;
  return std::any_of(first, end, [](u32 f) { return f != 0; });
}

void copy_picture() { copy_rect_to_screen(0, 0, SCREEN_W, SCREEN_H, S.picture + PALETTE_IMAGE_HEADER); }

// The first `count` characters of a text in the small font, centred, one
// line per backslash-n piece; the cursor behind the last character shown.
void draw_typed(int y, const char* text, size_t count, const char* cursor) {
  char line[128];
  // The count runs over the raw text, so the two characters of each line break use up typing time
  // as well.
  std::string_view rest(text, std::min(std::strlen(text), count));
  for (int row = 0;; ++row) {
    const size_t cut = rest.find("\\n");
    const std::string_view piece = rest.substr(0, cut);
    const bool last = cut == std::string_view::npos;
    // A piece is not null-terminated, hence the explicit length; its limit of 100 leaves room in
    // the buffer for the cursor.
    const int n = std::snprintf(line, sizeof line, "%.*s%s", int(std::min<size_t>(piece.size(), 100)), piece.data(),
                                last ? cursor : "");
    if (n > 0) draw_text_small_centred(0, y + row * kTextLineStep, line);
    if (last) return;
    rest.remove_prefix(cut + 2);
  }
}

// Types the text on: true once every character shows.
bool type_on(const char* text) {
  const size_t length = std::strlen(text);
  // Typing waits for the full fade-in, and so does a skip made here.
  if (S.fade_in >= 1.0f) {
    S.char_pos += main_clock.frame_time * kTypeRate * (S.fast ? 4.0f : 1.0f);
    if (S.skip) S.char_pos = std::max(S.char_pos, f32(length));
  }
  const i32 shown = i32(std::min<f32>(std::trunc(S.char_pos), f32(length)));
  // The sound goes with a change in the count, not with each frame.
  if (shown != S.shown_chars) {
    S.shown_chars = shown;
    SndPlaySingle(S.sounds[SOUND_TELETYPE], 1);
  }
  return size_t(shown) >= length;
}

// Sixteen ticks on, sixteen off.
const char* cursor() { return (S.cursor_ticks % 32) <= 15 ? "_" : " "; }

const char* debrief_text(int line) {
  if (line == 0) return font_find("DEBTOP");
  if (line == 2) return font_find("DEBBOT");
  StatsTextKey key;
  stats_debrief_key(key);
  return font_find(key);
}

bool intermission_page() {
  if (!S.page_ready) {
    start_page();
    S.picture = view_picture("L1_INTRM");
    take_picture_colours(S.picture);
  }
  // A picture has nothing to finish, so a key counts as soon as the fade-in is over.
  const bool done = stats_page_end(true);
  copy_picture();
  present_frame();
  return done;
}

bool debriefing_page() {
  if (!S.page_ready) {
    S.picture = map_picture();
    take_picture_colours(S.picture);
    start_page();
    // Typing starts with one character due, while a shown count of 0 makes that first one sound.
    S.char_pos = 1.0f;
    S.line = 0;
    S.shown_chars = 0;
  }
  // Asked before this frame's typing, so the key press that completes the last line cannot also
  // end the page in that frame.
  const bool done = stats_page_end(S.line >= kDebriefLines);
  copy_picture();
  // The picture has just painted over the finished lines, so they are drawn again in full.
  for (int line = 0; line < std::min(S.line, kDebriefLines); ++line)
    draw_typed(kDebriefY[line], debrief_text(line), std::strlen(debrief_text(line)), "");
  if (S.line < kDebriefLines && S.fade_in >= 1.0f) {
    const char* text = debrief_text(S.line);
    const bool finished = type_on(text);
    draw_typed(kDebriefY[S.line], text, size_t(S.shown_chars), cursor());
    // One line at most is finished per frame, so a skip completes the current line and not the
    // whole debriefing.
    if (finished) {
      ++S.line;
      S.char_pos = 1.0f;
      S.shown_chars = 0;
    }
  }
  present_frame();
  return done;
}

// The inventory and weapon words a level starts from, and at least full
// health.
void prepare_hero() {
  HeroPlay& p = hero_play;
  p.item_count = 0;
  p.item_selected = 0;
  p.inv_timer = 0;
  p.weapon_kind = 0;
  p.weapon_wanted = 0;
  p.burst_left = 3;
  p.weapon_cooldown = 0.0f;
  // Health of 40 rises to 100, while 150 is kept.
  p.health = std::max(p.health, 100);
}

bool briefing_page() {
  char key[24];
  std::snprintf(key, sizeof key, "BRIEF%d", int(shell.level_number + 1));
  const char* text = font_find(key);
  if (!S.page_ready) {
    S.picture = map_picture();
    take_picture_colours(S.picture);
    prepare_hero();
    start_page();
    S.char_pos = 1.0f;
    S.shown_chars = 0;
  }
  // Taken from the count of the frame before, so the Esc that fills in the text does not leave the
  // page at once.
  const bool complete = S.shown_chars >= i32(std::strlen(text));
  const bool done = stats_page_end(complete);
  // Unlike the skip in type_on this works during the fade-in too: the position is kept, and the
  // whole text appears when the fade ends.
  if (S.skip && !complete) S.char_pos = kSkipWhole;
  copy_picture();
  if (S.fade_in >= 1.0f) {
    type_on(text);
    draw_typed(kBriefY, text, size_t(S.shown_chars), complete ? "" : cursor());
  }
  present_frame();
  return done;
}

void next_page(StatsPage page) {
  S.page = page;
  S.page_ready = 0;
}

void load_sounds() {
  for (size_t i = 0; i < S.sounds.size(); ++i)
    S.sounds[i] = SndLoad(kSoundNames[i], bank_get_item(kSoundNames[i]), 32767, i == SOUND_CGUN ? 1u : 0u);
}

void unload_sounds() {
  for (SndSample*& s : S.sounds) {
    // Slots already empty are passed over, and each is cleared after its release, so a second call
    // finds nothing to free.
    if (!s) continue;
    SndStopSample(s);
    SndUnload(s);
    s = nullptr;
  }
}

}  // namespace

void stats_debrief_key(StatsTextKey& key) {
  // Level 0 with an "SF" result gives DEB1SF.
  std::snprintf(key, sizeof key, "DEB%d%s", int(shell.level_number + 1), stats_debrief_suffix(hero_play.level_result));
}

const char* stats_debrief_suffix(u32 level_result) {
  // The top three bits hold the result: 0xA0000000 gives 5, thus "SF". Values 0, 1 and 3 fall to
  // "S".
  switch (level_result >> 29) {
    case 2: return "F";
    case 4: return "SS";
    case 5: return "SF";
    case 6: return "FS";
    case 7: return "FF";
    default: return "S";
  }
}

// out[0] is the size of the first row and out[1] the running total of both, not the size of the
// second: 5 heads give 3 and 5, 16 give 8 and 16, and 20 are held to the same 8 and 16.
void stats_head_limits(i32 head_count, i32 out[2]) {
  if (head_count < 5) {
    out[0] = out[1] = head_count;
  } else if (head_count < 17) {
    out[0] = (head_count + 1) / 2;
    out[1] = head_count;
  } else {
    out[0] = 8;
    out[1] = 16;
  }
}

// Works in two stages: while waiting, it needs complete content, a full fade-in and a key or Esc;
// after that it reports true once the fade-out has reached 1.
bool stats_page_end(bool content_complete) {
  if (S.waiting) {
    if (content_complete && S.fade_in >= 1.0f && (S.skip || any_action())) {
      S.waiting = 0;
      // Above zero: the fade-out runs from the next frame on.
      S.fade_out = 1.0e-6f;
    }
    return false;
  }
  return S.fade_out >= 1.0f;
}

void stats_enter(int briefing_only) {
  // Entering again first gives back what the last visit holds, before the pools below are rebuilt
  // under it.
  if (S.loaded) stats_free();
  shell.GameMode = MODE_STATS;
  display_clear();
  message_clear();
  // The screens' bank, materials and pictures take the level memory afresh.
  pool_level_reset();
  alien_pool_build();
  bank_load_cached(kBankName);
  S.picture = nullptr;
  std::memcpy(S.palette, system_palette, 192);
  const std::span<const u8> pal = bank_get_item("PAL");
  if (pal.size() < 768) error_bad_data(kBankName);
  std::memcpy(S.palette + 192, pal.data() + 192, 768 - 192);
  // d3dgame makes the materials' textures in the page's colours.
  if (is_d3dgame()) texture_palette_set(S.palette, 3);
  load_materials(kMaterialsName, pool_level_alloc);
  load_sounds();
  const std::span<const u8> head = bank_get_item("XGHEAD");
  if (head.size() < 4) error_bad_data(kBankName);
  // Entry 1 of the enemy table is borrowed for the head model, which place_head points its heads
  // at; stats_free releases and clears it.
  setup_reference_points(head.subspan(4), get_u32le(head.data()), enemy_table.entries[1], kBankName);
  std::strcpy(enemy_table.entries[1].name, "XGHEAD");
  for (int i = 0; i < 8; ++i) S.labels[i] = font_find(kLabelKeys[i]);
  S.skip = S.fast = 0;
  S.char_pos = 0.0f;
  S.line = 0;
  S.shown_chars = 0;
  S.cursor_ticks = 0;
  S.rows_revealed = 0;
  S.shown = {};
  S.progress = {};
  S.row_started = 0;
  S.heads = nullptr;
  S.head_turn = 0.0f;
  S.fade_in = S.fade_out = 0.0f;
  S.fade_in_rate = S.fade_out_rate = kFadeRate;
  S.row_delay = 0.5f;
  S.step_timer = 0.5f;
  stats_head_limits(hero_damp.head_count, S.head_limit);
  S.page = briefing_only ? STATS_BRIEFING : STATS_INTERMISSION;
  S.page_ready = 0;
  // With waiting and fade_out both 0 stats_page_end stays false, so a page has to run start_page
  // before it can end.
  S.waiting = 0;
  S.loaded = 1;
}

int stats_screen() {
  SndUpdate(nullptr);
  S.skip = key_flags.esc_hit ? 1 : 0;
  // On a frame with Esc the previous speed is kept.
  if (!S.skip) S.fast = (key_flags.cmd_fire || key_flags.cmd_jump) ? 1 : 0;
  // Before the page, so that a fade-out completed now ends the page in this same frame.
  fades();
  S.cursor_ticks += u32(main_clock.steps);
  int result = 0;
  switch (S.page) {
    case STATS_FIGURES:
      if (!stats_figures_page()) break;
      // Raised here because the debriefing still speaks of the level just played, while the save
      // prompt and the briefing belong to the next one.
      shell.level_number += 1;
      // Levels run from 0 to 5; after the last there is no briefing and the screens end at once.
      if (shell.level_number >= 6) {
        result = 1;
        break;
      }
      save_prompt_open(1);
      next_page(STATS_BRIEFING);
      break;
    case STATS_INTERMISSION:
      if (intermission_page()) next_page(STATS_DEBRIEFING);
      break;
    case STATS_DEBRIEFING:
      if (debriefing_page()) next_page(STATS_FIGURES);
      break;
    default:
      result = briefing_page() ? 1 : 0;
      break;
  }
  frame_clock_step();
  return result;
}

void stats_free() {
  // Makes a second call harmless, and a call before any stats_enter too.
  if (!S.loaded) return;
  // The heads go back to the pool first, as they point at the enemy table entry cleared below.
  stats_heads_free();
  unload_sounds();
  alien_type_release(enemy_table.entries[1]);
  enemy_table.entries[1] = AlienType{};
  materials_reset();
  bank_forget();
  // It pointed into the bank just given up.
  S.picture = nullptr;
  S.loaded = 0;
}
