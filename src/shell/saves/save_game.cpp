/*
 * Turns the running game into a save file and back. Both directions follow one packet order, SAVE,
 * THMB, GAME and then the world of a snapshot, and both set the scramble key right after SAVE, so
 * a packet added or moved on one side must change on the other. The probes read the same leading
 * packets for the load list without starting a game. Whether a save restarts its level or resumes
 * a snapshot is kept in save_game_state and decides which services run. All of it uses the single
 * open file of save_file, so a probe must not run while a save is being written.
 */
#include "shell/saves/save_game.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "d3d/back_surface.h"
#include "level/hero/hero.h"
#include "level/traverse/traverse.h"
#include "level/saves/world_save.h"
#include "platform/palette.h"
#include "render/screen_buffer.h"
#include "shell/bytes.h"
#include "shell/run/error_log.h"
#include "shell/run/error_page.h"
#include "shell/files/font_table.h"
#include "shell/menus/front_end.h"
#include "shell/run/new_game.h"
#include "shell/program.h"
#include "shell/random.h"
#include "shell/saves/save_file.h"
#include "shell/files/scratch_cache.h"
#include "shell/shell_state.h"
#include "shell/screens/stats_screens.h"

SaveGameState save_game_state{};

namespace {

// Listed in the field order of SaveGameServices; entries with the same signature could be swapped
// without a compile error.
const SaveGameServices game_services = {
    new_game_reset, copy_level_files, traverse_load,    stats_enter,
    options_enter,  message_screen,   save_write_world, load_read_world,
};

// A reference to the changeable record, so a replaced entry takes effect at the next call.
SaveGameServices& svc = save_game_services;

constexpr int kThumbLeft = 44;
// With 64 columns and 45 rows the last sample is view pixel (548, 352), from 44 + 63 * 8 and 44 *
// 8.
constexpr int kThumbStep = 8;

// The GAME words of the running game.
GameWords game_words_now(bool snapshot) {
  GameWords g{};
  // Any mode other than the statistics is stored as the traverse level.
  if (snapshot) g.mode = GAME_MODE_SNAPSHOT;
  else g.mode = shell.GameMode == MODE_STATS ? MODE_STATS : MODE_TRAVERSE;
  g.level = shell.level_number;
  g.reserved = 0;
  // A level start gives the hero at least full health.
  g.health = !snapshot && hero_play.health <= 100 ? 100 : hero_play.health;
  g.play_word4 = hero_play.deaths;
  g.play_word5 = hero_play.strike_used;
  return g;
}

// Reads SAVE and sets the key from it.
bool read_key() {
  u8 key[2];
  // SAVE is read while the key is still 0, as it was written; every byte after it needs the key
  // set below.
  if (!save_read_packet("SAVE", key)) return false;
  save_file.key = key[0];
  save_file.step = key[1];
  return true;
}

// The palette index whose 16-bit colour lies nearest the pixel (the lowest
// index on a tie).
u8 nearest_index16(u16 pixel) {
  // The start value is above the largest possible difference, 65535, so some index is always
  // taken. The colours are compared as plain 16-bit numbers, not channel by channel.
  int best = 0, best_diff = 0x10000;
  for (int i = 0; i < 256; ++i) {
    const int diff = std::abs(int(ColourLookup16[i]) - int(pixel));
    if (diff < best_diff) {
      best = i;
      best_diff = diff;
    }
  }
  return u8(best);
}

}  // namespace

SaveGameServices save_game_services = game_services;

void save_game_services_reset() { save_game_services = game_services; }

// Only the first %s takes the path and %% gives a percent sign; any other
// conversion is shown as it stands, so a text of the language file can
// never read arguments that are not there.
std::string save_fail_text(std::string_view path) {
  const char* format = font_find_or("SV_FAIL", "Cannot save %s");
  std::string out;
  bool path_used = false;
  // With path X, "Save %s %s 5%%" becomes "Save X %s 5%". A lone percent sign at the end is copied
  // too, as the character after it is the terminator.
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == '%') {
      out += '%';
      ++p;
    } else if (p[0] == '%' && p[1] == 's' && !path_used) {
      out += path;
      path_used = true;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

void put_game_words(const GameWords& g, std::span<u8, GAME_PACKET_SIZE> out) {
  // get_game_words fills the struct by position from offsets 0, 4, 8, 12, 16 and 20, so this order
  // must match the fields of GameWords.
  const i32 words[6] = {g.mode, g.level, g.reserved, g.health, g.play_word4, g.play_word5};
  for (int i = 0; i < 6; ++i) put_u32le(out.data() + 4 * i, u32(words[i]));
}

GameWords get_game_words(std::span<const u8, GAME_PACKET_SIZE> in) {
  const u8* p = in.data();
  return {get_i32le(p), get_i32le(p + 4), get_i32le(p + 8), get_i32le(p + 12), get_i32le(p + 16), get_i32le(p + 20)};
}

int game_words_loadable(const GameWords& g) {
  // A snapshot is accepted only while there is a routine to read its world.
  const bool mode_ok = g.mode == MODE_TRAVERSE || g.mode == MODE_STATS || g.mode == MODE_TRANSITION ||
                       (g.mode == GAME_MODE_SNAPSHOT && svc.load_read_world);
  return mode_ok && g.level >= 0 && g.level <= 5 && g.health >= 1 && g.health <= 150;
}

void save_thumbnail_grab(std::span<u8, THUMB_SIZE> out) {
  palette_read(out.data());
  // The palette takes the first 768 bytes and the rows follow. The last pixel, (63, 44), lands at
  // 768 + 44 * 64 + 63 = 3647, the final byte.
  u8* pixels = out.data() + THUMB_PALETTE;
  if (is_d3dgame()) {
    u8* view = nullptr;
    int pitch = 0;
    if (backsurface_lock(&view, &pitch) != DD_OK) {
      // Without the lock the picture is filled with index 0 and the save can still go ahead;
      // nothing was locked, so nothing is unlocked.
      std::memset(pixels, 0, THUMB_W * THUMB_H);
      return;
    }
    for (size_t y = 0; y < THUMB_H; ++y)
      for (size_t x = 0; x < THUMB_W; ++x) {
        // The pitch is in bytes and a pixel takes two: thumbnail pixel (1, 1) is read at 8 * pitch
        // + 104.
        const u8* p = view + (y * kThumbStep) * size_t(pitch) + (kThumbLeft + x * kThumbStep) * 2;
        pixels[y * THUMB_W + x] = nearest_index16(u16(p[0] | (p[1] << 8)));
      }
    backsurface_unlock();
    return;
  }
  for (size_t y = 0; y < THUMB_H; ++y)
    for (size_t x = 0; x < THUMB_W; ++x)
      pixels[y * THUMB_W + x] = ScreenBuffer ? ScreenBuffer[(y * kThumbStep) * SCREEN_PITCH + kThumbLeft + x * kThumbStep] : 0;
}

int save_game(std::string_view path, std::span<const u8, THUMB_SIZE> thumbnail, int level_start) {
  save_game_state.level_start = level_start;
  const bool snapshot = !level_start && svc.save_write_world;
  if (!save_open_write(path)) {
    svc.message_screen(save_fail_text(path));
    return 0;
  }
  const u8 key[2] = {u8(game_rand()), u8(game_rand())};
  save_write_packet("SAVE", key);
  // Set only after SAVE has gone out plain, since the reader needs those two bytes to unscramble
  // the rest. Should both be 0, the file is simply left unscrambled.
  save_file.key = key[0];
  save_file.step = key[1];
  save_write_packet("THMB", thumbnail.data());
  u8 game[GAME_PACKET_SIZE];
  put_game_words(game_words_now(snapshot), game);
  save_write_packet("GAME", game);
  int written = 1;
  // The world routine writes its packets to the open file, between GAME and SEND.
  if (snapshot && !svc.save_write_world()) written = 0;
  if (written) {
    save_write_packet("SEND", nullptr);
    written = save_close_write();
  } else {
    save_close();  // the half-written file goes; an older save stays
  }
  // load_game sets the same seed, so play after saving and play after loading start from the same
  // point of the random sequence.
  game_srand(SAVE_RANDOM_SEED);
  if (!written) {
    svc.message_screen(save_fail_text(path));
    return 0;
  }
  return 1;
}

int save_probe_valid(std::string_view path) {
  // Set before the open, whose state reset carries it over; it must be cleared again or later
  // loads would report nothing.
  save_file.quiet = 1;
  const int valid = save_open_read(path);
  save_close_read();
  save_file.quiet = 0;
  return valid;
}

int save_probe_info(std::string_view path, u8* thumbnail, i32* level, i32* health, i32* play_word4, i32* mode) {
  save_file.quiet = 1;
  int ok = save_open_read(path) && read_key();
  u8 thumb[THUMB_SIZE];
  u8 game[GAME_PACKET_SIZE];
  if (ok) {
    game_srand(SAVE_RANDOM_SEED);
    ok = save_read_packet("THMB", thumb) && save_read_packet("GAME", game);
  }
  save_close_read();
  save_file.quiet = 0;
  if (!ok) return 0;
  // Outputs are filled only after both packets were read, so a failure leaves the caller's values
  // alone. The words are handed over unchecked; game_words_loadable tells whether a load would
  // take them.
  if (thumbnail) std::memcpy(thumbnail, thumb, THUMB_SIZE);
  const GameWords g = get_game_words(game);
  if (level) *level = g.level;
  if (health) *health = g.health;
  if (play_word4) *play_word4 = g.play_word4;
  if (mode) *mode = g.mode;
  return 1;
}

int load_game_body() {
  u8 game[GAME_PACKET_SIZE];
  if (!save_read_packet("GAME", game)) return 0;
  const GameWords g = get_game_words(game);
  save_game_state.level_start = g.mode < 1000;
  // Only what a save can hold: a level start of the traverse level, the
  // statistics or the transition, or a snapshot of the traverse level; any
  // other mode would run a part over a world it does not have.
  if (!game_words_loadable(g)) return 0;
  // Nothing of the game is set until the words have been accepted. A snapshot's 1003 becomes mode
  // 3, the traverse level.
  shell.GameMode = u8(g.mode < 1000 ? g.mode : g.mode - 1000);
  shell.level_number = g.level;
  hero_play.health = g.health;
  hero_play.deaths = g.play_word4;
  hero_play.strike_used = g.play_word5;
  // The world follows GAME directly in the stream, so it is read here, with mode, level and hero
  // words already in place.
  if (!save_game_state.level_start) return svc.load_read_world();
  return 1;
}

int load_game(std::string_view path) {
  save_game_state.level_start = 1;
  if (!save_open_read(path)) {
    error_report("Cannot load game " + std::string(path));
    return 0;
  }
  if (!read_key()) {
    error_report("SAVE CORRUPT: " + std::string(path) + " has incorrect header");
    save_close_read();
    return 0;
  }
  // Comes after the length, sum and key checks, so a file refused by those leaves the running game
  // alone. A failure further on does not undo the reset.
  svc.new_game_reset();
  game_srand(SAVE_RANDOM_SEED);
  u8 thumb[THUMB_SIZE];
  // The picture is not used here, but it must be read: that moves the stream to GAME and steps the
  // key over its 3648 bytes.
  const int ok = save_read_packet("THMB", thumb) && load_game_body();
  save_close_read();
  if (!ok) return 0;
  if (!save_game_state.level_start) return 1;  // the snapshot runs now
  switch (shell.GameMode) {
    case MODE_TRAVERSE:
      // The level's files are copied before the level is loaded from them.
      svc.copy_level_files(shell.level_number);
      svc.traverse_load(0);
      return 1;
    case MODE_STATS:
      svc.stats_enter(1);
      return 1;
    case MODE_TRANSITION:
      return 1;
    // load_game_body lets no other mode through, so this is only a fallback to the options.
    default:
      svc.options_enter(0);
      return 0;
  }
}
