// Conditions of the scripts: tests of the Alien, the hero and the arena,
// each followed by the action it takes when true (goto, gosub, return), and
// the chain release that takes its action once for every round that finds
// no follower.
#include <cmath>
#include <cstdint>

#include "alien/actors/alien_frame.h"
#include "alien/actors/alien_hits.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/motion/alien_sight.h"
#include "alien/actors/alien_type.h"
#include "alien/script/command_others.h"
#include "alien/script/commands.h"
#include "level/traverse/arena.h"
#include "level/traverse/collision.h"
#include "level/hero/hero.h"
#include "shell/input/keyboard.h"
#include "shell/files/name_compare.h"
#include "shell/random.h"
#include "shell/shell_state.h"

namespace {

// Evaluates yes-or-no questions for a running script and passes each answer to take_action with
// the action read from the same command. Operands are read from the run in stored order, so the
// order of the read calls is the layout of the command and must not change. Simple tests go
// through conclude, and comparisons of one of the Alien's own values through compare_test. A few
// commands also change state: the hit tests use up hit_part, the cover test sets the Alien moving,
// and the chain release detaches followers.
constexpr u8 HIT_FROM_ALIEN = 0xFD;  // an area hit from another alien: not a hit for IfHit
constexpr i32 CHANCE_SCALE = 10000;
constexpr const char* ANY_PART = "ANY";

// Reads the action, then takes it for the test's result.
void conclude(ScriptRun& run, bool test) {
  const Action action = read_action(run);
  take_action(run, action, test);
}

// A test with a comparison operand: the comparison, the action, then the
// value compared (read only once the operands are in).
template <class Value>
void compare_test(ScriptRun& run, Value value) {
  const Comparison c = read_comparison(run);
  const Action action = read_action(run);
  // After a failed read the value is not computed and no action is taken.
  if (run.fault) return;
  take_action(run, action, compare(c, value(*run.alien)));
}

// An alien without a type matches no name.
bool type_named(const Alien& a, const char* name) { return a.type && name_equal(a.type->name, name); }

f32 target_distance(const ScriptRun& run) { return vec_distance(vec3_of(run.alien->pos), vec3_of(run.target.pos)); }

// The angle between the heading and the bearing of the script target,
// 0..180.
f32 target_angle(const ScriptRun& run) {
  const Alien& a = *run.alien;
  // Only x and y enter the bearing, so a target straight ahead but far above still gives a small
  // angle.
  const f32 bearing = heading_of(run.target.pos[1] - a.pos[1], run.target.pos[0] - a.pos[0]);
  // The wrap takes the short way round: bearing 10 with heading 350 differ by -340, which becomes
  // 20.
  return std::fabs(wrap_180(bearing - a.heading));
}

f32 move_target_distance(const Alien& a) {
  // On the floor height is left out, since a walker cannot close a gap in z: a target 3, 4 and 12
  // units away along the axes is at 5 on the floor and at 13 otherwise.
  if (a.motion_flags & MFLAG_ON_FLOOR) return vec_distance_xy(vec3_of(a.pos), vec3_of(a.move_target));
  return vec_distance(vec3_of(a.pos), vec3_of(a.move_target));
}

// Having no animation counts as done, so a script that waits for the end is not held up.
bool anim_done(const Alien& a) { return !a.anim || a.anim_stop == ANIM_PLAYED_OUT; }

// Both bounds are inclusive and are not sorted: with lo above hi on a tested axis the answer is
// always false. With two axes height is ignored.
bool hero_in(const f32* lo, const f32* hi, int axes) {
  const f32 hero[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z};
  for (int k = 0; k < axes; ++k)
    if (!(lo[k] <= hero[k] && hero[k] <= hi[k])) return false;
  return true;
}

bool touching_hero(Alien& a) {
  // A shot relies on the touch recorded in its motion flags; other aliens are tested here, whole
  // box first and parts only if the boxes overlap.
  if (a.motion_mode == MMODE_SHOT) return a.motion_flags & MFLAG_TOUCHED_HERO;
  f32 box[6], part[6];
  alien_hit_box(a, box);
  return boxes_overlap(box, hero_damp.box) && alien_part_overlap(hero_damp.box, part, &a);
}

// The follower of the chain with the highest ID: a live alien of the arena
// led by the Alien in chain motion; none when there is none.
Alien* chain_follower(const Alien& leader, Arena* arena) {
  Alien* best = nullptr;
  // command_create_chain numbers downwards, so the first follower made has the highest ID: three
  // new ones without earlier followers get 2, 1, 0, and 2 is found first.
  for (Alien* o = arena ? arena->alien_chain : nullptr; o; o = o->next)
    if (o->alive && o->arena == arena && o->follow == &leader && o->motion_mode == MMODE_CHAIN &&
        (!best || o->id > best->id))
      best = o;
  return best;
}

}  // namespace

void command_if_count(ScriptRun& run) {
  const char* type = read_name(run);
  const u8 n = read_u8(run);
  const Action action = read_action(run);
  if (run.fault) return;
  const Alien& me = *run.alien;
  Arena* arena = run.arena;
  u32 count = 0;
  // The Alien itself is not left out: it counts too if the name fits and alien_obeys accepts it.
  for (const Alien* o = arena ? arena->alien_chain : nullptr; o; o = o->next)
    if (o->alive && o->arena == arena && type_named(*o, type) && alien_obeys(me, *o)) ++count;
  // The count must match exactly; one more than n is as false as one fewer.
  take_action(run, action, count == n);
}

void command_if_debug_key(ScriptRun& run) { conclude(run, key_flags.f4_hit && shell.debug_keys_d); }

void command_if_sees_hero(ScriptRun& run) {
  const u16 range = read_u16(run);
  const u8 angle = read_u8(run);
  const Action action = read_action(run);
  if (!run.fault) take_action(run, action, alien_faces_hero(*run.alien, f32(range), f32(angle)) != 0);
}

void command_if_not_sees_hero(ScriptRun& run) {
  const u16 range = read_u16(run);
  const u8 angle = read_u8(run);
  const Action action = read_action(run);
  if (!run.fault) take_action(run, action, alien_faces_hero(*run.alien, f32(range), f32(angle)) == 0);
}

void command_if_anim_done(ScriptRun& run) { conclude(run, anim_done(*run.alien)); }

void command_if_hit(ScriptRun& run) {
  Alien& a = *run.alien;
  const Action action = read_action(run);
  if (run.fault) return;
  // A hit from another alien is false here and stays in hit_part.
  const bool hit = a.hit_part != 0 && a.hit_part != HIT_FROM_ALIEN;
  take_action(run, action, hit);
  // Clearing the hit makes it count once; otherwise the next test would be true again for the same
  // hit.
  if (hit) a.hit_part = 0;
}

void command_if_alert(ScriptRun& run) { conclude(run, hero_damp.alert_timer != 0); }

void command_if_path_point(ScriptRun& run) {
  const u32 n = read_u32(run);
  const Alien& a = *run.alien;
  // Points count from 1: n = 5 needs a whole path time of 4, so 4.7 passes and 3.9 does not.
  // Doubles keep n = 0 from wrapping round, and having no path counts as having arrived.
  conclude(run, !a.path || f64(n) - 1.0 <= std::trunc(f64(a.path_time)));
}

void command_if_no_leader(ScriptRun& run) { conclude(run, !run.alien->follow); }

void command_if_on_floor(ScriptRun& run) { conclude(run, run.alien->motion_flags & MFLAG_ON_FLOOR); }

void command_if_vertical_speed(ScriptRun& run) {
  compare_test(run, [](const Alien& a) { return a.vel[2]; });
}

void command_if_hit_part(ScriptRun& run) {
  Alien& a = *run.alien;
  const char* first = read_name(run);
  // An empty first name means that the real name follows and that the hit is to be kept; a filled
  // one is the name itself, and a match uses up the hit.
  const char* name = *first ? first : read_name(run);
  const Action action = read_action(run);
  if (run.fault) return;
  const AlienType* t = a.type;
  const i32 n = a.hit_part;
  bool hit = false;
  // hit_part counts from 1, so 0 is no hit and part n is entry n - 1. The range check also applies
  // to ANY.
  if (n >= 1 && t && t->parts && n <= t->part_count)
    hit = name_equal(name, ANY_PART) || name_equal(t->parts[n - 1].name, name);
  take_action(run, action, hit);
  if (hit && *first) a.hit_part = 0;
}

void command_if_no_motion(ScriptRun& run) { conclude(run, run.alien->motion_mode == MMODE_NONE); }

void command_if_target_distance(ScriptRun& run) {
  const Comparison c = read_comparison(run);
  const Action action = read_action(run);
  if (!run.fault) take_action(run, action, compare(c, target_distance(run)));
}

void command_if_cover_found(ScriptRun& run) {
  Alien& a = *run.alien;
  const Action action = read_action(run);
  if (run.fault) return;
  // This is more than a test: it may change the Alien's motion, so it has to follow the fault
  // check. Success is read from the resulting motion mode.
  pick_cover_point(&a);
  take_action(run, action, a.motion_mode == MMODE_GOTO);
}

void command_if_chance(ScriptRun& run) {
  const f32 percent = read_f32(run);
  const Action action = read_action(run);
  // The draw runs from 0 to 9999, so 25 percent passes for draws below 2500; 0 never passes and
  // 100 always does.
  if (!run.fault) take_action(run, action, f32(random_range(CHANCE_SCALE)) < percent * 100.0f);
}

void command_if_chance_per_second(ScriptRun& run) {
  const f32 seconds = read_f32(run);
  const Action action = read_action(run);
  // The chance is scaled by frame time so that the rate does not depend on the frame rate,
  // provided the test runs once a frame. With frames of 0.02 s and 4 seconds the limit is 50 of
  // 10000, about one success in 4 seconds.
  if (!run.fault)
    take_action(run, action,
                f32(random_range(CHANCE_SCALE)) < main_clock.frame_time / seconds * f32(CHANCE_SCALE));
}

void command_release_chain(ScriptRun& run) {
  const u8 rounds = read_u8(run);
  const Action action = read_action(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  // The action may end the run or fault, which stops the remaining rounds. With 5 rounds and 3
  // followers, three are released and the action is taken twice.
  for (u32 i = 0; i < rounds && !run.ended && !run.fault; ++i) {
    if (Alien* follower = chain_follower(a, a.arena)) {
      // Clearing the leader is what lets the next round find the next follower.
      follower->follow = nullptr;
      follower->motion_mode = MMODE_NONE;
    } else {
      take_action(run, action, true);
    }
  }
}

void command_if_move_target_distance(ScriptRun& run) { compare_test(run, move_target_distance); }

void command_if_target_angle(ScriptRun& run) {
  // The target belongs to the run, not to the Alien, so compare_test, which passes only the Alien,
  // does not serve here.
  const Comparison c = read_comparison(run);
  const Action action = read_action(run);
  if (!run.fault) take_action(run, action, compare(c, target_angle(run)));
}

void command_if_in_hero_view(ScriptRun& run) {
  const u16 near = read_u16(run);
  const u16 far = read_u16(run);
  const u8 angle = read_u8(run);
  const Action action = read_action(run);
  if (!run.fault)
    take_action(run, action, hero_faces_alien(*run.alien, f32(near), f32(far), f32(angle)) != 0);
}

void command_if_anim_frame(ScriptRun& run) {
  const u16 n = read_u16(run);
  const Alien& a = *run.alien;
  // Frames count from 1 in the script and from 0 in the Alien: n = 5 is true from anim_frame 4. A
  // newly started animation stands at -1, so n = 1 waits for its first frame.
  conclude(run, anim_done(a) || i32(a.anim_frame) >= i32(n) - 1);
}

void command_if_hero_in_rect(ScriptRun& run) {
  f32 r[4];
  for (f32& v : r) v = read_f32(run);
  // The operands are low x, low y, high x, high y.
  const f32 lo[2] = {r[0], r[1]}, hi[2] = {r[2], r[3]};
  conclude(run, hero_in(lo, hi, 2));
}

void command_if_no_path(ScriptRun& run) { conclude(run, !run.alien->path); }

void command_if_hero_in_box(ScriptRun& run) {
  f32 box[6];
  for (f32& v : box) v = read_f32(run);
  conclude(run, hero_in(box, box + 3, 3));
}

void command_if_touching_hero(ScriptRun& run) {
  const Action action = read_action(run);
  if (!run.fault) take_action(run, action, touching_hero(*run.alien));
}

void command_if_carrying_hero(ScriptRun& run) { conclude(run, alien_carries_hero(*run.alien)); }

void command_if_blocked(ScriptRun& run) {
  const f32 angle = read_f32(run);
  const f32 distance = read_f32(run);
  const Action action = read_action(run);
  if (!run.fault) take_action(run, action, alien_probe_ahead(*run.alien, angle, distance) != nullptr);
}

void command_if_type_count(ScriptRun& run) {
  const char* type = read_name(run);
  const Comparison c = read_comparison(run);
  const Action action = read_action(run);
  if (run.fault) return;
  Arena* arena = run.alien->arena;
  u32 count = 0;
  // Unlike command_if_count, this needs health above 0 and does not ask alien_obeys.
  for (const Alien* o = arena ? arena->alien_chain : nullptr; o; o = o->next)
    if (o->alive && o->health > 0 && type_named(*o, type)) ++count;
  take_action(run, action, compare(c, f32(count)));
}

void command_if_ground_below(ScriptRun& run) {
  const f32 depth = read_f32(run);
  const Action action = read_action(run);
  if (run.fault) return;
  const Alien& a = *run.alien;
  // The ray goes straight down and ends at depth: from z 100 with depth 64 it stops at 36, and
  // ground below that is not found.
  const f32 below[3] = {a.pos[0], a.pos[1], a.pos[2] - depth};
  f32 hit[3];
  take_action(run, action, a.arena && ray_query(a.pos, below, a.arena->block, hit) != nullptr);
}

void command_if_not_in_current_arena(ScriptRun& run) {
  conclude(run, run.alien->arena != hero_damp.current_arena);
}

void command_if_health(ScriptRun& run) {
  compare_test(run, [](const Alien& a) { return f32(a.health); });
}
