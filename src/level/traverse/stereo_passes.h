// The eye passes of a frame's view in the free fall, the stream, the event
// views and the air strike.
#pragma once

#include "level/traverse/camera.h"
#include "shell/run/stereo_view.h"

// Draws the view with `draw`: once with the stereo view off; with it on,
// for the left eye and then the right, the CameraBlock saved and moved to
// the left eye first, then put back and moved to the right eye, where it is
// left. stereo.eye names the eye of each pass.
template <class Draw>
void stereo_passes(Draw&& draw) {
  if (!stereo.view) {
    stereo.eye = 0;
    draw();
    return;
  }
  camera_save();
  for (const i32 eye : {-1, 1}) {
    if (eye > 0) camera_restore();
    camera_eye_offset(eye);
    stereo.eye = eye;
    draw();
  }
  stereo.eye = 0;
}

// The screen shift of the eye being drawn; 0 with one pass.
inline i32 stereo_shift() { return stereo.eye != 0 ? camera_follow.eye_screen_shift : 0; }
