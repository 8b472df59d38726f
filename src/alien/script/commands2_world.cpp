// Actions of the second opcode range on the world around the running Alien:
// chunks and sprite bursts, face groups, fans, the arena's counters, meter
// and camera value, level events and level-wide effects, and the hero
// (teleports, knocks, slide zones, protection, messages).
#include <algorithm>
#include <cmath>
#include <span>

#include "alien/alien_maths.h"
#include "alien/script/commands2.h"
#include "alien/script/interpreter.h"
#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/effects/chunk.h"
#include "level/effects/fan.h"
#include "level/hero/hero.h"
#include "level/hero/hero_slide.h"
#include "level/hero/sniper.h"
#include "level/traverse/traverse.h"
#include "render/delta_anim.h"
#include "render/face_groups.h"
#include "render/material.h"
#include "shell/run/error_log.h"
#include "shell/screens/message_queue.h"
#include "shell/files/name_compare.h"
#include "shell/random.h"
#include "shell/shell_state.h"

namespace {

constexpr f32 SHARD_RAISE = 5.0f;
constexpr f32 SHARD_SIZE = 0.25f;
constexpr i32 SHARD_COLOUR_A = 48, SHARD_COLOUR_B = 16;
constexpr u8 CHANCE_SHARDS = 150;  // chances from here on spawn shards instead of bubbles
constexpr u8 POINT_INLINE = 255;
constexpr u32 HOT_SPOT_SLIDE = 9;
constexpr f32 SLIDE_FALL = 128.0f;
constexpr f32 KNOCK_FULL = 5.0f;
constexpr i32 ARENA_SLOTS = 16;

// A negative count would turn into a huge size, so it is taken as no faces.
std::span<Face> faces_of(Arena& arena) { return {arena.block.faces, size_t(std::max(arena.block.face_count, 0))}; }

// A counter or group byte number of the scripts (1..16); others name no
// slot and are reported.
bool slot_ok(u8 n, const char* what) {
  if (n >= 1 && n <= ARENA_SLOTS) return true;
  error_logf("%s %d out of range", what, int(n));
  return false;
}

// The delta animation of that name in the arena's list, or none.
Material* delta_anim_find(const Arena& arena, const char* name) {
  // The list may hold empty entries, which are passed over.
  for (i32 i = 0; i < arena.delta_anim_count; ++i)
    if (arena.delta_anims[i] && name_equal(arena.delta_anims[i]->name, name)) return arena.delta_anims[i];
  return nullptr;
}

// Reads on after a fault without testing it, so a caller has to look at run.fault before it uses
// the numbers.
void read_floats(ScriptRun& run, f32* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = read_f32(run);
}

// The group states of SetGroupStatesNearHero: which mask a state changes
// (the first is the not-solid mask, the second the hidden mask) and whether
// it sets or clears it.
i32 opposite_state(u8 state) {
  if (state > 5) return 0;
  // The states come in pairs that differ in the lowest bit (0 and 1, 2 and 3, 4 and 5), even ones
  // setting and odd ones clearing, so flipping that bit gives the opposite. A state above 5 counts
  // as 1, whose opposite is 0.
  return state ^ 1;
}

// Works out from the masks whether the state would change anything, and only then goes to the
// faces and updates the masks to match. States 0 and 1 act on both masks, 2 and 3 on the hidden
// one, 4 and 5 on the not-solid one. The shift needs g below 32, which the caller's loop sees to.
void group_state_apply(Arena& arena, i32 g, i32 s) {
  FaceGroups& groups = arena.groups;
  const u32 bit = 1u << g;
  const bool first = groups.not_solid_mask & bit, second = groups.hide_mask & bit;
  bool change;
  switch (s) {
    // State 0 has work to do unless both bits are set, state 1 as soon as one is. A group that is
    // not solid but still visible is therefore changed by either.
    case 0: change = !(first && second); break;
    case 1: change = first || second; break;
    case 2: change = !second; break;
    case 3: change = second; break;
    case 4: change = !first; break;
    default: change = first; break;  // 5
  }
  if (!change) return;
  model_group_set(g, s, faces_of(arena));
  if (s == 0 || s == 4) groups.not_solid_mask |= bit;
  if (s == 1 || s == 5) groups.not_solid_mask &= ~bit;
  if (s == 0 || s == 2) groups.hide_mask |= bit;
  if (s == 1 || s == 3) groups.hide_mask &= ~bit;
}

// The box holds its three lower bounds, then its three upper ones. Its borders count as inside.
bool hero_in_box(const f32 box[6]) {
  const f32 p[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z};
  for (int k = 0; k < 3; ++k)
    if (p[k] < box[k] || p[k] > box[3 + k]) return false;
  return true;
}

}  // namespace

void command_level_event(ScriptRun& run) {
  const u8 n = read_u8(run);
  if (run.fault) return;
  // Numbers above 50 go to the level's own handler; 0 to 50 alike ask for the end of the level,
  // through the same field a teleport uses.
  if (n > 50) {
    LevelEventCommand(run.alien, n);
    return;
  }
  hero_damp.teleport_arena = HERO_TELEPORT_LEVEL_END;
}

void command_spawn_chunks(ScriptRun& run) {
  const u8 chance = read_u8(run);
  const u8 p = read_u8(run);
  f32 point[3] = {};
  // Three coordinates follow only when p is 255; otherwise p is the number of a reference point.
  if (p == POINT_INLINE) read_floats(run, point, 3);
  if (run.fault) return;
  Alien& a = *run.alien;
  if (!a.arena) return;
  const i32 r = game_rand() % 100;
  // One byte holds both the kind and the percentage: 40 spawns a bubble when r is below 40, and
  // 175 spawns a shard when r is below 25. At 150 no shard comes.
  if (chance < CHANCE_SHARDS) {
    if (r >= chance) return;
    if (p != POINT_INLINE) {
      // Tested after the draw, so a wrong number is reported only on runs that would have spawned
      // a bubble.
      if (p >= ALIEN_REF_POINTS) {
        error_logf("Reference point %d out of range", int(p));
        return;
      }
      for (int k = 0; k < 3; ++k) point[k] = a.ref_world[p][k];
    }
    chunk_spawn_bubble(point, a.arena);
    return;
  }
  if (r >= chance - CHANCE_SHARDS) return;
  // Shards rise from the Alien itself, so the point operand has no effect on them. When no chunk
  // can be had, nothing is spawned.
  if (Chunk* c = chunk_alloc(&a.arena->chunks, 0)) {
    const f32 at[3] = {a.pos[0], a.pos[1], a.pos[2] + SHARD_RAISE};
    chunk_init_shard(*c, at, SHARD_SIZE, SHARD_COLOUR_A, SHARD_COLOUR_B);
  }
}

void command_advance_delta_anim(ScriptRun& run) {
  const char* name = read_name(run);
  const u8 mode = read_u8(run);
  f32 v = read_f32(run);
  if (run.fault) return;
  Material* m = run.alien->arena ? delta_anim_find(*run.alien->arena, name) : nullptr;
  if (!m) return;
  // Mode 0 counts from 1 in the script and from 0 in the call, so 1 becomes 0. Mode 1 is a rate
  // and is scaled by the frame time; other modes pass the number as it stands.
  if (mode == 0) v -= 1.0f;
  else if (mode == 1) v *= main_clock.frame_time;
  delta_anim_advance(*m, mode, v);
}

void command_camera_shake(ScriptRun& run) {
  const f32 amount = read_f32(run);
  if (!run.fault) camera_shake(amount);
}

void command_spawn_chunk_burst(ScriptRun& run) {
  i32 count = read_u8(run);
  f32 at[3], velocity[3];
  read_floats(run, at, 3);
  // Divided here so that a draw times spread covers the operand's width: with 8, a draw of 0 lands
  // at -4 and one of 16384 at 0. The height subtracts 2048 instead, so the burst lies mostly above
  // the point.
  const f32 spread = read_f32(run) / 32768.0f;
  const u8 absolute = read_u8(run);
  read_floats(run, velocity, 3);
  const f32 size = read_f32(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  if (!absolute)
    for (int k = 0; k < 3; ++k) velocity[k] += a.pos[k];
  // Without extra effects a burst shrinks to one chunk, and a burst of one to none.
  if (!shell.extra_effects) count = count > 1 ? 1 : 0;
  for (i32 i = 0; i < count; ++i) {
    // The draws go into named values so that their order, and with it the random sequence, is
    // fixed.
    const f32 r1 = f32(game_rand()), r2 = f32(game_rand()), r3 = f32(game_rand()), r4 = f32(game_rand());
    const f32 p[3] = {(r1 - 16384.0f) * spread + at[0], (r2 - 16384.0f) * spread + at[1],
                      (r3 - 2048.0f) * spread + at[2]};
    chunk_spawn_sl_small(p, velocity, r4 * 0.0005f + size, a.arena);
  }
}

void command_break_group(ScriptRun& run) {
  const u8 g = read_u8(run);
  f32 v[3];
  read_floats(run, v, 3);
  // This form leaves the shared face_break as it is, unlike the two below.
  if (!run.fault && run.alien->arena) model_group_break(g, v[0], v[1], *run.alien->arena, v[2]);
}

// The break vector is where the pieces fly from; the direction the way
// they go (none: straight up).
void command_break_group_aimed(ScriptRun& run) {
  const u8 g = read_u8(run);
  f32 v[9];
  read_floats(run, v, 9);
  if (run.fault || !run.alien->arena) return;
  // The break call takes no point or direction, so they are put into the shared face_break before
  // it. v[0] to v[2] are the call's own numbers.
  for (int k = 0; k < 3; ++k) face_break.point[k] = v[3 + k], face_break.direction[k] = v[6 + k];
  model_group_break(g, v[0], v[1], *run.alien->arena, v[2]);
}

void command_break_group_up(ScriptRun& run) {
  const u8 g = read_u8(run);
  f32 v[6];
  read_floats(run, v, 6);
  if (run.fault || !run.alien->arena) return;
  // The zeros have to be written: face_break is shared and could still hold the direction of an
  // earlier aimed break.
  for (int k = 0; k < 3; ++k) face_break.point[k] = v[3 + k], face_break.direction[k] = 0.0f;
  model_group_break(g, v[0], v[1], *run.alien->arena, v[2]);
}

void command_set_group_material(ScriptRun& run) {
  const u8 g = read_u8(run);
  const i16 code = read_s16(run);
  if (!run.fault && run.alien->arena) model_group_set_material(g, code, *run.alien->arena);
}

void command_create_fan(ScriptRun& run) {
  const u8 hot_spot = read_u8(run);
  const char* name = read_name(run);
  // Operands are read into locals first, in script order. Reads placed straight in the call would
  // run in no fixed order, and the call takes them in another one.
  const u8 b = read_u8(run), c = read_u8(run);
  const f32 strength = read_f32(run);
  if (!run.fault) fan_at_hotspot(hot_spot, name, b, run.alien->arena, c, strength);
}

namespace {

// The fan commands of both pairs read the same operands; the later pair goes
// through the fans' command forwarders.
void remove_fan_with(ScriptRun& run, void (*remove)(const char*, Arena*)) {
  const char* name = read_name(run);
  if (!run.fault) remove(name, run.alien->arena);
}

void set_fan_strength_with(ScriptRun& run, void (*set)(const char*, Arena*, f32, f32)) {
  const char* name = read_name(run);
  const f32 strength = read_f32(run), time = read_f32(run);
  if (!run.fault) set(name, run.alien->arena, strength, time);
}

}  // namespace

void command_remove_fan(ScriptRun& run) { remove_fan_with(run, fan_remove); }
void command_remove_fan_cmd(ScriptRun& run) { remove_fan_with(run, fan_remove_cmd); }

void command_create_fan_box(ScriptRun& run) {
  const char* name = read_name(run);
  f32 box[6];
  read_floats(run, box, 6);
  const u8 b = read_u8(run), c = read_u8(run);
  const f32 strength = read_f32(run);
  if (!run.fault) fan_create_at(name, run.alien->arena, b, box, c, strength);
}

void command_set_fan_strength(ScriptRun& run) { set_fan_strength_with(run, fan_set_strength); }
void command_set_fan_strength_cmd(ScriptRun& run) { set_fan_strength_with(run, fan_set_strength_cmd); }

void command_create_directional_fan(ScriptRun& run) {
  const u8 id = read_u8(run);
  const char* name = read_name(run);
  const f32 strength = read_f32(run);
  f32 direction[3];
  read_floats(run, direction, 3);
  const f32 p = read_f32(run), q = read_f32(run);
  if (!run.fault) fan_create_directional(id, name, strength, direction, p, q, run.alien->arena);
}

void command_set_arena_counter(ScriptRun& run) {
  const u8 n = read_u8(run);
  const i16 v = read_s16(run);
  Arena* arena = run.alien->arena;
  // The fault test comes first, so a number from a broken read is not reported as out of range.
  if (run.fault || !arena || !slot_ok(n, "Arena counter")) return;
  arena->counters[n - 1] = v;
}

void command_set_group_state_byte(ScriptRun& run) {
  const u8 n = read_u8(run);
  const u8 v = read_u8(run);
  Arena* arena = run.alien->arena;
  if (run.fault || !arena || !slot_ok(n, "Group byte")) return;
  // The byte is stored at n - 1, but the group itself is number n: for n = 3 the byte goes to
  // index 2 and the hidden bit is bit 3.
  arena->group_states[n - 1] = v;
  // Bit 0x80 hides the group at once. Storing a byte without it does not bring a hidden group
  // back.
  if (!(v & 0x80)) return;
  model_group_set(n, GROUP_HIDE, faces_of(*arena));
  arena->groups.hide_mask |= 1u << n;
}

void command_teleport_hero_by(ScriptRun& run) {
  const char* first = read_name(run);
  const char* name = first;
  f32 d[4] = {};
  // An empty first name marks the long form, with the real name and four offsets after it. The
  // short form keeps the offsets at 0, so the hero arrives at the same coordinates and heading.
  if (!*first) {
    name = read_name(run);
    read_floats(run, d, 4);
  }
  if (run.fault) return;
  Arena* arena = arena_find(name);
  if (!arena) {
    error_logf("Teleport %s not found", name);
    // An unknown arena ends the script and leaves the teleport fields unset, so no half-made
    // request remains.
    script_end(run);
    return;
  }
  // The position is the hero's present one plus the offsets, not a place relative to the new
  // arena.
  hero_damp.teleport_arena = arena;
  hero_damp.teleport_pos[0] = hero_damp.pos.x + d[0];
  hero_damp.teleport_pos[1] = hero_damp.pos.y + d[1];
  hero_damp.teleport_pos[2] = hero_damp.pos.z + d[2];
  hero_damp.teleport_heading = hero_damp.heading + d[3];
}

// A meter of mode 0 shows how far counter n is short of `full`; mode 1
// where arena variable j lies between hi (empty) and lo (full). Other
// modes, and a mode 1 range of no width, show nothing.
void command_show_meter(ScriptRun& run) {
  const u8 mode = read_u8(run);
  u8 n = 0;
  f32 lo = 0.0f, hi = 0.0f;
  if (mode == 0) n = read_u8(run);
  if (mode == 1) {
    n = read_u8(run);
    lo = read_f32(run);
    hi = read_f32(run);
  }
  // Modes 0 and 1 both end with this number; higher modes have no operands after the mode byte.
  const u32 full = mode <= 1 ? read_u32(run) : 0;
  Alien& a = *run.alien;
  Arena* arena = a.arena;
  if (run.fault || mode > 1 || !arena) return;
  i64 v;
  if (mode == 0) {
    if (!slot_ok(n, "Arena counter")) return;
    // Worked out in 64 bits, since full may use all 32 and the counter may be negative. With full
    // 100 a counter of 30 gives 70; one of -5 gives 105, which is cut to 100 below.
    v = i64(full) - arena->counters[n - 1];
  } else {
    if (hi == lo) return;
    const f32 w = *variable_ref(a, 1, n);
    // With lo 0, hi 50 and full 100, a variable of 20 gives 30 / 50 * 100 = 60.
    v = operand_whole((hi - w) / (hi - lo) * f32(full));
  }
  if (!hero_damp.gun_on) return;
  v = std::min<i64>(v, full);
  hero_damp.target_time = 1.0f;
  // The meter is shown by posing as the hero's target: the arena's meter stands in for an Alien,
  // with its health as the reading.
  hero_damp.target_alien = &arena->meter;
  arena->meter.alive = 1;
  arena->meter.health = i32(std::clamp<i64>(v, INT32_MIN, INT32_MAX));
  // This field has 16 bits, so full must stay within 65535 to agree with the health above.
  arena->meter.full_health = u16(full);
  // An empty meter takes back the display time set above and so goes away at once.
  if (v <= 0) hero_damp.target_time = 0.0f;
}

void command_enable_fan(ScriptRun& run) {
  const u8 on = read_u8(run);
  const char* name = read_name(run);
  if (!run.fault) fan_enable(name, run.alien->arena, on);
}

// Groups above 31 have no mask bits and are left alone.
void command_set_group_states_near_hero(ScriptRun& run) {
  const u8 state = read_u8(run), lo = read_u8(run), hi = read_u8(run), before = read_u8(run), after = read_u8(run);
  Arena* arena = hero_damp.current_arena;
  if (run.fault || !hero_damp.floor_face || !arena) return;
  // The group of the face under the hero sits in the top byte of its flags and is read as signed.
  // At 0 or below, or outside lo to hi, nothing changes.
  const i32 k = i8(u8(hero_damp.floor_face->flags >> 24));
  if (k <= 0 || k < lo || k > hi) return;
  const i32 plain = state > 5 ? 1 : state, opposite = opposite_state(state);
  for (i32 g = lo; g <= hi && g < FACE_GROUP_MASK_BITS; ++g)
    group_state_apply(*arena, g, k - before <= g && g <= k + after ? opposite : plain);
}

void command_set_camera_value(ScriptRun& run) {
  const f32 v = read_value(run);
  if (run.fault) return;
  if (hero_damp.current_arena) hero_damp.current_arena->camera_value = v;
  // The script stops here for this run, even when there was no arena to store the value in.
  run.ended = true;
}

void command_set_backdrop(ScriptRun& run) {
  const i8 b = read_s8(run);
  if (!run.fault) backdrop_number = b;
}

void command_flash(ScriptRun& run) {
  const f32 v = read_value(run);
  // A flash can only raise the value: a weaker one does not cut a stronger one short.
  if (!run.fault) hero_damp.flash_blast = std::max(hero_damp.flash_blast, operand_whole(v));
}

void command_add_stat(ScriptRun& run) {
  const u8 kind = read_u8(run);
  const u32 n = read_u32(run);
  // Kind 1 counts heads, the one figure of the statistics page that no
  // other part of play counts.
  if (!run.fault && kind == 1) hero_damp.head_count = i32(u32(hero_damp.head_count) + n);  // a u32 word
}

void command_set_neighbour(ScriptRun& run) {
  const char* name = read_name(run);
  if (!run.fault) arena_set_neighbour(name);
}

void command_slide_zone(ScriptRun& run) {
  const u8 on = read_u8(run);
  f32 heading = 0.0f, speed = 0.0f;
  if (on) heading = read_f32(run), speed = read_f32(run);
  if (run.fault) return;
  if (!on) {
    hero_damp.slide_on = 0;
    hero_damp.state_prio = 0;
    return;
  }
  const Arena* arena = hero_damp.current_arena;
  // The first slide hot spot around the hero decides; later ones are not looked at. A missing
  // arena or list skips the loop.
  for (i32 i = 0; arena && arena->hot_spots && i < arena->hot_spot_count; ++i) {
    const HotSpot& h = arena->hot_spots[i];
    if (h.type != HOT_SPOT_SLIDE || !hero_in_box(h.box)) continue;
    hero_damp.slide_hit = 1;
    // On a surface, or already sliding, the hero is turned and pushed along the heading. In the
    // air he is pulled down instead, by 4 for a frame of 1/32 second, until he touches the slide.
    if (hero_damp.slide_on || hero_damp.surface) {
      hero_slide_start();
      hero_damp.heading = heading;
      f32 s, c;
      sin_cos(heading, s, c);
      hero_slide_speed(speed * c, speed * s);
    } else {
      hero_damp.vz -= main_clock.frame_time * SLIDE_FALL;
    }
    return;
  }
}

void command_set_knock(ScriptRun& run) {
  u8 n = read_u8(run);
  if (run.fault) return;
  // The value 1 asks for a full knock of 5, refused while safe time is left. Other values are
  // stored directly, safe time or not, so 0 clears the knock.
  if (n == 1) {
    if (hero_damp.safe_time > 0.0f) return;
    n = u8(KNOCK_FULL);
  }
  hero_damp.knock = f32(n);
}

void command_set_safe_time(ScriptRun& run) {
  const u8 add = read_u8(run);
  const f32 t = read_f32(run);
  if (run.fault) return;
  hero_damp.safe_time = add ? hero_damp.safe_time + t : t;
}

void command_message(ScriptRun& run) {
  const u8 flags = read_u8(run);
  const char* key = read_name(run);
  const f32 seconds = read_f32(run);
  if (!run.fault) message_add(key, flags, seconds);
}

void command_knock_hero(ScriptRun& run) {
  const u8 mode = read_u8(run);
  const f32 a = read_f32(run);
  // The second number is in the script only for mode 0; the upward one follows in either case.
  const f32 b = mode == 0 ? read_f32(run) : 0.0f;
  const f32 up = read_f32(run);
  if (run.fault) return;
  const Alien& alien = *run.alien;
  f32 push[2];
  if (mode == 0) {
    f32 s, c;
    sin_cos(alien.heading, s, c);
    push[0] = -a * c - b * s;
    push[1] = -b * c - a * s;
  } else {
    f32 ux = hero_damp.pos.x - alien.pos[0], uy = hero_damp.pos.y - alien.pos[1];
    const f32 length = std::sqrt(ux * ux + uy * uy);
    // With the hero exactly on the Alien there is no direction, so x is chosen and the push keeps
    // its full strength.
    if (length > 0.0f) ux /= length, uy /= length;
    else ux = 1.0f, uy = 0.0f;
    push[0] = a * ux;
    push[1] = a * uy;
  }
  // Leaving the sniper view comes before the state test, so the test sees the state the reset left
  // behind. It happens even when the knock is then refused.
  if (SniperView) hero_reset();
  // A hero already in a state of this priority or higher, or hanging, is not knocked, so repeated
  // runs do not pile up pushes.
  if (hero_damp.state_prio >= PRIO_KNOCKED || hero_damp.state == DAMP_HANG) return;
  hero_damp.state = DAMP_KNOCKED;
  hero_damp.state_prio = PRIO_KNOCKED;
  // The sideways push is a rate and is scaled by the frame time; the upward part is added to vz
  // whole.
  hero_damp.push_x += push[0] * main_clock.frame_time;
  hero_damp.push_y += push[1] * main_clock.frame_time;
  hero_damp.vz += up;
  if (hero_damp.gun_on) {
    hero_damp.gun_on = 0;
    hero_loop_sound(0);
  }
}
