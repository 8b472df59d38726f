// The camera and viewport record of level play: the eye, pitch and zoom, the
// viewport, the camera matrix that takes world points into view space, the
// listener matrix for sound and the projection factors.
#pragma once

#include "shell/types.h"

struct CameraBlock {
  f32 position[3];
  f32 forward[3];  // the viewing direction
  f32 up[3];
  f32 roll;
  f32 backdrop_heading;  // 90 - hero heading, degrees
  f32 pitch;
  i32 pitch_driven;  // a script drives the pitch this frame
  f32 zoom;
  f32 third_view_word;
  f32 roll_offset;
  f32 second_zoom;  // the viewport zoom
  i32 viewport_width, viewport_height;
  i32 viewport_centre_x, viewport_centre_y;
  i32 viewport_origin_x, viewport_origin_y;
  f32 camera_matrix[12];
  f32 listener_matrix[12];
  f32 view_pitch, view_pitch_sine, view_pitch_cosine;
  u32 jump_flag;
  f32 projection_factor[3];
};

extern CameraBlock camera_block;

// The follow camera's own working state (the vertical tilt and the look
// transient, the camera mode, the stereo eye) and the spare camera record.
// What it follows of the hero (his look, pitch speed, camera distance and
// height, the shake offsets) it reads from the hero's record.
struct CameraFollow {
  f32 tilt;  // eased vertical movement of the hero
  f32 look_transient;
  i32 sniper_projector;  // the camera mode: the sniper view's eye and projection constants
  f32 eye_spacing;
  i32 eye_screen_shift;
  i32 collide;  // the eye is kept out of the arena's walls
  CameraBlock spare;
};

extern CameraFollow camera_follow;

constexpr f32 EYE_HEIGHT = 50.0f;
constexpr f32 CAMERA_START_ZOOM = 2.4f;
constexpr f32 CAMERA_START_PITCH = 4.0f;

void camera_save();
void camera_restore();
// The projection factors from the zoom (normal or sniper constants) with
// the given depth factor.
void camera_projection_factors(f32 z_factor);
// The camera at the hero's eye, from his heading.
void view_setup();
// The follow camera, once a frame after the triggers: behind the hero, or
// in the sniper view at his eye with the aimed pitch. The hero's previous
// position takes the present one here.
void camera_update();
// The stereo eye spacing for a view mode (0 normal, 1 steady sniper view).
f32 view_eye_spacing(int mode);
// Moves the eye sideways for one stereo pass (side -1 or +1).
void camera_eye_offset(int side);
void view_eye_shift(int side);

// Raises the screen-shake amount to at least `amount`.
void camera_shake(f32 amount);
