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
  // The eye kept in the open, eased from frame to frame: how many degrees
  // its path from the hero's head climbs above the wanted one, the share of
  // the wanted distance it is let out to (negative: nothing to ease from,
  // the next frame takes what the walls allow at once), last frame's head
  // (a teleport starts afresh) and whether the eye stands in the shown
  // neighbour arena.
  f32 eye_lift;
  f32 eye_reach = -1.0f;
  f32 eye_head[3];
  i32 eye_in_neighbour;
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

// Keeps the follow camera's eye in the open. The eye's box is swept from
// the hero's head toward the wanted eye through the walls of the current
// arena and of the shown neighbour and the boxes of their solid aliens,
// and stops at a connection into an arena that is not drawn. When that
// leaves the eye too near the head, the path climbs (behind the hero,
// never ahead of him) until it has room. The climb and the distance let
// out ease from frame to frame; only a path the walls cut short, or one
// that would put the eye at the hero's head, changes at once. `behind` is
// the horizontal direction behind the hero. True when the eye moved.
bool camera_collide(const f32 head[3], const f32 behind[2], f32 eye[3]);
// Where the eye stands, for the trace: the distance from the hero's head
// and whether his chest is in view, in front of the eye with no face of
// the drawn arenas between them.
f32 camera_eye_gap();
bool camera_sees_hero();

// Raises the screen-shake amount to at least `amount`.
void camera_shake(f32 amount);
