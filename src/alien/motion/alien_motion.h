// Room alien/motion: motion modes and the strafing run, steering, steps, paths, targeting, sight, model parts.
//
// Alien motion: the motion modes that steer an Alien each frame, the step
// that moves it by its velocities through the arena with collision, and the
// look-ups of an Alien's model parts. The box and segment tests they use
// are shared with the rest of the game (render/boxes.h).
#pragma once

#include "render/boxes.h"
#include "render/matrix.h"
#include "shell/types.h"

struct Alien;
struct Arena;
struct ModelPart;

// Motion modes: the number of the script command that starts each.
enum : u8 {
  MMODE_NONE = 0,
  MMODE_FORMATION = 1,  // keep a place beside `follow`
  MMODE_STRAFE = 6,     // strafing run at the script target
  MMODE_ALERT = 15,     // sounds the alert
  MMODE_CHAIN = 30,     // linked bodies hanging from `follow`
  MMODE_GOTO = 43,      // steer to `move_target`, stop there
  MMODE_SHOT = 61,      // straight flight along heading and pitch
  MMODE_RIDE = 74,      // ride on `attach_to`
  MMODE_CRAWL = 78,     // as MMODE_GOTO, crawling straight when steering fails
  MMODE_THRUST = 88,    // thrust along heading and pitch
  MMODE_ROAM = 197,     // as MMODE_GOTO, giving up when stuck
  MMODE_PATROL = 221,   // to a patrol point: as MMODE_GOTO
  MMODE_SETTLE = 229,   // a jump that ends on a floor
};

// Bits of `motion_flags`.
enum : u8 {
  MFLAG_BLOCKED = 0x01,       // the last step hit a wall sideways
  MFLAG_ON_FLOOR = 0x02,      // the last step found a floor
  MFLAG_TOUCHED_HERO = 0x04,  // a shot touched the hero's box
  MFLAG_STUCK = 0x08,     // the stuck detector fired
  MFLAG_TOUCHED_ALIEN = 0x10, // touched another alien
};

// The per-frame motion of the Alien's motion mode.
void alien_motion(Alien* alien);
// The per-frame move by `vel` and `anim_motion`, with collision.
void alien_step(Alien* alien);
// Gravity on the Alien's vertical speed while its gravity bit is set.
void alien_gravity(Alien* alien);

// Turns `heading` toward the point by at most 180 degrees a second; returns
// the signed gap (-180..180) before the turn. A point straight above or
// below keeps the heading.
f32 turn_toward_point(Alien& alien, const f32 point[3]);
void face_point(Alien& alien, const f32 point[3]);
// Heading from a to b; 0 when they share x and y.
f32 heading_between(const f32 a[3], const f32 b[3]);
// `speed` moved toward `aimed` by `accel` or `decel` a second, not past it.
void speed_approach(Alien& alien, f32 aimed);
// True when the segment crosses a face of the arena.
bool path_blocked(const f32 from[3], const f32 to[3], const Arena* arena);
// At the start of a move: `move_goal` := `move_target`, or a point beside
// the way when the straight line is blocked.
void detour_plan(Alien& alien);
// A stuck move: drops a detour in use, or looks for one.
void detour_when_stuck(Alien& alien);
// One frame of steering toward `move_goal`, on the ground or in flight.
void steer_ground(Alien& alien);
void steer_fly(Alien& alien);
// The strafing run at the target, and the beam it fires along `direction`.
void strafe_run(Alien& alien, const f32 target[3]);
void beam_attack(Alien& alien, const f32 direction[3]);
// Choose a hot spot of the arena to move to: cover from the hero (starts
// MMODE_GOTO) or a point to roam to (starts MMODE_ROAM); mode 0 when none.
void pick_cover_point(Alien& alien);
void pick_roam_point(Alien& alien);

// Sets `move_goal` to `move_target`, or to a detour point when the straight
// line there is blocked.
void detour_plan(Alien* alien);
// Picks a cover point from the arena's cover hot spots and starts the move
// there (motion mode 43); with none, motion mode 0.
void pick_cover_point(Alien* alien);

// The first part of the Alien's type not hidden in `part_hidden` whose
// last world box overlaps the box: its box copied to `out`, 1; else 0.
i32 alien_part_overlap(const f32 box[6], f32 out[6], Alien* alien);
// The first part of the Alien's type of that name, or none.
ModelPart* alien_find_part(Alien* alien, const char* name);
// Its index, or -1.
i32 alien_part_index(Alien* alien, const char* name);
// The first shown part whose posed box overlaps the box: its box to `out`,
// 1; else 0.
i32 alien_part_overlap(const f32 box[6], f32 out[6], const Alien& alien);
