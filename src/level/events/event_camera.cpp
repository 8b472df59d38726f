// The scene camera of the level-event views: an approach to the watched
// Alien, a follow camera behind it that blends in over many frames, and
// fixed cameras; the result fills the CameraBlock of the main view.
#include <algorithm>
#include <cmath>

#include "alien/alien.h"
#include "level/traverse/camera.h"
#include "level/events/event_view.h"
#include "level/hero/hero.h"
#include "level/hero/sniper.h"
#include "shell/run/frame_clock.h"
#include "shell/vec_maths.h"

namespace {

EventCameraState& ev = event_camera;

constexpr f32 kZoom = 2.4f;

struct Shot {
  f32 P[3];
  f32 H;  // heading, 90 - the world heading of the view
  f32 A;  // pitch, positive looking down
  f32 D;
};

// Heading, pitch and horizontal distance of a camera at P looking at the
// object's point 3.0 above its position.
void look_at(const Alien& o, Shot& s) {
  s.H = 90.0f - heading_of(o.pos[1] - s.P[1], o.pos[0] - s.P[0]);
  s.D = vec_distance_xy(Vec3{o.pos[0], o.pos[1], o.pos[2]}, Vec3{s.P[0], s.P[1], s.P[2]});
  s.A = -heading_of(o.pos[2] + 3.0f - s.P[2], s.D);
  if (s.A < -180.0f) s.A += 360.0f;
}

Shot stored() {
  return {{ev.ev_pos[0], ev.ev_pos[1], ev.ev_pos[2]}, ev.ev_heading, ev.ev_pitch, ev.ev_dist};
}

// The approach: from a fixed place in the sky down towards the object.
Shot approach(const Alien& o) {
  Shot s{{423.0f, 85.0f, std::max(o.pos[2] - 25.0f, -2260.0f)}, 0.0f, 0.0f, 0.0f};
  look_at(o, s);
  if (s.D >= 12.0f) ev.ev_state = EV_FOLLOW_CLOSE;
  ev.ev_blend = EV_BLEND_FRAMES;
  return s;
}

// Behind the object, to one side; while the blend lasts the camera drifts
// there from where it was. Headings blend as plain numbers.
Shot follow(const Alien& o) {
  const f32 R = 0.1f * (ev.ev_state == EV_FOLLOW_CLOSE ? 12.0f : 25.0f) + 0.9f * ev.ev_dist;
  f32 s_, c_;
  sin_cos(o.heading + 150.0f, s_, c_);
  Shot s{{o.pos[0] + R * c_, o.pos[1] + R * s_, -2258.0f}, 0.0f, 0.0f, R};
  if (ev.ev_state == EV_FOLLOW_RISE) s.P[2] = std::min(ev.ev_pos[2] + main_clock.smoothed, -2246.0f);
  const bool blending = ev.ev_blend > 0;
  if (blending)
    for (int k = 0; k < 3; ++k) s.P[k] = 0.2f * s.P[k] + 0.8f * ev.ev_pos[k];
  look_at(o, s);
  s.D = R;
  const f32 wanted = (90.0f - o.heading) + 30.0f;
  if (blending) {
    s.A = 0.2f * s.A + 0.8f * ev.ev_pitch;
    s.H = 0.2f * wanted + 0.8f * ev.ev_heading;
    ev.ev_blend -= main_clock.steps;
  } else {
    s.A = 0.7f * s.A + 0.3f * ev.ev_pitch;
    s.H = 0.7f * ev.ev_heading + 0.3f * wanted;
  }
  return s;
}

// The CameraBlock of the main view for an eye at P with heading H and
// pitch A: right, down and forward rows scaled by the projection factors.
void fill_camera_block(const Shot& s) {
  CameraBlock& c = camera_block;
  f32 sh, ch, sp, cp;
  sin_cos(90.0f - s.H, sh, ch);
  sin_cos(s.A, sp, cp);
  const f32 forward[3] = {cp * ch, cp * sh, -sp};
  const f32 right[3] = {sh, -ch, 0.0f};
  const f32 down[3] = {forward[1] * right[2] - forward[2] * right[1], forward[2] * right[0] - forward[0] * right[2],
                       forward[0] * right[1] - forward[1] * right[0]};
  for (int k = 0; k < 3; ++k) {
    c.position[k] = s.P[k];
    c.forward[k] = forward[k];
    c.up[k] = -down[k];
  }
  c.roll = 0.0f;
  c.backdrop_heading = s.H;
  c.pitch = s.A;
  c.view_pitch = s.A;
  c.view_pitch_sine = sp;
  c.view_pitch_cosine = cp;
  c.zoom = kZoom;
  c.viewport_width = 600;
  c.viewport_height = 360;
  c.viewport_centre_x = 300;
  c.viewport_centre_y = 180;
  c.viewport_origin_x = c.viewport_origin_y = 0;
  c.projection_factor[0] = 1.0f / (c.zoom * 0.5f);
  c.projection_factor[1] = SniperView ? 1.0f / (c.zoom * 280.0f / 384.0f * 0.5f) : 1.0f / (c.zoom * 360.0f / 600.0f * 0.5f);
  c.projection_factor[2] = -1.0f;
  const f32* rows[3] = {right, down, forward};
  const f32 scale[3] = {c.projection_factor[0], c.projection_factor[1], 1.0f};
  for (int i = 0; i < 3; ++i) {
    const f32 d = rows[i][0] * s.P[0] + rows[i][1] * s.P[1] + rows[i][2] * s.P[2];
    for (int k = 0; k < 3; ++k) {
      c.camera_matrix[4 * i + k] = rows[i][k] * scale[i];
      c.listener_matrix[4 * i + k] = rows[i][k];
    }
    c.camera_matrix[4 * i + 3] = -d * scale[i];
    c.listener_matrix[4 * i + 3] = -d;
  }
}

}  // namespace

void EventCamera() {
  const Alien* o = ev.ev_object;
  Shot s;
  // Without a watched Alien (a scene restored from a save) the camera
  // stays where it is.
  if (!o) s = stored();
  else if (ev.ev_state == EV_ORBIT) s = approach(*o);
  else if (ev.ev_state >= EV_FOLLOW_CLOSE && ev.ev_state <= EV_FOLLOW_LAST) s = follow(*o);
  else if (ev.ev_state == EV_FIXED_POINT) {
    s = stored();
    look_at(*o, s);
    ev.ev_blend = EV_BLEND_FRAMES;
  } else {
    s = stored();
  }
  ev.ev_dist = s.D;
  ev.ev_pitch = s.A;
  ev.ev_heading = s.H;
  if (hero_damp.EventViewMode != EVENT_VIEW_POINT_B)
    for (int k = 0; k < 3; ++k) ev.ev_pos[k] = s.P[k];
  fill_camera_block(s);
}
