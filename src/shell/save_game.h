// Saving and loading games.
//
// A save holds SAVE (the scramble key), THMB (palette and a 64 x 45 picture
// of the view), GAME (mode, level, a reserved word, health and two words of
// the hero's play record), then SEND. Mode 3 restarts the level, 6 the
// statistics and briefing, 7 the level transition; a mode of 1000 or more
// marks a snapshot of the running level.
#pragma once

#include <span>
#include <string_view>

#include "shell/types.h"

constexpr size_t THUMB_W = 64;
constexpr size_t THUMB_H = 45;
constexpr size_t THUMB_SIZE = 768 + THUMB_W * THUMB_H;  // 3648
constexpr i32 GAME_MODE_SNAPSHOT = 1003;

// The GAME packet's six words.
struct GameWords {
  i32 mode;
  i32 level;
  i32 reserved;
  i32 health;
  i32 play_word4;
  i32 play_word5;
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
};

extern SaveGameServices save_game_services;
void save_game_services_reset();

// A THMB payload from the palette in use and the view on screen: pixel
// (x, y) is view pixel (44 + 8x, 8y).
void save_thumbnail_grab(std::span<u8, THUMB_SIZE> out);

// Writes the save; 1 on success. A file that cannot be written shows the
// SV_FAIL text with the path.
int save_game(std::string_view path, std::span<const u8, THUMB_SIZE> thumbnail, int level_start);

// 1 when the file opens and passes its length and sum check.
int save_probe_valid(std::string_view path);
// Reads the thumbnail and the GAME words of a save, quietly; null outputs
// are skipped. 1 when both packets were there.
int save_probe_info(std::string_view path, u8* thumbnail, i32* level, i32* health, i32* play_word4, i32* mode);

// 1 when the game now runs in the saved state, 0 otherwise.
int load_game(std::string_view path);
// Reads GAME (and a snapshot's world) from the open save and starts what it
// names; 1 on success. The stream stays open.
int load_game_body();
