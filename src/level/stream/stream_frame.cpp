// One frame of the stream level: the end conditions (the rescue, the end of
// the last level's tube), the fades in and out, the actors' updates, the
// camera behind the hero and the drawing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "alien/alien.h"
#include "alien/actors/alien_anim.h"
#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "level/hero/hud.h"
#include "level/stream/stream.h"
#include "level/stream/stream_d3d.h"
#include "level/stream/stream_level.h"
#include "level/traverse/stereo_passes.h"
#include "platform/display.h"
#include "platform/force_feedback.h"
#include "platform/sound.h"
#include "render/palette_fx.h"
#include "shell/run/frame_clock.h"
#include "shell/screens/message_queue.h"
#include "shell/program.h"
#include "shell/shell_state.h"

namespace {

constexpr f32 CAMERA_BEHIND = 0.75f;
constexpr f32 CAMERA_AHEAD = 2.0f;
constexpr f32 CAMERA_FOLLOW = 1.375f;
constexpr f32 CAMERA_KEEP = 0.4f;

void send_palette(const u8* rgb) { palette_services.set(0, 256, rgb); }

void send_flat(u8 value) {
  u8 rgb[768];
  std::memset(rgb, value, sizeof rgb);
  send_palette(rgb);
}

u8 clamp_byte(f32 v) { return u8(std::clamp(i32(v), 0, 255)); }

// The palette part-way through a fade.
void send_faded(f32 fade) {
  u8 rgb[768];
  for (int i = 0; i < 768; i += 3)
    for (int c = 0; c < 3; ++c) rgb[i + c] = stream_fade_channel(stream.palette[i + c], c, fade);
  send_palette(rgb);
}

void rescue_start() {
  Alien* hero = stream.hero;
  const StreamActor& h = stream_actor(hero);
  Alien* dog = stream_alien_take(h.position, stream.first);
  stream.rescue = 1;
  if (!dog) return;
  StreamActor& d = stream_actor(dog);
  d.kind = StreamActorKind::dog;
  stream_actor_model(dog, STREAM_MODEL_DOG);
  std::memcpy(d.offset, h.offset, sizeof d.offset);
  dog->heading = hero->heading;
  dog->pitch = hero->pitch;
  dog->scale = 1.0f;
  std::memcpy(dog->pos, hero->pos, sizeof dog->pos);
  stream.dog = dog;
  hero->flags[0] &= u8(~AF0_ANIM_LOOP);
  stream_actor_anim(dog, stream.anim_dog, STREAM_RESCUE_START, STREAM_RESCUE_SPEED);
  stream_actor_anim(hero, stream.anim_dog, STREAM_RESCUE_START, STREAM_RESCUE_SPEED);
  if (stream.rescue_sound) SndPlay(stream.rescue_sound);
}

// The dog's animation has passed the rescue's last frame, or has played to
// its end short of it (a shorter animation must not keep the hero waiting).
bool rescue_over(const Alien& dog) {
  return dog.anim_frame > STREAM_RESCUE_END || dog.anim_stop == ANIM_PLAYED_OUT || !alien_anim_playable(dog.anim);
}

// Step 1: how the level ends.
void end_check() {
  if (hero_play.health <= 0 || !stream.hero) return;
  if (!(stream.first > STREAM_RESCUE_SEGMENT || hero_play.health == 1)) return;
  if (!stream.last_stream) {
    if (!stream.rescue) rescue_start();
    if (stream.dog && rescue_over(*stream.dog)) stream.end_flag = 1;
  } else if (stream.end >= STREAM_LAST_SEGMENT) {
    stream.end_flag = 1;
  }
}

// Step 2: 1 when the fade out is over.
int fade_step() {
  const f32 ft = main_clock.frame_time;
  if (!stream.end_flag) {
    if (stream.fade >= 1.0f) return 0;
    stream.fade += ft;
    if (stream.fade >= 1.0f) {
      stream.fade = 1.0f;
      u8 rgb[768];
      std::memcpy(rgb, stream.palette, sizeof rgb);
      std::memset(rgb, 0, 64 * 3);
      send_palette(rgb);
      return 0;
    }
  } else {
    stream.fade -= ft;
    if (stream.fade < 0.0f) {
      send_flat(!stream.last_stream && hero_play.health > 0 ? 255 : 0);
      return 1;
    }
  }
  send_faded(stream.fade);
  return 0;
}

void update_actor(Alien* a) {
  StreamActor& sa = stream_actor(a);
  if (sa.stamp == stream.frame_counter) return;
  sa.stamp = stream.frame_counter;
  switch (sa.kind) {
    case StreamActorKind::hero: stream_hero_update(a); break;
    case StreamActorKind::bonus: stream_bonus_update(a); break;
    case StreamActorKind::leader: stream_leader_update(a); break;
    case StreamActorKind::light:
    case StreamActorKind::planet: stream_light_update(a); break;
    case StreamActorKind::dog:
    case StreamActorKind::none: break;
  }
}

// Step 3: each actor of the window once. The lists change while actors
// move and leave, so the pass works on a copy of them.
void actors_update() {
  Alien* pass[STREAM_ACTOR_RECORDS];
  int n = 0;
  for (i32 s = stream.first; s < stream.end; ++s)
    for (Alien* a = stream.lists[size_t(s & (STREAM_SEGMENTS - 1))]; a && n < STREAM_ACTOR_RECORDS; a = a->next) pass[n++] = a;
  for (int i = 0; i < n; ++i)
    if (pass[i]->alive) update_actor(pass[i]);
  if (stream.dog) stream_rescue_update(stream.dog);
}

// Step 4: the eye behind and a little outside the hero.
void camera_follow_hero() {
  if (!stream.hero) return;
  const f32 s = stream_actor(stream.hero).position;
  f32 a[3], p[3], eye[3];
  stream_axis_point(s - CAMERA_BEHIND, a);
  stream_axis_point(s + CAMERA_AHEAD, p);
  for (int i = 0; i < 3; ++i)
    eye[i] = CAMERA_KEEP * a[i] + (1.0f - CAMERA_KEEP) * (p[i] + CAMERA_FOLLOW * (stream.hero->pos[i] - p[i]));
  stream_camera_set(eye, s + CAMERA_AHEAD);
}

// One eye's view: the backdrop, the tube with its actors, the message line
// and the HUD.
void draw_pass() {
  stream_draw_scene();
  message_draw(1);
  hud_draw();
}

}  // namespace

u8 stream_fade_channel(u8 value, int channel, f32 fade) {
  const f32 v = value;
  f32 out;
  if (hero_play.health <= 0) {
    if (fade > 1.0f) out = channel == 0 ? std::min(255.0f, f32(i32(v + (2.0f - fade) * 255.0f))) : v;
    else out = channel == 0 ? f32(i32(fade * 256.0f)) : f32(i32(v * fade));
  } else if (!stream.last_stream) {
    out = f32(i32(v * fade + (1.0f - fade) * 255.0f));
  } else {
    out = f32(i32(v * fade));
  }
  return clamp_byte(out);
}

int stream_run() {
  ++stream.frame_counter;
  end_check();
  if (fade_step()) return 1;
  actors_update();
  camera_follow_hero();
  SndUpdate(camera_block.listener_matrix);
  FfUpdateFrame();
  if (DrawFrameFlag) {
    stereo_passes(draw_pass);
    present_frame();
  } else {
    // The message line moves on though nothing is drawn.
    message_draw(0);
  }
  frame_clock_step();
  return 0;
}

// In d3dgame the backdrop's blit opens the device's scene, which the tube's
// walls and actors go into and which closes here.
void stream_draw_scene() {
  stream_draw_backdrop();
  stream_draw_tube();
  stream_scene_end();
}
