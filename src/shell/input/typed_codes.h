// Code words typed during a traverse level: the end of the typed text is
// compared with a table of words in groups, and a word that matches toggles
// the debug key groups, gives weapons and items, warps the hero, ends the
// level or the game.
#pragma once

#include "shell/files/bank.h"
#include "shell/types.h"

struct Arena;

// Level-play switches that only code words change; the camera and the arena
// drawing read them.
struct DebugSwitches {
  i32 camera_swing;   // the camera's alternative follow mode
  i32 camera_freeze;  // the camera stays where it is
  i32 camera_hold;    // cleared whenever the freeze is switched
  i32 arena_draw;     // the arena drawing's alternative mode
};

extern DebugSwitches debug_switches;

// The groups of code words in the order they are checked.
enum TypedCodeGroup : u8 { CODES_A, CODES_B, CODES_C, CODES_D, CODES_E, CODES_F, CODE_GROUPS };

// What the code words call in level play, in one record so that a test can
// watch it; the game's routines unless changed.
struct TypedCodeServices {
  void (*RequestFinish)(int with_opening);
  void (*give_pickup)(int number);
  int (*inventory_add_item)(int code);
  void (*give_by_name)(const char* name);
  void (*end_level_start)(const f32 pos[3]);
  void (*hero_teleport)(Arena* arena, f32 x, f32 y, f32 z, f32 heading);
  int (*message_add)(const char* key, int flags, float seconds);
  BankImage (*bank_get_image)(std::string_view name);
};

extern TypedCodeServices typed_code_services;
void typed_code_services_reset();

// Once a frame of traverse play: acts on the words that the newly typed text
// ends with.
void typed_code_check();
// Teleports the hero to the first warp point of the level with that id;
// nothing when there is none.
void warp_to_point(i32 id);
// The plain word of entry `entry` (from 1) of a group; null past its end.
const char* typed_code_word(TypedCodeGroup group, int entry);
