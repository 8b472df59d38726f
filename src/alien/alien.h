// Rooms of the aliens: actors/, script/, motion/, special/, saves/; the Alien record they all share is here.
//
// The Alien record: one scripted actor of a traverse level (enemy, shot,
// bomb, pickup, prop, moving platform). Every field starts at zero; the
// record is handed out cleared by the pool (alien/actors/alien_pool.h).
//
// This is the program's own record. Its saved form is the 814-byte packet
// written and read field by field by alien/saves/alien_save.h, where the pointers
// become offsets and serial numbers.
#pragma once

#include <cstring>

#include "shell/types.h"

struct Alien;
struct AlienType;
struct Arena;
struct Chunk;
struct Face;
struct SndChannel;

constexpr u16 ALIEN_NO_TYPE = 65535;
constexpr i32 ALIEN_INDESTRUCTIBLE = 65000;  // health from which an alien is never recycled nor drained
constexpr int ALIEN_REF_POINTS = 8;
constexpr int ALIEN_CHUNKS = 8;
constexpr int ALIEN_VARS = 4;
constexpr int GOSUB_DEPTH_MAX = 4;
constexpr i16 ANIM_PLAYED_OUT = -256;  // anim_stop: the animation has played to its end

// Bits of `flags`, as byte index and bit.
enum : u8 {
  // byte 0
  AF0_ROCKING = 0x01,
  AF0_GRAVITY = 0x02,
  AF0_COLLIDE = 0x04,
  AF0_ANIM_LOOP = 0x08,
  AF0_NOT_TARGET = 0x10,
  AF0_INERT = 0x20,
  AF0_ROLLING = 0x40,
  AF0_NO_BANKING = 0x80,
  // byte 1
  AF1_PLATFORM = 0x01,
  AF1_PATH_PITCH = 0x02,
  AF1_PATH_ONCE = 0x04,
  AF1_BULLET = 0x08,
  AF1_BONES = 0x10,
  AF1_WEAK_POINTS = 0x20,
  AF1_KEEP_LAST_FRAME = 0x40,
  // byte 2
  AF2_NO_TURNING = 0x01,
  AF2_DROP_LANDED = 0x02,
  AF2_HELD = 0x04,
  AF2_CHANGES_ARENA = 0x08,
  AF2_DOOR = 0x10,
  AF2_PICKUP = 0x20,
  AF2_PENDULUM = 0x40,
  AF2_CARRIES_HERO = 0x80,
  // byte 3
  AF3_HERO_CONTROLS = 0x02,
  AF3_NO_STEERING = 0x04,
  AF3_PATH_KEEP_Z = 0x08,
  AF3_PACING = 0x10,
  AF3_BOUNCES = 0x20,
  AF3_DROPPER = 0x40,
  AF3_NO_ROOT_MOTION = 0x80,
};

// The behaviour block: eleven words that one behaviour at a time gives a
// meaning (words numbered 1 to 11). Uses whose words are all numbers share
// the plain view; the uses that keep addresses in some words have views of
// their own, chosen by the `flags` bit that selects the behaviour.
struct BehaviourWords {
  u32 word[11];  // plain view: word[k - 1] is word k (f32, s32 or mask bits)
};
struct DoorBehaviour {
  Arena* other_arena;          // 1
  // The ovl operands (in the command file) of the two animations, looked
  // up in the overlay entry in use whenever the door starts one.
  const u8* open_anim;         // 2
  const u8* close_anim;        // 3
  f32 door_radius;             // 4
  u32 door_word;               // 5: door_state (low byte), door_state2 (next byte); the scope-5 flags word
  const char* open_sound;      // 6
  const char* opening_sound;   // 7
  const char* closed_sound;    // 8
  const char* closing_sound;   // 9
  u32 lock_parts;              // 10
  u32 hc_parts;                // 11
};
struct PickupBehaviour {
  u32 word1, word2;
  u32 item_code;      // 3
  u32 pickup_timer;   // 4: frames before the pickup can be collected
  Alien* chute;       // 5: the parachute alien, freed with the pickup
  u32 word6_11[6];
};
struct WeakPointBehaviour {
  const char* weak_prefix;  // 1: name prefix of the weak parts
  i32 weak_prefix_len;      // 2
  u32 weak_value;           // 3
  i16 part_hp[8];           // 4..7: hit points per model part
  u16 part_value[8];        // 8..11
};
struct DropperBehaviour {
  const f32* special_stage;  // 1: the point it drifts to
  f32 behaviour_timer;       // 2: seconds left after landing
  u32 word3_11[9];
};
// Uses whose words are all numbers: the saved form writes them as the
// plain words.
struct PendulumBehaviour {
  f32 swing_rate;     // 1: angular speed
  f32 rope_length;    // 2
  f32 swing_gravity;  // 3
  f32 turn_goal;      // 4: the heading it turns toward
  u32 word5_11[7];
};
struct RockingBehaviour {
  i32 rock_dir;  // 1: 1 or -1
  u32 word2_11[10];
};
struct RollingBehaviour {
  f32 roll_rotation[9];  // 1..9: 3 x 3, row by row
  f32 roll_radius;       // 10: 0 or less counts as 1.0
  u32 word11;
};
struct BoxTypeBehaviour {
  u32 word1_5[5];
  f32 box_size[3];         // 6..8
  char box_type_name[12];  // 9..11, zero-terminated
};
struct PacingBehaviour {
  f32 pace_distance, pace_slow, pace_mid, pace_fast;  // 1..4
  u32 word5_11[7];
};
struct FlightBehaviour {
  f32 fly_time;         // 1: seconds of flight left
  f32 behaviour_timer;  // 2: seconds counted by the jump's settling
  u32 word3_11[9];
};
// The Bones weapon effects (flags byte 1 bit 0x10): numbers only.
struct BonesBehaviour {
  i32 special_stage;    // 1: stage counter (thumps, whirl segments)
  i32 behaviour_timer;  // 2: bombs dropped by the air-strike plane
  i32 special_kind;     // 3: which effect
  i32 special_count;    // 4: frames left
  u32 word5_11[7];
};
union BehaviourBlock {
  DoorBehaviour door;  // first: the largest view, so a cleared block is all zero
  PickupBehaviour pickup;
  WeakPointBehaviour weak;
  DropperBehaviour dropper;
  PendulumBehaviour pendulum;
  RockingBehaviour rocking;
  RollingBehaviour rolling;
  BoxTypeBehaviour box;
  PacingBehaviour pacing;
  FlightBehaviour flight;
  BonesBehaviour bones;
  BehaviourWords plain;
};
static_assert(sizeof(BehaviourWords) == sizeof(PendulumBehaviour) && sizeof(BehaviourWords) == sizeof(RollingBehaviour) &&
              sizeof(BehaviourWords) == sizeof(BoxTypeBehaviour) && sizeof(BehaviourWords) == sizeof(FlightBehaviour) &&
              sizeof(BehaviourWords) == sizeof(BonesBehaviour));

// One drawn line: from one point to another (or two anchors).
struct AlienLine {
  f32 line_from[3];
  f32 line_to[3];
};

struct Alien {
  Alien* next;  // arena chain or free list
  u16 type_index;
  u8 alive;
  u8 role;  // 0 plain, 1 tracked, 2 its scripts always aim at the hero
  i32 health;
  AlienType* type;
  f32 pos[3];
  f32 start_pos[3];
  f32 vel[3];
  f32 speed;
  f32 top_speed;
  f32 accel;
  f32 decel;
  f32 drag;
  f32 gravity;
  f32 heading;
  f32 prev_heading;
  f32 roll;
  f32 scale;
  f32 height_offset;
  Arena* arena;
  i32 screen_rect[4];
  f32 depth_near;
  f32 depth_far;
  f32 view_matrix[12];
  f32 matrix[12];
  f32 anim_pos;
  f32 anim_speed;
  i16 anim_frame;
  i16 path_stop;
  f32 path_speed;
  const u8* path;
  f32 path_time;
  f32 path_offset[3];
  f32 path_side;
  f32 path_heading_offset;
  const u8* resume;
  const u8* command_script;  // the script last given by a command from another alien
  const u8* death_script;
  const u8* anim;
  // The name `anim` was found under in the overlay entry (the name of a
  // script's ovl operand, in the command file, or a name of the game's
  // own): the address lies in the buffer the next entry overwrites, so the
  // animation is looked up again by name then. None for an animation from
  // elsewhere. A name with no `anim` waits for the entry streaming in.
  const char* anim_name;
  i16 anim_stop;
  u8 command_priority;
  u8 obey_level;
  u16 state;
  u8 motion_mode;
  u8 thrust_on;
  f32 move_target[3];
  f32 move_goal[3];
  Alien* follow;
  f32 pitch;
  const char* anim_sound;
  i16 anim_sound_frame;
  u16 id;
  u8 flags[4];
  u8 motion_flags;
  const char* hit_sound;
  const char* death_sound;
  SndChannel* sound;       // the channel the alien owns
  const char* loop_sound;  // kept with `sound`: the name of its looping sound
  Chunk* chunks[ALIEN_CHUNKS];
  f32 prev_pos[3];
  f32 move_vel[3];
  f32 bounds_min[3];
  f32 bounds_max[3];
  f32 ref_world[ALIEN_REF_POINTS][3];
  f32 mark_point[3];
  u8 mark_part;
  i8 state_byte;
  u8 hit_part;
  u8 hit_effect;
  i32 mark_face;
  f32 hit_heading;
  f32 hit_pitch;
  f32 wait;
  const u8* wait_resume;
  f32 vars[ALIEN_VARS];
  u32 flag_word;
  i32 gosub_depth;
  const u8* gosub_return[GOSUB_DEPTH_MAX];
  const u8* gosub_resume[GOSUB_DEPTH_MAX];
  u16 gosub_count[GOSUB_DEPTH_MAX + 1];
  u8 attach_ref;
  u8 attach_other_ref;
  Alien* attach_to;
  f32 limit_min[3];
  f32 limit_max[3];
  f32 anim_motion[3];
  u8 stuck_count;
  u8 stuck_frames;
  u16 full_health;
  f32 stuck_travel[3];
  const Face* floor;
  const f32* floor_normal;
  Alien* linked;
  Arena* arena_request;
  f32 hit_scale;
  f32 blast_reach_max;
  u32 part_hidden;
  u32 part_blown;
  u8 line_on;
  u8 line_flag;
  AlienLine lines[2];
  BehaviourBlock behaviour;
  // Working field of the save: the serial number the save gives the record.
  u32 save_serial;
};

// The four flag bytes as one little-endian word (byte 0 lowest).
inline u32 alien_flags_word(const Alien& a) {
  return u32(a.flags[0]) | (u32(a.flags[1]) << 8) | (u32(a.flags[2]) << 16) | (u32(a.flags[3]) << 24);
}
inline void alien_set_flags_word(Alien& a, u32 word) {
  for (int i = 0; i < 4; ++i) a.flags[i] = u8(word >> (8 * i));
}

// The whole record to zero (every field's initial value).
inline void alien_clear(Alien& a) { std::memset(static_cast<void*>(&a), 0, sizeof a); }
