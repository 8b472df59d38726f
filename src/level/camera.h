// The camera and viewport record of level play: the eye, pitch and zoom, the
// viewport, the camera matrix that takes world points into view space, the
// listener matrix for sound and the projection factors.
#pragma once

#include "shell/types.h"

struct CameraBlock {
  f32 position[3];
  f32 forward[3];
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

// Raises the screen-shake amount to at least `amount`.
void camera_shake(f32 amount);
