// The end-of-level tornado: the hero lifted and spun while the arena's
// triangles are torn off and climb out of sight.
#pragma once

#include <array>
#include <span>

#include "render/matrix.h"
#include "render/scene_walk.h"
#include "shell/types.h"

struct Arena;

// 1 from the tornado's start until the level is freed.
extern u32 end_level_flag;

struct TornadoParticle;
// A particle's stage: non-zero when the particle has ended.
using TornadoStep = i32 (*)(TornadoParticle& particle);

// A triangle torn off the arena. Its scene object hangs it in a leaf of the
// arena's tree when the arena is drawn.
struct TornadoParticle {
  SceneObject object;      // draw routine, depth key (the centre's z); `model` is the particle
  TornadoParticle* link;   // the free or the active list
  Face face;               // the arena's face, its corners renumbered 0, 1, 2
  f32 point[3][3];
  f32 centre[3];
  Arena* arena;
  TornadoStep step;
  f32 spin;  // degrees a frame; the delay while it waits
  f32 height;  // climbed so far
  f32 speed;   // of the climb
  const Matrix34* tumble;  // none, or one of the eight
};

// A face of the arena waiting to be torn, highest first.
struct TornadoFace {
  TornadoFace* link;
  Face* face;
  Arena* arena;
  f32 top;  // the highest z of its corners
};

constexpr int TORNADO_TUMBLES = 8;

struct EndLevelState {
  f32 centre[3];
  f32 top_height;       // particles that climb above it end
  f32 split_threshold;  // squared doubled area above which a triangle is halved
  f32 spin_up;          // spin gained a frame, at the nominal rate
  f32 climb;            // climb speed gained a frame
  std::array<Matrix34, TORNADO_TUMBLES> tumble;
  // One block holds the face entries and the particles; none when there
  // was no memory for even one arena's worth.
  void* block;
  i32 face_total;
  i32 particle_total;
  TornadoFace* pending;
  TornadoParticle* active;
  TornadoParticle* free_list;
  i32 free_count;
  // The hero's lift.
  f32 hero_spin;
  f32 hero_speed;
  i32 white;  // the white-out counter; negative until the fade starts
  std::array<u8, 768> palette;  // the palette the white-out starts from
};

extern EndLevelState end_level;

// Starts the tornado at the hero's position.
void end_level_start(const f32 pos[3]);
// One frame of the face tearing and of every particle, while the tornado
// runs.
void end_level_effect_update();
// One frame of the hero's END_LEVEL motion; replaces hero control while it
// runs.
void end_level_update();
// Inserts the tornado's active particles of the arena being drawn into the
// object lists of the leaves of its tree.
void end_level_draw(std::span<BspNode> nodes);
// The arena's geometry is given back: its faces still waiting to be torn
// are dropped (the particles already torn hold copies of theirs).
void end_level_forget_arena(const Arena& arena);
// Level end: frees the particles and clears the flag.
void end_level_free();
