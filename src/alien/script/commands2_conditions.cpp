// Conditions of the second opcode range: tests of the Alien, the hero, the
// linked and special aliens, probes of the arena, sounds and bullets, each
// followed by the action it takes when true; and the wait for an animation
// frame.
#include <algorithm>
#include <cmath>

#include "alien/motion/alien_geometry.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/motion/alien_move.h"
#include "alien/motion/alien_sight.h"
#include "alien/motion/alien_targeting.h"
#include "alien/actors/alien_type.h"
#include "alien/script/commands2.h"
#include "level/traverse/arena.h"
#include "level/hero/bullet.h"
#include "level/hero/hero.h"
#include "level/hero/inventory.h"
#include "platform/sound.h"
#include "render/scene_walk.h"
#include "shell/run/error_log.h"
#include "shell/files/name_compare.h"
#include "shell/shell_state.h"

namespace {

constexpr f32 ONE_360TH = 0.0027777778f;
constexpr f32 EYE_RAISE = 5.0f;  // both ends of the sight line to the second special alien
constexpr u8 HIT_AREA = 0xFD;    // hit_part of a hit from another alien's area damage
// This value is taken from the bullet masks, which lose nothing by it: kinds 1 to 4 together need
// only 0x0F.
constexpr u8 AREA_ALIENS_BY_TYPE = 0xFF;
// Index 0 is gatling_ammo and 1 to 5 are ammo[0] to ammo[4], so this bound also limits the index
// into ammo.
constexpr i32 HERO_COUNTERS = 6;

// Reads a condition's action after its operands and takes it for the test.
// The test is only made when every operand was read.
template <class Test>
void condition(ScriptRun& run, Test test) {
  // The action is read whether or not the test will hold, since its operands stand in the script
  // either way. Some tests move the Alien or change its mode, so they must not run after a faulty
  // read.
  const Action action = read_action(run);
  if (run.fault) return;
  take_action(run, action, test());
}

// A comparison and an action: the value is taken once both are read.
template <class Value>
void compare_condition(ScriptRun& run, Value value) {
  // The comparison stands before the action in the script, so it has to be read before condition()
  // reads on.
  const Comparison c = read_comparison(run);
  condition(run, [&] { return compare(c, value()); });
}

bool in_range(f32 v, f32 lo, f32 hi) { return lo <= v && v <= hi; }

// The number of the model part of that name in the Alien's type, or -1.
i32 part_number(const Alien& a, const char* name) {
  // A missing type or part list gives -1, the same as a name that no part has, so callers need
  // only one check.
  const AlienType* t = a.type;
  for (i32 i = 0; t && t->parts && i < t->part_count; ++i)
    if (name_equal(t->parts[i].name, name)) return i;
  return -1;
}

// A true test that answers a hit takes its action, then forgets the hit.
void hit_condition(ScriptRun& run, bool test) {
  // The test arrives already worked out, before the action is read. After a faulty read the hit is
  // kept, as it is after a false test.
  const Action action = read_action(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  take_action(run, action, test);
  if (test) a.hit_part = 0;
}

bool bullet_in_box(u8 kinds, const f32 box[6], bool with_z) {
  for (const Bullet& b : bullets) {
    if (b.state == BULLET_FREE || b.kind < 1 || b.kind > 4) continue;
    // Bit kind - 1 stands for a kind: mask 5 (binary 101) accepts kinds 1 and 3. The check on kind
    // above keeps the shift within 0 to 3.
    if (!(kinds & (1u << (b.kind - 1)))) continue;
    // A box holds its low corner in slots 0 to 2 and its high corner in 3 to 5, edges included.
    // Bullets are not sorted by arena here, only by position.
    if (in_range(b.pos[0], box[0], box[3]) && in_range(b.pos[1], box[1], box[4]) &&
        (!with_z || in_range(b.pos[2], box[2], box[5])))
      return true;
  }
  return false;
}

bool type_in_box(const Arena* arena, const char* name, const f32 box[6], bool with_z) {
  // No arena means an empty search and false. The running Alien is not left out: if it is on this
  // chain, alive and of the named type, it can satisfy the test itself.
  for (const Alien* o = arena ? arena->alien_chain : nullptr; o; o = o->next) {
    if (!o->alive || !o->type || !name_equal(o->type->name, name)) continue;
    if (in_range(o->pos[0], box[0], box[3]) && in_range(o->pos[1], box[1], box[4]) &&
        (!with_z || in_range(o->pos[2], box[2], box[5])))
      return true;
  }
  return false;
}

}  // namespace

f32 heading_test_wrap(f32 h) {
  // Whole turns are removed in one step: 450 / 360 truncates to 1 and gives 90. Below zero, -90
  // gives 450 / 360, again 1, and one turn is added to make 270.
  if (h >= 360.0f) h = h - 360.0f * std::trunc(h * ONE_360TH);
  else if (h < 0.0f) h = h + 360.0f * std::trunc((360.0f - h) * ONE_360TH);
  return h;
}

f32 relative_bearing(const Alien& a, const f32 point[3]) {
  // The sign tells the side: heading 10 with bearing 350 gives -340, then 20; heading 350 with
  // bearing 10 gives 340, then -20.
  f32 r = a.heading - heading_of(point[1] - a.pos[1], point[0] - a.pos[0]);
  // An infinite value would stay infinite however often 360 was added or taken away, so it must
  // leave before the loops.
  if (!std::isfinite(r)) return r;
  // The remainder from fmod keeps the sign of r, so a large negative angle still needs the loop
  // below to bring it above zero.
  if (std::fabs(r) > 1.0e6f) r = std::fmod(r, 360.0f);  // steps of 360 no longer change it
  while (r < 0.0f) r += 360.0f;
  while (r > 360.0f) r -= 360.0f;
  // Exactly 180 is kept, so a point straight behind gives 180 and not -180.
  if (r > 180.0f) r -= 360.0f;
  return r;
}

void command_wait_anim_frame(ScriptRun& run) {
  Alien& a = *run.alien;
  // The resume point is one byte before the operand, at the command's own opcode, so a script that
  // ends its run here makes the same test again when it resumes. It must be taken before read_s16
  // moves pc.
  a.resume = run.pc - 1;
  const i16 frame = read_s16(run);
  // Without an animation, or with one already played out, there is nothing to wait for and the
  // script goes straight on.
  if (run.fault || !a.anim || a.anim_stop == ANIM_PLAYED_OUT) return;
  bool wait;
  // A frame of 0 or more waits until that frame is reached or passed. -1 waits for the stop frame,
  // if one is set; any other negative value waits until the animation has played out.
  if (frame >= 0) wait = a.anim_frame < frame;
  else if (frame == -1) wait = a.anim_frame != a.anim_stop && a.anim_stop >= 0;
  else wait = true;
  if (wait) run.ended = true;
}

void command_if_heading(ScriptRun& run) {
  compare_condition(run, [&] { return heading_test_wrap(run.alien->heading); });
}

void command_if_arena_counter(ScriptRun& run) {
  const u8 n = read_u8(run);
  const Comparison c = read_comparison(run);
  condition(run, [&] {
    const Arena* arena = run.alien->arena;
    // The range is checked inside the test, after the action has been read, so a bad number still
    // leaves the script at the next command.
    if (n < 1 || n > 16) {
      error_logf("Arena counter %d out of range", int(n));
      return false;
    }
    return arena && compare(c, f32(arena->counters[n - 1]));
  });
}

void command_if_no_second_special(ScriptRun& run) {
  condition(run, [] { return hero_damp.special_alien_2 == nullptr; });
}

void command_if_sees_second_special(ScriptRun& run) {
  condition(run, [&] {
    const Alien* other = hero_damp.special_alien_2;
    // With no second special alien the answer is false, so this is not the plain opposite of
    // command_if_no_second_special: both are false when one exists but is out of sight.
    if (!other) return false;
    const Alien& a = *run.alien;
    const f32 from[3] = {a.pos[0], a.pos[1], a.pos[2] + EYE_RAISE};
    const f32 to[3] = {other->pos[0], other->pos[1], other->pos[2] + EYE_RAISE};
    return sight_clear(from, to) != 0;
  });
}

void command_if_control_alien(ScriptRun& run) {
  condition(run, [&] { return hero_damp.control_alien == run.alien; });
}

void command_if_hero_counter(ScriptRun& run) {
  const u8 i = read_u8(run);
  const Comparison c = read_comparison(run);
  condition(run, [&] {
    if (i >= HERO_COUNTERS) {
      error_logf("Hero counter %d out of range", int(i));
      return false;
    }
    const i32 v = i == 0 ? hero_play.gatling_ammo : hero_play.ammo[i - 1];
    return compare(c, f32(v));
  });
}

void command_if_item_count(ScriptRun& run) {
  const u8 kind = read_u8(run);
  compare_condition(run, [&] { return f32(inventory_count_kind(kind)); });
}

void command_if_taken_by_hero(ScriptRun& run) {
  condition(run, [&] { return (run.alien->flags[2] & AF2_HELD) != 0; });
}

void command_if_speed(ScriptRun& run) {
  compare_condition(run, [&] { return run.alien->speed; });
}

void command_if_target_distance_xy(ScriptRun& run) {
  compare_condition(run, [&] { return vec_distance_xy(vec3_of(run.target.pos), vec3_of(run.alien->pos)); });
}

void command_if_hero_offset(ScriptRun& run) {
  const u8 axis = read_u8(run);
  const Comparison c = read_comparison(run);
  condition(run, [&] {
    // Axis 0x82 gives k = 2 and a signed test: a hero 30 below the Alien compares as -30, while
    // axis 0x02 compares as 30.
    const u8 k = axis & 0x7F;
    if (k > 2) {
      error_logf("Hero offset axis %d out of range", int(k));
      return false;
    }
    const f32 hero[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z};
    const f32 d = hero[k] - run.alien->pos[k];
    return compare(c, axis & 0x80 ? d : std::fabs(d));
  });
}

void command_if_probe_limit(ScriptRun& run) {
  const f32 x = read_f32(run), y = read_f32(run), z = read_f32(run), limit = read_f32(run);
  condition(run, [&] {
    const BspNode* face = alien_probe_down(*run.alien, x, y, z);
    return !face || std::fabs(face->c) < limit;
  });
}

void command_if_hit_kind(ScriptRun& run) {
  const i8 v = read_s8(run);
  condition(run, [&] { return run.alien->state_byte == v; });
}

void command_if_pick_roam_point(ScriptRun& run) {
  condition(run, [&] {
    pick_roam_point(*run.alien);
    // Success is read from the motion mode left behind by the pick, as in the patrol and jump
    // tests below.
    return run.alien->motion_mode == MMODE_ROAM;
  });
}

void command_if_part_hidden(ScriptRun& run) {
  const char* name = read_name(run);
  const Alien& a = *run.alien;
  // After a faulty read the name is not looked up. The bound of 32 in the next line keeps the
  // shift within the bits of part_hidden; a part numbered higher counts as not hidden.
  const i32 i = run.fault ? -1 : part_number(a, name);
  hit_condition(run, i >= 0 && i < 32 && ((a.part_hidden >> i) & 1));
}

void command_if_carrying_hero_low(ScriptRun& run) {
  condition(run, [&] {
    return hero_damp.ride_alien == run.alien && hero_damp.gun_on && hero_damp.pos.z <= hero_damp.platform_top;
  });
}

void command_if_hit_fd(ScriptRun& run) { hit_condition(run, run.alien->hit_part == HIT_AREA); }

void command_if_linked_distance(ScriptRun& run) {
  compare_condition(run, [&] {
    const Alien& a = *run.alien;
    if (!a.linked) return 0.0f;
    // The floor of 1 keeps 0 free to mean no partner: two linked aliens 0.3 apart compare as 1.
    return std::max(vec_distance(vec3_of(a.pos), vec3_of(a.linked->pos)), 1.0f);
  });
}

void command_if_linked_bearing(ScriptRun& run) {
  compare_condition(run, [&] {
    const Alien& a = *run.alien;
    // No partner compares as 0, the same value as a partner dead ahead; a script that must tell
    // them apart can test the linked distance.
    return a.linked ? relative_bearing(a, a.linked->pos) : 0.0f;
  });
}

void command_if_pick_heading(ScriptRun& run) {
  const f32 y = read_f32(run), z = read_f32(run);
  condition(run, [&] { return alien_pick_heading(*run.alien, y, z) == 1; });
}

void command_if_pick_patrol_point(ScriptRun& run) {
  const u8 mode = read_u8(run);
  condition(run, [&] {
    alien_pick_patrol_point(mode, *run.alien);
    return run.alien->motion_mode == MMODE_PATROL;
  });
}

void command_if_hero_on_floor(ScriptRun& run) {
  condition(run, [] { return hero_damp.floor_face != nullptr; });
}

void command_if_jump_to_target(ScriptRun& run) {
  const f32 rate = read_f32(run);
  condition(run, [&] {
    alien_jump_to_target(*run.alien, rate);
    return run.alien->motion_mode == MMODE_SETTLE;
  });
}

void command_if_stopped(ScriptRun& run) {
  condition(run, [&] { return run.alien->motion_mode == MMODE_NONE && run.alien->stuck_count > 0; });
}

void command_if_effects_flag(ScriptRun& run) {
  const u8 v = read_u8(run);
  condition(run, [&] { return i32(v) == shell.extra_effects; });
}

void command_if_sound_playing(ScriptRun& run) {
  const char* name = read_name(run);
  condition(run, [&] { return SndIsPlaying(SndFind(name)) != 0; });
}

void command_if_target_bearing(ScriptRun& run) {
  compare_condition(run, [&] { return relative_bearing(*run.alien, run.target.pos); });
}

void command_if_probe_clear(ScriptRun& run) {
  const f32 x = read_f32(run), y = read_f32(run), z = read_f32(run);
  condition(run, [&] { return alien_probe_down(*run.alien, x, y, z) == nullptr; });
}

void command_if_in_box(ScriptRun& run) {
  f32 box[6];
  for (f32& v : box) v = read_f32(run);
  condition(run, [&] {
    const f32* p = run.alien->pos;
    // The operands are the low x, y, z and then the high x, y, z. Edges count as inside, and an
    // axis whose low exceeds its high holds nothing.
    return in_range(p[0], box[0], box[3]) && in_range(p[1], box[1], box[4]) && in_range(p[2], box[2], box[5]);
  });
}

void command_if_position(ScriptRun& run) {
  const u8 axis = read_u8(run);
  // Axis 0 is x and 1 is y; any other number falls back to z, so the index stays in range without
  // an error.
  compare_condition(run, [&] { return run.alien->pos[axis < 2 ? axis : 2]; });
}

void command_if_hero_health(ScriptRun& run) {
  compare_condition(run, [] { return f32(hero_play.health); });
}

void command_if_point_sees_hero(ScriptRun& run) {
  const u8 p = read_u8(run);
  const u16 range = read_u16(run);
  condition(run, [&] {
    if (p >= ALIEN_REF_POINTS) {
      error_logf("Reference point %d out of range", int(p));
      return false;
    }
    return point_sees_hero(run.alien->ref_world[p], f32(range)) == 1;
  });
}

// The sound name stands after the action's targets.
void command_if_own_sound(ScriptRun& run) {
  const u8 mode = read_u8(run);
  // The name follows the action, so the action has to be read first; condition() cannot serve here
  // because it would make the test before the name was read.
  const Action action = read_action(run);
  const char* name = mode == 1 ? read_name(run) : "";
  if (run.fault) return;
  const Alien& a = *run.alien;
  bool test;
  if (mode == 0) test = a.sound != nullptr;
  else if (mode == 1) test = a.sound && a.loop_sound && name_equal(a.loop_sound, name);
  else test = a.sound == nullptr;
  take_action(run, action, test);
}

// A box of two or three dimensions holding an alien of a type, or one of
// the hero's bullets of the kinds in the mask. Six floats are read for any
// dims but 2; z counts only for dims 3.
void command_if_in_area(ScriptRun& run) {
  const u8 who = read_u8(run);
  const char* name = who == AREA_ALIENS_BY_TYPE ? read_name(run) : "";
  const u8 dims = read_u8(run);
  f32 box[6] = {};
  if (dims == 2) {
    // Only x and y are given, low pair before high pair, so they go to slots 0, 1, 3 and 4. The z
    // slots stay 0 and are not looked at.
    box[0] = read_f32(run), box[1] = read_f32(run), box[3] = read_f32(run), box[4] = read_f32(run);
  } else {
    for (f32& v : box) v = read_f32(run);
  }
  const bool with_z = dims == 3;
  condition(run, [&] {
    // The alien search is limited to the run's arena, while the bullet search covers the whole
    // bullet table.
    return who == AREA_ALIENS_BY_TYPE ? type_in_box(run.arena, name, box, with_z) : bullet_in_box(who, box, with_z);
  });
}
