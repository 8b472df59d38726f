// Aliens with a behaviour of their own besides their scripts, run by the
// per-frame update: doors between two arenas and pendulums.
#pragma once

#include "shell/types.h"

struct Alien;

// Door states (the low byte of the door word).
enum : u8 {
  DOOR_OPEN = 0x01,
  DOOR_OPENING = 0x02,
  DOOR_CLOSING = 0x04,
  DOOR_CLOSED = 0x08,
  DOOR_SHOWS_STATE = 0x10,  // the door's own not-a-target bit follows its open bit
  DOOR_LOCKED = 0x40,
};

// One frame of a door: it follows the hero's arena, finishes its opening
// or closing animation, opens when the hero comes within its radius (and
// shows the arena beyond) and closes when he leaves it, with its sounds and
// its part masks.
void alien_door_update(Alien& alien);
// One frame of a pendulum swinging from its start position, turning toward
// the hero by at most 15 degrees a swing; its rope is line 0.
void alien_pendulum_update(Alien& alien);
