// Fans: named force sources of an arena, made and steered by its scripts.
// A box fan is an updraft: it drives the upward speed of movers inside its
// box toward a target that falls off over its height. A directional fan is
// a conveyor: it pushes movers standing on the faces of one face group along
// a direction and scrolls those faces' textures. Fans come from a pool of
// 32; each arena keeps a list of its own.
#pragma once

#include <array>

#include "level/traverse/arena.h"

constexpr int FAN_POOL_SIZE = 32;
constexpr i32 FAN_DIRECTIONAL = -1;  // the kind of a directional fan
constexpr u32 FAN_ENABLED = 1;       // the flag bit fan_enable switches
constexpr f32 FAN_SCROLL_WRAP = 512.0f;

struct Fan {
  Fan* next;     // in the arena's list or the free list
  Arena* owner;
  const char* name;  // as the script gave it; compared ignoring ASCII case
  u32 id;        // the hot spot's id, 0 for a given box, the face group of a directional fan
  u32 uniform;   // non-zero: the whole height pushes alike
  i32 kind;      // falloff profile 0..6 of a box fan, or FAN_DIRECTIONAL
  f32 strength;  // upward target speed, or push speed
  u32 flags;     // movers it acts on; all set at creation
  f32 box[6];    // box fans: minimum x, y, z, maximum x, y, z
  f32 direction[3];  // directional fans: the unit push direction
  f32 u_rate, v_rate;      // texture scroll per unit of strength and second
  f32 u_offset, v_offset;  // scrolled so far, within -512..512
  f32 target;  // the strength being ramped to
  f32 rate;    // strength change per second while ramping
};

struct FanState {
  std::array<Fan, FAN_POOL_SIZE> pool;
  Fan* free;
  f32 bob;       // shared by the fans of kind 6 near their top
  f32 bob_step;  // +0.1 rising, -0.1 falling
};

extern FanState fan_state;

// Clears the pool and threads its free list (level load).
void fan_pool_init();
// A fan at the front of the arena's list (none: in no list), or none with
// "No spare fans" logged.
Fan* fan_alloc(Arena* arena);
// The first fan of the arena of that name, ignoring ASCII case.
Fan* fan_find(const char* name, Arena* arena);
// A box fan over the arena's fan hot spot of that id, its box lowered by
// 0.5; kind 6 takes the strength that carries a mover to the top.
Fan* fan_at_hotspot(u32 id, const char* name, u32 uniform, Arena* arena, i32 kind, f32 value);
// The same over a given box, id 0.
Fan* fan_create_at(const char* name, Arena* arena, u32 uniform, const f32 box[6], i32 kind, f32 value);
// A directional fan over face group `id`.
Fan* fan_create_directional(u32 id, const char* name, f32 strength, const f32 direction[3], f32 u_value, f32 v_value,
                            Arena* arena);
void fan_remove(const char* name, Arena* arena);
void fan_remove_cmd(const char* name, Arena* arena);
// At once when time is 0, else ramped over `time` seconds.
void fan_set_strength(const char* name, Arena* arena, f32 value, f32 time);
void fan_set_strength_cmd(const char* name, Arena* arena, f32 value, f32 time);
void fan_enable(const char* name, Arena* arena, i32 on);
// Every box fan of the arena acting on a mover at `point` with `velocity`
// (per second; changed in place) and `mask`; non-zero when any acted.
i32 fan_apply(Arena* arena, const f32 point[3], f32 velocity[3], u32 mask);
i32 fan_push_point(Fan& fan, const f32 point[3], f32 velocity[3], u32 mask);
// Adds the push of every directional fan of the face's group to `vector`.
void fan_push_on_face(Arena* arena, f32 vector[3], const Face* face);
// 1 when a directional fan with a positive strength has the face's group.
i32 fan_on_face(Arena* arena, const Face* face);
// One frame of the arena's fans: ramps, texture scrolling, dust.
void fan_update(Arena& arena);
// The box of every box fan as a wire box.
void fans_draw_boxes(Arena& arena);
