// The free-fall level's state: its actors (Alien records taken from the
// Alien pool, with the fall's own fields kept beside them in a parallel
// array), its timers, its brightness and its camera, and the tuning the
// Skill setting and the level number choose.
#pragma once

#include <array>
#include <span>

#include "alien/actors/alien_pool.h"
#include "shell/types.h"

struct AlienType;
struct SndSample;
struct SndChannel;
struct SegmentRibbon;

// Actor kinds, kept in the Alien's u16 type field.
enum : u16 {
  FALL_HERO = 0,
  FALL_MISSILE = 1,
  FALL_EXPLOSION = 2,
  FALL_LAUNCHER = 3,
  FALL_PICKUP = 4,
  FALL_DOG = 5,
};

constexpr u8 FALL_FLAG_LOOP = 0x08;  // the hero's looping fall pose
constexpr i16 FALL_ANIM_NONE = -1;
constexpr i16 FALL_ANIM_DOG = -2;

constexpr f32 FALL_BOUND_X = 58.82353f;
constexpr f32 FALL_BOUND_Y = 35.294117f;
constexpr f32 FALL_START_SPEED = -66.666664f;
constexpr f32 FALL_END_TIME = 33.0f;
constexpr i32 FALL_INTRO_TICKS = 150;
constexpr i32 FALL_WIND_MAX = 3072;
constexpr int FALL_MODEL_COUNT = 23;
constexpr int FALL_TARGET_POINTS = 12;
constexpr int FALL_DRAW_ITEMS = 400;
constexpr int FALL_PICKUP_RECORD = 12;
constexpr int FALL_BLEND_TABLES = 53;
constexpr size_t FALL_BLEND_BYTES = FALL_BLEND_TABLES * 256;

// Enemy-table entries of the models the actors wear.
enum : int {
  FALL_TYPE_VEXO = 1,
  FALL_TYPE_OBJECT = 2,  // the launcher, built at load
  FALL_TYPE_MISSILE = 3,
  FALL_TYPE_CHUTE = 4,
  FALL_TYPE_BONES = 5,
  FALL_TYPE_EXPLODE = 24,
};

// What an actor has besides the Alien fields it shares with other aliens
// (link, kind, alive, type clone, position, velocity, heading, scale,
// matrix, animation, previous position and box).
struct FallActor {
  i16 phase_timer;
  u8 flags;
  u8 flare_count;     // 0..8
  u8 textured_model;  // drawn as a texture-animated model (the explosion)
  f32 target[3];      // launcher: the point its head heads for
  f32 head[3];        // launcher: its head, relative to its base
  f32 target_height;  // launcher: the depth its head climbs to
  f32 aim[3];         // missile: offset of its aim from the hero
  AlienType* chute;   // power-up: its parachute's clone
  const u8* pickup_sprite;  // power-up: its marker (the PICK picture)
  SegmentRibbon* segment;  // missile: its trail
  char name[FALL_PICKUP_RECORD + 1];  // power-up: what the hero is given
  u8 sounded;              // dog: its bark has played
};

struct FallTuning {
  f32 missile_speed;
  f32 missile_spread;
  i32 salvo_size_base;
  i32 salvo_gap_base;
  i32 launcher_pause_base;
};

struct FallSounds {
  SndSample* windloop;
  SndSample* c_grind;
  SndSample* bones;
  SndSample* explode[2];
  SndSample* r_start;
  SndSample* r_move;
  SndSample* m_pass;
  SndSample* m_lnch;
  SndSample* p_chute;
  SndSample* p_coll;
  SndSample* p_fall;
  SndSample* v_hit[7];
  SndSample* v_finish;
  SndSample* v_coll[2];
  SndSample* v_seen;
};

struct FallState {
  Alien* head;  // the main list; the hero first once he exists
  Alien* dog;
  std::array<FallActor, ALIEN_POOL_SIZE> actors;  // by Alien record index
  i32 intro_countdown;
  i32 launcher_timer;
  i32 pickup_timer;
  i32 salvo_timer;
  i32 pickups_left;
  i32 salvo_left;
  f32 fall_time;
  f32 brightness;
  f32 brightness_target;
  f32 brightness_rate;
  f32 camera[3];
  f32 fall_speed;
  i32 wind_level;  // 0..3072
  i32 zoom_frame;  // 0..15
  f32 ground_frame;  // the ground target's animation frame, 0..8
  i32 stamp_row;     // the last row of the ground stamped in
  u8 dog_present;
  u8 finish_played;
  u8 brightness_reset;  // the intro's plateau has sent its palette
  FallTuning tuning;
  FallSounds sounds;
  SndChannel* wind_channel;
  SndChannel* grind_channel;
  // From the bank.
  const u8* pickup_list;  // FALLPU_n records (null: none)
  i32 pickup_count;
  const u8* anim_fall;
  const u8* anim_hit;
  const u8* anim_dog;
  u8 space_palette[768];
  u8 fall_palette[768];
  u8* blend;  // the colour-table block in level memory
};

extern FallState fall;

// What a frame calls outside the level's own state; tests replace them.
struct FallServices {
  void (*present)();
  void (*sound_update)();
  void (*ff_update)();
  void (*clock_step)();
  void (*render)(i32 skull_size);
  void (*intro_draw)(f32 progress, int first_pass);
};
extern FallServices fall_services;
void fall_services_reset();

inline FallActor& fall_actor(const Alien* a) { return fall.actors[size_t(a - alien_pool.records.data())]; }

// Tuning from the Skill setting and the level number; another Skill keeps
// the values as they were.
void fall3d_tuning_set(FallTuning& t, i32 skill, i32 level);
void fall3d_palette_dim(f32 b, const u8* palette);
void fall3d_palette_whiten(f32 b, const u8* palette, int all);

// Actors.
Alien* fall3d_actor_take(Alien* after);
Alien* fall3d_actor_free(Alien* actor);
void fall3d_update_objects();
void fall3d_launch_missile();
void fall3d_spawn_launcher();
void fall3d_spawn_pickup(i32 index);
void fall3d_spawn_hero();
void fall3d_spawn_dog();
// The launcher's next target: the hero, a power-up or a random point.
void fall3d_pick_target(Alien* launcher);
// A random point within the bounds, for a launcher whose head has risen.
void fall3d_random_target(Alien* launcher);
void fall3d_frame_from_dir(f32* matrix, const f32* dir, const f32* up);
// The hero's steering, the hero is hit; exposed for the frame.
Alien* fall3d_hero_update(Alien* a);
// The power-up list's record count, scanned no further than `size` bytes.
i32 fall3d_pickup_count(const u8* list, size_t size);
void fall3d_build_tables();
// The colour tables the fall builds from a colour and its weight: tables 0-4
// green, 5-28 white, 29-36 white turning yellow.
constexpr int FALL_COLOUR_TABLES = 37;
struct FallTableColour {
  u8 red, green, blue;
  i32 weight;  // 0..256, of the colour over the picture
};
FallTableColour fall3d_table_colour(int k);
void fall3d_build_object_type();
void fall3d_intro_frame();
// The camera straight down from fall.camera; drawing.
void fall3d_camera_set();
void fall3d_render(i32 skull_size);
void fall3d_intro_draw(f32 progress, int first_pass);
// The SPACE picture into the view, each row moved sideways by `shift`.
void fall3d_draw_sky(i32 shift);

// The frame's draw list: what each actor shows, by depth key.
struct FallDrawItem {
  Alien* actor;
  u8 kind;
  f32 key;
};
struct FallDrawList {
  std::array<FallDrawItem, FALL_DRAW_ITEMS> items;
  i32 count;
};
extern FallDrawList fall_draw_list;
// Gathers every actor's items (no more than the list holds) and sorts them
// by rising key.
void fall3d_gather(FallDrawList& list);
int fall3d_key_compare(f32 a, f32 b);
void fall3d_draw_actors();
void fall3d_draw_backdrop();
// The zoom overlay of a frame (0..15), and the check that its shade bytes
// stay inside the colour-table block (bad data stops the program).
std::span<const u8> fall3d_zoom_list(i32 frame);
void fall3d_zoom_check(std::span<const u8> list);
