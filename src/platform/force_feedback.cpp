// Force feedback: the effects library is loaded by name at start, gets the
// effect record once a frame and is ended before the joystick is released.
// Force feedback acts only while the joystick reports it, the library has
// started and the joystick is switched on; a failure turns it off for the
// rest of the run.
#include "platform/force_feedback.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "level/traverse/arena.h"
#include "level/traverse/collision.h"
#include "level/hero/hero.h"
#include "level/hero/sniper.h"
#include "platform/display.h"
#include "platform/input.h"
#include "render/screen_buffer.h"
#include "shell/bytes.h"
#include "shell/files/config_record.h"
#include "shell/files/data_paths.h"
#include "shell/run/error_log.h"
#include "shell/run/error_page.h"
#include "shell/float_int.h"
#include "shell/menus/menu.h"
#include "shell/shell_state.h"

// Drives a joystick's effects through a library loaded at run time. Game code writes requests into
// the one shared effect record; once a frame FfUpdateFrame adds the hero's state and UpdateEffect
// sends the record to the library as a flat byte block. InitForceFeedback must have loaded and
// started the library before anything is sent, and ExitForceFeedback ends it and frees it. A
// nonzero result from start or update clears ForceFeedbackActive, which silences the gated calls
// that follow.
ForceFeedbackState force_feedback{};

namespace {

constexpr const char* kLibrary = "ZUL_FF.DLL";
// Nonzero, so InitForceFeedback takes its failure path when no library could be loaded.
constexpr i32 kNoLibrary = i32(0x80070101u);

// The gate for sending and for the requests that compute from the hero. The parts are separate
// because the joystick can be switched off in the configuration while the library stays started.
bool on() { return force_feedback.ForceFeedbackActive && force_feedback.ready && config.JoyOn; }

// Lets go of the library and its entry points.
void unload() {
  // The entry points are cleared along with the module, since they point into code that
  // FreeLibrary may unmap. Works with no module loaded, and clearing ready lets InitForceFeedback
  // start the library again.
  ForceFeedbackState& f = force_feedback;
  if (f.module) FreeLibrary(f.module);
  f.module = nullptr;
  f.init_system = nullptr;
  f.exit_system = nullptr;
  f.sim_effect = nullptr;
  f.ready = 0;
}

// A whole number of degrees in 0..359.
i32 whole_degrees(f32 angle) {
  // The remainder keeps the sign of the angle, so -90 stays -90 and becomes 270 below, while 725
  // gives 5.
  const i32 a = to_int_lround(angle) % 360;
  return a < 0 ? a + 360 : a;
}

// The heading from the point to the hero.
f32 heading_to_hero(const Vec3& point) {
  // The difference runs from the point to the hero, so the result is the direction in which
  // something at the point would drive him.
  return heading_of(hero_damp.pos.y - point.y, hero_damp.pos.x - point.x);
}

// Casts four level rays from 4 units above the hero's position and stores 1 for each that hits.
// With s = 0 and c = 1 they reach 2 units along +x (ahead), 10 along -x (behind), 4 along -y
// (right) and 4 along +y (left).
void fill_walls(FfEffect& e) {
  f32 s = 0, c = 0;
  sin_cos(hero_damp.heading, s, c);
  const Vec3 p = hero_damp.pos;
  const f32 start[3] = {p.x, p.y, p.z + 4.0f};
  auto wall = [&](f32 dx, f32 dy) -> i32 {
    // Without an arena or a ray query there is nothing to test against, and the wall counts as
    // absent.
    if (!hero_damp.current_arena || !force_feedback.ray_query) return 0;
    const f32 end[3] = {p.x + dx, p.y + dy, start[2]};
    f32 hit[3];
    return force_feedback.ray_query(start, end, hero_damp.current_arena->block, hit) ? 1 : 0;
  };
  e.wall_ahead = wall(2 * c, 2 * s);
  e.wall_behind = wall(-10 * c, -10 * s);
  e.wall_right = wall(4 * s, -4 * c);
  e.wall_left = wall(-4 * s, 4 * c);
}

}  // namespace

// Writes the record field by field in little-endian order, so the library's layout does not depend
// on how the compiler arranges FfEffect. The order of the list is the layout: 28 integers fill
// bytes 0 to 111, the squared distance follows at 112 and the hit angle at 116.
FfEffectBytes ff_effect_bytes(const FfEffect& e) {
  FfEffectBytes out{};
  const i32 fields[] = {e.size,           e.playing,          e.loop_kind,   e.weapon_fired,  e.item_collected,
                        e.push_strength,  e.push_angle,       e.state_entry, e.landing,       e.parachute,
                        e.falling,        e.state_901,        e.control_event, e.context,     e.step_kind,
                        e.step_a,         e.step_b,           e.anim_end,    e.state_701,     e.sniper,
                        e.impact_direction, e.impact_magnitude, e.health_gain, e.wall_right,  e.wall_left,
                        e.wall_ahead,     e.wall_behind,      e.hit_kind};
  static_assert(sizeof fields / sizeof fields[0] == 28);
  for (size_t i = 0; i < 28; ++i) put_u32le(out.data() + 4 * i, u32(fields[i]));
  put_f32le(out.data() + 112, e.hit_distance_sq);
  put_u32le(out.data() + 116, u32(e.hit_angle));
  return out;
}

// Wipes the module handle and entry points without freeing the library, so this belongs before the
// start or after ExitForceFeedback. The size and the ray query are put back because the plain
// zeroed state lacks them.
void force_feedback_reset() {
  force_feedback = ForceFeedbackState{};
  force_feedback.effect.size = FF_EFFECT_SIZE;
  force_feedback.ray_query = ray_query;
}

// --- the library -------------------------------------------------------------------

int FfResolve(HMODULE module) {
  // All three entry points are required; if one is missing the result is 0 and FfLoadDll gives the
  // library up.
  ForceFeedbackState& f = force_feedback;
  f.init_system = reinterpret_cast<FfInitSystemFn>(GetProcAddress(module, "ZULFF_InitSystem"));
  f.exit_system = reinterpret_cast<FfExitSystemFn>(GetProcAddress(module, "ZULFF_ExitSystem"));
  f.sim_effect = reinterpret_cast<FfSimEffectFn>(GetProcAddress(module, "ZULFF_SIM_Effect"));
  return f.init_system && f.exit_system && f.sim_effect ? 1 : 0;
}

// Looks for a copy already in the process, then tries the system's own search, then the hard disk
// directory and the CD directory. The first hit wins, and null or empty directories are passed
// over.
HMODULE FfLoadDll(const char* hd_path, const char* cd_path) {
  // Handles up to 32 count as failures, after the old Windows convention of returning small error
  // codes in place of a handle.
  auto loaded = [](HMODULE h) { return reinterpret_cast<std::uintptr_t>(h) > 32; };
  HMODULE h = GetModuleHandleA(kLibrary);
  if (!loaded(h)) {
    h = LoadLibraryA(kLibrary);
    for (const char* dir : {hd_path, cd_path})
      if (!loaded(h) && dir && *dir) h = LoadLibraryA(path_join(dir, kLibrary).c_str());
  }
  if (!loaded(h)) return nullptr;
  if (!FfResolve(h)) {
    // unload frees the module held in the shared state, so the handle has to be stored there
    // first.
    force_feedback.module = h;
    unload();
    return nullptr;
  }
  return h;
}

i32 FfStart(const char* hd_path, const char* cd_path) {
  ForceFeedbackState& f = force_feedback;
  // Stored before the library is initialised, so that InitForceFeedback can unload it when the
  // initialisation reports an error.
  f.module = FfLoadDll(hd_path, cd_path);
  if (!f.module) {
    OutputDebugStringA("Error loading ZUL_FF.DLL");
    return kNoLibrary;
  }
  const i32 r = f.init_system(hd_path, cd_path);
  if (r == 0) OutputDebugStringA("Failed Initialization of Force Feedback object!");
  return r;
}

i32 FfSimEffect() {
  ForceFeedbackState& f = force_feedback;
  i32 r = 0;
  if (f.sim_effect) {
    // The library receives a temporary copy, so nothing it writes there comes back into the effect
    // record.
    const FfEffectBytes bytes = ff_effect_bytes(f.effect);
    r = f.sim_effect(bytes.data());
  }
  if (r == 0) {
    char line[64];
    std::snprintf(line, sizeof line, "ZULFF_SIM_Effect() failed. Return code: %lX\n", 0ul);
    OutputDebugStringA(line);
  }
  return r;
}

i32 FfExitSystem() {
  // With no library loaded the result is 0, which ExitForceFeedback does not log as an error.
  const i32 r = force_feedback.exit_system ? force_feedback.exit_system() : 0;
  if (r == 0) OutputDebugStringA("Unable to Exit from SWForce system!");
  return r;
}

// --- start and end ---------------------------------------------------------------

void InitForceFeedback() {
  // Reads the joystick's ability anew at each call, then starts the library if that is still to be
  // done. Zero from FfStart means success; another value is shown to the player, the active flag
  // is cleared and the library unloaded.
  ForceFeedbackState& f = force_feedback;
  f.effect.size = FF_EFFECT_SIZE;
  // A query that is already set is kept, so a caller may put in its own before the start.
  if (!f.ray_query) f.ray_query = ray_query;
  f.ForceFeedbackActive = joystick_has_ff();
  // The library starts once, and only for a joystick the player has on.
  if (!f.ForceFeedbackActive || !config.JoyOn || f.ready) return;
  // The notice is presented before FfStart, so it is on the display while the library loads and
  // initialises.
  clear_screen();
  draw_text_lines(100, "Initializing Forcefeedback\\nJoystick");
  present_frame();
  DeleteFileA("zulfflog.txt");
  const i32 r = FfStart(config.hddata, config.cddata);
  if (r == 0) {
    clear_screen();
    present_frame();
    f.ready = 1;
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "InitForceFeedback Failed 0x%X", u32(r));
  message_screen(text);
  f.ForceFeedbackActive = 0;
  unload();
}

void ExitForceFeedback() {
  // After an earlier failure the flag is 0, so the library's exit call is skipped and only the
  // module is freed.
  if (force_feedback.ForceFeedbackActive) {
    const i32 r = FfExitSystem();
    if (r != 0) error_logf("ExitForceFeedback Fail %d", r);
  }
  // A library that failed on the way stays loaded until here.
  unload();
}

// --- each frame --------------------------------------------------------------------

void UpdateEffect() {
  // Sends the record as it stands. The first nonzero result is logged and clears the active flag,
  // so on() stops later frames and the log gets one entry instead of one a frame.
  if (!on()) return;
  const i32 r = FfSimEffect();
  if (r != 0) {
    error_logf("UpdateEffect %d", r);
    force_feedback.ForceFeedbackActive = 0;
  }
}

void FfUpdateFrame() {
  if (!on()) return;
  FfEffect& e = force_feedback.effect;
  // Starts from not playing, so an open menu or a mode outside the three below sends a stopped
  // record. The context is not reset and keeps its last value.
  e.playing = 0;
  if (shell.MenuState == 0) {
    switch (shell.GameMode) {
      case MODE_FREE_FALL:
        e.playing = 1;
        e.context = 0;
        break;
      case MODE_TRAVERSE:
        e.playing = 1;
        e.context = hero_damp.end_level ? 2 : 1;
        break;
      case MODE_STREAM:
        e.playing = 1;
        e.context = 3;
        break;
      default:
        break;
    }
  }
  // Only hero play refreshes these fields; in the other contexts, including the end of a level
  // (2), they keep what was last written.
  if (e.context == 1) {
    e.parachute = hero_damp.chute_open;
    // Falling needs both no surface under the hero and downward speed, so the rising part of a
    // jump does not count.
    e.falling = !hero_damp.surface && hero_damp.vz < 0 ? 1 : 0;
    e.state_901 = hero_damp.state == 901 ? 1 : 0;
    e.sniper = SniperView;
    fill_walls(e);
  }
  UpdateEffect();
}

// Sends the change at once instead of waiting for the next frame. The next FfUpdateFrame works out
// playing anew from menu and mode.
void FfPause(int paused) {
  if (!on()) return;
  force_feedback.effect.playing = paused == 0 ? 1 : 0;
  UpdateEffect();
}

int FfIsActive() { return force_feedback.ForceFeedbackActive; }

// --- requests ------------------------------------------------------------------------

void FfSetPush(i32 strength, f32 angle) {
  if (!on()) return;
  force_feedback.effect.push_angle = whole_degrees(angle);
  // Capped at 10 from above only; a negative strength goes through unchanged.
  force_feedback.effect.push_strength = strength > 10 ? 10 : strength;
}

void FfPushFrom(i32 strength, const Vec3* point) {
  if (!on()) return;
  // Without a point the push runs opposite to the hero's heading. A heading of 270 gives 450,
  // which FfSetPush brings back to 90.
  FfSetPush(strength, point ? heading_to_hero(*point) : hero_damp.heading + 180.0f);
}

void FfSetHitFrom(i32 kind, const Vec3* point) {
  if (!on()) return;
  FfEffect& e = force_feedback.effect;
  // A hit with no known origin gets angle 0 and distance 0. The distance stays squared, so an
  // offset of (3, 4, 0) is stored as 25.
  e.hit_angle = point ? whole_degrees(heading_to_hero(*point)) : 0;
  e.hit_kind = kind;
  e.hit_distance_sq = point ? vec_distance_sq(hero_damp.pos, *point) : 0.0f;
}

void FfSetImpact(i32 direction, i32 magnitude) {
  if (!on()) return;
  force_feedback.effect.impact_direction = direction;
  // Limited to 10000 from above; lower and negative values pass as they are.
  force_feedback.effect.impact_magnitude = magnitude > 10000 ? 10000 : magnitude;
}

// This setter and those below write the record without asking on(), so a value set while force
// feedback is off is still there when sending begins.
void FfSetWeaponFired(i32 value) { force_feedback.effect.weapon_fired = value; }
void FfSetItemCollected(i32 value) { force_feedback.effect.item_collected = value; }
void FfSetLoopKind(i32 value) { force_feedback.effect.loop_kind = value; }
void FfSetHealthGain(i32 value) { force_feedback.effect.health_gain = value; }
void FfSetStep(i32 kind, i32 a, i32 b) {
  force_feedback.effect.step_kind = kind;
  force_feedback.effect.step_a = a;
  force_feedback.effect.step_b = b;
}
// The triggers store a plain 1, so several calls between two frames count as one event.
void FfTriggerStateEntry() { force_feedback.effect.state_entry = 1; }
void FfTriggerLanding() { force_feedback.effect.landing = 1; }
void FfTriggerControl() { force_feedback.effect.control_event = 1; }
void FfTriggerAnimEnd() { force_feedback.effect.anim_end = 1; }
void FfTriggerState701() { force_feedback.effect.state_701 = 1; }
