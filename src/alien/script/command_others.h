// One Alien commanding others of its arena: which aliens a command reaches
// (by type, ID, leader, range and sight, height, or the linked one), which
// of them obey it (by the commander's priority and their obey level), and
// what each action does to a receiver (a new script, a gosub, a place in a
// formation, a move to a point).
#pragma once

#include "shell/types.h"

struct Alien;

// Actions of a command.
enum : u8 {
  COMMAND_FORMATION = 1,
  COMMAND_SET_SCRIPT = 7,
  COMMAND_MOVE_TO_POINT = 43,
  COMMAND_GOSUB = 0xFC,
};

// Selection modes.
enum : u8 {
  SELECT_LAST_NAME = 1,         // type named by the last name the run read
  SELECT_TYPE = 2,              // every alien of the type
  SELECT_ANY = 3,               // every alien
  SELECT_FIRST = 4,             // the first alien of the type on the chain, then stop
  SELECT_TYPE_ID = 5,           // of the type, with the ID
  SELECT_IN_SIGHT = 6,          // of the type, within range and in sight
  SELECT_FOLLOWERS = 7,         // of the type, led by the commander
  SELECT_LAST_NAME_LED = 8,     // as SELECT_LAST_NAME, led by the commander
  SELECT_LINKED = 9,            // the linked alien only
  SELECT_AT_LEAST_HEIGHT = 10,  // of the type, at least at the height
};

// What a command carries to its receivers: a script (set script, gosub)
// or a point (move to a point).
struct CommandData {
  const u8* script;
  f32 point[3];
};

// Gives the command to every alien the mode selects (mode 4: the first
// alien of the type only). `name` is the type name the mode compares (none
// matches nothing); `number` is the range (mode 6) or the height (mode 10),
// `id` the ID (mode 5).
void alien_command_others(Alien& commander, u8 action, const CommandData& data, u8 mode, const char* name,
                          f32 number, u32 id);
// The action on one receiver; `counter` numbers the receivers of one
// formation command and goes up with each one placed.
void alien_take_command(Alien& commander, u8 action, const CommandData& data, i32& counter, Alien& receiver);
// Whether the alien takes commands from the commander: its leader is none,
// the commander or of lower priority, and its obey level reaches the
// commander's priority.
bool alien_obeys(const Alien& commander, const Alien& alien);
// Starts a move to `move_target` in the motion mode: no path, a detour
// planned around what stands in the way, no stuck state.
void alien_move_start(Alien& alien, u8 motion_mode);
