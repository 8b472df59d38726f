// One frame of the free fall: the intro (fade in, the hero swooping in,
// fade to white), then the fall itself: wind and grind sounds, the palette
// brightness (flash, flicker, death and the closing fade), the launcher,
// power-up and salvo timers, the actors and the camera.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "alien/actors/alien_anim.h"
#include "level/fall/fall3d.h"
#include "level/fall/fall3d_state.h"
#include "level/hero/hero.h"
#include "level/traverse/stereo_passes.h"
#include "platform/display.h"
#include "platform/force_feedback.h"
#include "platform/sound.h"
#include "render/matrix.h"
#include "render/palette_fx.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/random.h"

namespace {

// fall3d_frame runs one frame and returns 1 once the fall is over. While intro_countdown is above
// zero it gives the frame to fall3d_intro_frame, whose last frame calls intro_end to set up the
// play that follows. A play frame settles the palette, runs the timers, moves the objects and
// places the camera before it draws, because the drawing reads the camera and wind level left in
// the shared `fall` state. Presenting, drawing and clock stepping go through the replaceable
// fall_services table.
constexpr f32 PLAY_TIME = 30.0f;
constexpr f32 FADE_TIME = 31.0f;
constexpr f32 HERO_CAMERA_GAP = 10.0f;
constexpr f32 CAMERA_FOLLOW = 0.85f;
constexpr f32 SLOW_DOWN = 33.333f;

}  // namespace

namespace {

void sound_update() { SndUpdate(nullptr); }

// Filled by position, so the order must match the members of FallServices.
constexpr FallServices GAME_SERVICES = {
    present_frame, sound_update, FfUpdateFrame, frame_clock_step, fall3d_render, fall3d_intro_draw,
};

}  // namespace

FallServices fall_services = GAME_SERVICES;

void fall_services_reset() { fall_services = GAME_SERVICES; }

namespace {

f32 dt() { return main_clock.frame_time; }

void finish_frame() {
  fall_services.present();
  fall_services.sound_update();
}

void grind_update() {
  // Tried again each frame until SndPlay gives a channel.
  if (!fall.grind_channel && fall.sounds.c_grind) fall.grind_channel = SndPlay(fall.sounds.c_grind);
  const f32 k = fall.fall_time < PLAY_TIME ? fall.fall_time / PLAY_TIME : 1.0f;
  // The volume climbs from two thirds (21844) at time 0 to nearly full (32766) at PLAY_TIME, then
  // holds.
  if (fall.grind_channel) SndSetVolume(fall.grind_channel, i32((k + 2.0f) * 0.333333f * 32767.0f));
}

// The red rises on the dying hero; the smallest raised value sizes the skull.
i32 death_redden() {
  i32 smallest = 0x7FFFFFFF;
  for (int i = 1; i <= 254; ++i) {
    // Added in 32 bits and capped only when stored, so the returned size can pass 255. The raised
    // reds stay in fall_palette and build up from frame to frame.
    const i32 raised = fall.fall_palette[3 * i] + 5 * main_clock.steps;
    smallest = std::min(smallest, raised);
    fall.fall_palette[3 * i] = u8(std::min(raised, 255));
  }
  palette_services.set(0, 256, fall.fall_palette);
  return smallest;
}

// The palette's brightness for this frame; 1 when the dead hero's fade has
// run out and the fall is over.
int brightness_update(i32& skull) {
  if (fall.fall_time < 1.0f) {
    fall.brightness = fall.fall_time;
    fall3d_palette_whiten(fall.brightness, fall.fall_palette, 1);
    fall.brightness_target = 1.0f;
    // A rate this large lets the first flicker step after the opening second land on the target at
    // once.
    fall.brightness_rate = 100000.0f;
  } else if (hero_play.health < 1) {
    fall.brightness -= dt();
    if (fall.brightness <= 0.0f) {
      fall.brightness = 0.0f;
      palette_set_black();
      return 1;
    }
    // Brightness above 1 acts as a delay: from 3.0 the picture reddens for about two seconds, then
    // dims for one.
    if (fall.brightness >= 1.0f)
      skull = death_redden();
    else
      fall3d_palette_dim(fall.brightness, fall.fall_palette);
  } else if (fall.fall_time <= FADE_TIME) {
    // Exact comparison works because the min and max below land on the target itself. A dip to 0.9
    // at 0.5 a second takes 0.2 seconds each way.
    if (fall.brightness == fall.brightness_target) {
      if (fall.brightness_target == 1.0f) {
        if ((game_rand() & 31) == 0) fall.brightness_target = 0.9f, fall.brightness_rate = 0.5f;
      } else {
        fall.brightness_target = 1.0f, fall.brightness_rate = 0.5f;
      }
    } else {
      const f32 step = fall.brightness_rate * dt();
      if (fall.brightness < fall.brightness_target)
        fall.brightness = std::min(fall.brightness_target, fall.brightness + step);
      else
        fall.brightness = std::max(fall.brightness_target, fall.brightness - step);
      fall3d_palette_whiten(fall.brightness, fall.fall_palette, 0);
    }
  } else {
    fall.brightness = 1.0f - (fall.fall_time - FADE_TIME) * 0.5f;
    fall3d_palette_dim(fall.brightness, fall.fall_palette);
  }
  return 0;
}

void timers_update() {
  const i32 step = main_clock.steps;
  // Zero means a timer is idle; one that runs out is cleared or given a new wait.
  if (fall.launcher_timer) {
    fall.launcher_timer -= step;
    if (fall.launcher_timer <= 0) {
      fall.launcher_timer = 0;
      fall3d_spawn_launcher();
    }
  }
  if (fall.pickup_timer) {
    fall.pickup_timer -= step;
    if (fall.pickup_timer <= 0) {
      // The count drops before the call, so three left spawn as 2, 1 and 0.
      if (fall.pickups_left > 0) fall3d_spawn_pickup(--fall.pickups_left);
      fall.pickup_timer = fall.pickups_left > 0 ? (game_rand() & 127) + 31 : 0;
    }
  }
  if (fall.salvo_timer) {
    fall.salvo_timer -= step;
    if (fall.salvo_timer <= 0) {
      fall3d_launch_missile();
      // Each launch darkens the target, from 1.0 to 0.8, 0.6 and then the floor of 0.5; the
      // flicker code later brings it back to 1.
      fall.brightness_target = std::max(0.5f, fall.brightness_target - 0.2f);
      --fall.salvo_left;
      fall.salvo_timer = fall.salvo_left > 0 ? (game_rand() & 31) + fall.tuning.salvo_gap_base : 0;
    }
  }
}

void camera_follow_fall() {
  const Alien* hero = fall.head;
  if (!hero) return;
  fall.camera[0] = CAMERA_FOLLOW * hero->pos[0];
  fall.camera[1] = CAMERA_FOLLOW * hero->pos[1];
  if (fall.fall_time <= PLAY_TIME) {
    fall.camera[2] = hero->pos[2] + HERO_CAMERA_GAP;
  } else {
    // Past PLAY_TIME the camera leaves the hero's height and coasts on its own negative speed,
    // which rises to 0. The wind fades with it: a speed of -40 gives 0.6 of FALL_WIND_MAX.
    fall.camera[2] += fall.fall_speed * dt();
    fall.fall_speed = std::min(0.0f, fall.fall_speed + SLOW_DOWN * dt());
    fall.wind_level = to_int_lround(fall.fall_speed * -0.015f * FALL_WIND_MAX);
  }
  fall3d_camera_set();
}

// The end of the intro: the fall proper starts.
void intro_end() {
  fall.intro_countdown = 0;
  fall3d_build_tables();
  fall.launcher_timer = (game_rand() & 15) + 7;
  if (fall.pickups_left > 0) fall.pickup_timer = (game_rand() & 31) + 31;
  // With HERO_CAMERA_GAP added the camera starts at 5280, the height at which the backdrop's zoom
  // is exactly 1.
  if (fall.head) fall.head->pos[2] = 5270.0f;
  fall.wind_level = FALL_WIND_MAX;
  if (fall.dog_present) fall3d_spawn_dog();
}

}  // namespace

void fall3d_intro_frame() {
  const i32 c = fall.intro_countdown;
  const f32 p = 1.0f - f32(c) / f32(FALL_INTRO_TICKS);
  if (c >= 91) {
    fall.brightness = 1.0f - f32(c - 90) / 60.0f;
    fall3d_palette_dim(fall.brightness, fall.space_palette);
  } else if (c < 60) {
    fall.brightness = 1.0f - f32(60 - c) / 60.0f;
    fall3d_palette_whiten(fall.brightness, fall.space_palette, 1);
  } else if (!fall.brightness_reset) {
    // Done once, as the palette holds still between the two fades; the first 64 colours are shown
    // black without changing space_palette.
    fall.brightness_reset = 1;
    fall.brightness = 1.0f;
    u8 shown[768];
    std::memcpy(shown, fall.space_palette, 768);
    std::memset(shown, 0, 64 * 3);
    palette_services.set(0, 256, shown);
  }
  fall3d_camera_set();
  // Dividing before multiplying by 256 keeps the wind on whole table steps: 90 ticks left gives 6
  // * 256 = 1536.
  if (c < 120) fall.wind_level = c < 61 ? FALL_WIND_MAX : ((120 - c) * 12 / 60) * 256;
  if (c < 90) {
    if (!fall.head) fall3d_spawn_hero();
    if (Alien* h = fall.head) {
      alien_animate(*h);
      const f32 t = std::min(1.0f, f32(90 - c) / 60.0f);
      // Eases out, fast first and slow at the end: with 60 ticks left t is 0.5 and e is 0.75,
      // putting the hero at (-7.5, -2.5, -7.5).
      const f32 e = 1.0f - (1.0f - t) * (1.0f - t);
      h->pos[0] = 30.0f * e - 30.0f;
      h->pos[1] = 10.0f * e - 10.0f;
      h->pos[2] = -10.0f * e;
      Matrix34 m;
      // The models are drawn from the matrix, so it is rebuilt after the position changes.
      matrix_from_angles(h->heading, h->pitch, h->roll, h->scale, h->pos[0], h->pos[1], h->pos[2], m);
      std::copy(m.m, m.m + 12, h->matrix);
    }
  }
  stereo_passes([p] { fall_services.intro_draw(p, !stereo_second_eye()); });
  finish_frame();
  fall.intro_countdown -= main_clock.steps;
  fall_services.clock_step();
  if (fall.intro_countdown <= 0) intro_end();
}

int fall3d_frame() {
  // Set before the intro test so the wind is heard there too, at the level the previous frame
  // left.
  if (fall.wind_channel) SndSetVolume(fall.wind_channel, fall.wind_level * 20480 / FALL_WIND_MAX);
  if (fall.intro_countdown > 0) {
    fall3d_intro_frame();
    return 0;
  }
  grind_update();
  fall.ground_frame += 0.5f * main_clock.smoothed;
  if (fall.ground_frame >= 8.0f) fall.ground_frame -= 8.0f;
  i32 skull = 0;
  // Leaves before anything is moved or drawn, with the palette already black.
  if (brightness_update(skull)) return 1;
  timers_update();
  fall.fall_time += dt();
  fall3d_update_objects();
  camera_follow_fall();
  stereo_passes([skull] { fall_services.render(skull); });
  finish_frame();
  fall_services.ff_update();
  fall_services.clock_step();
  return fall.fall_time > FALL_END_TIME ? 1 : 0;
}
