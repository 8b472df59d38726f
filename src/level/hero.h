// The hero's state records as the shell and the platform use them. Level
// play owns them and gives them their full layout; the fields named here
// keep their names.
#pragma once

#include "shell/types.h"
#include "shell/vec_maths.h"

struct Alien;
struct Arena;

struct HeroPlay {
  i32 health;  // 0..100; dead at 0
  // The inventory and weapon words that a new level starts from.
  i32 inv_timer;
  i32 item_count;
  i32 item_selected;
  u8 weapon_kind;
  u8 weapon_wanted;
  u8 burst_left;
  f32 weapon_cooldown;
  // The two words after the special-weapon ammunition, carried by every save
  // (its GAME packet) as well as by the whole record.
  i32 deaths;       // raised each time the hero dies
  i32 strike_used;  // the air strike has been used on a late level
  u32 level_result;  // written when the level ends; its top three bits choose the debriefing
};

struct HeroDamp {
  Vec3 pos;              // the hero's position
  Vec3 prev_pos;         // the position at the end of the previous frame
  f32 heading;           // degrees
  f32 box[6];            // minimum x, y, z, maximum x, y, z, rebuilt by every move
  Arena* current_arena;  // the arena the hero is in
  f32 vz;                // vertical speed
  Arena* neighbour_arena;  // the second arena shown, or none
  i32 neighbour_visible;   // the neighbour is drawn
  i32 alert_timer;         // frames left of the alert noise: scripts test it
  i32 alert_end_timer;     // frames of the alert's end noise
  // Aliens the hero's state points at.
  Alien* platform_alien;
  Alien* aim_alien;       // the alien under the sniper cross-hair
  i32 aim_found;          // aim_alien was found this frame
  i32 inset_drawing;      // the bullet inset views are being drawn
  Alien* ride_alien;  // the alien that carries the hero (a lift)
  u32 ride_parts;     // its parts the hero stands on
  i32 riding;         // the hero rides ride_alien
  Alien* special_alien_1;  // the decoy the scripts aim at
  Alien* special_alien_2;
  Alien* under_alien;
  Alien* control_alien;  // the alien the hero rides
  Alien* target_alien;   // shown on the HUD
  i32 level_timer_stop;  // non-zero: the level countdown does not run
  u32 script_flags;      // its top byte carries the level timer's warning bits 0x20, 0x40, 0x80
  i32 sniper_state;      // 0 off, 1 fading out, 2 fading in, 3 steady
  i32 chute_open;        // the parachute is open
  i32 always_run;        // run without the turbo key (toggled by KeySturbo)
  i32 state;             // Damp state code
  i32 end_level;         // END_LEVEL requested
  const f32* surface;    // the face under the hero (its normal first); null when none
  i32 flash_blast;       // white palette flash, raised by blasts and blow-ups
  i32 EventViewMode;     // non-zero while a level-event view runs
  // The level's figures, shown by the statistics screen.
  i32 shots, hits, sniper_shots, sniper_hits, head_count, targets, kills;
  i32 aliens_on;    // aliens are updated and hit-tested
  i32 show_boxes;   // the hero's box is drawn
  u32 code_gifts;   // bits 0..5: the once-a-level typed gifts already given
};

extern HeroPlay hero_play;
extern HeroDamp hero_damp;

// The hero loses health; `direction` (a point, or none) is handed to the
// force-feedback push.
void hero_damage(i32 amount, const f32* direction);

// Leaves the sniper view (nothing when it is off).
void hero_reset();

// An empty routine that start-up calls once, right before the main loop.
void hero_init_stub();
