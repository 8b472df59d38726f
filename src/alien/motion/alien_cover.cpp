// Picks of a move point among the arena's move hot spots: cover from the
// hero (motion mode 43) or a point to roam to (motion mode 197).
#include <algorithm>
#include <cmath>

#include "alien/alien.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/motion/alien_move.h"
#include "level/traverse/arena.h"
#include "level/hero/hero.h"
#include "render/overlay.h"
#include "shell/float_int.h"
#include "shell/random.h"

namespace {

constexpr u32 HOT_SPOT_MOVE = 5;  // a move point
constexpr int CANDIDATES_MAX = 3;
constexpr f32 COVER_NEAREST = 10.0f;
constexpr f32 ROAM_NEAREST = 5.0f;
constexpr f32 FARTHEST = 400.0f;
constexpr f32 EYE_HEIGHT = 5.0f;  // the sight lines run this high above both ends

struct Candidate {
  const f32* point;
  f32 distance;
};

// The nearest few candidates, nearest first.
struct Candidates {
  Candidate list[CANDIDATES_MAX];
  int count = 0;

  void add(const f32* point, f32 distance) {
    if (count == CANDIDATES_MAX) {
      if (distance >= list[CANDIDATES_MAX - 1].distance) return;
      --count;  // the farthest makes room
    }
    int i = count++;
    for (; i > 0 && list[i - 1].distance > distance; --i) list[i] = list[i - 1];
    list[i] = {point, distance};
  }

  // One at random, the nearer the likelier: each weighs the sum of the
  // distances less its own.
  const f32* choose() const {
    if (count == 0) return nullptr;
    if (count == 1) return list[0].point;
    f32 sum = 0.0f;
    for (int i = 0; i < count; ++i) sum += list[i].distance;
    f32 weights[CANDIDATES_MAX], total = 0.0f;
    for (int i = 0; i < count; ++i) total += weights[i] = sum - list[i].distance;
    f32 r = f32(random_range(to_int_trunc(total)));
    int i = 0;
    while (i < count - 1 && (r -= weights[i]) > 0.0f) ++i;
    return list[i].point;
  }
};

f32 distance(const f32 a[3], const f32 b[3], bool flat) {
  return flat ? vec_distance_xy(vec3_of(a), vec3_of(b)) : vec_distance(vec3_of(a), vec3_of(b));
}

void raised(const f32 p[3], f32 out[3]) { out[0] = p[0], out[1] = p[1], out[2] = p[2] + EYE_HEIGHT; }

// The hero cannot see the point (in his arena, or failing that in the
// loaded neighbour), and the Alien can reach it in a straight line.
bool gives_cover(const Alien& a, const f32 hero[3], const f32 point[3]) {
  f32 from_hero[3], to[3], from_alien[3];
  raised(hero, from_hero);
  raised(point, to);
  raised(a.pos, from_alien);
  const Arena* neighbour = overlay_remaining() == 0 ? hero_damp.neighbour_arena : nullptr;
  const bool hidden = path_blocked(from_hero, to, hero_damp.current_arena) ||
                      (neighbour && path_blocked(from_hero, to, neighbour));
  return hidden && !path_blocked(from_alien, to, a.arena);
}

void pick_move_point(Alien& a, bool cover) {
  const Arena* arena = a.arena;
  const f32 hero[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z};
  const bool flat = !cover;
  const f32 nearest = cover ? COVER_NEAREST : ROAM_NEAREST;
  const f32 hero_to_alien = distance(hero, a.pos, flat);
  Candidates found;
  for (i32 i = 0; arena && arena->hot_spots && i < arena->hot_spot_count; ++i) {
    const HotSpot& h = arena->hot_spots[i];
    if (h.type != HOT_SPOT_MOVE) continue;
    const f32* point = h.box;
    const f32 d = distance(a.pos, point, flat);
    if (d < nearest || d > FARTHEST || hero_to_alien < d || distance(hero, point, flat) > hero_to_alien) continue;
    if (cover && !gives_cover(a, hero, point)) continue;
    found.add(point, d);
  }
  const f32* chosen = found.choose();
  if (!chosen) {
    a.motion_mode = MMODE_NONE;
    return;
  }
  std::copy(chosen, chosen + 3, a.move_target);
  std::copy(chosen, chosen + 3, a.move_goal);
  a.motion_mode = cover ? MMODE_GOTO : MMODE_ROAM;
  alien_stuck_clear(a);
}

}  // namespace

void pick_cover_point(Alien& alien) { pick_move_point(alien, true); }
void pick_cover_point(Alien* alien) {
  if (alien) pick_move_point(*alien, true);
}
void pick_roam_point(Alien& alien) { pick_move_point(alien, false); }
