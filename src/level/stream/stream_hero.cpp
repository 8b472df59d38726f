// The hero in the stream: carried along by the current at up to 6 segments
// a second, steered by heading and pitch inside the tube's cross-section,
// drifted to the outside of each bend, and bounced off the walls.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "alien/alien.h"
#include "alien/actors/alien_anim.h"
#include "level/hero/hero.h"
#include "level/stream/stream_level.h"
#include "platform/force_feedback.h"
#include "platform/sound.h"
#include "shell/files/config_record.h"
#include "shell/input/controls.h"
#include "shell/run/frame_clock.h"
#include "shell/random.h"
#include "shell/shell_state.h"

namespace {

constexpr f32 TOP_SPEED = 6.0f;
constexpr f32 SLOWEST_AFTER_HIT = 4.5f;
constexpr f32 HIT_SLOW = 0.9f;
constexpr f32 OFFSET_RETURN = 6.25f;  // per second, once out of control
constexpr f32 DRIFT = 100.0f;
constexpr f32 TURN_DRIFT = 25.0f;
constexpr f32 ANGLE_RETURN = 180.0f;  // degrees per second
constexpr f32 REST_HEADING = 90.0f;
constexpr f32 ANGLE_LIMIT = 45.0f;
constexpr f32 TRAVEL_KEEP = 0.75f;
constexpr i32 HIT_FEEDBACK = 60;
constexpr f32 DEATH_FADE = 2.0f;

// Stops at the goal instead of passing it, so a long frame cannot make the value swing around its
// rest: from 100 towards 90 with a step of 18 gives 90.
f32 toward(f32 v, f32 goal, f32 step) {
  if (v < goal) return std::min(v + step, goal);
  return std::max(v - step, goal);
}

// The part of v along axis j of the frame; the translation in m[3], m[7] and m[11] takes no part.
f32 dot_column(const f32 v[3], const Matrix34& m, int j) { return v[0] * m.m[j] + v[1] * m.m[4 + j] + v[2] * m.m[8 + j]; }

// The offset is the local translation, so column 3 of the product is his world position. When
// wall_hit calls this a second time in a frame, prev_pos becomes the position that struck the
// wall.
void build_matrix(Alien* hero, const Matrix34& frame) {
  const StreamActor& sa = stream_actor(hero);
  Matrix34 local{}, m{};
  matrix_from_angles(hero->pitch, 0.0f, hero->heading - REST_HEADING, hero->scale, sa.offset[0], sa.offset[1],
                     sa.offset[2], local);
  matrix_mul34(frame, local, m);
  std::memcpy(hero->matrix, m.m, sizeof m.m);
  std::memcpy(hero->prev_pos, hero->pos, sizeof hero->pos);
  for (int i = 0; i < 3; ++i) hero->pos[i] = m.m[4 * i + 3];
}

// Skill 0 costs 2, skill 1 costs 2 or 3, any other 4 or 6.
i32 hit_loss() {
  const i32 r = game_rand() & 1;
  switch (config.Skill) {
    case 0: return 2;
    case 1: return 2 + r;
    default: return 4 + 2 * r;
  }
}

void wall_hit(Alien* hero, f32 t, const Matrix34& frame) {
  StreamActor& sa = stream_actor(hero);
  const f32 size = std::sqrt(sa.offset[0] * sa.offset[0] + sa.offset[2] * sa.offset[2]);
  if (size > 0.0f) {
    // Turns him back towards the axis: offsets 3 and 4 give size 5, heading 117 and pitch -36,
    // whose cosine and sine are both negative and so shrink both offsets in the next steering
    // steps.
    hero->heading = sa.offset[0] * ANGLE_LIMIT / size + REST_HEADING;
    hero->pitch = -sa.offset[2] * ANGLE_LIMIT / size;
  }
  // t is the share of the offset taken away: 0.25 leaves three quarters of it.
  sa.offset[0] *= 1.0f - t;
  sa.offset[2] *= 1.0f - t;
  build_matrix(hero, frame);
  if (stream.hitside) SndPlay(stream.hitside);
  if (SndSample* hurt = stream.hurt[random_range(7)]) SndPlay(hurt);
  if (hero_play.health > 0) {
    FfPushFrom(HIT_FEEDBACK, nullptr);
    hero_play.health -= hit_loss();
    if (hero_play.health <= 0) {
      if (!stream.last_stream) {
        // Health 1 is what end_check takes as the signal to start the rescue.
        hero_play.health = 1;
      } else {
        hero_play.health = 0;
        // Set here because end_check returns early once health is 0. From 2 down to 1 the fade
        // only raises red, then below 1 the picture sinks to black.
        stream.end_flag = 1;
        stream.fade = DEATH_FADE;
      }
    }
  }
  // Repeated hits from 6 give 5.4, 4.86, then 4.5; a slower hero is raised to 4.5.
  hero->speed = std::max(hero->speed * HIT_SLOW, SLOWEST_AFTER_HIT);
}

}  // namespace

void stream_hero_update(Alien* hero) {
  StreamActor& sa = stream_actor(hero);
  const f32 ft = main_clock.frame_time;
  // 1. Steering.
  controls_axes_stream();
  const bool controllable = !stream.rescue && hero_play.health >= 1;
  // 2. The current carries him; crossing into the next segment makes one more.
  hero->speed = std::min(hero->speed < TOP_SPEED ? hero->speed + ft : hero->speed, TOP_SPEED);
  sa.position += hero->speed * ft;
  // A loop, since a long frame may cross several segments. First must advance before the rehoming,
  // which refuses segments outside the window.
  while (sa.position - STREAM_HERO_LEAD >= f32(stream.first + 1) && stream.first + 1 < stream.end) {
    stream.first += 1;
    stream_actor_rehome(hero, stream.first);
    // The dog's own update copies the hero's position but not his slot.
    if (stream.dog) stream_actor_rehome(stream.dog, stream.first);
    stream_add_segment();
  }
  // 3. His animation, and the axis frame at his position.
  alien_animate(*hero);
  Matrix34 frame{};
  stream_axis_frame(sa.position, sa.position + 1.0f, frame);
  // 4. The drift of the current.
  if (!controllable) {
    sa.offset[0] = toward(sa.offset[0], 0.0f, OFFSET_RETURN * ft);
    sa.offset[2] = toward(sa.offset[2], 0.0f, OFFSET_RETURN * ft);
  } else {
    // The kept direction lags behind the axis, so in a bend it gains a sideways part: a lag of one
    // degree drifts him about 1.75 units a second.
    for (int i = 0; i < 3; ++i) stream.travel[i] = TRAVEL_KEEP * stream.travel[i] + (1.0f - TRAVEL_KEEP) * frame.m[4 * i + 1];
    vec_normalize(stream.travel);
    sa.offset[0] += DRIFT * ft * dot_column(stream.travel, frame, 0);
    sa.offset[2] += DRIFT * ft * dot_column(stream.travel, frame, 2);
  }
  // 5. Heading and pitch.
  const f32 x = controllable ? control_record.stream_x : 0.0f;
  const f32 y = controllable ? control_record.stream_y : 0.0f;
  if (x != 0.0f) hero->heading = std::clamp(hero->heading + x * ft, REST_HEADING - ANGLE_LIMIT, REST_HEADING + ANGLE_LIMIT);
  else hero->heading = toward(hero->heading, REST_HEADING, ANGLE_RETURN * ft);
  if (y != 0.0f) hero->pitch = std::clamp(hero->pitch + y * ft, -ANGLE_LIMIT, ANGLE_LIMIT);
  else hero->pitch = toward(hero->pitch, 0.0f, ANGLE_RETURN * ft);
  // Heading 135 moves him about -17.7 units a second, heading 45 as much the other way.
  if (hero->heading != REST_HEADING)
    sa.offset[0] += f32(std::cos(f64(hero->heading) * (M_PI / 180.0))) * TURN_DRIFT * ft;
  if (hero->pitch != 0.0f) sa.offset[2] += f32(std::sin(f64(hero->pitch) * (M_PI / 180.0))) * TURN_DRIFT * ft;
  // 6. Matrix and position.
  build_matrix(hero, frame);
  // 7. The walls.
  const f32 t = stream_wall_test(stream.first, hero->pos, sa.position);
  // A negative t means no hit.
  if (t >= 0.0f && controllable) wall_hit(hero, t, frame);
}
