// Face groups of an arena: faces that share a group id (the top byte of
// their flags) are hidden, shown, made not solid, recoloured, flashed by
// hits, run a script when hit, or break off as flying debris together.
#pragma once

#include <span>

#include "render/scene_walk.h"

struct Arena;

constexpr int FACE_GROUP_TABLE = 16;  // groups 1..16 have hit tables
constexpr int FACE_GROUP_MASK_BITS = 32;

// Group flag bits: the low bits are the hit kinds that the reactions answer.
enum : u8 {
  GROUP_HIT_SOFT = 1u << 5,   // the hit reports result value 2
  GROUP_HIT_KILL = 1u << 6,   // a hit counts even when its kind does not match the handler
  GROUP_HIT_FLASH = 1u << 7,  // a hit shows the group for one frame
};

// Actions of model_group_set.
enum : i32 {
  GROUP_HIDE_AND_NOT_SOLID = 0,
  GROUP_HIDE = 2,
  GROUP_SHOW = 3,
  GROUP_NOT_SOLID = 4,
  GROUP_SOLID = 5,
};

// The group tables of one arena (group g uses entry g - 1).
struct FaceGroups {
  u8 flags[FACE_GROUP_TABLE];
  u8 handler_kind[FACE_GROUP_TABLE];  // hit kinds that run the handler
  u32 handler[FACE_GROUP_TABLE];      // command-file offset of the hit script; 0 = none
  i32 hits[FACE_GROUP_TABLE];
  u32 hide_mask;       // bit g: group g starts hidden
  u32 not_solid_mask;  // bit g: group g starts not solid
  u32 pending_mask;    // bit g: hide group g at the next frame
};

// Where the last handled hit struck, and the switch that stops a break when
// no more debris can be had. Hit scripts may set the direction and point
// before they break a group.
struct FaceBreak {
  f32 direction[3];
  f32 point[3];
  i32 stop;
};

extern FaceBreak face_break;

// Result bits of model_group_hit.
enum : u32 {
  GROUP_HIT_HANDLED = 1u << 0,  // the group's script ran
  GROUP_HIT_SOFTENED = 2,       // the group is soft to hits
};

// Changes the state bits of every face of group g (1..255): hide, show,
// not solid, solid; any other action clears both.
void model_group_set(i32 g, i32 action, std::span<Face> faces);
// Gives every face of group g the material code.
void model_group_set_material(i32 g, i32 code, Arena& arena);
// full: the arena's start state (faces marked hidden again, then the hide
// and not-solid masks); otherwise hides the groups of the pending mask.
void model_groups_apply(Arena& arena, i32 full);
// A hit of `kind` on `face` (of the arena) at `point`, from `origin`,
// weighing `amount`; returns result bits.
u32 model_group_hit(Arena& arena, const Face& face, u32 kind, i32 amount, const f32 point[3], const f32 origin[3]);
// Breaks every face of group g into debris that lives `lifetime` seconds,
// cut into pieces of about `piece_size`, flying off at `speed`.
void model_group_break(i32 g, f32 lifetime, f32 piece_size, Arena& arena, f32 speed);
