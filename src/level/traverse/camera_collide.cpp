// The follow camera kept in the open: its eye never stands inside a wall,
// behind a wall from the hero, at his head or ahead of him.
//
// A small box is swept along the eye's path from the hero's head. The path
// first goes straight to the eye the camera wants; when the walls leave
// too little of it, paths that climb more steeply behind the hero are
// tried, and the lowest one with room enough is taken (the most room when
// none has enough). The camera then looks from wherever the eye ended at
// the point the wanted view looked at, so the hero stays in the middle.
#include <algorithm>
#include <cmath>

#include "alien/alien.h"
#include "level/traverse/arena.h"
#include "level/traverse/arena_switch.h"
#include "level/traverse/camera.h"
#include "level/traverse/collision.h"
#include "level/hero/hero.h"
#include "level/hero/hero_control.h"
#include "render/boxes.h"
#include "shell/run/frame_clock.h"
#include "shell/vec_maths.h"

namespace {

constexpr f32 EYE_HALF = 0.3f;      // half size of the eye's box
constexpr f32 GOOD_REACH = 4.0f;    // a path keeping the eye this far from the head will do
constexpr f32 LEAST_REACH = 2.0f;   // nearer, the hero fills the view: the path changes at once
constexpr f32 LIFTS[] = {0.0f, 10.0f, 20.0f, 30.0f, 45.0f, 60.0f, 70.0f, 90.0f};  // climbs tried, degrees
constexpr f32 STEEPEST = 85.0f;     // no path climbs more steeply than this (the last lift reaches it)
constexpr f32 LIFT_RATE = 180.0f;   // degrees a second the climb eases by
constexpr f32 REACH_RATE = 1.5f;    // shares of the wanted distance a second the eye moves out by
constexpr f32 TELEPORT = 4.0f;      // a head that moved further in a frame starts afresh
constexpr int CROSSING_STEPS = 12;  // halvings that find where a path meets a connection
constexpr f32 CHEST = 2.3f;         // the point of the hero the trace's view test looks for
constexpr f32 NEAREST_SEEN = 0.5f;  // nearer to the eye than this the hero is not seen whole

f32 dot3(const f32 a[3], const f32 b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool has_geometry(const Arena* a) { return a && a->block.nodes && a->block.node_count > 0 && a->block.vertices; }

// The neighbour arena when it is drawn beside the current one.
const Arena* shown_neighbour() {
  const Arena* n = hero_damp.neighbour_arena;
  return n && hero_damp.neighbour_visible && has_geometry(n) ? n : nullptr;
}

// How far along the path from `from` (share 0) to `to` (share 1) the
// point `p` lies, held within 0..1.
f32 share_of(const f32 from[3], const f32 to[3], const f32 p[3]) {
  f32 way[3], off[3];
  for (int k = 0; k < 3; ++k) way[k] = to[k] - from[k], off[k] = p[k] - from[k];
  const f32 length2 = dot3(way, way);
  if (length2 <= 0.0f) return 0.0f;
  return std::clamp(dot3(off, way) / length2, 0.0f, 1.0f);
}

void point_at(const f32 from[3], const f32 to[3], f32 share, f32 out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = from[k] + (to[k] - from[k]) * share;
}

f32 faces_reach(const f32 from[3], const f32 to[3], const ArenaBlock& g) {
  const f32 half[3] = {EYE_HALF, EYE_HALF, EYE_HALF};
  f32 end[3];
  if (!collide_sweep(from, to, half, end, 0, g, 0.0f, nullptr, nullptr)) return 1.0f;
  return share_of(from, to, end);
}

// The aliens that stop the hero stop the eye, except what he rides or
// stands on and an alien his head is already inside.
f32 aliens_reach(const Arena* arena, const f32 from[3], const f32 to[3]) {
  f32 best = 1.0f;
  if (!arena || !hero_damp.aliens_on) return best;
  for (const Alien* a = arena->alien_chain; a; a = a->next) {
    if (!hero_blocked_by(*a) || a == hero_damp.ride_alien) continue;
    f32 box[6];
    for (int k = 0; k < 3; ++k) box[k] = a->bounds_min[k] - EYE_HALF, box[3 + k] = a->bounds_max[k] + EYE_HALF;
    if (!(box[0] < box[3] && box[1] < box[4] && box[2] < box[5])) continue;
    f32 hit[3];
    if (segment_box_hit(from, to, box, hit, nullptr) == 1) best = std::min(best, share_of(from, to, hit));
  }
  return best;
}

// A path that crosses a connection of the current arena into an arena
// that is not drawn stops short of the connection: beyond it nothing would
// be drawn around the eye.
f32 crossing_reach(const f32 from[3], const f32 to[3], f32 share) {
  Arena* current = hero_damp.current_arena;
  f32 p[3];
  point_at(from, to, share, p);
  const Arena* beyond = arena_crossing(current, from, p);
  if (!beyond || beyond == shown_neighbour()) return share;
  f32 open = 0.0f, shut = share;
  for (int i = 0; i < CROSSING_STEPS; ++i) {
    const f32 mid = (open + shut) * 0.5f;
    point_at(from, to, mid, p);
    (arena_crossing(current, from, p) ? shut : open) = mid;
  }
  f32 way[3];
  for (int k = 0; k < 3; ++k) way[k] = to[k] - from[k];
  const f32 length = std::sqrt(dot3(way, way));
  return length > 0.0f ? std::max(open - EYE_HALF / length, 0.0f) : 0.0f;
}

// The share of the path from the head to `to` that the eye's box travels.
f32 path_reach(const f32 from[3], const f32 to[3]) {
  const Arena* current = hero_damp.current_arena;
  f32 share = faces_reach(from, to, current->block);
  share = std::min(share, aliens_reach(current, from, to));
  if (const Arena* n = shown_neighbour()) {
    share = std::min(share, faces_reach(from, to, n->block));
    share = std::min(share, aliens_reach(n, from, to));
  }
  return crossing_reach(from, to, share);
}

// The eye's path for a climb: none is the wanted path itself; otherwise
// one as long, going behind the hero and climbing `lift` degrees more
// steeply (at most STEEPEST) than the wanted path, or than a level one when
// that path leads below his head (looking up), so that the steepest climb
// always reaches over him.
void path_for(const f32 head[3], const f32 want[3], const f32 behind[2], f32 lift, f32 out[3]) {
  if (lift <= 0.0f) {
    for (int k = 0; k < 3; ++k) out[k] = head[k] + want[k];
    return;
  }
  const f32 length = std::sqrt(dot3(want, want));
  const f32 back = want[0] * behind[0] + want[1] * behind[1];
  const f32 wanted = std::max(f32(std::atan2(want[2], back) * RAD_TO_DEG), 0.0f);
  const f32 climb = std::min(wanted + lift, STEEPEST);
  f32 s, c;
  sin_cos(climb, s, c);
  out[0] = head[0] + behind[0] * length * c;
  out[1] = head[1] + behind[1] * length * c;
  out[2] = head[2] + length * s;
}

// Whether the hero's chest (`drop` below the head) can be seen from `eye`:
// no face of the drawn arenas lies between them.
bool chest_in_sight(const f32 head[3], f32 drop, const f32 eye[3]) {
  const f32 chest[3] = {head[0], head[1], head[2] - drop};
  f32 hit[3];
  if (ray_query(eye, chest, hero_damp.current_arena->block, hit)) return false;
  const Arena* n = shown_neighbour();
  return !(n && ray_query(eye, chest, n->block, hit));
}

f32 toward(f32 value, f32 goal, f32 step) {
  if (value < goal) return std::min(value + step, goal);
  return std::max(value - step, goal);
}

void hero_head(f32 out[3]) {
  const HeroDamp& d = hero_damp;
  out[0] = d.pos.x, out[1] = d.pos.y, out[2] = d.pos.z + d.cam_height;
}

}  // namespace

bool camera_collide(const f32 head[3], const f32 behind[2], f32 eye[3]) {
  CameraFollow& f = camera_follow;
  f.eye_in_neighbour = 0;
  if (!has_geometry(hero_damp.current_arena)) return false;
  f32 want[3];
  for (int k = 0; k < 3; ++k) want[k] = eye[k] - head[k];
  const f32 length = std::sqrt(dot3(want, want));
  f32 moved[3];
  for (int k = 0; k < 3; ++k) moved[k] = head[k] - f.eye_head[k];
  const bool fresh = f.eye_reach < 0.0f || dot3(moved, moved) > TELEPORT * TELEPORT;
  for (int k = 0; k < 3; ++k) f.eye_head[k] = head[k];
  if (length < EYE_HALF) {
    f.eye_lift = 0.0f, f.eye_reach = 1.0f;
    return false;
  }

  // The lowest climb with room enough from which the hero's chest is in
  // sight; else, of those that see it (or failing that, of all), the one
  // with the most room.
  const f32 drop = std::max(hero_damp.cam_height - CHEST, 0.0f);
  const f32 enough = std::min(GOOD_REACH, length) * 0.999f;
  f32 target = 0.0f, target_reach = -1.0f;
  bool target_sees = false;
  for (f32 lift : LIFTS) {
    f32 to[3], at[3];
    path_for(head, want, behind, lift, to);
    const f32 reach = path_reach(head, to) * length;
    point_at(head, to, reach / length, at);
    const bool sees = chest_in_sight(head, drop, at);
    if ((sees && !target_sees) || (sees == target_sees && reach > target_reach))
      target = lift, target_reach = reach, target_sees = sees;
    if (sees && reach >= enough) break;
  }

  // The climb eases toward it, unless the eased path would put the eye at
  // the hero's head or lose him from sight; the eye moves out at a limited
  // speed but comes in at once, as the walls demand.
  f32 lift = fresh ? target : toward(f.eye_lift, target, LIFT_RATE * main_clock.frame_time);
  f32 to[3];
  path_for(head, want, behind, lift, to);
  f32 reach = lift == target ? target_reach : path_reach(head, to) * length;
  if (lift != target) {
    f32 at[3];
    point_at(head, to, reach / length, at);
    const bool lost = target_sees && !chest_in_sight(head, drop, at);
    if (lost || (reach < std::min(LEAST_REACH, length) && target_reach > reach)) {
      lift = target, reach = target_reach;
      path_for(head, want, behind, lift, to);
    }
  }
  f32 share = reach / length;
  if (!fresh) share = std::min(share, std::max(f.eye_reach + REACH_RATE * main_clock.frame_time, LEAST_REACH / length));
  f.eye_lift = lift;
  f.eye_reach = share;

  f32 at[3];
  point_at(head, to, share, at);
  f.eye_in_neighbour = shown_neighbour() && arena_crossing(hero_damp.current_arena, head, at) == shown_neighbour();
  if (lift == 0.0f && share >= 1.0f) return false;
  for (int k = 0; k < 3; ++k) eye[k] = at[k];
  return true;
}

f32 camera_eye_gap() {
  f32 head[3];
  hero_head(head);
  f32 off[3];
  for (int k = 0; k < 3; ++k) off[k] = camera_block.position[k] - head[k];
  return std::sqrt(dot3(off, off));
}

bool camera_sees_hero() {
  const HeroDamp& d = hero_damp;
  const f32 chest[3] = {d.pos.x, d.pos.y, d.pos.z + CHEST};
  const f32* m = camera_block.camera_matrix;
  f32 view[3];
  for (int i = 0; i < 3; ++i) view[i] = dot3(&m[4 * i], chest) + m[4 * i + 3];
  if (!(view[2] >= NEAREST_SEEN && std::fabs(view[0]) <= view[2] && std::fabs(view[1]) <= view[2])) return false;
  const f32* eye = camera_block.position;
  f32 hit[3];
  if (has_geometry(d.current_arena) && ray_query(eye, chest, d.current_arena->block, hit)) return false;
  const Arena* n = shown_neighbour();
  return !(n && ray_query(eye, chest, n->block, hit));
}
