// Code words typed during a traverse level: the end of the typed text is
// compared with a table of words in groups, and a word that matches toggles
// the debug key groups, gives weapons and items, warps the hero, ends the
// level or the game.
#pragma once

#include "shell/types.h"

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

// Once a frame of traverse play: acts on the words that the newly typed text
// ends with.
void typed_code_check();
// Teleports the hero to the first warp point of the level with that id;
// nothing when there is none.
void warp_to_point(i32 id);
// The plain word of entry `entry` (from 1) of a group; null past its end.
const char* typed_code_word(TypedCodeGroup group, int entry);
