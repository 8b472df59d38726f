/*
 * Turns an explosion into damage and answers line-of-sight questions for shots and aiming. A blast
 * is handed to the aliens, the hero and the scenery in turn, as its flags ask; each path measures
 * a distance, tests for walls in between and scales the damage linearly. Wall tests go through the
 * current arena's tree first and then a neighbour whose data is ready, while the lists of aliens
 * and scenery to hurt come from the current arena and a visible neighbour. The traced ray and the
 * aim test use the same wall query, so cover means the same to them as to a blast.
 */
#include "level/effects/blast.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "alien/alien.h"
#include "alien/actors/alien_death.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/traverse/collision.h"
#include "level/hero/hero.h"
#include "platform/force_feedback.h"
#include "render/model.h"
#include "render/overlay.h"
#include "shell/float_int.h"
#include "shell/files/name_compare.h"
#include "shell/screens/stats_screens.h"
#include "shell/vec_maths.h"

namespace {

constexpr i32 HERO_BLAST_MAX = 15;  // the most one blast takes from the hero
constexpr f32 HERO_BLAST_RAISE = 1.0f;
constexpr i32 BLAST_ACTION_HERO = 3;  // scenery hit kinds: the hero's blast, any other
constexpr i32 BLAST_ACTION_OTHER = 4;
constexpr f32 AIM_LENGTH = 5000.0f;  // along the camera's forward vector, which points into the view
constexpr u32 AIM_EXCLUDE = 0x30;
// How far short of a blast's own point its shelter test stops.
constexpr f32 BLAST_SURFACE_SLACK = 0.01f;

f32 dist_sq(const f32 a[3], const f32 b[3]) {
  const f32 dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

// The face the segment crosses in the arena's tree, or none.
const Face* ray_face_in(const Arena* arena, const f32 a[3], const f32 b[3], f32 hit[3]) {
  if (!arena) return nullptr;
  // ray_hit_face takes no segment, so it has to be read straight after the query it belongs to and
  // only when that query succeeded.
  return ray_query(a, b, arena->block, hit) ? ray_hit_face() : nullptr;
}

// Falloff of a blast: full damage at distance 0, none at the radius.
i32 falloff(i32 damage, f32 radius, f32 distance) {
  // The radius must be above zero, which blast_damage and blast_reach check first. Damage 40 with
  // radius 200 at distance 50 gives 40 * 150 / 200 = 30. Truncation means that the outermost part
  // of the radius can yield 0: damage 10, radius 100, distance 95 gives 0.5, so nothing.
  return to_int_trunc(f32(damage) * (radius - distance) / radius);
}

bool alien_blastable(const Alien& a) {
  return a.alive && a.health != 0 && !(a.flags[0] & (AF0_NOT_TARGET | AF0_INERT)) && &a != hero_damp.control_alien;
}

// Health drops once, by the largest single amount found among the weak points and the whole body,
// not by their sum. Weak points at 20 and 35 with the body at 30 cost 35 health, though each of
// those two parts also loses its own hit points.
void blast_alien(Alien& a, const f32 point[3], i32 damage, f32 radius, i32 by_hero, const Alien* struck, i32 kind) {
  i32 best = 0;
  u8 struck_part = HIT_PART_WHOLE;
  f32 centre[3] = {0, 0, 0}, distance = 0.0f;
  AlienType* type = a.type;
  if ((a.flags[1] & AF1_WEAK_POINTS) && type && type->parts) {
    // Parts beyond the hit-point table have none to lose.
    const i32 n = std::min<i32>(type->part_count, i32(std::size(a.behaviour.weak.part_hp)));
    // The index i also selects the bit of part_hidden and the entry of part_hp, so the three must
    // stay in step.
    for (i32 i = 0; i < n; ++i) {
      if ((a.part_hidden >> i) & 1) continue;
      const ModelPart& part = type->parts[i];
      if (!part_is_weak_point(a, part)) continue;
      const f32 box[6] = {part.bounds_min[0], part.bounds_min[1], part.bounds_min[2],
                          part.bounds_max[0], part.bounds_max[1], part.bounds_max[2]};
      f32 c[3], d;
      const i32 hurt = blast_reach(box, c, point, damage, radius, d);
      if (hurt <= 0) continue;
      if (hurt > best) best = hurt, std::memcpy(centre, c, sizeof centre), distance = d;
      i16& hp = a.behaviour.weak.part_hp[i];
      const i32 left = i32(hp) - hurt;
      // The subtraction is done in 32 bits and limited at the bottom, since a large blast would
      // otherwise wrap in the 16-bit field and leave the part with positive hit points.
      hp = i16(std::max(left, -32768));
      if (hp <= 0) {
        hp = 0;
        // Part numbers are stored one-based here: part 0 is recorded as 1.
        struck_part = u8(i + 1);
        a.mark_part = u8(i + 1);
        a.mark_face = 0;
      }
    }
  }
  const f32 box[6] = {a.bounds_min[0], a.bounds_min[1], a.bounds_min[2],
                      a.bounds_max[0], a.bounds_max[1], a.bounds_max[2]};
  // The alien that was hit directly skips falloff and the shelter test. Its distance of 0 also
  // carries it through the reach limit below.
  if (&a == struck) {
    for (int k = 0; k < 3; ++k) centre[k] = (box[k] + box[3 + k]) * 0.5f;
    best = damage;
    distance = 0.0f;
  } else {
    f32 c[3], d;
    const i32 hurt = blast_reach(box, c, point, damage, radius, d);
    if (hurt > 0 && hurt > best) best = hurt, std::memcpy(centre, c, sizeof centre), distance = d;
  }
  // A separate limit for each alien: even inside the blast radius, one whose measured distance
  // exceeds its own blast_reach_max loses no health and is not marked.
  if (best == 0 || !(distance <= a.blast_reach_max)) return;
  // Health at or above ALIEN_INDESTRUCTIBLE is left as it is, but the hit is still recorded below.
  if (a.health < ALIEN_INDESTRUCTIBLE) a.health -= best;
  a.hit_part = struck_part;
  a.state_byte = i8(kind);
  std::memcpy(a.mark_point, centre, sizeof a.mark_point);
  // The heading runs from the blast toward the damaged centre, that is, away from the explosion.
  a.hit_heading = heading_of(centre[1] - point[1], centre[0] - point[0]);
  a.hit_pitch = 0.0f;
  if (a.health < 1) {
    if (by_hero) stats_count_kill(type ? type->name : "");
    alien_kill(&a, a.mark_point, a.hit_heading);
  }
}

void blast_aliens_of(Arena* arena, const f32 point[3], i32 damage, f32 radius, i32 by_hero, const Alien* struck,
                     i32 kind) {
  for (Alien* a = arena->alien_chain; a;) {
    // The link is read before the blast, because a death during it may change the chain under the
    // walk.
    Alien* next = a->next;
    if (alien_blastable(*a)) blast_alien(*a, point, damage, radius, by_hero, struck, kind);
    a = next;
  }
}

void blast_hero(const f32 point[3], i32 damage, f32 radius) {
  const f32 target[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z + HERO_BLAST_RAISE};
  f32 q = std::max(dist_sq(target, point), 0.0f);
  // A sheltered hero is given a distance just beyond the radius, so the range test below rejects
  // him.
  if (blast_sheltered(point, target)) q = radius * radius + 1.0f;
  // The hero counts as twice as far away as he is.
  const f32 distance = std::sqrt(q) * 2.0f;
  if (!(distance < radius)) return;
  // With damage 100 and radius 200, a hero 50 away counts as 100 away; falloff gives 50 and the
  // cap brings it to 15.
  const i32 amount = std::min(falloff(damage, radius, distance), HERO_BLAST_MAX);
  hero_damage(amount, point);
  hero_damp.knock *= 2.0f;
  FfSetImpact(3, amount * 1000);
}

// Each face group is struck at most once per blast, by the first of its faces that the blast
// reaches in table order, which need not be the nearest.
void blast_scenery_of(Arena& arena, const f32 point[3], i32 damage, f32 radius, i32 by_hero) {
  const ArenaBlock& g = arena.block;
  if (!g.faces || !g.vertices) return;
  // Bit i stands for group i + 1, set only when that group has flags or a handler to react with.
  // Group numbers start at 1, so group 5 is bit 4.
  u32 mask = 0;
  for (int i = 0; i < FACE_GROUP_TABLE; ++i)
    if (arena.groups.flags[i] || arena.groups.handler[i]) mask |= 1u << i;
  const f32 r2 = radius * radius;
  for (i32 f = 0; f < g.face_count && mask; ++f) {
    const Face& face = g.faces[f];
    if (face.flags & FACE_NOT_SOLID) continue;
    const u32 group = face_group(face);
    if (group < 1 || group > u32(FACE_GROUP_TABLE) || !((mask >> (group - 1)) & 1)) continue;
    f32 c[3] = {0, 0, 0};
    bool corners_ok = true;
    for (u16 v : face.vertex) {
      if (v >= u32(g.vertex_count)) corners_ok = false;
      else c[0] += g.vertices[v].x, c[1] += g.vertices[v].y, c[2] += g.vertices[v].z;
    }
    if (!corners_ok) continue;
    for (f32& x : c) x /= 3.0f;
    f32 q = std::max(dist_sq(c, point), 0.0f);
    // Distance is tested before the rays are cast, so faces out of range cost no tree query.
    if (q > r2) continue;
    // The blast reaches the face only through open space, or through
    // another face of the same group (that face is then where it strikes).
    bool blocked = false;
    for (const Arena* seen : {hero_damp.current_arena, neighbour_for_queries()}) {
      f32 hit[3];
      const Face* met = ray_face_in(seen, point, c, hit);
      if (!met || met == &face) continue;
      if (face_group(*met) != group) {
        blocked = true;
        break;
      }
      // The strike point moves to the nearer face of the group, and the distance is taken again so
      // that the damage matches it.
      std::memcpy(c, hit, sizeof c);
      q = std::max(dist_sq(c, point), 0.0f);
      break;
    }
    if (blocked) continue;
    const i32 amount = falloff(damage, radius, std::sqrt(q));
    model_group_hit(arena, face, u32(by_hero ? BLAST_ACTION_HERO : BLAST_ACTION_OTHER), amount, c, point);
    // Clearing the bit keeps the group's other faces from passing on the same blast again; once
    // the mask is empty the loop ends.
    mask &= ~(1u << (group - 1));
  }
}

}  // namespace

Arena* neighbour_for_queries() { return hero_damp.neighbour_arena && overlay_remaining() == 0 ? hero_damp.neighbour_arena : nullptr; }

const Face* ray_blocked(const f32 a[3], const f32 b[3], f32 hit[3]) {
  if (const Face* f = ray_face_in(hero_damp.current_arena, a, b, hit)) return f;
  return ray_face_in(neighbour_for_queries(), a, b, hit);
}

bool blast_sheltered(const f32 point[3], const f32 at[3]) {
  const f32 d = std::sqrt(dist_sq(point, at));
  // Closer than the slack there is no segment left to test, and leaving here also avoids dividing
  // by zero.
  if (!(d > BLAST_SURFACE_SLACK)) return false;
  const f32 k = BLAST_SURFACE_SLACK / d;
  // The ray runs from the target back toward the blast. At a distance of 10, k is 0.001, so it
  // ends 0.01 before the blast point.
  const f32 short_of_point[3] = {point[0] + (at[0] - point[0]) * k, point[1] + (at[1] - point[1]) * k,
                                 point[2] + (at[2] - point[2]) * k};
  f32 hit[3];
  return ray_blocked(at, short_of_point, hit) != nullptr;
}

bool part_is_weak_point(const Alien& alien, const ModelPart& part) {
  const i32 len = alien.behaviour.weak.weak_prefix_len;
  const char* prefix = alien.behaviour.weak.weak_prefix;
  // The digit must lie inside the part's name.
  if (!prefix || len < 0 || len >= i32(sizeof part.name)) return false;
  // With the prefix "eye" of length 3, "eye2" passes, "eyelid" fails on its fourth character and
  // "eye" fails here for having no character left.
  if (i32(strnlen(part.name, sizeof part.name)) <= len) return false;
  const char digit = part.name[len];
  if (digit < '0' || digit > '9') return false;
  return len == 0 || name_equal_n(part.name, prefix, len);
}

i32 blast_reach(const f32 box[6], f32 centre[3], const f32 point[3], i32 damage, f32 radius, f32& distance) {
  for (int k = 0; k < 3; ++k) centre[k] = (box[k] + box[3 + k]) * 0.5f;
  distance = 0.0f;
  if (!(radius > 0.0f)) return 0;
  const f32 diagonal_sq = dist_sq(box, box + 3);
  // Measured from the rim of the box's sphere, not its centre.
  f32 q = dist_sq(centre, point) - diagonal_sq * 0.25f;
  if (q > radius * radius) return 0;
  q = std::max(q, 0.0f);
  if (blast_sheltered(point, centre)) return 0;
  distance = std::sqrt(q);
  return falloff(damage, radius, distance);
}

void blast_damage(const f32 point[3], i32 damage, f32 radius, i32 by_hero, Alien* struck, i32 flags, i32 kind) {
  if (!(radius > 0.0f)) return;
  Arena* current = hero_damp.current_arena;
  Arena* neighbour = hero_damp.neighbour_visible ? hero_damp.neighbour_arena : nullptr;
  if (flags & BLAST_ALIENS)
    for (Arena* arena : {current, neighbour})
      if (arena) blast_aliens_of(arena, point, damage, radius, by_hero, struck, kind);
  if (flags & BLAST_HERO) blast_hero(point, damage, radius);
  // Scenery comes last, so aliens and hero are tested for shelter before this blast reports any
  // scenery hit.
  if (flags & BLAST_SCENERY)
    for (Arena* arena : {current, neighbour})
      if (arena) blast_scenery_of(*arena, point, damage, radius, by_hero);
}

i32 ray_trace(const f32 start[3], const f32 direction[3], f32 length, f32 out[3], Alien** alien_out,
              const Face** face_out, i32 flags, u32 exclude, u32 require) {
  f32 dir[3] = {direction[0], direction[1], direction[2]};
  if (flags & TRACE_NORMALISE) {
    const f32 len2 = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2];
    // A direction of no length stays so: the segment is then a point.
    if (len2 != 1.0f && len2 > 0.0f) {
      const f32 len = std::sqrt(len2);
      for (f32& x : dir) x /= len;
    }
  }
  // Without TRACE_NORMALISE the direction's own length multiplies the reach: direction (0, 3, 4)
  // with length 10 ends 50 away, and with the flag 10 away.
  const f32 end[3] = {start[0] + dir[0] * length, start[1] + dir[1] * length, start[2] + dir[2] * length};
  Alien* found = nullptr;
  if (flags & TRACE_ALIENS) {
    Arena* neighbour = hero_damp.neighbour_visible ? hero_damp.neighbour_arena : nullptr;
    for (Arena* arena : {hero_damp.current_arena, neighbour}) {
      if (!arena) continue;
      for (Alien* a = arena->alien_chain; a; a = a->next) {
        if (!a->alive || a->health == 0) continue;
        const u32 word = alien_flags_word(*a);
        // An exclude bit rejects the alien even when it also has a required one.
        if ((word & exclude) || (require && !(word & require))) continue;
        const f32 box[6] = {a->bounds_min[0], a->bounds_min[1], a->bounds_min[2],
                            a->bounds_max[0], a->bounds_max[1], a->bounds_max[2]};
        // The box test weeds out aliens before the costlier test against the model; part stays -1
        // unless that finds a hit.
        if (!segment_bounds_overlap(start, end, box)) continue;
        f32 to[3] = {end[0], end[1], end[2]};
        i32 part = -1, face = -1;
        segment_model_hit(start, to, *a, part, face);
        if (part >= 0) found = a;
      }
    }
  }
  const Face* wall = nullptr;
  f32 hit[3];
  if (flags & TRACE_WALLS) wall = ray_blocked(start, end, hit);
  if (wall) {
    std::memcpy(out, hit, sizeof hit);
    found = nullptr;
  } else {
    std::memcpy(out, end, sizeof end);
  }
  if (alien_out) *alien_out = found;
  if (face_out) *face_out = wall;
  return wall || found ? 1 : 0;
}

i32 aim_target_visible(f32 out[3]) {
  // This exit leaves `out` unwritten, and later failures can leave a point in it, so callers
  // should use it only when the result is 1.
  if (hero_damp.busy_flag) return 0;
  const f32* eye = camera_block.position;
  const f32* forward = camera_block.forward;
  if (!ray_trace(eye, forward, AIM_LENGTH, out, nullptr, nullptr, TRACE_ALIENS | TRACE_WALLS, AIM_EXCLUDE, 0)) return 0;
  // The point a step back toward the eye must be in clear view of it.
  for (int k = 0; k < 3; ++k) out[k] -= forward[k];
  f32 hit[3];
  return ray_blocked(eye, out, hit) ? 0 : 1;
}
