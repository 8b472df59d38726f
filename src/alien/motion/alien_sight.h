// Sight and probe tests of the alien commands: rays through the arena
// geometry from an Alien, from a point or from the hero.
#pragma once

#include "shell/types.h"

struct Alien;
struct BspNode;

// The node of the face that a ray from the Alien (4 higher while gravity
// holds it) along `heading` + angle over `distance` meets in its arena, or
// none.
const BspNode* alien_probe_ahead(const Alien& alien, f32 angle, f32 distance);
// A floor probe from the point beside the Alien at (side, forward)
// (alien_offset_point), 3 above it, down 6, or 3 - depth for a non-zero
// depth: the node of the face met, or none.
const BspNode* alien_probe_down(const Alien& alien, f32 side, f32 forward, f32 depth);
// 1 when the hero is within range of the point and no face lies between
// the point and the hero 5 above his feet, in the current arena and in the
// neighbour unless its data is still streaming in; else 0.
i32 point_sees_hero(const f32 point[3], f32 range);
// 1 when the hero is within range of the Alien, inside a view cone around
// its heading that narrows from 90 degrees either side next to it to
// `width` at the range, and in sight of it; else 0.
i32 alien_faces_hero(const Alien& alien, f32 range, f32 width);
// 1 when the Alien is between near and far from the hero, inside the same
// kind of cone around the hero's heading (reaching `width` at far), and in
// his sight; else 0.
i32 hero_faces_alien(const Alien& alien, f32 near, f32 far, f32 width);
// 1 when no face of the current arena, nor of the neighbour unless its data
// is still streaming in, lies on the segment from a to b.
i32 sight_clear(const f32 a[3], const f32 b[3]);
