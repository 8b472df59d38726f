// The Bones family of weapon effects: objects the hero throws that fly
// until they stop, then deploy once into their effect (a decoy, a spinning
// tooth, a whirlwind, a thump, bombs, a nuke, overlay objects) and run it
// until they free or kill themselves.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "alien/alien.h"
#include "alien/actors/alien_create.h"
#include "alien/actors/alien_death.h"
#include "alien/special/alien_door.h"
#include "alien/motion/alien_geometry.h"
#include "alien/script/alien_lookup.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "alien/level_hooks.h"
#include "alien/actors/overlay_anims.h"
#include "alien/special/special_behaviours.h"
#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/effects/chunk.h"
#include "level/hero/bullet.h"
#include "level/hero/hero.h"
#include "level/level_samples.h"
#include "platform/force_feedback.h"
#include "platform/sound.h"
#include "render/overlay.h"
#include "shell/files/bank.h"
#include "shell/bytes.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/files/name_compare.h"
#include "shell/screens/stats_screens.h"

namespace {

constexpr u8 AF1_DEPLOYED = 0x40;  // a Bones object has deployed (the bit's meaning for Bones)
// Any one of these bits ends the flight in fly, with two exceptions made there: a thump waits for
// the floor bit, and a nuke drops the touched bit. deploy clears all three so that the effect
// starts with none set.
constexpr u8 STOPPED = MFLAG_BLOCKED | MFLAG_ON_FLOOR | MFLAG_TOUCHED_ALIEN;
constexpr f32 GROW_RATE = 3.0f;         // scale a second while in flight, up to 1
constexpr f32 SHELL_DIVE_RATE = 45.0f;  // degrees a second, down to -90
constexpr f32 OVERLAY_ROLL_RATE = 30.0f;
// Masks for the aliens' flags words: one ignored bit is enough to skip an alien, and one needed
// bit is enough to accept it. The shell's mask adds bit 0x20 to the ignored ones.
constexpr u32 SWEEP_IGNORE = 0x810, SWEEP_IGNORE_SHELL = 0x830, SWEEP_NEED = 0x1000000;
constexpr i32 BUSY_AFTER_BOMBS = 2;     // kind-5 objects that may fly before the hero is busy
constexpr f32 ANIM_RATE = 30.0f;
constexpr u32 SOUND_AT_POINT = 0x1000E, SOUND_KEPT = 0x2000E, EXPLODE_SOUND = 0x10006;
constexpr f32 SOUND_REACH = 50.0f, EXPLODE_REACH = 200.0f;
constexpr i32 FF_FULL = 10000;

// Decoy.
constexpr i32 DECOY_FRAMES = 450;
constexpr f32 DECOY_CREEP = 5.0f;
// Tooth.
constexpr i32 TOOTH_FRAMES = 600;
constexpr f32 TOOTH_SPIN = 235.0f;
constexpr f32 HELD_SPIN = 360.0f;
constexpr i32 HELD_SHRINK_FRAMES = 15;
constexpr f32 HELD_LIFT = 3.0f;
// Whirl.
constexpr i32 WHIRL_FRAMES = 60, WHIRL_FIRST_RIBBON = 45, WHIRL_RIBBON_EVERY = 15;
constexpr f32 WHIRL_SPIN = 360.0f;
// Thump.
constexpr i32 THUMP_FRAMES = 30;
// Animation frames at which the thumps fall, the gaps closing from 26 frames to a steady 5. They
// must stay in rising order, because thump waits for one entry at a time.
constexpr i32 THUMP_FRAME[] = {28, 54, 64, 71, 77, 82, 87, 92, 97, 102, 107, 112, 117, 122, 127};
constexpr i32 THUMPS = i32(std::size(THUMP_FRAME));
// Compared with the stage after it has been raised, so the fifth thump, at frame 77, is the first
// to knock the hero.
constexpr i32 THUMP_KNOCKS_FROM = 5;
constexpr f32 THUMP_KNOCK = 5.0f, THUMP_SHAKE = 5.0f, THUMP_LIFT = 5.0f;
constexpr i32 THUMP_DAMAGE = 4;
constexpr u32 THUMP_SPARES = 0x1030;  // not a target, inert, Bones
// Nuke.
constexpr i32 NUKE_FRAMES = 900;
constexpr i32 NUKE_FLASH = 255;
constexpr f32 NUKE_SHAKE = 3.0f;
constexpr f32 NUKE_FLASH_FROM = 70.0f;
// A squared distance: doors nearer than 50 units are reached.
constexpr f32 NUKE_DOOR_REACH_SQ = 2500.0f;
constexpr u32 DOOR_FREED = 0x80, DOOR_HELD = 0x20 | 0x40;
constexpr int NUKE_SHARDS = 16;
// Overlay objects.
constexpr i32 OVERLAY_LASTING = 600;
constexpr u32 OVERLAY_HELD = 0x01, OVERLAY_STARTED = 0x02;
constexpr f32 OVERLAY_SHRINK = 0.9f, OVERLAY_GONE = 0.1f;

BonesBehaviour& bones(Alien& a) { return a.behaviour.bones; }

void busy() { hero_damp.busy_flag = 1; }

const u8* anim_of(const char* name) { return bank_find(name); }

// An object with no animation counts as ended, so an effect whose animation could not be found
// finishes instead of waiting for good.
bool anim_ended(const Alien& a) { return !a.anim || a.anim_stop == ANIM_PLAYED_OUT; }

// Resetting anim_frame to -1 puts it below every entry of THUMP_FRAME, so a thump cannot fall on a
// frame number left from the previous animation. The overlay name is cleared unless the caller
// gives one.
void start_anim(Alien& a, const u8* anim, f32 from, bool loop, const char* overlay_name = nullptr) {
  a.anim = anim;
  a.anim_name = overlay_name;
  if (loop)
    a.flags[0] |= AF0_ANIM_LOOP;
  else
    a.flags[0] &= u8(~AF0_ANIM_LOOP);
  a.anim_speed = ANIM_RATE;
  a.anim_stop = -1;
  a.anim_pos = from;
  a.anim_frame = -1;
}

void play_at(SndSample* sample, const f32 pos[3]) {
  // The last argument is an integer that carries the bits of a float, hence the bit_cast; a plain
  // conversion would pass a different value.
  SndPlayAt(nullptr, sample, SOUND_AT_POINT, pos, nullptr, nullptr, 32767, 1.0f, std::bit_cast<i32>(SOUND_REACH));
}

// Both halves of an explosion: aliens and scenery, then the hero.
void blast(const Alien& a, i32 damage, f32 radius, Alien* struck, i32 hero_damage, i32 kind) {
  const f32 at[3] = {a.pos[0], a.pos[1], a.pos[2]};
  blast_damage(at, damage, radius, 1, struck, 6, kind);
  blast_damage(at, hero_damage, radius, 1, struck, 1, kind);
}

// The shown arenas: the current one, and the neighbour once its data is in.
int shown_arenas(Arena* out[2]) {
  int n = 0;
  if (hero_damp.current_arena) out[n++] = hero_damp.current_arena;
  // A neighbour equal to the current arena is left out, so callers do not handle the same aliens
  // twice. Either pointer may be null, so the result can be 0.
  if (hero_damp.neighbour_arena && hero_damp.neighbour_arena != hero_damp.current_arena && overlay_remaining() == 0)
    out[n++] = hero_damp.neighbour_arena;
  return n;
}

void box_centre(const Alien& a, f32 out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = (a.bounds_min[k] + a.bounds_max[k]) * 0.5f;
}

// --- deployed effects ---------------------------------------------------

void decoy(Alien& a) {
  hero_damp.special_alien_1 = &a;
  if (anim_ended(a)) {
    if (const u8* dance = anim_of("SW_DUM_M")) {
      start_anim(a, dance, 0.0f, true);
      // The handle in a.sound is about to be reused for the dance, so the sound it holds is
      // stopped first.
      if (a.sound) SndStop(a.sound);
      SndPlayAt(&a.sound, level_samples.dummy, SOUND_KEPT, a.pos, a.pos, nullptr, 32767, 1.0f,
                std::bit_cast<i32>(SOUND_REACH));
    }
  }
  Alien* hit = nullptr;
  // The alien hit is not used here. The sweep is run for what it does to the decoy: it moves it to
  // the point of contact.
  bones_sweep(&a, &hit, SWEEP_IGNORE, SWEEP_NEED);
  BonesBehaviour& b = bones(a);
  b.special_count -= main_clock.steps;
  if (b.special_count > 0) return;
  // Cleared before the kill, so that the shared pointer does not go on naming a dead decoy.
  hero_damp.special_alien_1 = nullptr;
  alien_kill_facing_hero(&a);
}

void tooth_spin(Alien& a) {
  hero_damp.special_alien_2 = &a;
  busy();
  a.heading = wrap_360(a.heading + TOOTH_SPIN * main_clock.frame_time);
  BonesBehaviour& b = bones(a);
  // deploy holds the animation at stop frame 0. When the 600 steps run out, or
  // special_alien_anim_stop is called sooner, the stop becomes -1 and the animation plays on; its
  // end sets off the blast below.
  if (b.special_count > 0) {
    b.special_count -= main_clock.steps;
    if (b.special_count <= 0) a.anim_stop = -1;
  }
  if (!anim_ended(a)) return;
  blast(a, 450, 80.0f, nullptr, 67, -9);
  // Position and arena are copied out because the explosion is spawned after the object has been
  // freed. The shared pointer is cleared before the free for the same reason.
  const f32 at[3] = {a.pos[0], a.pos[1], a.pos[2]};
  Arena* arena = a.arena;
  hero_damp.special_alien_2 = nullptr;
  alien_free(&a);
  explosion_spawn(arena, at, 3.0f);
}

// A ribbon of the object's own model spiralling out from it.
void whirl_ribbon(Alien& a) {
  if (!a.type || !a.type->parts || a.type->part_count < 1) return;
  chunk_spawn_segment(&a, a.type->parts[0].name, a.arena);
}

void whirl(Alien& a) {
  busy();
  a.heading = wrap_360(a.heading + WHIRL_SPIN * main_clock.frame_time);
  BonesBehaviour& b = bones(a);
  b.special_count -= main_clock.steps;
  // The stage is the count below which the next ribbon is due. With one step a frame, ribbons come
  // at deployment (60) and at 44, 29 and 14, and the object is killed at 0.
  if (b.special_count < b.special_stage) {
    b.special_stage -= WHIRL_RIBBON_EVERY;
    whirl_ribbon(a);
  }
  if (b.special_count <= 0) alien_kill_facing_hero(&a);
}

// The heading from the hero to a point.
f32 from_hero(const f32 p[3]) { return heading_of(p[1] - hero_damp.pos.y, p[0] - hero_damp.pos.x); }

bool spared_by_thump(const Alien& o) {
  if (alien_flags_word(o) & THUMP_SPARES) return true;
  return o.type && (name_equal(o.type->name, "XE") || name_equal(o.type->name, "XF"));
}

void thump(Alien& a) {
  if (anim_ended(a)) return alien_kill_facing_hero(&a);
  BonesBehaviour& b = bones(a);
  // At most one thump falls in a call. If the animation jumps past several entries, the stage
  // catches up one call at a time; after the last entry this returns until the animation ends.
  if (b.special_stage < 0 || b.special_stage >= THUMPS || a.anim_frame < THUMP_FRAME[b.special_stage]) return;
  b.special_stage += 1;
  if (b.special_stage >= THUMP_KNOCKS_FROM && hero_damp.floor_face) hero_damp.knock = THUMP_KNOCK;
  camera_shake(THUMP_SHAKE);
  for (Alien* o = a.arena ? a.arena->alien_chain : nullptr; o; o = o->next) {
    if (o == &a || !o->alive || spared_by_thump(*o)) continue;
    if (o->motion_flags & MFLAG_ON_FLOOR) o->vel[2] += THUMP_LIFT;
    // Health at or above ALIEN_INDESTRUCTIBLE is not reduced, though such an alien is still lifted
    // and has its hit recorded.
    if (o->health < ALIEN_INDESTRUCTIBLE) o->health -= THUMP_DAMAGE;
    f32 centre[3];
    box_centre(*o, centre);
    o->hit_part = 0xFF;
    o->state_byte = -3;
    o->hit_heading = from_hero(centre);
    o->hit_pitch = 0.0f;
    // One point of health left counts as dead: 5 drops to 1 and is killed, 6 drops to 2 and
    // survives.
    if (o->health > 1) continue;
    stats_count_kill(o->type ? o->type->name : "");
    // The recorded heading runs from the hero to the alien; the half turn makes it point back at
    // him.
    alien_kill(o, centre, wrap_360(o->hit_heading + 180.0f));
  }
}

// The frame count of a bank animation record (f32 rate, u32 tracks, u32
// frames, ...); 0 when the bank lacks it.
i32 bank_anim_frames(const char* name) {
  if (!bank_find(name)) return 0;
  const std::span<const u8> item = bank_get_item(name);
  // Twelve bytes are needed to read the word at offset 8. The cap is applied while the count is
  // still unsigned, so a huge value cannot turn negative.
  return item.size() >= 12 ? i32(std::min<u32>(get_u32le(item.data() + 8), 0x7FFF)) : 0;
}

void nuke(Alien& a) {
  if (!anim_ended(a)) {
    camera_shake(NUKE_SHAKE);
    const i32 frames = bank_anim_frames("SW_NUKE");
    // An animation of no more than 70 frames has no flash ramp.
    if (a.anim_pos > NUKE_FLASH_FROM && f32(frames) > NUKE_FLASH_FROM) {
      // Rises from 0 at frame 70 to 255 at the last frame: with 120 frames, position 95 gives 25 *
      // 255 / 50, cut to 127. The frame test above keeps the divisor positive, and the max below
      // keeps a brighter flash already set.
      const i32 flash = to_int_trunc((a.anim_pos - NUKE_FLASH_FROM) * f32(NUKE_FLASH) / (f32(frames) - NUKE_FLASH_FROM));
      hero_damp.flash_blast = std::max(hero_damp.flash_blast, flash);
    }
    return;
  }
  Arena* shown[2];
  const int n = shown_arenas(shown);
  for (int i = 0; i < n; ++i)
    for (Alien* o = shown[i]->alien_chain; o; o = o->next) {
      // The flag is tested before the behaviour data is read as a door's, since other aliens use
      // that storage for their own behaviour.
      if (!o->alive || !(o->flags[2] & AF2_DOOR)) continue;
      if (vec_distance_sq(vec3_of(o->pos), vec3_of(a.pos)) >= NUKE_DOOR_REACH_SQ) continue;
      o->behaviour.door.door_word = (o->behaviour.door.door_word & ~DOOR_HELD) | DOOR_FREED;
    }
  blast(a, 200, 60.0f, nullptr, 19, -8);
  for (int k = 0; k < NUKE_SHARDS && a.arena; ++k)
    if (Chunk* c = chunk_alloc(&a.arena->chunks, 20)) chunk_init_shard(*c, a.pos, 1.0f, 48, 16);
  SndPlayAt(nullptr, level_samples.explode, EXPLODE_SOUND, a.pos, nullptr, nullptr, 32767, 1.0f,
            std::bit_cast<i32>(EXPLODE_REACH));
  // Freed last, because the door search, blast, shards and sound all read its position or arena.
  alien_free(&a);
}

void overlay_object(Alien& a) {
  BonesBehaviour& b = bones(a);
  const i32 kind = b.special_kind;
  if (!(a.flag_word & OVERLAY_HELD)) {
    // Pickup is offered once the count is 600 or less; a larger count acts as a delay before that.
    if (b.special_count < OVERLAY_LASTING + 1) a.flags[2] |= AF2_PICKUP;
    if (kind == BONES_OVERLAY) {
      if (b.special_count > 0) {
        b.special_count -= main_clock.steps;
      } else {
        // Shrinks by a tenth each call, whatever the frame time. From full size it falls below 0.1
        // on the 22nd call and the object is killed.
        a.scale *= OVERLAY_SHRINK;
        if (a.scale < OVERLAY_GONE) return alien_kill_facing_hero(&a);
      }
    } else if (b.special_count > OVERLAY_LASTING) {
      // The other overlay kind counts down only through the delay, then stops at or just under
      // 600, so it does not expire here.
      b.special_count -= main_clock.steps;
    }
  } else {
    a.flags[2] &= u8(~AF2_PICKUP);
    a.scale = 1.0f;
  }
  // The landing animation is started once, and only when no other animation is set. The flag stops
  // it from starting again after it has gone.
  if (a.anim || (a.flag_word & OVERLAY_STARTED)) return;
  a.flag_word |= OVERLAY_STARTED;
  const OverlayAnim landing = overlay_anim_of("XMT_LAND");
  start_anim(a, landing.anim, 0.0f, false, landing.name);
  if (kind == BONES_OVERLAY) {
    // deploy took gravity and collision away, and the flight left a roll; this kind gets the first
    // two back and is set level.
    a.flags[0] |= AF0_GRAVITY | AF0_COLLIDE;
    a.roll = 0.0f;
  }
}

// --- deploying ----------------------------------------------------------

void deploy(Alien& a, Alien* struck) {
  BonesBehaviour& b = bones(a);
  // Set before anything else: from the next call on, bones_behaviour runs the effect instead of
  // fly, so deployment happens once.
  a.flags[1] |= AF1_DEPLOYED;
  a.flags[0] &= u8(~(AF0_GRAVITY | AF0_COLLIDE));
  a.motion_flags &= u8(~STOPPED);
  for (f32& v : a.vel) v = 0.0f;
  switch (b.special_kind) {
    case BONES_DECOY: {
      b.special_count = DECOY_FRAMES;
      f32 s, c;
      sin_cos(a.heading, s, c);
      a.vel[0] = DECOY_CREEP * c;
      a.vel[1] = DECOY_CREEP * s;
      a.drag = 0.0f;
      // Undoes the shared clearing above, because the decoy goes on creeping along the floor on
      // its heading while it dances.
      a.flags[0] |= AF0_GRAVITY | AF0_COLLIDE;
      a.anim_speed = ANIM_RATE;
      return;
    }
    case BONES_TOOTH:
      start_anim(a, anim_of("SW_INTER"), 0.0f, false);
      // Must follow start_anim, which sets the stop to -1. Frame 0 is the hold that tooth_spin
      // later releases.
      a.anim_stop = 0;
      b.special_count = TOOTH_FRAMES;
      return;
    case BONES_WHIRL:
      whirl_ribbon(a);
      b.special_count = WHIRL_FRAMES;
      b.special_stage = WHIRL_FIRST_RIBBON;
      SndPlaySingle(level_samples.tornado, 0);
      return;
    case BONES_THUMP:
      start_anim(a, anim_of("SW_THUMP"), 0.0f, false);
      b.special_stage = 0;
      b.special_count = THUMP_FRAMES;
      // Run at once so that a missing animation kills the object in this same frame. Otherwise no
      // thump falls yet, as anim_frame is still -1.
      return thump(a);
    case BONES_BOMB:
    case BONES_SHELL: {
      FfSetImpact(0, FF_FULL);
      blast(a, 150, 40.0f, struck, 75, -7);
      const f32 at[3] = {a.pos[0], a.pos[1], a.pos[2]};
      Arena* arena = a.arena;
      alien_free(&a);
      return explosion_spawn(arena, at, 2.0f);
    }
    case BONES_NUKE: {
      const i32 t = enemy_type_find("SW_NUKE");
      AlienType* nuke_type = t >= 0 ? alien_type_clone(enemy_table.entries[size_t(t)]) : nullptr;
      // The new type is made before the old one is given up, so on failure the object is freed
      // with its own type still in place.
      if (!nuke_type) return alien_free(&a);
      // The first two table entries are not freed here. For any other type, bullets aimed at its
      // parts are made to forget them before the type goes.
      if (a.type && a.type != &enemy_table.entries[0] && a.type != &enemy_table.entries[1]) {
        bullets_forget_target_part(&a);
        alien_type_free(a.type);
      }
      a.type = nuke_type;
      a.type_index = u16(t);
      start_anim(a, anim_of("SW_NUKE"), 1.0f, false);
      b.special_count = NUKE_FRAMES;
      hero_damp.flash_blast = std::max(hero_damp.flash_blast, NUKE_FLASH);
      play_at(SndFind("NUKE"), a.pos);
      FfSetImpact(0, FF_FULL);
      return;
    }
    default: return;
  }
}

// One frame in flight: grow, turn, sweep; deploy once stopped.
void fly(Alien& a) {
  BonesBehaviour& b = bones(a);
  const i32 kind = b.special_kind;
  if (kind == BONES_DECOY) hero_damp.special_alien_1 = &a;
  if (kind == BONES_BOMB) {
    if (++hero_damp.special_kind5_count > BUSY_AFTER_BOMBS) busy();
  } else {
    busy();
  }
  a.scale = std::min(1.0f, a.scale + GROW_RATE * main_clock.frame_time);
  // From level flight the nose is straight down after two seconds.
  if (kind == BONES_SHELL) a.pitch = std::max(-90.0f, a.pitch - SHELL_DIVE_RATE * main_clock.frame_time);
  if (kind == BONES_OVERLAY) a.roll += OVERLAY_ROLL_RATE * main_clock.frame_time;
  Alien* struck = nullptr;
  if (kind != BONES_THUMP) {
    const u32 ignore = kind == BONES_SHELL ? SWEEP_IGNORE_SHELL : SWEEP_IGNORE;
    // A need mask of 0 lets bombs and shells strike whatever is not ignored; the other kinds meet
    // only aliens with the needed bit.
    const u32 need = kind == BONES_BOMB || kind == BONES_SHELL ? 0 : SWEEP_NEED;
    bones_sweep(&a, &struck, ignore, need);
    // Touching an alien stops a nuke's sideways motion but does not deploy it. With the bit
    // cleared it keeps its vertical speed and goes on until blocked, on the floor or out of time.
    if (kind == BONES_NUKE && (a.motion_flags & MFLAG_TOUCHED_ALIEN)) {
      a.vel[0] = a.vel[1] = 0.0f;
      a.motion_flags &= u8(~MFLAG_TOUCHED_ALIEN);
    }
  }
  b.special_count -= main_clock.steps;
  if (!(a.motion_flags & STOPPED) && b.special_count > 0) return;
  // A thump deploys only on the floor, even when its time has run out in the air.
  if (kind == BONES_THUMP && !(a.motion_flags & MFLAG_ON_FLOOR)) return;
  deploy(a, struck);
}

// Held by the hero: spins and shrinks toward him, then goes.
void tooth_follow(Alien& a) {
  BonesBehaviour& b = bones(a);
  a.heading = wrap_360(a.heading - HELD_SPIN * main_clock.frame_time);
  // The factor is 1/15. Above the last 15 steps the tooth stays full size at start_pos; at count 3
  // its scale is 0.2 and it has covered 80% of the way to the point above the hero.
  a.scale = b.special_count < HELD_SHRINK_FRAMES ? f32(b.special_count) * 0.06666667f : 1.0f;
  const f32 to[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z + HELD_LIFT};
  for (int k = 0; k < 3; ++k) a.pos[k] = a.start_pos[k] + (1.0f - a.scale) * (to[k] - a.start_pos[k]);
  b.special_count -= main_clock.steps;
  if (b.special_count <= 0) alien_free(&a);
}

}  // namespace

void bones_behaviour(Alien* alien) {
  if (!alien || !alien->alive) return;
  Alien& a = *alien;
  // Being held comes before everything else, so a held object neither flies nor runs its effect.
  // Otherwise the deployed flag chooses between flight and the effect of its kind.
  if (a.flags[2] & AF2_HELD) return tooth_follow(a);
  if (!(a.flags[1] & AF1_DEPLOYED)) return fly(a);
  switch (bones(a).special_kind) {
    case BONES_DECOY: return decoy(a);
    case BONES_TOOTH: return tooth_spin(a);
    case BONES_WHIRL: return whirl(a);
    case BONES_THUMP: busy(); return thump(a);
    case BONES_NUKE: return nuke(a);
    case BONES_OVERLAY:
    case BONES_OVERLAY2: return overlay_object(a);
    case BONES_PLANE: return bones_plane(alien);
    default: return;
  }
}

void special_alien_anim_stop() {
  // The hold is let go: a stop frame that is not a frame number.
  Alien* tooth = hero_damp.special_alien_2;
  if (tooth && tooth->anim_stop >= 0) tooth->anim_stop = -1;
}

i32 bones_sweep(Alien* alien, Alien** hit_out, u32 ignore_mask, u32 need_mask) {
  if (!alien) return 0;
  Alien& a = *alien;
  f32 reach[6], size[3];
  for (int k = 0; k < 3; ++k) {
    // The box is stretched only on the side of travel: a move of +2 raises the maximum by 2 and
    // leaves the minimum alone.
    const f32 d = a.pos[k] - a.prev_pos[k];
    reach[k] = a.bounds_min[k] + std::min(0.0f, d);
    reach[3 + k] = a.bounds_max[k] + std::max(0.0f, d);
    size[k] = a.bounds_max[k] - a.bounds_min[k];
  }
  Arena* shown[2];
  const int n = shown_arenas(shown);
  i32 hits = 0;
  for (int i = 0; i < n; ++i)
    for (Alien* o = shown[i]->alien_chain; o; o = o->next) {
      if (o == &a || !o->alive || o->health == 0 || !o->type || !o->type->parts) continue;
      const u32 flags = alien_flags_word(*o);
      if ((flags & ignore_mask) || (need_mask && !(flags & need_mask))) continue;
      const f32 box[6] = {o->bounds_min[0], o->bounds_min[1], o->bounds_min[2],
                          o->bounds_max[0], o->bounds_max[1], o->bounds_max[2]};
      if (!boxes_overlap(box, reach)) continue;
      for (i32 p = 0; p < o->type->part_count; ++p) {
        const ModelPart& part = o->type->parts[p];
        f32 grown[6] = {part.bounds_min[0], part.bounds_min[1], part.bounds_min[2],
                        part.bounds_max[0], part.bounds_max[1], part.bounds_max[2]};
        if (!boxes_overlap(grown, reach)) continue;
        // Growing the part by the object's whole size lets the object be tested as a point moving
        // from prev_pos to pos. With a size of 2, a part from 10 to 14 becomes 8 to 16.
        for (int k = 0; k < 3; ++k) grown[k] -= size[k], grown[3 + k] += size[k];
        f32 hit[3], slide[3];
        const i32 r = segment_box_hit_alt(a.prev_pos, a.pos, grown, hit, slide);
        if (!r) continue;
        a.motion_flags |= MFLAG_TOUCHED_ALIEN;
        if (hit_out) *hit_out = o;
        const f32* to = hits == 0 || r == 2 ? slide : hit;
        // The position changes at once, so later parts are tested against the path to the new
        // point. With several hits, the last alien met is the one left in hit_out.
        std::copy(to, to + 3, a.pos);
        ++hits;
        if (a.flags[2] & AF2_CHANGES_ARENA) {
          a.arena_request = o->arena != a.arena ? o->arena : nullptr;
        }
      }
    }
  return hits ? 1 : 0;
}

i32 bomb_part_release(Alien* alien, i32 n, f32 centre_out[3]) {
  // Fits every n from zero up: five letters and signs, ten digits at most, and the terminator make
  // 16.
  char name[16];
  std::snprintf(name, sizeof name, "BOMB_%d", int(n));
  const i32 i = alien_part_index(alien, name);
  if (i < 0) return 0;
  // The mask has 32 bits, and a shift past them would be undefined. A part with a higher index is
  // not hidden, yet its centre is given and 1 returned.
  if (i < 32) alien->part_hidden |= 1u << i;
  const ModelPart& part = alien->type->parts[i];
  if (centre_out)
    for (int k = 0; k < 3; ++k) centre_out[k] = 0.5f * (part.bounds_min[k] + part.bounds_max[k]);
  return 1;
}
