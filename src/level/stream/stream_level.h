// The stream level's state: the tube (a ring buffer of 32 generated
// segments), its generator, the actors on per-segment lists, the colour
// tables its walls are shaded through and the fade.
#pragma once

#include <array>

#include "render/matrix.h"
#include "shell/files/bank.h"
#include "shell/types.h"

struct Alien;
struct SndSample;
struct SndChannel;

constexpr int STREAM_SEGMENTS = 32;
constexpr int STREAM_RING_POINTS = 16;
constexpr int STREAM_WALLS = 32;
constexpr int STREAM_COLOUR_GROUPS = 6;
constexpr int STREAM_COLOUR_RAMP = 64;
// The weight (of 256) of the ramp colour in each distance group's tables.
constexpr std::array<i32, STREAM_COLOUR_GROUPS> STREAM_GROUP_WEIGHTS = {90, 85, 80, 60, 40, 15};
constexpr size_t STREAM_COLOUR_BYTES = size_t(STREAM_COLOUR_GROUPS) * STREAM_COLOUR_RAMP * 256;  // 98304
constexpr i32 STREAM_LAST_SEGMENT = 186;     // the last level's tube ends here
constexpr i32 STREAM_STRAIGHTEN_FROM = 168;  // and straightens from here
constexpr i32 STREAM_RESCUE_SEGMENT = 177;   // the rescue starts beyond this segment
// Enemy-table entries of the models: the hero, the dog, the professor's
// ship, the health bonus (or on the last level the leader).
constexpr i16 STREAM_ANIM_START = -1;   // animation index before the first frame
constexpr i16 STREAM_RESCUE_START = -2;  // the rescue starts one frame further back
constexpr i16 STREAM_RESCUE_END = 80;    // the rescue ends once the dog's frame passes this
constexpr f32 STREAM_RESCUE_SPEED = 30.0f;
constexpr i32 STREAM_MODEL_HERO = 1;
constexpr i32 STREAM_MODEL_DOG = 2;
constexpr i32 STREAM_MODEL_SHIP = 3;
constexpr i32 STREAM_MODEL_PRIZE = 4;
constexpr int STREAM_MODELS = 4;
constexpr int STREAM_ACTOR_RECORDS = 400;  // one for each record of the Alien pool
constexpr f32 STREAM_HERO_LEAD = 0.75f;      // the hero rides this far into his segment

struct StreamPlane {
  f32 a, b, c, d;
};

struct StreamSegment {
  Matrix34 frame;  // the running transform of the tube axis
  f32 ring[STREAM_RING_POINTS][3];
  StreamPlane walls[STREAM_WALLS];  // between this ring and the next one
  u8 shade[STREAM_WALLS];
};

struct StreamTuning {
  f32 largest_bend;
  f32 smallest_radius;
  f32 largest_radius;
};

enum class StreamActorKind : u8 { none, hero, bonus, leader, dog, light, planet };

// What the stream keeps for each Alien record it uses (indexed like the
// pool's records): the Alien itself keeps position, speed, angles, scale,
// matrix, flags and the animation.
struct StreamActor {
  StreamActorKind kind;
  u16 slot;         // segment number and 31
  f32 offset[3];    // within the segment; y is along the axis
  f32 position;     // stream position (a segment number with its fraction)
  i32 stamp;        // frame counter of its last update
  const BankImage* image;  // sprite actors: their picture
};

struct StreamState {
  std::array<StreamSegment, STREAM_SEGMENTS> segments;
  i32 first;  // the hero's segment
  i32 end;    // one past the last generated segment
  f32 bend[3];
  f32 radius;
  f32 shade_phase;
  i32 shade[2];
  StreamTuning tuning;
  i32 last_stream;  // the last level's tube (level number above 3)
  std::array<Alien*, STREAM_SEGMENTS> lists;
  std::array<StreamActor, STREAM_ACTOR_RECORDS> actors;
  Alien* hero;
  Alien* bonus;
  Alien* leader;
  Alien* dog;
  Alien* planet;
  f32 travel[3];  // the hero's travel direction (lags behind the bends)
  i32 rescue;     // the rescue has begun
  f32 fade;
  u32 end_flag;
  i32 frame_counter;
  f32 up[3];  // the camera's kept up vector
  f32 backdrop_x, backdrop_y;
  f32 last_right[3], last_view[3], last_up[3];
  i32 camera_set;  // last_* hold the previous frame's camera
  u8* colour_tables;  // STREAM_COLOUR_BYTES of level memory
  u8 palette[768];    // colours 0-63 from the palette at load, 64-255 from PAL
  // From the bank.
  BankImage backdrop;  // 600 x 360
  BankImage planet_image;
  BankImage light_image;
  // Animation records in the bank: the hero's, the dog's rescue, the
  // health bonus's or the leader's, and two the level keeps loaded.
  const u8* anim_hero;
  const u8* anim_dog;
  const u8* anim_prize;
  const u8* anim_hover;
  const u8* anim_wave;
  SndSample* wind;
  SndSample* hitside;
  SndSample* rescue_sound;
  SndSample* apple;
  SndSample* hurt[7];
  SndChannel* wind_channel;
};

extern StreamState stream;

// The generator: the segment `end` and the window one longer.
void stream_add_segment();
// Tuning for a skill and level number.
StreamTuning stream_tuning(i32 skill, i32 level);
// The tube from nothing: the axis at the origin, radius 10 and 31 segments
// (the loader's part of the set-up, without files).
void stream_tube_start();
// Colour tables of the walls into the block (98304 bytes), over colours
// 64-255 of the palette.
void stream_colour_tables_build(const u8* palette, u8* block);
// The 64 colours of the tube's ramp (red, green, blue).
void stream_colour_ramp(u8 (&ramp)[STREAM_COLOUR_RAMP][3]);
// Channel `channel` (0 red, 1 green, 2 blue) of a colour as the palette is
// sent part-way through the fade `fade`: from and to white or black, or the
// dead hero's red.
u8 stream_fade_channel(u8 value, int channel, f32 fade);

void stream_axis_point(f32 s, f32 out[3]);
// A frame whose second axis runs from the axis point at s0 to the one at
// s1; the camera's kept up vector gives the first.
void stream_axis_frame(f32 s0, f32 s1, Matrix34& out);
void vec_normalize(f32 v[3]);
inline f32 dot3(const f32* a, const f32* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// out may be a or b.
inline void cross3(const f32* a, const f32* b, f32* out) {
  const f32 x = a[1] * b[2] - a[2] * b[1];
  const f32 y = a[2] * b[0] - a[0] * b[2];
  const f32 z = a[0] * b[1] - a[1] * b[0];
  out[0] = x, out[1] = y, out[2] = z;
}
// The depth of a point's hit with the walls of its segment, or -1.
f32 stream_wall_test(i32 segment, const f32 point[3], f32 position);

// The actors.
Alien* stream_alien_take(f32 position, i32 segment);
void stream_alien_give(Alien* actor);
int stream_actor_rehome(Alien* actor, i32 segment);
StreamActor& stream_actor(const Alien* actor);
// Gives an actor the model of an enemy-table entry.
void stream_actor_model(Alien* actor, i32 entry);
// Starts an animation on an actor from the given index, position -1.
void stream_actor_anim(Alien* actor, const u8* anim, i16 index, f32 speed);
void stream_light_update(Alien* actor);
void stream_bonus_update(Alien* actor);
void stream_leader_update(Alien* actor);
void stream_rescue_update(Alien* actor);
void stream_hero_update(Alien* actor);
void stream_place_light(f32 position);
void stream_place_planet(f32 position);
// Every actor to the free list, every list empty.
void stream_actors_clear();

// The camera and the drawing.
void stream_camera_set(const f32 eye[3], f32 position);
// The backdrop turned with the view: swgame's copied into the 8-bit view,
// d3dgame's blitted from its background surface, which opens the scene.
void stream_draw_backdrop();
// The tube from its far end to the hero's segment, each segment's walls and
// then its actors.
void stream_draw_tube();
// The backdrop and the tube with its actors, the way the running program
// draws them (d3dgame's inside one scene of the device).
void stream_draw_scene();
