// Room shell/saves: save files, saving and loading games, the load list and save prompt, and demo playback.
//
// Saving and loading games.
//
// A save holds SAVE (the scramble key), THMB (palette and a 64 x 45 picture
// of the view), GAME (mode, level, a reserved word, health and two words of
// the hero's play record), the world of a full snapshot, then SEND. Mode 3
// restarts the traverse level, 6 the statistics and briefing, 7 the level
// transition; 1003 is a snapshot of the running traverse level.
//
// The world of a snapshot (play state, hero, camera, arenas with their
// aliens and fans, bullets) is written and read through the two world
// entries of SaveGameServices, level play's own. With them null a save
// made during play is written as a level-start save of the running level,
// and a snapshot file is refused as unreadable.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/types.h"

constexpr size_t THUMB_W = 64;
constexpr size_t THUMB_H = 45;
constexpr size_t THUMB_PALETTE = 768;
constexpr size_t THUMB_SIZE = THUMB_PALETTE + THUMB_W * THUMB_H;  // 3648
constexpr size_t GAME_PACKET_SIZE = 24;
constexpr i32 GAME_MODE_SNAPSHOT = 1003;
constexpr u32 SAVE_RANDOM_SEED = 12345;

// The GAME packet's six words.
struct GameWords {
  i32 mode;
  i32 level;
  i32 reserved;
  i32 health;
  i32 play_word4;  // HeroPlay deaths
  i32 play_word5;  // HeroPlay strike_used
};

struct SaveGameState {
  i32 level_start;  // the save being written or read is a level-start save
};

extern SaveGameState save_game_state;

// What saving and loading call outside the save file itself, in one record
// so that a test can watch it; the game's routines unless changed.
struct SaveGameServices {
  void (*new_game_reset)();
  void (*copy_level_files)(int level);
  void (*traverse_load)(int restored);
  void (*stats_enter)(int briefing_only);
  void (*options_enter)(int show_intro);
  void (*message_screen)(std::string_view text);
  // The world of a full snapshot on the open save file, after GAME: 1 when
  // written or read whole. Null: saves during play restart their level.
  int (*save_write_world)();
  int (*load_read_world)();
};

extern SaveGameServices save_game_services;
void save_game_services_reset();

void put_game_words(const GameWords& g, std::span<u8, GAME_PACKET_SIZE> out);
GameWords get_game_words(std::span<const u8, GAME_PACKET_SIZE> in);
// 1 when a load would accept the words: a mode a save is made in (3, 6, 7,
// or 1003 while the world can be read), level 0..5 and health 1..150.
int game_words_loadable(const GameWords& g);

// A THMB payload from the palette in use and the view on screen: pixel
// (x, y) is view pixel (44 + 8x, 8y).
void save_thumbnail_grab(std::span<u8, THUMB_SIZE> out);

// The SV_FAIL text with the path, the message of a save that failed.
std::string save_fail_text(std::string_view path);

// Writes the save; 1 on success. A file that cannot be written shows the
// SV_FAIL text with the path, and an older save of that name stays whole.
int save_game(std::string_view path, std::span<const u8, THUMB_SIZE> thumbnail, int level_start);

// 1 when the file opens and passes its length and sum check.
int save_probe_valid(std::string_view path);
// Reads the thumbnail and the GAME words of a save, quietly; null outputs
// are skipped. 1 when both packets were there.
int save_probe_info(std::string_view path, u8* thumbnail, i32* level, i32* health, i32* play_word4, i32* mode);

// 1 when the game now runs in the saved state, 0 otherwise.
int load_game(std::string_view path);
// Reads GAME (and a snapshot's world) from the open save and sets the game
// up from it; 1 on success. The stream stays open.
int load_game_body();
