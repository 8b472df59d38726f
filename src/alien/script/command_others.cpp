/*
 * Carries out the script commands by which one alien directs others or attaches itself to another.
 * command_command_aliens decodes the operands and hands them to alien_command_others, which walks
 * the commander's arena chain. An alien on the chain must be selected by the mode, obey the
 * commander and pass the common checks before alien_take_command rewrites its script, gosub or
 * motion state. Those orders work by changing the receiver's fields, above all `resume`, `follow`,
 * `motion_mode` and `move_target`. command_follow_alien goes the other way and changes only the
 * alien that runs it.
 */
#include "alien/script/command_others.h"

#include <cstdio>

#include "alien/alien.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/motion/alien_move.h"
#include "alien/actors/alien_type.h"
#include "alien/script/commands.h"
#include "alien/script/interpreter.h"
#include "alien/script/opcodes.h"
#include "level/traverse/arena.h"
#include "level/traverse/collision.h"
#include "level/hero/hero.h"
#include "shell/files/name_compare.h"

namespace {

constexpr f32 SIGHT_LIFT = 8.0f;  // the sight line runs this far above both aliens' feet

// Formation: receivers stand in pairs beside and behind the commander.
constexpr f32 FORMATION_STEP = 5.0f;
constexpr f32 FORMATION_BACK = -4.0f;
constexpr f32 FORMATION_UP = 8.0f;
constexpr f32 WIDE_STEP = 4.0f;   // the wide type's spacing across
constexpr f32 WIDE_BACK = 2.5f;   // and behind
constexpr const char* WIDE_TYPE = "XE";

// A null or empty name matches no alien, so a mode that needs a name selects nobody when there is
// none.
bool type_is(const Alien& a, const char* name) { return name && *name && a.type && name_equal(a.type->name, name); }

// Reads from.arena unchecked; alien_command_others returns early for a commander without an arena.
bool in_sight(const Alien& from, const Alien& to) {
  const f32 a[3] = {from.pos[0], from.pos[1], from.pos[2] + SIGHT_LIFT};
  const f32 b[3] = {to.pos[0], to.pos[1], to.pos[2] + SIGHT_LIFT};
  f32 hit[3];
  return !ray_query(a, b, from.arena->block, hit);
}

// Whether the mode picks the candidate (before obedience).
bool mode_selects(const Alien& commander, const Alien& c, u8 mode, const char* name, f32 number, u32 id) {
  switch (mode) {
    case SELECT_LAST_NAME: return type_is(c, name);
    case SELECT_TYPE:
    case SELECT_FIRST: return type_is(c, name);
    case SELECT_ANY: return true;
    case SELECT_TYPE_ID: return type_is(c, name) && c.id == id;
    case SELECT_IN_SIGHT:
      // Range is tested before sight, so the ray is cast only for aliens of the type that are near
      // enough.
      return type_is(c, name) && vec_distance(vec3_of(c.pos), vec3_of(commander.pos)) <= number &&
             in_sight(commander, c);
    case SELECT_FOLLOWERS:
    case SELECT_LAST_NAME_LED: return type_is(c, name) && c.follow == &commander;
    case SELECT_AT_LEAST_HEIGHT: return type_is(c, name) && c.pos[1] >= number;
    default: return false;
  }
}

// The checks every receiver passes, in any mode.
bool takes(const Alien& r, u8 action, const CommandData& data) {
  if (r.health == 0) return false;
  // A receiver already given this script is passed over, so a commander may repeat the order
  // without restarting it and wiping its wait and gosubs. Gosubs have no such check: each repeat
  // pushes another level.
  return !(action == COMMAND_SET_SCRIPT && r.command_script == data.script);
}

void formation_place(Alien& commander, i32& counter, Alien& r) {
  const bool wide = type_is(r, WIDE_TYPE);
  const f32 k = wide ? WIDE_STEP : 1.0f;
  const f32 j = wide ? WIDE_BACK : 1.0f;
  const f32 side = counter % 2 != 0 ? 1.0f : -1.0f;
  // Integer division puts two receivers in each rank, the even counter on the negative side.
  // Counters 0, 1, 2, 3 give -5, 5, -10, 10; for the wide type, -20, 20, -40, 40.
  const f32 across = side * f32(counter / 2 + 1) * FORMATION_STEP * k;
  // Gives -4 for ordinary receivers and 2.5 times that, -10, for the wide type.
  const f32 back = j * FORMATION_BACK;
  f32 s, c;
  sin_cos(commander.heading, s, c);
  r.move_target[0] = commander.pos[0] - back * c + across * s;
  r.move_target[1] = commander.pos[1] - back * s - across * c;
  r.move_target[2] = commander.pos[2] + FORMATION_UP;
  // The place itself moves with the leader: the formation motion turns this
  // offset by the leader's heading every frame.
  r.move_goal[0] = across;
  r.move_goal[1] = back;
  r.move_goal[2] = FORMATION_UP;
  r.follow = &commander;
  r.motion_mode = COMMAND_FORMATION;
  r.path = nullptr;
  // Goes up only for receivers really placed, so those that refuse leave no gap in the formation.
  ++counter;
}

}  // namespace

// Priority is weighed twice: strictly against the present leader's, inclusively against the obey
// level. A commander of priority 5 wins an alien with obey level 5 from a leader of priority 4,
// but not from another leader of priority 5. An alien with obey level 4 refuses it even without a
// leader.
bool alien_obeys(const Alien& commander, const Alien& r) {
  const bool leader_yields =
      !r.follow || r.follow == &commander || r.follow->command_priority < commander.command_priority;
  return leader_yields && r.obey_level >= commander.command_priority;
}

// The caller has to fill move_target first, since detour_plan is given nothing but the alien.
void alien_move_start(Alien& a, u8 motion_mode) {
  a.motion_mode = motion_mode;
  a.path = nullptr;
  detour_plan(&a);
  alien_stuck_clear(a);
}

void alien_take_command(Alien& commander, u8 action, const CommandData& data, i32& counter, Alien& r) {
  switch (action) {
    case COMMAND_SET_SCRIPT:
      r.wait = 0.0f;
      r.resume = data.script;
      r.wait_resume = r.resume;
      r.follow = &commander;
      // The whole gosub stack is dropped, so the receiver does not come back to what it was doing
      // before the order.
      r.gosub_depth = 0;
      r.gosub_count[0] = 0;
      r.command_script = data.script;
      break;
    case COMMAND_GOSUB: {
      // Tested before the push, so a full stack or a bad depth never writes outside the return
      // arrays.
      if (r.gosub_depth < 0 || r.gosub_depth >= GOSUB_DEPTH_MAX) {
        gosub_error(r);
        break;
      }
      r.gosub_return[r.gosub_depth] = r.resume;
      r.gosub_resume[r.gosub_depth] = r.resume;
      ++r.gosub_depth;
      r.wait = 0.0f;
      r.resume = data.script;
      r.wait_resume = r.resume;
      r.follow = &commander;
      // Indexed after the depth has gone up, so slot 0 belongs to the script outside any gosub,
      // the one a set-script order clears.
      r.gosub_count[r.gosub_depth] = 0;
      break;
    }
    case COMMAND_FORMATION: formation_place(commander, counter, r); break;
    case COMMAND_MOVE_TO_POINT:
      // A receiver outside the hero's current arena ignores the order and keeps its leader, path
      // and motion.
      if (r.arena != hero_damp.current_arena) break;
      for (int k = 0; k < 3; ++k) r.move_target[k] = data.point[k];
      r.follow = &commander;
      alien_move_start(r, COMMAND_MOVE_TO_POINT);
      break;
    default: break;
  }
}

void alien_command_others(Alien& commander, u8 action, const CommandData& data, u8 mode, const char* name,
                          f32 number, u32 id) {
  i32 counter = 0;
  if (mode == SELECT_LINKED) {
    Alien* r = commander.linked;
    // The linked alien is taken directly: neither its arena nor alien_obeys is asked, so it takes
    // the command whatever its leader or obey level.
    if (r && r != &commander && r->alive && takes(*r, action, data))
      alien_take_command(commander, action, data, counter, *r);
    return;
  }
  Arena* arena = commander.arena;
  if (!arena) return;
  for (Alien* c = arena->alien_chain; c; c = c->next) {
    if (c == &commander || !c->alive || c->arena != arena) continue;
    if (!mode_selects(commander, *c, mode, name, number, id)) continue;
    if (alien_obeys(commander, *c) && takes(*c, action, data)) alien_take_command(commander, action, data, counter, *c);
    // The first of the type ends the walk, whether it took the command or not.
    if (mode == SELECT_FIRST) return;
  }
}

// Operands come in a fixed order: action, the action's own data, mode, number, name, ID. Which of
// them are present depends on the action and mode, so a new mode must be added to the tests below
// in step with the scripts, or every later read is out of place.
void command_command_aliens(ScriptRun& run) {
  Alien& a = *run.alien;
  u8 action = read_u8(run);
  CommandData data{};
  f32 along = 0.0f, across = 0.0f;
  if (action == COMMAND_SET_SCRIPT) {
    const Action given = read_action(run);
    // A return carries no script to give: the stream is broken here.
    if (given.kind == ACTION_RETURN) run.fault = true;
    // A gosub given as the script operand turns the order into a push, so receivers return to
    // their own code afterwards.
    if (given.kind == ACTION_GOSUB) action = COMMAND_GOSUB;
    data.script = given.first;
  } else if (action == COMMAND_MOVE_TO_POINT) {
    along = read_f32(run);
    across = read_f32(run);
  }
  const u8 mode = read_u8(run);
  f32 number = 0.0f;
  if (mode == SELECT_IN_SIGHT || mode == SELECT_AT_LEAST_HEIGHT) number = read_f32(run);
  // Modes 1 and 8 carry no name operand and use this earlier name; the modes listed below replace
  // it.
  const char* name = run.last_name;
  if (mode == SELECT_TYPE || mode == SELECT_FIRST || mode == SELECT_TYPE_ID || mode == SELECT_IN_SIGHT ||
      mode == SELECT_FOLLOWERS || mode == SELECT_AT_LEAST_HEIGHT)
    name = read_name(run);
  const u32 id = mode == SELECT_TYPE_ID ? read_u32(run) : 0;
  // Checked after all operands are read and before any alien is touched, so a broken stream gives
  // no order at all.
  if (run.fault) return;
  if (action == COMMAND_MOVE_TO_POINT) {
    // The point lies along the line to the target and beside it, by shares
    // of the distance to it, at the target's height.
    const f32 d = vec_distance(vec3_of(a.pos), vec3_of(run.target.pos)) / 100.0f;
    f32 s, c;
    sin_cos(heading_of(run.target.pos[1] - a.pos[1], run.target.pos[0] - a.pos[0]), s, c);
    data.point[0] = a.pos[0] + along * d * c + across * d * s;
    data.point[1] = a.pos[1] + along * d * s - across * d * c;
    data.point[2] = run.target.pos[2];
  }
  alien_command_others(a, action, data, mode, name, number, id);
}

// Looks for an alien of the same arena whose type name and ID, joined as in "XE_3", equal the key.
// The walk goes on after a match, so of two that fit, the one later in the chain is kept.
void command_follow_alien(ScriptRun& run) {
  Alien& a = *run.alien;
  const u8 ref = read_u8(run);
  const u8 other_ref = read_u8(run);
  const char* key = read_name(run);
  // Both references are checked before either is stored, so a bad one leaves the alien unchanged.
  if (ref >= ALIEN_REF_POINTS || other_ref >= ALIEN_REF_POINTS) run.fault = true;
  if (run.fault) return;
  // Stored even when no alien fits the key; attach_to, follow and motion_mode then keep their old
  // values.
  a.attach_ref = ref;
  a.attach_other_ref = other_ref;
  if (!a.arena) return;
  char name[ALIEN_TYPE_NAME_SIZE + 16];
  for (Alien* c = a.arena->alien_chain; c; c = c->next) {
    if (c == &a || !c->alive || !c->type) continue;
    std::snprintf(name, sizeof name, "%s_%d", c->type->name, int(c->id));
    if (!name_equal(name, key)) continue;
    a.attach_to = c;
    a.follow = c;
    a.motion_mode = MMODE_RIDE;
  }
}
