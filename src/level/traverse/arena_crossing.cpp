// Moving between arenas: the connections a step crosses, the trigger boxes
// that show, preload or hide the neighbour, the teleport of the hero into
// an arena, and the platform alien the hero stands on.
#include <algorithm>

#include "alien/alien.h"
#include "alien/actors/alien_pool.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/arena.h"
#include "level/traverse/arena_switch.h"
#include "level/hero/hero.h"
#include "level/hero/hero_control.h"
#include "level/traverse/traverse_services.h"

namespace {

constexpr f32 CONNECT_Z_BELOW = 5.0f;   // the z range of a side connection reaches this far below its box
constexpr f32 CONNECT_FLOOR_OFFSET = 0.5f;  // a floor connection's plane lies this far below its box
constexpr f32 PLATFORM_REACH = 3.0f;    // above and below the hero's feet
constexpr u32 ON_PLATFORM = 1u << 1;

// The step from p to q passes the range [low, high] on one axis: q lies in
// it, or the step crosses one of its ends.
bool range_passes(f32 p, f32 q, f32 low, f32 high) {
  if (q >= low && q <= high) return true;
  if ((p < low) != (q < low)) return true;
  return (p < high) != (q < high);
}

Arena* arena_at(i32 index) {
  return index >= 0 && index < arena_table.count ? &arena_table.arenas[index] : nullptr;
}

bool crossed(const HotSpot& h, const f32 p[3], const f32 q[3]) {
  const f32* m = h.box;
  const f32* M = h.box + 3;
  const bool x_range = range_passes(p[0], q[0], m[0], M[0]);
  const bool y_range = range_passes(p[1], q[1], m[1], M[1]);
  if (h.kind < 6 && !range_passes(p[2], q[2], m[2] - CONNECT_Z_BELOW, M[2])) return false;
  const f32 plane_z = m[2] - CONNECT_FLOOR_OFFSET;
  switch (h.kind) {
    case 0: return y_range && q[0] < m[0] && m[0] <= p[0];
    case 1: return y_range && p[0] <= m[0] && m[0] < q[0];
    case 2: return x_range && q[1] < m[1] && m[1] <= p[1];
    case 3: return x_range && p[1] <= m[1] && m[1] < q[1];
    case 6: return x_range && y_range && q[2] < plane_z && plane_z <= p[2];
    case 7: return x_range && y_range && p[2] <= plane_z && plane_z < q[2];
    default: {
      const f32 side = (M[1] - m[1]) * (q[0] - m[0]) - (q[1] - m[1]) * (M[0] - m[0]);
      return x_range && y_range && (h.kind == 5 ? side > 0.0f : side < 0.0f);
    }
  }
}

// The part of the alien that the hero's vertical probe meets, and the
// height it meets it at (the top of the part's box within the probe).
bool platform_part_hit(const Alien& a, const f32 box[6], const f32 top, const f32 bottom, i32& part, f32& z) {
  const AlienType* t = a.type;
  bool hit = false;
  for (i32 i = 0; t && t->parts && i < t->part_count; ++i) {
    if (i < 32 && ((a.part_hidden >> i) & 1)) continue;
    const ModelPart& m = t->parts[i];
    const f32 part_box[6] = {m.bounds_min[0], m.bounds_min[1], m.bounds_min[2],
                             m.bounds_max[0], m.bounds_max[1], m.bounds_max[2]};
    if (!boxes_overlap(box, part_box)) continue;
    const f32 x = hero_damp.pos.x, y = hero_damp.pos.y;
    if (x < part_box[0] || x > part_box[3] || y < part_box[1] || y > part_box[4]) continue;
    if (part_box[5] < bottom || part_box[2] > top) continue;
    const f32 at = std::min(part_box[5], top);
    if (!hit || at > z) z = at, part = i, hit = true;
  }
  return hit;
}

}  // namespace

Arena* arena_crossing(Arena* arena, const f32 prev[3], const f32 pos[3]) {
  if (!arena) return nullptr;
  for (i32 k = 0; k < arena->hot_spot_count; ++k) {
    const HotSpot& h = arena->hot_spots[k];
    if (h.type == HOT_SPOT_CONNECT && crossed(h, prev, pos)) return arena_at(h.id);
  }
  return nullptr;
}

void arena_neighbour_triggers() {
  Arena* cur = hero_damp.current_arena;
  if (!cur) return;
  const Vec3& p = hero_damp.prev_pos;
  const Vec3& q = hero_damp.pos;
  for (i32 k = 0; k < cur->hot_spot_count; ++k) {
    const HotSpot& h = cur->hot_spots[k];
    if (h.type != HOT_SPOT_SHOW && h.type != HOT_SPOT_PRELOAD) continue;
    if (!range_passes(p.x, q.x, h.box[0], h.box[3]) || !range_passes(p.y, q.y, h.box[1], h.box[4])) continue;
    Arena* target = arena_at(h.id);
    if (!target) {
      // -1 hides the neighbour; the level data allows nothing else out of range.
      arena_switch(nullptr);
    } else if (h.type == HOT_SPOT_SHOW) {
      arena_switch(target);
    } else if (target != hero_damp.neighbour_arena) {
      hero_damp.neighbour_arena = target;
      arena_load_data(target);
      hero_damp.neighbour_visible = 0;
    }
    // A trigger may have hidden or replaced the arena we scan.
    if (cur != hero_damp.current_arena) return;
  }
}

void hero_teleport(Arena* arena, f32 x, f32 y, f32 z, f32 heading) {
  if (!arena) return;
  // A ride cannot go with him: he is let off it before it goes, so its
  // going is no ride lost under him (which would hurt him).
  if (Alien* ride = hero_damp.control_alien) {
    hero_damp.control_alien = nullptr;
    alien_free(ride);
    hero_ride_lost();
  }
  hero_damp.pos = {x, y, z};
  hero_damp.prev_pos = hero_damp.pos;
  hero_damp.heading = heading;
  hero_damp.current_arena = arena;
  // The face he stood on may belong to geometry the loading below frees:
  // the next fall finds the one under him.
  hero_damp.floor_face = nullptr;
  hero_damp.surface = hero_default_surface;
  const bool link = !(arena->flags & ARENA_MAIN);
  if (link && !arena->block.vertices) {
    // The main arena that joins it brings it in with its overlay entry.
    const i32 index = arena_index(*arena);
    for (i32 i = arena_table.count - 1; i >= 0; --i) {
      Arena& m = arena_table.arenas[i];
      bool joins = false;
      for (i32 k = 0; k < m.hot_spot_count && !joins; ++k)
        joins = m.hot_spots[k].type == HOT_SPOT_CONNECT && m.hot_spots[k].id == index;
      if (!(m.flags & ARENA_MAIN) || !joins) continue;
      hero_damp.neighbour_arena = &m;
      hero_damp.neighbour_visible = 0;
      arena_load_data(&m);
      break;
    }
    // No main arena joins it, so no block step would bring its geometry in.
    if (!arena->block.vertices) arena_link_block_load(*arena);
  } else if (!link) {
    arena_hide_neighbour();
    traverse_services.display_clear();
    arena_switch(arena);
  }
  arena_stream_flush();
  if (link) {
    traverse_services.display_clear();
    arena_switch(arena);
  }
  hero_find_platform();
}

void hero_find_platform() {
  const f32 z = hero_damp.pos.z;
  const f32 box[6] = {hero_damp.box[0], hero_damp.box[1], z - PLATFORM_REACH,
                      hero_damp.box[3], hero_damp.box[4], z + PLATFORM_REACH};
  hero_damp.ground_flags &= ~ON_PLATFORM;
  hero_damp.platform_alien = nullptr;
  Alien* held = hero_damp.ride_alien;
  if (held && held->flags[2] < 128 && hero_damp.riding) {
    hero_reset();
    hero_damp.riding = 0;
  }
  if (held && hero_damp.riding) {
    hero_damp.ground_flags |= ON_PLATFORM;
    hero_damp.platform_top = held->pos[2] + hero_damp.platform_lift;
    hero_damp.platform_alien = held;
    hero_damp.platform_part = hero_damp.ride_parts;
    return;
  }
  Alien* found = nullptr;
  i32 found_part = 0;
  f32 found_z = 0.0f;
  Arena* cur = hero_damp.current_arena;
  for (Alien* a = cur ? cur->alien_chain : nullptr; a; a = a->next) {
    if (!a->alive || a->health == 0 || (a->flags[0] & AF0_NOT_TARGET) || !(a->flags[1] & AF1_PLATFORM)) continue;
    i32 part = 0;
    f32 at = 0.0f;
    if (platform_part_hit(*a, box, z + PLATFORM_REACH, z - PLATFORM_REACH, part, at))
      found = a, found_part = part, found_z = at;
  }
  if (found) {
    hero_damp.ground_flags |= ON_PLATFORM;
    hero_damp.platform_top = found_z;
    hero_damp.platform_lift = found_z - found->pos[2];
    hero_damp.platform_alien = found;
    hero_damp.platform_part = found_part < 32 ? 1u << found_part : 0u;
    return;
  }
  hero_damp.ride_alien = nullptr;
  if (hero_damp.riding) {
    hero_reset();
    hero_damp.riding = 0;
  }
}
