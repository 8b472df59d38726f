// Alien motion: the motion modes that steer an Alien each frame, the step
// that moves it by its velocities through the arena with collision, and the
// box and part tests that motion, hits and the alien commands share.
#pragma once

#include "render/matrix.h"
#include "shell/types.h"

struct Alien;
struct ModelPart;

// The per-frame motion of the Alien's motion mode.
void alien_motion(Alien* alien);
// The per-frame move by `vel` and `anim_motion`, with collision.
void alien_step(Alien* alien);

// Boxes are six floats: minimum x, y, z, then maximum x, y, z.
// Scales the box about its centre by the factor on each axis.
void box_scale(f32 factor, f32 box[6]);
// True when the two boxes overlap, bounds included.
bool boxes_overlap(const f32 a[6], const f32 b[6]);
// The part's model-space box turned into world space by the matrix: the
// bounds of its 8 transformed corners become the part's world box, and
// `out` grows to contain it.
void box_transform_bounds(f32 out[6], ModelPart& part, const Matrix34& matrix);
// The first part of the Alien's type of that name, or none.
ModelPart* alien_find_part(Alien* alien, const char* name);
