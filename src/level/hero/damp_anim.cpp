/*
 * Turns the hero's current state into the picture drawn for him. Each frame damp_animate compares
 * hero_damp.state with the state last animated, clears the frame counter on a change and calls
 * run_state, whose handlers advance the counter and copy a picture into damp_anim for drawing.
 * Handlers also play sounds, move the camera, shift the hero and may switch the state themselves;
 * setting state_prio to 0 lets another state take over. hero_bind_anims has to run before pictures
 * can be found, and hero_screen_position before the draw, since it supplies the screen
 * coordinates.
 */
#include "level/hero/damp_anim.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "alien/alien_maths.h"
#include "d3d/shape_image.h"
#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "level/hero/inventory.h"
#include "level/level_samples.h"
#include "level/effects/shape_sequence.h"
#include "level/hero/sniper.h"
#include "level/traverse/traverse.h"
#include "platform/force_feedback.h"
#include "platform/palette.h"
#include "platform/sound.h"
#include "platform/soundset.h"
#include "render/palette_fx.h"
#include "render/matrix.h"
#include "render/projection.h"
#include "shell/files/bank.h"
#include "shell/input/controls.h"
#include "shell/run/error_log.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/files/name_compare.h"
#include "shell/program.h"
#include "shell/random.h"
#include "shell/run/stereo_view.h"

DampAnimState damp_anim{};

// The order must match HeroAnim: hero_bind_anims stores the animation of name i in anims[i], and
// the handlers index by the enum.
const char* const hero_anim_names[HERO_ANIM_COUNT] = {
    "K_BANG", "K_BFLIP", "K_CHUTE", "K_CHUTEC", "K_CRASHL", "K_FALL",  "K_FLOATC", "K_HANG",   "K_IDLE",  "K_JUMP",
    "K_LAND", "K_LOOKD", "K_LOOKU", "K_MUZZF",  "K_RJMP",   "K_RUN",   "K_RUNFIR", "K_SHOT",   "K_SIDE",  "K_SPWEP",
    "K_STILL", "K_TAKEOF", "K_TRN45", "K_BSLIDE", "K_FSLIDE", "K_SLIDE", "K_SLIP", "K_SURF", "K_SURFJ"};

namespace {

constexpr int BANK_ANIMS = ANIM_BSLIDE;  // the first names come from the sprite bank
constexpr f32 CAM_DIST = 8.0f, CAM_HEIGHT = 4.5f;
constexpr i32 SPRITE_DY = -101;
// The final half is there because state_hang meets each table index on two ticks. Over indices 1
// to 14 the hero rises (6.406 - 0.374) * 0.708, about 4.27.
constexpr f32 HANG_SCALE = 0.7083333f * 0.5f;
constexpr f32 HANG_Z[16] = {0.374f, 0.326f, 0.292f, 0.311f, 0.677f, 1.263f, 2.754f, 4.172f,
                            4.903f, 5.343f, 5.711f, 6.001f, 6.212f, 6.345f, 6.406f, 6.417f};
constexpr f32 HANG_H[16] = {0.685f, 0.383f, 0.167f, 0.254f,  0.635f,  1.053f,  0.847f,  0.514f,
                            0.17f,  -0.125f, -0.501f, -0.825f, -1.066f, -1.221f, -1.293f, -1.305f};
// The vertical speed each frame of a jump waits for before it moves on.
constexpr f32 JUMP_VZ[16] = {25.0f, 26.0f, 27.0f, 20.0f, 15.0f, 13.0f, 9.0f,  6.6f,
                             4.0f,  0.2f,  -3.0f, -6.3f, -10.0f, -14.0f, -17.0f, -20.0f};
constexpr i32 JUMP_FALL_FRAME = 16;
constexpr i32 JUMP_FOLLOW_FRAME = 10;


HeroDamp& H() { return hero_damp; }
i32 steps() { return main_clock.steps; }
i32 count_of(HeroAnim a) { return shape_sequence_count(damp_anim.anims[a]); }

// Shows frame `frame` of the animation (nothing changes when it has none).
void show(HeroAnim a, i32 frame) {
  RleShape s;
  if (shape_sequence_frame(damp_anim.anims[a], frame, s)) damp_anim.image = s, damp_anim.has_image = true;
}

// The state is over: the next request replaces it.
void end_state() { H().state_prio = 0; }

// 1 when stepping a counter from `from` to `to` in the direction passed
// `frame`, wrap-around included.
int frame_passed(i32 frame, i32 dir, i32 from, i32 to) {
  // The start is left out and the end counted, so a frame fires once as the counter crosses it.
  // Going forward from 24 to 1 the counter has wrapped, and frame 0 counts because 0 <= 1. Equal
  // ends mean no movement.
  if (from == to) return 0;
  if (dir >= 0) return from < to ? (from < frame && frame <= to) : (frame > from || frame <= to);
  return from > to ? (to <= frame && frame < from) : (frame < from || frame >= to);
}

// Advances and holds at the last frame, ending the state there.
void advance_hold(HeroAnim a, bool entering, bool end = true) {
  // An animation with no frames gives n - 1 = -1, so the state ends at once, with the counter held
  // at 0 rather than going negative.
  const i32 n = count_of(a);
  if (!entering) H().anim_frame += steps();
  if (H().anim_frame >= n - 1) {
    H().anim_frame = std::max(n - 1, 0);
    if (end) end_state();
  }
  show(a, H().anim_frame);
}

// Advances; reaching the last frame goes back to the first (so the last is
// never shown).
void advance_skip_last(HeroAnim a, bool entering) {
  const i32 n = count_of(a);
  if (!entering) H().anim_frame += steps();
  if (H().anim_frame >= n - 1) H().anim_frame = 0;
  show(a, H().anim_frame);
}

// Advances and wraps round.
void advance_wrap(HeroAnim a, bool entering) {
  const i32 n = count_of(a);
  if (!entering) H().anim_frame += steps();
  if (n > 0) H().anim_frame %= n;
  show(a, H().anim_frame);
}

// One frame a drawn frame; past the last, the caller decides.
bool advance_one(HeroAnim a, bool entering) {
  const i32 n = count_of(a);
  if (!entering) ++H().anim_frame;
  // The counter stays past the end when true is returned, so the caller must reset it or switch
  // state. It goes by drawn frames, not ticks.
  const bool past = H().anim_frame >= n;
  show(a, std::min(H().anim_frame, std::max(n - 1, 0)));
  return past;
}

// Steps by the frame's ticks in direction dir with wrap-around.
void anim_step(HeroAnim a, i32 dir, bool entering) {
  const i32 n = count_of(a);
  if (!entering && n > 0) {
    H().anim_frame = (H().anim_frame + dir * steps()) % n;
    if (H().anim_frame < 0) H().anim_frame += n;
  }
  show(a, H().anim_frame);
}

// Steps the fractional position by a rate that follows the running speed.
void anim_step_speed(HeroAnim a, bool entering) {
  const i32 n = count_of(a);
  if (entering) H().anim_pos = 0.0f;
  const f32 s = H().speed_fwd;
  f32 rate;
  // The two forward branches meet at two thirds, where both give 1.0; above that the rate climbs
  // more slowly, reaching 1.125 at speed 1. Backward running mirrors this with negative rates. The
  // fraction is kept in anim_pos, because the whole-number anim_frame would lose it.
  if (s > 2.0f / 3.0f) rate = 1.5f * s * 0.25f + 0.75f;
  else if (s > 0.0f) rate = 1.5f * s * 0.75f + 0.25f;
  else if (s >= -2.0f / 3.0f) rate = 1.5f * s * 0.75f - 0.25f;
  else rate = 1.5f * s * 0.25f - 0.75f;
  if (!entering && n > 0) {
    f32 p = H().anim_pos + rate * frame_factor();
    while (p >= f32(n)) p -= f32(n);
    while (p < 0.0f) p += f32(n);
    H().anim_pos = p;
  }
  H().anim_frame = to_int_trunc(H().anim_pos);
  show(a, H().anim_frame);
}

void footstep(i32 kind) {
  HeroDamp& h = H();
  FfSetStep(kind, to_int_trunc(h.speed_fwd), to_int_trunc(h.speed_side));
  if (h.state == DAMP_SIDE) return;
  DampAnimState& d = damp_anim;
  // step_toggle flips only on the second foot, so the four samples take turns in pairs: foot3 and
  // foot4, then foot1 and foot2.
  if (kind == 1) {
    SndPlay(d.step_toggle ? level_samples.foot1 : level_samples.foot3);
  } else {
    SndPlay(d.step_toggle ? level_samples.foot2 : level_samples.foot4);
    d.step_toggle = !d.step_toggle;
  }
}

void footsteps(i32 first, i32 second, i32 prev) {
  const i32 dir = H().anim_dir < 0 ? -1 : 1;
  if (frame_passed(first, dir, prev, H().anim_frame)) footstep(1);
  if (frame_passed(second, dir, prev, H().anim_frame)) footstep(2);
}

void muzzle_flash(i32 a, i32 b) {
  HeroDamp& h = H();
  DampAnimState& d = damp_anim;
  // The flash shows on odd frame counts only, so steady fire flickers. damp_animate clears
  // has_overlay beforehand, so a flash lasts one frame unless it is set again.
  if (!h.gun_on || !(h.frame_count & 1)) return;
  // If random_range(3) gives 0 to 2, the step is 1 to 3 modulo 4, so the same flash picture never
  // comes twice running.
  d.muzzle_frame = (d.muzzle_frame + 1 + random_range(3)) & 3;
  RleShape s;
  if (!shape_sequence_frame(d.anims[ANIM_MUZZF], d.muzzle_frame, s)) return;
  d.overlay = s;
  d.has_overlay = true;
  d.overlay_dx = a + random_range(5);
  d.overlay_dy = b + random_range(5);
}

bool on_ground() { return (H().ground_flags & GROUND_ON) != 0; }

// Touching down from a fall or a jump.
bool land_if_down() {
  HeroDamp& h = H();
  if (h.vz != 0.0f || !on_ground()) return false;
  FfTriggerLanding();
  SndPlay(level_samples.land);
  h.state = DAMP_LAND;
  h.state_prio = PRIO_LAND;
  h.anim_frame = 0;
  show(ANIM_LAND, 0);
  if (!control_record.jump) h.jump_latch = 0;
  return true;
}

void state_chute(bool entering) {
  HeroDamp& h = H();
  if (entering) {
    SndPlay(level_samples.chute_out);
    FfTriggerState701();
  }
  const i32 n_open = count_of(ANIM_CHUTEC);
  if (h.chute_open && h.anim_frame < 4) {
    if (!entering) h.anim_frame = std::min(h.anim_frame + steps(), 4);
    show(ANIM_CHUTE, h.anim_frame);
  } else if (h.chute_open) {
    // Swinging under the open parachute: up and down its frames.
    if (!entering) h.anim_frame += steps();
    // With n_open = 10, top is 21 and the 18 values from 4 to 21 make one swing: pictures 0 to 9,
    // then 8 down to 1. Value 22 returns to 4, so neither end picture is doubled.
    const i32 top = 2 * n_open + 1;
    if (h.anim_frame > top) h.anim_frame = 4 + (h.anim_frame - top - 1) % std::max(top - 3, 1);
    const i32 k = h.anim_frame - 4, cycle = std::max(2 * n_open - 2, 1);
    const i32 m = k % cycle;
    show(ANIM_CHUTEC, m < n_open ? m : cycle - m);
    SndPlaySingle(level_samples.chute_on, 0);
  } else {
    // The playing sample is the sign that the parachute has only just closed, and stopping it
    // makes this branch run once. The cap at 4 then lets the rest of ANIM_CHUTE play on from
    // there.
    if (level_samples.chute_on && SndIsPlaying(level_samples.chute_on)) {
      SndStopSample(level_samples.chute_on);
      SndPlay(level_samples.chute_in);
      h.anim_frame = std::min(h.anim_frame, 4);
    }
    advance_hold(ANIM_CHUTE, entering);
    return;
  }
  muzzle_flash(20, 0);
}

void state_jump(HeroAnim a, bool entering) {
  HeroDamp& h = H();
  if (entering) FfTriggerStateEntry();
  if (!entering) {
    // The first 10 frames move on by one per drawn frame. After that each waits for the fall to
    // gather speed: frame 10 holds until vz is -3 or lower, frame 15 until -20.
    if (h.anim_frame < JUMP_FOLLOW_FRAME) ++h.anim_frame;
    else if (h.anim_frame < JUMP_FALL_FRAME && h.vz <= JUMP_VZ[h.anim_frame]) ++h.anim_frame;
  }
  if (h.vz <= 0.0f) h.air_value += 1.0f;
  if (land_if_down()) return;
  if (h.anim_frame >= JUMP_FALL_FRAME) {
    h.state = DAMP_FALL;
    h.state_prio = PRIO_AIR;
    h.anim_frame = 0;
    show(ANIM_FALL, 0);
  } else {
    show(a, h.anim_frame);
  }
  muzzle_flash(0, 0);
}

void state_hang(bool entering) {
  HeroDamp& h = H();
  if (entering) SndStopSample(level_samples.chute_on);
  const i32 n = count_of(ANIM_HANG);
  // While hang is 1 the pose is frozen; other values play the climb. The counter runs at two per
  // picture, hence the halving when it is shown.
  if (h.hang != 1 && !entering) {
    f32 s, c;
    sin_cos(h.heading, s, c);
    // One tick at a time, so a slow frame adds up the same offsets as several quick ones. Falling
    // HANG_H values make back negative, which moves the hero forward along his heading.
    for (i32 t = 0; t < steps() && h.anim_frame < 2 * n - 1; ++t) {
      ++h.anim_frame;
      const i32 k = (h.anim_frame + 1) / 2;
      if (k >= 1 && k < 15) {
        h.pos.z += (HANG_Z[k] - HANG_Z[k - 1]) * HANG_SCALE;
        const f32 back = (HANG_H[k] - HANG_H[k - 1]) * HANG_SCALE;
        h.pos.x -= back * c;
        h.pos.y -= back * s;
      }
    }
    if (h.anim_frame >= 2 * n - 1) {
      h.anim_frame = 2 * n - 1;
      FfTriggerAnimEnd();
      end_state();
      h.hang = 0;
    }
  }
  show(ANIM_HANG, h.anim_frame / 2);
}

void state_surf_jump(bool entering) {
  HeroDamp& h = H();
  const i32 n = count_of(ANIM_SURFJ);
  if (!entering) h.anim_frame += steps();
  // The camera sinks by 0.2 a frame over the first half, then rises at one unit a second. With n =
  // 20 it is at 2.7 on frame 9, and the end of the jump sets it to 4.5.
  if (h.anim_frame < n / 2) {
    h.cam_height = CAM_HEIGHT - 0.2f * f32(h.anim_frame);
  } else {
    h.cam_height = std::min(h.cam_height + main_clock.frame_time, CAM_HEIGHT);
  }
  if (h.anim_frame >= n - 1) {
    h.state = DAMP_SURF;
    h.state_prio = PRIO_LAND;
    h.cam_height = CAM_HEIGHT;
    h.anim_frame = std::max(n - 1, 0);
  }
  show(ANIM_SURFJ, h.anim_frame);
}

void state_look() {
  HeroDamp& h = H();
  const f32 height = h.current_arena ? h.current_arena->rest_pitch : 0.0f;
  if (h.look_pitch == 0.0f) {
    h.anim_frame = 0;
    show(ANIM_LOOKU, 0);
    end_state();
    return;
  }
  const bool up = h.look_pitch < 0.0f;
  const HeroAnim a = up ? ANIM_LOOKU : ANIM_LOOKD;
  const i32 n = count_of(a);
  // The travel between the resting pitch and the limit, -60 up or 90 down, is spread over the
  // pictures: at rest pitch 0 with 11 pictures, a look_pitch of -30 gives -30 / -60 * 10 = 5. A
  // zero range can't be divided by, so it shows picture 0.
  const f32 range = up ? -60.0f - height : 90.0f - height;
  const f32 f = range != 0.0f ? h.look_pitch / range * f32(n - 1) : 0.0f;
  h.anim_frame = std::clamp(to_int_trunc(f), 0, std::max(n - 1, 0));
  show(a, h.anim_frame);
}

void state_item(bool entering) {
  HeroDamp& h = H();
  const i32 prev = h.anim_frame;
  if (entering) hero_play.inv_timer = INV_SHOW_FRAMES;
  advance_hold(ANIM_SPWEP, entering);
  // Testing the crossing rather than equality makes the throw happen once even if the ticks jump
  // from 7 to 10. Afterwards the counter only moves on or holds, so 8 isn't crossed again.
  if (!entering && frame_passed(8, 1, prev, h.anim_frame)) {
    hero_play.inv_timer = INV_SHOW_FRAMES;
    pickup_throw();
    FfSetItemCollected(1);
  }
}

void state_crash(bool entering) {
  HeroDamp& h = H();
  const i32 n = count_of(ANIM_CRASHL);
  // The counter runs at two per picture. Only the step across 8 is held back, so once floor_face
  // is set, vz is upward or the parachute is open, the rest plays through.
  if (!entering) {
    const i32 prev = h.anim_frame;
    h.anim_frame += steps();
    // Still falling: wait at 8 until he is down.
    if (prev <= 8 && h.anim_frame > 8 && !h.floor_face && h.vz <= 0.0f && !h.chute_open) h.anim_frame = 8;
  }
  if (h.anim_frame >= 2 * n - 1) {
    h.anim_frame = std::max(2 * n - 1, 0);
    end_state();
  }
  show(ANIM_CRASHL, h.anim_frame / 2);
}

void state_knocked(bool entering) {
  HeroDamp& h = H();
  if (entering) SndStopSample(level_samples.breath);
  const i32 bang = count_of(ANIM_BANG), flip = count_of(ANIM_BFLIP);
  if (!entering) h.anim_frame += steps();
  // Two animations share one counter: with 6 bang and 10 flip pictures, 0 to 5 show the bang and 6
  // to 15 the flip, and the state ends at 15.
  if (h.anim_frame >= bang + flip - 1) {
    h.anim_frame = std::max(bang + flip - 1, 0);
    end_state();
  }
  if (h.anim_frame < bang) {
    show(ANIM_BANG, h.anim_frame);
  } else {
    h.push_x = h.push_y = 0.0f;
    show(ANIM_BFLIP, h.anim_frame - bang);
  }
}

void sniper_camera_out() {
  HeroDamp& h = H();
  h.cam_dist = CAM_DIST;
  h.cam_height = CAM_HEIGHT;
  h.sprite_dy = SPRITE_DY;
}

void state_sniper_out(bool entering) {
  HeroDamp& h = H();
  if (entering) {
    SndStopSample(level_samples.breath);
    SndPlaySingle(level_samples.sniper_off, 1);
  } else {
    fade_from_black(8, system_palette);
    h.fade_in_pending = 0;
    end_state();
  }
  sniper_camera_out();
  show(ANIM_STILL, 0);
}

void state_sniper_in(bool entering) {
  HeroDamp& h = H();
  if (entering) SndPlaySingle(level_samples.sniper_on, 1);
  // cam_height is read before it is set to 4 below, so the entering frame uses the height left by
  // the earlier state. Swapping the lines would change that frame's offset.
  h.sprite_dy = to_int_trunc(f32(h.sprite_height) * h.cam_height + 29.0f);
  h.cam_dist = 0.0f;
  h.cam_height = 4.0f;
  if (h.sniper_state == 0) {
    SndSetMode2();
    h.sniper_state = 1;
  }
  show(ANIM_STILL, 0);
}

void state_take_off(bool entering) {
  HeroDamp& h = H();
  const i32 before = h.anim_frame;
  anim_step(ANIM_TAKEOF, 1, entering);
  // anim_step only goes forward here, so a smaller counter means it has wrapped past the last
  // picture.
  if (!entering && h.anim_frame < before) {
    h.anim_frame = 0;
    h.state = DAMP_FLOAT;
    h.end_level_motion = 1;
  }
}

// The case of the state; false for a state without one.
bool run_state(bool entering) {
  HeroDamp& h = H();
  const i32 prev = h.anim_frame;
  switch (h.state) {
    case DAMP_STILL: advance_hold(ANIM_STILL, entering); break;
    case DAMP_IDLE: advance_hold(ANIM_IDLE, entering); break;
    case DAMP_LAND: advance_hold(ANIM_LAND, entering); break;
    case DAMP_SURF:
      advance_skip_last(ANIM_SURF, entering);
      h.cam_height = CAM_HEIGHT;
      muzzle_flash(-42, 12);
      break;
    case DAMP_SHOT: advance_skip_last(ANIM_SHOT, entering); break;
    case DAMP_TURN: {
      const i32 n = count_of(ANIM_TRN45);
      // The n pictures span half a turn, so opposite headings share one: with n = 8, heading 90
      // gives 4 and 270 gives 12 % 8 = 4. A negative heading leaves a negative remainder, which
      // gets n added.
      i32 f = n > 0 ? to_int_trunc(h.heading / 180.0f * f32(n)) % n : 0;
      if (f < 0) f += n;
      h.anim_frame = f;
      show(ANIM_TRN45, f);
      muzzle_flash(0, 0);
      break;
    }
    case DAMP_SIDE:
      advance_wrap(ANIM_SIDE, entering);
      // The side-step's steps are felt, not heard.
      if (FfIsActive()) footsteps(0, 6, prev);
      muzzle_flash(0, 0);
      break;
    case DAMP_RUN:
      anim_step_speed(ANIM_RUN, entering);
      if (!entering) footsteps(0, 13, prev);
      break;
    case DAMP_RUN_FIRE:
      anim_step(ANIM_RUNFIR, h.anim_dir < 0 ? -1 : 1, entering);
      if (!entering) footsteps(4, 17, prev);
      break;
    case DAMP_FALL:
      advance_wrap(ANIM_FALL, entering);
      land_if_down();
      muzzle_flash(40, 6);
      break;
    case DAMP_CHUTE: state_chute(entering); break;
    case DAMP_JUMP: state_jump(ANIM_JUMP, entering); break;
    case DAMP_RUN_JUMP: state_jump(ANIM_RJMP, entering); break;
    case DAMP_HANG: state_hang(entering); break;
    case DAMP_SURF_JUMP: state_surf_jump(entering); break;
    case DAMP_SNIPER_IN: state_sniper_in(entering); break;
    case DAMP_LOOK: state_look(); break;
    case DAMP_SPECIAL: state_item(entering); break;
    case DAMP_CRASH: state_crash(entering); break;
    case DAMP_SLIP:
      if (advance_one(ANIM_SLIP, entering)) {
        h.state = DAMP_SLIDE;
        h.anim_frame = 0;
        show(ANIM_SLIDE, 0);
      }
      break;
    case DAMP_SLIDE: advance_wrap(ANIM_SLIDE, entering); break;
    case DAMP_SLIDE_FWD: advance_wrap(ANIM_FSLIDE, entering); break;
    case DAMP_SLIDE_BACK:
      if (advance_one(ANIM_BSLIDE, entering)) h.anim_frame = std::max(count_of(ANIM_BSLIDE) - 1, 0);
      break;
    case DAMP_SNIPER_OUT: state_sniper_out(entering); break;
    case DAMP_KNOCKED: state_knocked(entering); break;
    case DAMP_TAKEOFF: state_take_off(entering); break;
    case DAMP_FLOAT: anim_step(ANIM_FLOATC, 1, entering); break;
    case DAMP_DYING:
      if (entering) SndStopSample(level_samples.breath);
      // Passing false keeps state_prio as it is, so the last picture holds without the state
      // giving way.
      advance_hold(ANIM_BANG, entering, false);
      break;
    default: return false;
  }
  return true;
}

}  // namespace

void hero_bind_anims() {
  DampAnimState& d = damp_anim;
  for (int i = 0; i < HERO_ANIM_COUNT; ++i)
    d.anims[size_t(i)] = i < BANK_ANIMS ? bank_get_payload_b(hero_anim_names[i]) : soundset_find_anim(hero_anim_names[i]);
}

// The pictures lie in the level's memory, which goes with the level: forget
// them so that nothing reads them after.
void hero_free_anims() {
  damp_anim.anims = {};
  damp_anim.has_image = false;
}

i32 damp_anim_frame_count(const char* name) {
  for (int i = 0; name && i < HERO_ANIM_COUNT; ++i)
    if (name_equal(name, hero_anim_names[i])) return shape_sequence_count(damp_anim.anims[size_t(i)]);
  return 0;
}

void hero_screen_position() {
  HeroDamp& d = hero_damp;
  Matrix34 m;
  std::memcpy(m.m, camera_block.camera_matrix, sizeof m.m);
  // The second point is one unit above the feet, so sprite_height is the screen height of one
  // world unit at the hero's distance, in whole pixels.
  const f32 feet[3] = {d.pos.x, d.pos.y, d.pos.z};
  const f32 head[3] = {d.pos.x, d.pos.y, d.pos.z + 1.0f};
  Vertex top{};
  project_point(m, feet, d.pos_view);
  project_point(m, head, top);
  d.screen_x = to_int_trunc(d.pos_view.sx);
  d.screen_y = to_int_trunc(d.pos_view.sy);
  d.sprite_height = d.screen_y - to_int_trunc(top.sy);
}

void damp_animate(SceneObject& object) {
  HeroDamp& h = hero_damp;
  DampAnimState& d = damp_anim;
  // The second eye of the stereo view draws the same frame again.
  if (!stereo_second_eye()) {
    d.has_overlay = false;
    const bool entering = h.anim_state != h.state;
    if (entering) h.anim_frame = 0;
    if (!run_state(entering)) {
      error_log("Unknown Damp Animation");
      h.state_prio = 0;
    }
    // Stored after the handler has run, so a state it switched to doesn't count as entering on the
    // next frame. A handler that switches must therefore set the counter and picture itself, as
    // land_if_down does.
    h.anim_state = h.state;
  }
  // d3dgame draws the hero's picture at his depth in the scene.
  if (is_d3dgame()) shape_image.depth = object.depth;
  // A hidden hero is still drawn while SniperView is set, until sniper_state reaches 2.
  const bool scope_shows = SniperView && h.sniper_state < 2;
  if (!d.hero_hidden || scope_shows) {
    if (d.has_image)
      draw_shape(h.screen_x, h.screen_y + h.sprite_dy, &d.image, d.has_overlay ? &d.overlay : nullptr, d.overlay_dx,
                 d.overlay_dy);
  }
  if (h.show_boxes) draw_wire_box(object.A, object.B);
}
