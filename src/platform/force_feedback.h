// Force feedback through the optional effects library "ZUL_FF.DLL": each
// frame the game describes the hero's situation in one 120-byte record and
// hands it to the library, which turns it into effects on the joystick.
// Game code writes requests into the record; the frame fills in the rest.
#pragma once

#include <array>

#include "shell/types.h"
#include "shell/vec_maths.h"
#include "sys/win32.h"

struct ArenaBlock;
struct BspNode;

// The record the library reads: 30 little-endian 32-bit fields.
struct FfEffect {
  i32 size;              // always 120
  i32 playing;           // a level or free fall runs with no menu overlay
  i32 loop_kind;         // looping hero sound: 0 none, 1 or 2
  i32 weapon_fired;      // special weapon kind + 1
  i32 item_collected;
  i32 push_strength;     // at most 10
  i32 push_angle;        // degrees 0..359
  i32 state_entry;       // one-shot: Damp state 702 or 703 entered
  i32 landing;           // one-shot: landing in Damp states 700-703
  i32 parachute;         // the hero's parachute is open
  i32 falling;           // no surface under the hero and falling
  i32 state_901;         // the hero's Damp state is 901
  i32 control_event;     // one-shot
  i32 context;           // 0 free fall, 1 level, 2 level ending, 3 stream level
  i32 step_kind;         // 1 or 2
  i32 step_a;
  i32 step_b;
  i32 anim_end;          // one-shot: the Damp animation reached its last frame
  i32 state_701;         // one-shot: Damp state 701 entered
  i32 sniper;            // the sniper view is on
  i32 impact_direction;
  i32 impact_magnitude;  // at most 10000
  i32 health_gain;       // 10, 50 or 100
  i32 wall_right;
  i32 wall_left;
  i32 wall_ahead;
  i32 wall_behind;
  i32 hit_kind;
  f32 hit_distance_sq;
  i32 hit_angle;         // degrees 0..359
};

constexpr u32 FF_EFFECT_SIZE = 120;
using FfEffectBytes = std::array<u8, FF_EFFECT_SIZE>;
// The record as the library reads it.
FfEffectBytes ff_effect_bytes(const FfEffect& effect);

// The library's entry points; 0 is success.
using FfInitSystemFn = i32 (*)(const char* hd_path, const char* cd_path);
using FfExitSystemFn = i32 (*)();
using FfSimEffectFn = i32 (*)(const void* record);

struct ForceFeedbackState {
  i32 ForceFeedbackActive;  // the joystick has force feedback and nothing failed
  i32 ready;                // the library started
  HMODULE module;
  FfInitSystemFn init_system;
  FfExitSystemFn exit_system;
  FfSimEffectFn sim_effect;
  FfEffect effect;
  // The segment query of level play, through which the wall flags are
  // found (tests put their own here).
  const BspNode* (*ray_query)(const f32 start[3], const f32 end[3], const ArenaBlock& geometry, f32 hit[3]);
};

extern ForceFeedbackState force_feedback;

// Back to a fresh state (no library, record size set).
void force_feedback_reset();

// Starts force feedback when the joystick supports it.
void InitForceFeedback();
// Ends force feedback before the joystick is released.
void ExitForceFeedback();
// Loads and starts the library: 0, or the failure.
i32 FfStart(const char* hd_path, const char* cd_path);
HMODULE FfLoadDll(const char* hd_path, const char* cd_path);
int FfResolve(HMODULE module);
i32 FfSimEffect();
i32 FfExitSystem();

// The frame's record, sent to the library.
void FfUpdateFrame();
void UpdateEffect();
// 1 when the game pauses or an overlay opens, 0 when it resumes.
void FfPause(int paused);
int FfIsActive();

// Requests, stored only while force feedback is on.
void FfSetPush(i32 strength, f32 angle);
// Pushes away from the point (null: from behind the hero).
void FfPushFrom(i32 strength, const Vec3* point);
void FfSetHitFrom(i32 kind, const Vec3* point);
void FfSetImpact(i32 direction, i32 magnitude);
// Requests stored whether force feedback is on or not.
void FfSetWeaponFired(i32 value);
void FfSetItemCollected(i32 value);
void FfSetLoopKind(i32 value);
void FfSetHealthGain(i32 value);
void FfSetStep(i32 kind, i32 a, i32 b);
void FfTriggerStateEntry();
void FfTriggerLanding();
void FfTriggerControl();
void FfTriggerAnimEnd();
void FfTriggerState701();
