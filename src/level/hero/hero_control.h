// Hero control: once per level frame it picks the movement mode that drives
// the hero, lets every routine of the frame request a Damp state with a
// priority and applies the strongest request, handles knock-downs, death
// and the hand-over to the END_LEVEL motion, and keeps the hero on a lift.
// The shared hero move (a swept box with alien collision) lives here too.
#pragma once

#include "level/hero/hero.h"

// The frame's state request and camera flag, cleared every frame.
struct HeroRequest {
  i32 req_state;    // a Damp state code
  i32 req_prio;     // its priority
  i32 camera_held;  // the on-foot mode swung the camera this frame
};

extern HeroRequest hero_request;

void hero_control();

// Moves the hero by (dx, dy, dz) with collision: slide is handed to the
// sweep; extents are three half-sizes (none: 0.6, 0.6, 2.5 for a level
// move, 0.4, 0.4, 2.5 with a vertical part). The current arena's hit face
// is the result (none when nothing was hit); `surface_out`, when given,
// receives the plane of the face met (the neighbour's when the current
// arena was clear), none when nothing was met.
const Face* hero_move(f32 dx, f32 dy, f32 dz, f32 slide, const f32* extents = nullptr,
                      const f32** surface_out = nullptr);
// Whether the last hero_move was stopped by a face of the neighbour arena
// (its own arena's faces let it pass): the face it met is not one of the
// hero's arena, so the move's result does not name it.
bool hero_move_met_neighbour();
// Whether a live alien's box stops the hero (and so the camera's eye):
// not one he passes through, not one that is no target, not the one he
// controls.
bool hero_blocked_by(const Alien& a);

// A teleport took the hero off the alien he rode, which it frees: he
// stands where he is put, seen again (the strike craft hides him), with
// none of the ride's speed, which would run him into the first wall, and
// the ride's sounds stopped.
void hero_ride_lost();

// Applies the frame's request: it replaces the state only with a higher
// priority.
void hero_apply_request();

// The developer keys, every frame.
void hero_debug_keys();
