// Room level/hero: the hero, his control, movement, damage, rides, weapons and shots, sniper view, inventory, HUD.
//
// The hero's state: two records that the rest of level play reads and
// writes directly, the Damp state codes with their priorities, and the
// routines that belong to the records themselves (reset values, leaving the
// sniper view, damage and the gun's loop sound).
//
// HeroPlay (health, inventory, ammunition) is carried from level to level;
// HeroDamp (position, movement, animation, rides and per-level play state)
// is cleared at every level start. The save file keeps both as packets of a
// fixed byte layout (hero_save.h); the records here are in that layout's
// field order, but are never written or read whole.
#pragma once

#include <cmath>
#include <cstdint>

#include "render/vertex.h"
#include "shell/types.h"
#include "shell/vec_maths.h"

struct Alien;
struct AlienType;
struct Arena;
struct Face;
struct SndChannel;
struct SndSample;

// Damp state codes (`state`); every code but 802 has an animation.
enum DampState : i32 {
  DAMP_STILL = 100,
  DAMP_IDLE = 101,
  DAMP_LAND = 200,
  DAMP_SURF = 201,
  DAMP_SHOT = 300,
  DAMP_TURN = 400,
  DAMP_SIDE = 500,
  DAMP_RUN = 600,
  DAMP_RUN_FIRE = 601,
  DAMP_FALL = 700,
  DAMP_CHUTE = 701,
  DAMP_JUMP = 702,
  DAMP_RUN_JUMP = 703,
  DAMP_HANG = 800,  // from here on hero control gives no walking speed
  DAMP_SURF_JUMP = 801,
  DAMP_SNIPER_IN = 803,
  DAMP_LOOK = 804,
  DAMP_SPECIAL = 805,
  DAMP_CRASH = 806,
  DAMP_SLIP = 807,
  DAMP_SLIDE = 808,
  DAMP_SLIDE_FWD = 809,
  DAMP_SLIDE_BACK = 810,
  DAMP_SNIPER_OUT = 900,
  DAMP_KNOCKED = 901,
  DAMP_TAKEOFF = 1000,
  DAMP_FLOAT = 1001,
  DAMP_DYING = 1002,
};

// Priorities of the states: a request replaces the state only with a higher
// one.
enum : i32 {
  PRIO_NONE = 0,
  PRIO_STILL = 1,    // idle and standing
  PRIO_LAND = 2,     // landing and surfing
  PRIO_SHOT = 3,     // standing shot
  PRIO_TURN = 4,
  PRIO_SIDE = 5,
  PRIO_RUN = 6,
  PRIO_AIR = 7,      // jumps, falls, the parachute
  PRIO_ACTION = 8,   // looking, sniper entry, item use, hanging, crash landing, slides, surf jump
  PRIO_KNOCKED = 9,  // knocked over, sniper exit
  PRIO_FINAL = 10,   // dying, END_LEVEL
};

// `control_mode`: byte 0 the ride flags, byte 1 bit 0x80 the board's ground
// contact, byte 2 the mode.
enum : u32 {
  CONTROL_DAMAGE_TO_RIDE = 0x01,  // the hero's damage goes to the ridden alien
  CONTROL_BOARD_FLAG = 0x02,      // tested by the aliens' hero pass
  CONTROL_DRAW_FLAG = 0x20,       // tested by the arena drawing pass
  CONTROL_BOARD_GROUND = 0x8000,
  CONTROL_MODE_XD = 1,
  CONTROL_MODE_BOARD = 2,
  CONTROL_MODE_STRIKE = 4,
  CONTROL_WORD_XD = 0x10039,
  CONTROL_WORD_BOARD = 0x20002,
  CONTROL_WORD_STRIKE = 0x40031,
};
inline u32 control_mode_of(u32 word) { return (word >> 16) & 0xFF; }

// `ground_flags`
enum : u32 {
  GROUND_ON = 0x1,        // standing on ground
  GROUND_PLATFORM = 0x2,  // standing on a platform alien
};

constexpr int HERO_ITEM_SLOTS = 5;
constexpr int HERO_AMMO_KINDS = 5;

// One inventory slot (36 bytes in the PLAY packet).
struct InventoryItem {
  i32 code;   // item code 1..9, 0 empty
  i32 count;
  f32 x, y;   // icon position while it glides home
  f32 vx, vy;
  i32 home_x, home_y;
  i32 spare;
};

struct HeroPlay {
  i32 health;  // 0..100 (150 with the big pickup); dead at 0
  i32 inv_timer;
  InventoryItem items[HERO_ITEM_SLOTS];
  i32 item_count;
  i32 item_selected;
  u8 weapon_kind;    // 0..5
  u8 weapon_wanted;  // 0..5
  u8 burst_left;
  f32 weapon_cooldown;
  i32 gatling_ammo;  // the gatling's rounds: frame steps of the gun's power-up left
  i32 ammo[HERO_AMMO_KINDS];  // special weapons of kinds 1..5
  i32 deaths;       // raised by one each time the hero dies
  i32 strike_used;  // the air strike has been used on a level numbered 4 or above
  u32 level_result; // written when the level ends; its top three bits choose the debriefing
};

struct HeroDamp {
  Vec3 pos;       // the hero's position (feet), z up
  Vec3 prev_pos;  // start of the segment the connection test checks each frame
  Vertex pos_view;  // pos projected by the main view each drawn frame
  f32 heading;      // degrees
  f32 box[6];       // minimum x, y, z, maximum x, y, z, rebuilt by every move
  Arena* current_arena;
  i32 screen_x, screen_y;  // the hero sprite on the screen
  u32 ground_flags;        // GROUND_ON, GROUND_PLATFORM
  f32 platform_top;        // height recorded with the platform alien
  f32 platform_lift;       // height kept above the platform alien while riding it
  Alien* platform_alien;
  u32 platform_part;
  i32 aliens_on;   // aliens are updated and hit-tested
  i32 physics_on;  // normal control; 0 is the developer fly mode
  i32 collide_on;  // hero moves collide with the arena
  i32 gun_on;      // the gun is firing
  f32 vz;          // vertical speed, per second
  i32 hang;        // 1 hanging, 2 set by the ledge grab, 0 none
  i32 chute_open;  // the parachute is open
  f32 air_value;   // how long the hero has been airborne
  i32 jump_flag;   // a jump is under way
  i32 jump_b;      // frames of jump boost left
  i32 jump_latch;  // jump input latched
  i32 turn_lock;   // 1 blocks turning while the turn axis is negative, 2 while positive
  i32 jump_c;      // jump key still held since the take-off
  // Offset 160 holds the sniper view flag (SniperView).
  i32 sniper_state;      // 0 off, 1 fading out, 2 fading in, 3 steady
  Arena* neighbour_arena;  // the second arena kept loaded, or none
  i32 neighbour_visible;   // the neighbour is drawn
  i32 state;       // Damp state code
  i32 anim_state;  // the state the animation last ran for
  i32 anim_frame;
  f32 anim_pos;
  i32 state_prio;  // priority of the current state
  i32 anim_dir;    // 1 forwards, -1 backwards
  i32 moved;       // a movement mode moved the hero this frame
  i32 aim_found;   // aim_alien was found this frame
  i32 frame_cleared[3];
  Alien* aim_alien;  // the alien under the sniper cross-hair
  f32 aim_dist;
  u32 frame_count;   // level frames so far
  f32 shake;         // screen-shake amount
  i32 view_x, view_prev_x, view_y, view_prev_y;  // view origin on the screen
  f32 shake_dx, shake_dy;
  i32 idle_request;      // forces the idle fidget
  i32 level_timer_stop;  // non-zero: the level countdown does not run
  i32 show_boxes;        // the hero's box is drawn
  i32 shot_frames;       // frames since the last special-weapon shot, up to 999
  // The ambient sound ramp of the arena sounds.
  SndChannel* ambient_channel[2];
  SndSample* ambient_sample[2];
  i32 ambient_volume;  // 0..32767
  i32 ambient_fade;
  i32 alert_timer;      // frames left of the alert noise: scripts test it
  i32 alert_end_timer;  // frames of the alert's end noise
  Arena* loading_arena; // the arena whose data is streaming
  i32 sprite_dy;        // vertical offset of the hero sprite
  i32 always_run;       // run without the turbo key (toggled by KeySturbo)
  i32 loading_pending[2];
  i32 inset_drawing;    // the bullet inset views are being drawn
  f32 speed_fwd;        // negative backwards
  f32 speed_side;
  f32 speed_turn;
  f32 speed_pitch;
  f32 look_pitch;       // look-up/down angle
  f32 knock;            // knock-down accumulator: the hero falls over at 5.0
  Arena* unload_arena[2];
  i32 load_pending;
  Arena* load_arena;
  char ambient_name[2][12];
  f32 script_vars[4];  // the scripts' global variables (scope 0)
  // The scripts' global flags word (scope 0). Its top byte also carries the
  // level timer's bits: 0x80 asks for the late variant of the out-of-time
  // message, 0x20 and 0x40 tell which of the two was given.
  u32 script_flags;
  i32 end_level;         // END_LEVEL requested
  i32 end_level_motion;  // END_LEVEL motion runs instead of hero control
  i32 flash_blast;       // white palette flash, raised by blasts and blow-ups
  i32 flash_blast_sent;
  i32 flash_red;         // red palette flash, raised by damage
  i32 flash_red_sent;
  f32 cam_dist;    // camera distance behind the hero
  f32 cam_height;  // camera height above the hero
  i32 sprite_height;
  Alien* ride_alien;  // the alien that carries the hero (a lift)
  u32 ride_parts;     // its parts the hero stands on
  i32 riding;         // the hero rides ride_alien
  const void* level_block;          // the level data block
  const void* arena_slots[16];      // arena data slots
  f32 safe_time;  // protection after a knock-down, seconds
  i32 strike_aim_found;
  f32 strike_aim_point[3];
  i32 slide_on;   // 1 sliding; negative: counting up to the slide's end
  i32 slide_hit;  // slide surface contact
  f32 slide_vx, slide_vy, slide_cap;
  f32 slope_x, slope_y, slope_z;  // smoothed surface normal
  f32 push_x, push_y;             // knock-back push velocity
  const Face* floor_face;  // the face under the hero, none in the air
  const f32* surface;      // plane of the face under the hero (its normal first); none in the air
  i32 busy_flag;           // only items of kinds 1, 8 and 9 may be used while set
  i32 special_kind5_count;
  Alien* special_alien_1;  // the Bones decoy
  Alien* special_alien_2;  // the Bones tooth
  f32 ride_heading;
  Alien* under_alien;    // the alien found under the hero this frame
  Alien* control_alien;  // the ridden control alien
  u32 control_mode;      // CONTROL_WORD_*
  i32 fade_in_pending;
  // The level's figures, shown by the statistics screen.
  i32 shots, hits, sniper_shots, sniper_hits, head_count, targets, kills;
  f32 strike_marker_fade[2];
  i32 EventViewMode;
  i32 strike_count;   // bombs left on the strike craft
  f32 strike_scale;   // reload timer of the strike craft
  AlienType* retired_types;
  u32 code_gifts;     // bits 0..5: the once-a-level typed gifts already given
  f32 target_time;
  Alien* target_alien;  // shown on the HUD
  i32 death_timer;      // dying countdown
  Arena* teleport_arena;  // pending teleport; HERO_TELEPORT_LEVEL_END ends the level
  f32 teleport_pos[3];
  f32 teleport_heading;
};

// `teleport_arena` of a pending level end.
inline Arena* const HERO_TELEPORT_LEVEL_END = reinterpret_cast<Arena*>(~uintptr_t(0));

// A heading brought into 0..360.
inline f32 heading_wrap(f32 h) {
  h = std::fmod(h, 360.0f);
  if (h < 0.0f) h += 360.0f;
  return h >= 360.0f ? 0.0f : h;
}

extern HeroPlay hero_play;
extern HeroDamp hero_damp;

// The record that `surface` points to after a load: a plane with the
// normal (0, 0, 1).
extern const f32 hero_default_surface[4];
// The face that `floor_face` points to after a load.
extern const Face hero_default_floor;

// Clears HeroDamp and sets its reset values (level start).
void hero_damp_reset();
// A new game's HeroPlay: everything zero but the reset values.
void hero_play_reset();

// Leaves the sniper view (nothing when it is off).
void hero_reset();

// The hero loses health; `direction` (a point, or none) is handed to the
// force-feedback push.
void hero_damage(i32 amount, const f32* direction);
// A hit placed by a script: the angle is handed to the force-feedback push.
void hero_damage_script(i32 amount, f32 angle);
// Damage without protection and without passing it to a ridden alien (the
// crash landing, the strike craft's hits).
void hero_damage_raw(i32 amount, const f32* direction);
// The gun's looping sound: 0 stops it, anything else starts the one the
// ammunition calls for.
void hero_loop_sound(i32 mode);
// Records the alien the hero stands on; leaving a platform resets the hero.
void hero_find_platform();

// Blast flags: what an explosion reaches (see blast_damage in
// alien/level_hooks.h).
enum : i32 {
  BLAST_HERO = 0x01,
  BLAST_ALIENS = 0x02,
  BLAST_SCENERY = 0x04,
};
// Binds the hero's animations from the level's sprite bank; frees them.
void hero_bind_anims();
// The pickup sprites of the level's sprite bank.
void pickups_load();
void pickups_free();

// An empty routine that start-up calls once, right before the main loop.
void hero_init_stub();
