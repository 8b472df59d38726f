// The stereo view: with it on, each frame of the 3D parts of play is drawn
// twice, once for each eye, the camera moved sideways between the passes.
// What advances once a frame inside the drawing (animations, the HUD's
// blink, the message line, the inventory icons) stays put on the second
// eye's pass.
#pragma once

#include "shell/types.h"

struct StereoState {
  i32 view;  // StereoView: two eye passes a frame
  i32 eye;   // the eye of the pass being drawn: -1 left, +1 right; 0 with one pass
};

extern StereoState stereo;

// The second eye's pass is being drawn.
inline bool stereo_second_eye() { return stereo.eye > 0; }
