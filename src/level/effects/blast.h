// Explosions and traced rays: a blast hurts the aliens, the hero and the
// breakable scenery round a point, each only through open space; a traced
// ray finds the first alien or wall along a line.
#pragma once

#include "level/hero/hero.h"  // BLAST_HERO, BLAST_ALIENS, BLAST_SCENERY: what a blast reaches
#include "shell/types.h"

struct Alien;
struct Arena;
struct Face;
struct ModelPart;

// What a traced ray tests.
enum : i32 {
  TRACE_ALIENS = 1,
  TRACE_WALLS = 2,
  TRACE_NORMALISE = 0x10000,  // the direction is made unit length first
};

// The hit kind that the hero's shots and their blasts leave on an alien.
constexpr i32 SHOT_HIT_KIND = -7;
// `hit_part` of an alien struck whole (no weak point destroyed).
constexpr u8 HIT_PART_WHOLE = 0xFE;

// The neighbour arena when it is set and none of its data is still
// streaming in (its geometry may be queried), else none.
Arena* neighbour_for_queries();
// The first face that the segment crosses in the current arena, else in a
// ready neighbour; none when neither has one. `hit` gets the crossing.
const Face* ray_blocked(const f32 a[3], const f32 b[3], f32 hit[3]);
// True when a face lies between a blast's `point` and `at`. The test stops
// a hundredth short of the point: a blast whose point rests on a face (an
// object lying on the floor sits a float's hair above or below it) is not
// sheltered by that face from what stands on either side of it.
bool blast_sheltered(const f32 point[3], const f32 at[3]);

// True when the part is one of the alien's weak points: its name starts
// with the alien's weak-point prefix and has a decimal digit right after it.
bool part_is_weak_point(const Alien& alien, const ModelPart& part);

// The damage a blast at `point` does to the box (0 = none): full at the
// centre, falling to nothing at `radius` from the box's rim, none through a
// wall. Writes the box centre and the distance used.
i32 blast_reach(const f32 box[6], f32 centre[3], const f32 point[3], i32 damage, f32 radius, f32& distance);

// An explosion of `damage` at `point` reaching `radius`: hurts what `flags`
// names. `by_hero` counts the kills and marks scenery hits as the hero's;
// `struck` (or none) is the alien a shot hit directly, which takes the full
// damage; `kind` goes to the aliens' `state_byte`. A radius of 0 or less
// hurts nothing.
void blast_damage(const f32 point[3], i32 damage, f32 radius, i32 by_hero, Alien* struck, i32 flags, i32 kind);

// Follows the segment from `start` along `direction` for `length` against
// the aliens of the shown arenas (skipping those with any `exclude` flag
// bit, or without any `require` bit when it is not 0) and the walls. A wall
// anywhere on the segment wins. `out` gets the wall's point, else the end.
// 1 when something was hit. `alien_out` and `face_out` may be none.
i32 ray_trace(const f32 start[3], const f32 direction[3], f32 length, f32 out[3], Alien** alien_out,
              const Face** face_out, i32 flags, u32 exclude, u32 require);

// 1 when the view ray of the camera meets an alien or wall whose point lies
// in the open (the air strike's aim); the point goes to `out`.
i32 aim_target_visible(f32 out[3]);
