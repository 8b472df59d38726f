// Commands on the running Alien's own state: its fields and flag bits,
// health and death, sounds it keeps by name, model parts, animation and
// path following.
#include <cmath>
#include <cstring>

#include "alien/actors/alien_anim.h"
#include "alien/actors/alien_death.h"
#include "alien/actors/alien_frame.h"
#include "alien/actors/alien_hits.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/motion/alien_path.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "alien/script/commands.h"
#include "alien/actors/overlay_anims.h"
#include "alien/actors/overlay_directory.h"
#include "alien/special/part_blow_off.h"
#include "level/hero/hero.h"
#include "platform/force_feedback.h"
#include "render/delta_anim.h"
#include "render/material.h"
#include "render/triangle.h"
#include "shell/files/name_compare.h"

namespace {

constexpr u16 PATH_STOP_AT_TIME = 0xFFFE;  // SetPathStop: stop at the whole part of the path time
constexpr const char* ALL_PARTS = "ALL";
constexpr int PART_NAME_BYTES = 12;
constexpr int MATERIAL_NAME_BYTES = 10;
constexpr int MASK_BITS = 32;

// FollowPath option bits.
enum : u8 {
  PATH_A_PITCH = 0x01,     // pitch follows the path
  PATH_A_KEEP_Z = 0x02,    // keep z, move through the animation motion
  PATH_B_ONCE = 0x01,      // does not loop
  PATH_B_BACKWARD = 0x02,  // runs backwards
};

// BlowOff modes.
enum : u8 {
  BLOW_OFF_DETAIL = 2,  // only with the detail setting on; modes 0 and 1 always
};

// The whole part of a time, held within the range of an s16 (0 for what
// is no number).
i16 whole_i16(f32 t) {
  if (!(t == t)) return 0;
  const f32 w = std::trunc(t);
  return w <= -32768.0f ? i16(-32768) : w >= 32767.0f ? i16(32767) : i16(w);
}

void set_bit(u8& byte, u8 bit, bool on) { byte = on ? u8(byte | bit) : u8(byte & ~bit); }

// A name kept in a fixed field of `size` bytes (zero-terminated when
// shorter) equals the name.
bool field_name_is(const char* field, int size, const char* name) {
  const size_t n = strnlen(field, size_t(size));
  return std::strlen(name) == n && std::memcmp(field, name, n) == 0;
}

// The bits of the parts of the Alien's type named so ("ALL": every part);
// parts past the 32nd have no bit.
u32 parts_named(const Alien& a, const char* name) {
  const AlienType* t = a.type;
  u32 mask = 0;
  const bool all = std::strcmp(name, ALL_PARTS) == 0;
  for (i32 i = 0; t && t->parts && i < t->part_count && i < MASK_BITS; ++i)
    if (all || field_name_is(t->parts[i].name, PART_NAME_BYTES, name)) mask |= 1u << i;
  return mask;
}

// The bits of every part a counted list of names names.
u32 read_part_list(ScriptRun& run) {
  const u8 n = read_u8(run);
  u32 mask = 0;
  for (u32 i = 0; i < n && !run.fault; ++i) mask |= parts_named(*run.alien, read_name(run));
  return run.fault ? 0 : mask;
}

// Both none, or names the overlay directory does not tell apart.
bool same_anim_name(const char* a, const char* b) {
  return a && b ? name_equal_n(a, b, OVERLAY_NAME_LENGTH) != 0 : a == b;
}

// Starts the animation of an ovl operand: one already playing (and not
// played out) is not restarted; the loop bit is set or cleared either way.
// One still waiting for its entry counts as playing when it has that name.
void play_anim(ScriptRun& run, bool loop) {
  const u8* record = read_offset(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  const OverlayAnim found = overlay_anim_of(overlay_operand_name(record, run.image));
  const bool playing = found.anim ? found.anim == a.anim : !a.anim && same_anim_name(found.name, a.anim_name);
  if (!playing || a.anim_stop == ANIM_PLAYED_OUT) {
    a.anim = found.anim;
    a.anim_name = found.name;
    a.anim_frame = -1;
    a.anim_pos = -1.0f;
    a.anim_stop = -1;
  }
  set_bit(a.flags[0], AF0_ANIM_LOOP, loop);
  if (a.anim_stop >= 0) a.anim_stop = -1;
}

// The Alien dies from the script: killed facing the hero; the run ends.
void die(ScriptRun& run) {
  alien_kill_facing_hero(run.alien);
  run.ended = true;
}

template <class Store>
void set_value(ScriptRun& run, Store store) {
  const f32 v = read_value(run);
  if (!run.fault) store(*run.alien, v);
}

template <class Store>
void set_byte(ScriptRun& run, Store store) {
  const u8 v = read_u8(run);
  if (!run.fault) store(*run.alien, v);
}

}  // namespace

void command_follow_path(ScriptRun& run) {
  const u8* path = read_offset(run);
  const u8 a_bits = read_u8(run);
  const u8 b_bits = read_u8(run);
  const u16 start = read_u16(run);
  const u8 keep = read_u8(run);
  f32 offset[3] = {};
  if (!keep)
    for (f32& v : offset) v = read_f32(run);
  if (run.fault) return;
  f32 probe[3];
  if (!path || !path_point_at(path, 0.0f, probe)) {
    run.fault = true;  // no path that can be followed
    return;
  }
  Alien& a = *run.alien;
  a.path = path;
  set_bit(a.flags[1], AF1_PATH_PITCH, a_bits & PATH_A_PITCH);
  set_bit(a.flags[3], AF3_PATH_KEEP_Z, a_bits & PATH_A_KEEP_Z);
  set_bit(a.flags[1], AF1_PATH_ONCE, b_bits & PATH_B_ONCE);
  if (b_bits & PATH_B_BACKWARD) a.path_speed = -1.0f;
  a.path_time = f32(start);
  if (start == 0 && (b_bits & PATH_B_BACKWARD)) a.path_time = f32(path_last_time(path)) - 1.0f;
  if (keep) {
    f32 p[3];
    path_point_at(path, a.path_time, p);
    for (int k = 0; k < 3; ++k) a.path_offset[k] = a.pos[k] - p[k];
  } else {
    for (int k = 0; k < 3; ++k) a.path_offset[k] = offset[k];
  }
  a.path_stop = -1;
  alien_path_place(a);
}

void command_play_anim(ScriptRun& run) { play_anim(run, false); }
void command_loop_anim(ScriptRun& run) { play_anim(run, true); }

void command_move_mode6(ScriptRun& run) { run.alien->motion_mode = MMODE_STRAFE; }

void command_set_priority(ScriptRun& run) {
  set_byte(run, [](Alien& a, u8 v) { a.command_priority = v; });
}

void command_start_alert(ScriptRun& run) { run.alien->motion_mode = MMODE_ALERT; }

void command_set_health(ScriptRun& run) {
  const u16 h = read_u16(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  a.health = h;
  a.full_health = h;
  if (h >= ALIEN_INDESTRUCTIBLE) a.hit_effect = 1;
  if (h == 0) die(run);
}

void command_stop_anim(ScriptRun& run) { run.alien->anim_stop = ANIM_PLAYED_OUT; }

void command_clear_path(ScriptRun& run) { run.alien->path = nullptr; }

void command_set_path_stop(ScriptRun& run) {
  const u16 s = u16(read_u32(run));
  if (run.fault) return;
  Alien& a = *run.alien;
  a.path_stop = s == PATH_STOP_AT_TIME ? whole_i16(a.path_time) : i16(s);
}

void command_set_rocking(ScriptRun& run) {
  set_byte(run, [](Alien& a, u8 on) {
    set_bit(a.flags[0], AF0_ROCKING, on);
    if (on) a.behaviour.rocking.rock_dir = 1;
    else a.roll = 0.0f;
  });
}

void command_set_anim_sound(ScriptRun& run) {
  const u8 frame = read_u8(run);
  const char* name = read_name(run);
  if (run.fault) return;
  run.alien->anim_sound_frame = i16(i32(frame) - 1);
  run.alien->anim_sound = name;
}

void command_set_death_sound(ScriptRun& run) {
  const char* name = read_name(run);
  if (!run.fault) run.alien->death_sound = name;
}

void command_set_hit_sound(ScriptRun& run) {
  const char* name = read_name(run);
  if (!run.fault) run.alien->hit_sound = name;
}

void command_hide_parts(ScriptRun& run) {
  const u32 mask = read_part_list(run);
  run.alien->part_hidden |= mask;
}

void command_show_parts(ScriptRun& run) {
  Alien& a = *run.alien;
  const u32 mask = read_part_list(run);
  a.part_hidden &= ~(mask & ~a.part_blown);
}

void command_set_collide(ScriptRun& run) {
  set_byte(run, [](Alien& a, u8 on) { set_bit(a.flags[0], AF0_COLLIDE, on); });
}

void command_gravity(ScriptRun& run) {
  set_byte(run, [](Alien& a, u8 on) { set_bit(a.flags[0], AF0_GRAVITY, on); });
}

void command_set_platform(ScriptRun& run) {
  set_byte(run, [](Alien& a, u8 m) {
    set_bit(a.flags[1], AF1_PLATFORM, m != 0);
    set_bit(a.flags[2], AF2_CARRIES_HERO, m == 2);
    if (!(a.flags[1] & AF1_PLATFORM) && alien_carries_hero(a)) hero_reset();
  });
}

void command_set_top_speed(ScriptRun& run) {
  set_value(run, [](Alien& a, f32 v) { a.top_speed = v; });
}
void command_set_accel(ScriptRun& run) {
  set_value(run, [](Alien& a, f32 v) { a.accel = v; });
}
void command_set_decel(ScriptRun& run) {
  set_value(run, [](Alien& a, f32 v) { a.decel = v; });
}
void command_set_speed(ScriptRun& run) {
  set_value(run, [](Alien& a, f32 v) { a.speed = v; });
}
void command_set_gravity(ScriptRun& run) {
  set_value(run, [](Alien& a, f32 v) { a.gravity = v; });
}
void command_set_anim_speed(ScriptRun& run) {
  set_value(run, [](Alien& a, f32 v) { a.anim_speed = v; });
}
void command_set_drag(ScriptRun& run) {
  set_value(run, [](Alien& a, f32 v) { a.drag = v; });
}
void command_set_height_offset(ScriptRun& run) {
  set_value(run, [](Alien& a, f32 v) { a.height_offset = v; });
}
void command_set_path_speed(ScriptRun& run) {
  set_value(run, [](Alien& a, f32 v) { a.path_speed = v; });
}

void command_damage(ScriptRun& run) {
  const i16 amount = read_s16(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  if (amount < 0) {
    const Vec3 from = vec3_of(a.pos);
    FfSetHitFrom(amount, &from);
  }
  if (a.health < ALIEN_INDESTRUCTIBLE) a.health += amount;
  if (a.health <= 0) {
    a.health = 0;
    die(run);
  }
}

void command_set_targetable(ScriptRun& run) {
  set_byte(run, [](Alien& a, u8 on) { set_bit(a.flags[0], AF0_NOT_TARGET, !on); });
}

void command_set_obey_level(ScriptRun& run) {
  set_byte(run, [](Alien& a, u8 v) { a.obey_level = v; });
}

void command_stop_moving(ScriptRun& run) { run.alien->motion_mode = MMODE_NONE; }

void command_set_death_script(ScriptRun& run) {
  const u8* script = read_offset(run);
  if (!run.fault) run.alien->death_script = script;
}

void command_set_position(ScriptRun& run) {
  f32 p[3];
  for (f32& v : p) v = read_f32(run);
  if (!run.fault)
    for (int k = 0; k < 3; ++k) run.alien->pos[k] = p[k];
}

void command_set_scale(ScriptRun& run) {
  Alien& a = *run.alien;
  const u8 first = read_u8(run);
  if (run.fault) return;
  if (first != 0xFF) {  // a value: that byte was its scope
    --run.pc;
    const f32 v = read_value(run);
    if (!run.fault) a.scale = v;
    return;
  }
  const f32 target = read_f32(run);
  const f32 rate = read_f32(run);
  if (run.fault) return;
  const f32 t = main_clock.frame_time;
  if (target > a.scale) {
    a.scale *= 1.0f + t * rate;
    if (a.scale > target) a.scale = target;
  } else if (target < a.scale) {
    a.scale *= 1.0f - t * 0.5f * rate;
    if (a.scale < target) a.scale = target;
  }
}

void command_set_rolling(ScriptRun& run) {
  set_byte(run, [](Alien& a, u8 on) {
    if (!on) {
      a.flags[0] &= u8(~AF0_ROLLING);
      return;
    }
    if (a.flags[0] & AF0_ROLLING) return;
    a.flags[0] |= AF0_ROLLING;
    // The rolling starts from the present orientation: the three rotation
    // rows of the matrix.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) a.behaviour.rolling.roll_rotation[3 * r + c] = a.matrix[4 * r + c];
  });
}

void command_move_mode88(ScriptRun& run) {
  set_byte(run, [](Alien& a, u8 m) {
    if (m == 2) {
      a.motion_mode = MMODE_NONE;
      a.speed = 0.0f;
    } else {
      a.motion_mode = MMODE_THRUST;
      a.thrust_on = m;
    }
    a.path = nullptr;
  });
}

void command_delta_anim(ScriptRun& run) {
  const char* name = read_name(run);
  const f32 frame = read_f32(run);
  if (run.fault) return;
  const AlienType* t = run.alien->type;
  if (!t || !t->materials || !t->material_names) return;
  for (i32 i = 0; i < t->material_count; ++i) {
    const char* entry = reinterpret_cast<const char*>(t->material_names + size_t(i) * MATERIAL_NAME_BYTES);
    if (!field_name_is(entry, MATERIAL_NAME_BYTES, name)) continue;
    if (Material* m = t->materials[i]) delta_anim_advance(*m, 0, frame - 1.0f);
    return;
  }
}

void command_set_banking(ScriptRun& run) {
  set_byte(run, [](Alien& a, u8 on) {
    set_bit(a.flags[0], AF0_NO_BANKING, !on);
    if (!on) a.roll = 0.0f;
  });
}

void command_set_behaviour_value(ScriptRun& run) {
  const f32 v = read_f32(run);
  if (!run.fault) run.alien->behaviour.flight.fly_time = v;
}

void command_vanish(ScriptRun& run) {
  alien_free(run.alien);
  run.ended = true;
}

void command_set_id(ScriptRun& run) {
  const u32 v = read_u32(run);
  if (!run.fault) run.alien->id = u16(v);
}

void command_set_flags(ScriptRun& run) {
  const u32 mask = read_u32(run);
  if (!run.fault) alien_set_flags_word(*run.alien, alien_flags_word(*run.alien) | mask);
}

void command_clear_flags(ScriptRun& run) {
  const u32 mask = read_u32(run);
  if (!run.fault) alien_set_flags_word(*run.alien, alien_flags_word(*run.alien) & ~mask);
}

void command_set_anim_hold(ScriptRun& run) {
  const u16 n = u16(read_u32(run));
  if (!run.fault) run.alien->anim_stop = i16(u16(n - 1));
}

void command_set_pitch(ScriptRun& run) {
  const f32 p = read_f32(run);
  if (!run.fault) run.alien->pitch = p;
}

void command_set_path_side(ScriptRun& run) {
  const f32 v = read_f32(run);
  if (!run.fault) run.alien->path_side = v;
}

void command_blow_off(ScriptRun& run) {
  const u8 mode = read_u8(run);
  if (mode > BLOW_OFF_DETAIL) {
    run.fault = true;  // no count and names follow: the stream cannot be followed
    return;
  }
  // The list is stepped over (and so checked to lie in the command file)
  // before it is handed over. A name of the list ends at its zero or at
  // its length, whichever comes first.
  const u8* list = run.pc;
  const u8 n = read_u8(run);
  for (u32 i = 0; i < n && !run.fault; ++i) read_bytes(run, read_u8(run));
  if (run.fault) return;
  // The mode is the debris mark.
  if (mode == BLOW_OFF_DETAIL)
    part_blow_off_checked(run.alien, list, mode);
  else
    part_blow_off(run.alien, list, mode);
}

void command_paint_mark(ScriptRun& run) { alien_paint_mark(*run.alien); }
