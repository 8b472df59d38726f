/*
 * Pushes movers about with fans taken from a fixed pool and linked into the list of their arena.
 * Box fans drive the vertical speed of whatever is inside their box towards a target that can
 * depend on height, while directional fans push along a face group and scroll its texture. Fans
 * are created or looked up by name, fan_update eases their strength and moves the textures, and
 * the push routines read that strength when a mover asks. fan_pool_init must run before the first
 * fan is made, since it builds the free list. That list and the arena lists share the same next
 * link, so a fan can be in only one of them.
 */
#include "level/effects/fan.h"

#include <cmath>
#include <cstring>

#include "level/effects/chunk.h"
#include "level/traverse/traverse.h"
#include "shell/run/error_log.h"
#include "shell/run/frame_clock.h"
#include "shell/random.h"

FanState fan_state{};

namespace {

constexpr f32 TOP_REACH = 5.0f;    // movers this far above the box are still pushed
constexpr f32 ABOVE_TOP = -64.0f;  // target speed above the top (falloff below 0)
constexpr f32 SOURCE_DROP = 0.5f;  // the box reaches this far below its source
constexpr f32 BOB_LIMIT = 2.0f;
constexpr f32 BOB_STEP = 0.1f;
constexpr f32 BOB_REACH = 2.0f;  // kind 6 bobs within this of its top
constexpr i32 KIND_LIFT = 6;     // a lift to the top: full push until 5 below it

// Compares without regard to ASCII case. A null name matches nothing, not even another null, so a
// fan without a name cannot be found or removed by name.
bool names_match(const char* a, const char* b) {
  if (!a || !b) return false;
  for (;; ++a, ++b) {
    const char ca = (*a >= 'a' && *a <= 'z') ? char(*a - 32) : *a;
    const char cb = (*b >= 'a' && *b <= 'z') ? char(*b - 32) : *b;
    if (ca != cb) return false;
    if (!ca) return true;
  }
}

Fan* box_fan(u32 id, const char* name, u32 uniform, Arena* arena, const f32 box[6], i32 kind, f32 value) {
  Fan* f = fan_alloc(arena);
  if (!f) return nullptr;
  // Only the pointer is kept, so the caller's string must outlive the fan.
  f->name = name;
  f->id = id;
  f->uniform = uniform;
  f->kind = kind;
  std::memcpy(f->box, box, sizeof f->box);
  f->box[2] -= SOURCE_DROP;
  f->strength = value;
  if (kind == KIND_LIFT) {
    // A value of 0.5 would give no finite strength: the fan stays still.
    const f32 divisor = value - 0.5f;
    // The height is that of the box passed in, without the 0.5 added below: a box 20 high with a
    // value of 2.5 gives a strength of 10.
    f->strength = divisor != 0 ? (box[5] - box[2]) / divisor : 0.0f;
  }
  f->target = f->strength;
  // With every bit set the fan starts enabled and answers any mask that is not 0.
  f->flags = 0xFFFFFFFFu;
  return f;
}

// h is 0 at the bottom of the box, 1 at its top and more above it, where kinds 1, 3, 4 and 5 go
// negative but the square of kind 2 does not.
f32 falloff(const Fan& f, f32 h, f32 z) {
  switch (f.kind) {
    case 1:
      return 1 - h * h;
    case 2:
      return (1 - h) * (1 - h);
    case 3:
      return 1 - h;
    case 4:
      return 1 - h * h * h;
    case 5:
      return (1 - h) * (1 - h) * (1 - h);
    case KIND_LIFT:
      // In the last 5 units the push fades evenly to 0 at the top: 2 below it, 1 - 3 x 0.2 = 0.4
      // is left.
      return f.box[5] - z >= TOP_REACH ? 1.0f : 1 - (z - (f.box[5] - TOP_REACH)) * 0.2f;
    default:
      return 1.0f;
  }
}

// The shared bob: up by 0.1 until above 2, then down until below -2.
f32 bob_advance() {
  // Before fan_pool_init the state is all zeros, and a step of 0 would hold the bob still.
  if (fan_state.bob_step == 0) fan_state.bob_step = BOB_STEP;
  fan_state.bob += fan_state.bob_step;
  if (fan_state.bob > BOB_LIMIT) fan_state.bob_step = -BOB_STEP;
  else if (fan_state.bob < -BOB_LIMIT) fan_state.bob_step = BOB_STEP;
  return fan_state.bob;
}

// Keeps a scroll offset within -512..512, taking the wrap off the step too.
void wrap(f32& offset, f32& step) {
  // The step has to jump along with the offset, because fan_update adds it to the faces: an offset
  // of 514 becomes 2 and a step of 4 becomes -508.
  if (offset > FAN_SCROLL_WRAP) offset -= FAN_SCROLL_WRAP, step -= FAN_SCROLL_WRAP;
  else if (offset < -FAN_SCROLL_WRAP) offset += FAN_SCROLL_WRAP, step += FAN_SCROLL_WRAP;
}

void dust(Arena& arena, const Fan& f) {
  // About one call in eight goes on to make a shard.
  if ((game_rand() & 7) != 0) return;
  Chunk* c = chunk_alloc(&arena.chunks, 0);
  if (!c) return;
  const f32 r1 = f32(game_rand()) / 32768.0f, r2 = f32(game_rand()) / 32768.0f;
  const f32 at[3] = {f.box[0] + r1 * (f.box[3] - f.box[0]), f.box[1] + r2 * (f.box[4] - f.box[1]), f.box[2] + 0.25f};
  chunk_init_shard(*c, at, 0.5f, 48, 16);
  // chunk_init_shard gives a random velocity; clearing it lets the dust start at rest, for the
  // fans to lift through chunk_move_bounce.
  c->velocity[0] = c->velocity[1] = c->velocity[2] = 0;
}

}  // namespace

void fan_pool_init() {
  for (Fan& f : fan_state.pool) std::memset(static_cast<void*>(&f), 0, sizeof f);
  for (size_t i = 0; i + 1 < fan_state.pool.size(); ++i) fan_state.pool[i].next = &fan_state.pool[i + 1];
  fan_state.free = &fan_state.pool[0];
  fan_state.bob = 0;
  fan_state.bob_step = BOB_STEP;
}

Fan* fan_alloc(Arena* arena) {
  Fan* f = fan_state.free;
  if (!f) {
    error_log("No spare fans");
    return nullptr;
  }
  fan_state.free = f->next;
  std::memset(static_cast<void*>(f), 0, sizeof *f);
  if (arena) {
    // New fans go to the front, so of two with the same name fan_find returns the newer one.
    f->next = arena->fans;
    arena->fans = f;
  }
  f->owner = arena;
  return f;
}

Fan* fan_find(const char* name, Arena* arena) {
  for (Fan* f = arena ? arena->fans : nullptr; f; f = f->next)
    if (names_match(f->name, name)) return f;
  return nullptr;
}

Fan* fan_at_hotspot(u32 id, const char* name, u32 uniform, Arena* arena, i32 kind, f32 value) {
  for (i32 k = 0; arena && k < arena->hot_spot_count; ++k) {
    const HotSpot& h = arena->hot_spots[k];
    if (h.type == HOT_SPOT_FAN && u32(h.id) == id) return box_fan(id, name, uniform, arena, h.box, kind, value);
  }
  error_logf("cannot find fan hotspot id %d for fan %s", i32(id), name ? name : "");
  return nullptr;
}

Fan* fan_create_at(const char* name, Arena* arena, u32 uniform, const f32 box[6], i32 kind, f32 value) {
  return box_fan(0, name, uniform, arena, box, kind, value);
}

Fan* fan_create_directional(u32 id, const char* name, f32 strength, const f32 direction[3], f32 u_value, f32 v_value,
                            Arena* arena) {
  Fan* f = fan_alloc(arena);
  if (!f) return nullptr;
  f->name = name;
  f->id = id;
  f->kind = FAN_DIRECTIONAL;
  const f32 length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
  // A fan without a direction neither pushes nor scrolls.
  if (length > 0) {
    // A direction of (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8); the scroll rates are
    // divided by the same 5.
    for (int i = 0; i < 3; ++i) f->direction[i] = direction[i] / length;
    f->u_rate = u_value / length;
    f->v_rate = v_value / length;
  }
  f->strength = f->target = strength;
  f->flags = 0xFFFFFFFFu;
  return f;
}

void fan_remove(const char* name, Arena* arena) {
  // at points to the link that leads to the fan, so the first fan of the list needs no case of its
  // own. Only the first match is removed.
  for (Fan** at = arena ? &arena->fans : nullptr; at && *at; at = &(*at)->next) {
    Fan* f = *at;
    if (!names_match(f->name, name)) continue;
    *at = f->next;
    // The arena's link must be moved on before this line, which reuses next for the free list.
    f->next = fan_state.free;
    f->owner = nullptr;
    fan_state.free = f;
    return;
  }
  error_logf("Fan %s not found", name ? name : "");
}

void fan_remove_cmd(const char* name, Arena* arena) { fan_remove(name, arena); }

void fan_set_strength(const char* name, Arena* arena, f32 value, f32 time) {
  Fan* f = fan_find(name, arena);
  if (!f) {
    error_logf("Fan %s not found", name ? name : "");
    return;
  }
  f->target = value;
  if (time == 0) {
    f->strength = value;
    f->rate = 0;
  } else {
    // Going from 10 to 40 in 3 seconds gives a rate of 10, which fan_update applies. A new call
    // halfway starts from the strength reached so far.
    f->rate = (value - f->strength) / time;
  }
}

void fan_set_strength_cmd(const char* name, Arena* arena, f32 value, f32 time) {
  fan_set_strength(name, arena, value, time);
}

void fan_enable(const char* name, Arena* arena, i32 on) {
  // An unknown name is ignored. Only the one bit changes, so a disabled fan still answers a mask
  // that has other bits.
  if (Fan* f = fan_find(name, arena)) f->flags = on ? f->flags | FAN_ENABLED : f->flags & ~FAN_ENABLED;
}

i32 fan_push_point(Fan& f, const f32 p[3], f32 v[3], u32 mask) {
  if (!(mask & f.flags)) return 0;
  if (p[0] < f.box[0] || p[0] > f.box[3] || p[1] < f.box[1] || p[1] > f.box[4] || p[2] < f.box[2] ||
      p[2] > f.box[5] + TOP_REACH)
    return 0;
  // A box without height is pushed alike all over.
  const f32 height = f.box[5] - f.box[2];
  const f32 h = f.uniform || height == 0 ? 1.0f : (p[2] - f.box[2]) / height;
  const f32 fall = falloff(f, h, p[2]);
  f32 target = f.strength * fall;
  // At -64 the gain below, target + 64, is 0, so the mover is not pushed although the call still
  // returns 1.
  if (f.kind != KIND_LIFT && fall < 0) target = ABOVE_TOP;
  if (f.kind == KIND_LIFT) {
    if (f.box[5] - p[2] < BOB_REACH) target += bob_advance();
    // Only a lift slows a mover that is too fast, by half the difference each call: 10 with a
    // target of 4 becomes 7.
    if (v[2] > target) v[2] = (target + v[2]) * 0.5f;
  }
  if (v[2] < target) {
    // A stronger target also speeds the mover up faster: a target of 36 adds 100 a second, and the
    // next line stops it at 36.
    v[2] += main_clock.frame_time * (target + 64.0f);
    if (v[2] > target) v[2] = target;
  }
  return 1;
}

i32 fan_apply(Arena* arena, const f32 point[3], f32 velocity[3], u32 mask) {
  i32 acted = 0;
  for (Fan* f = arena ? arena->fans : nullptr; f; f = f->next)
    if (f->kind != FAN_DIRECTIONAL) acted |= fan_push_point(*f, point, velocity, mask);
  return acted;
}

void fan_push_on_face(Arena* arena, f32 vector[3], const Face* face) {
  if (!face) return;
  const f32 t = main_clock.frame_time;
  for (Fan* f = arena ? arena->fans : nullptr; f; f = f->next)
    if (f->kind == FAN_DIRECTIONAL && f->id == face_group(*face))
      for (int i = 0; i < 3; ++i) vector[i] += f->direction[i] * f->strength * t;
}

i32 fan_on_face(Arena* arena, const Face* face) {
  if (!face) return 0;
  for (Fan* f = arena ? arena->fans : nullptr; f; f = f->next)
    if (f->kind == FAN_DIRECTIONAL && f->strength > 0 && f->id == face_group(*face)) return 1;
  return 0;
}

void fan_update(Arena& arena) {
  const f32 t = main_clock.frame_time;
  for (Fan* f = arena.fans; f; f = f->next) {
    if (f->target != f->strength) {
      const f32 s = f->strength + f->rate * t;
      // The product is positive while the new strength is still short of the target. On reaching
      // or passing it the strength snaps to the target: from 10 towards 12, a step to 13 gives 1 x
      // -2 and ends at 12.
      if ((s - f->target) * (f->strength - f->target) > 0) {
        f->strength = s;
      } else {
        f->strength = f->target;
        f->rate = 0;
      }
    }
    if (f->kind != FAN_DIRECTIONAL) {
      dust(arena, *f);
      continue;
    }
    f32 du = f->u_rate * f->strength * t, dv = f->v_rate * f->strength * t;
    f->u_offset += du;
    f->v_offset += dv;
    // Both wraps must come before the faces are changed, so that the coordinates and the stored
    // offsets jump together.
    wrap(f->u_offset, du);
    wrap(f->v_offset, dv);
    for (i32 k = 0; arena.block.faces && k < arena.block.face_count; ++k) {
      Face& face = arena.block.faces[k];
      if (face_group(face) != f->id) continue;
      for (TexCoord& uv : face.uv) uv.u += du, uv.v += dv;
    }
  }
}

void fans_draw_boxes(Arena& arena) {
  for (Fan* f = arena.fans; f; f = f->next)
    if (f->kind != FAN_DIRECTIONAL) draw_wire_box(f->box, f->box + 3);
}
