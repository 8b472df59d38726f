// The slide state: the hero rides down slopes under his own momentum,
// steered by the smoothed surface normal, pushing on or braking, with the
// slide sounds.
#pragma once

#include "shell/types.h"

struct SndSample;

// The two slide samples, looked up when a slide first needs them and
// forgotten when it ends.
struct HeroSlideSounds {
  SndSample* slide;  // "BUTSLIDE"
  SndSample* brake;  // "BUTBRAKE"
  i32 looked_up;
};

extern HeroSlideSounds hero_slide_sounds;

// Starts a slide unless one is on (the script command does this).
void hero_slide_start();
// Pushes the slide velocity by a slope.
void hero_slide_speed(f32 sx, f32 sy);
// One frame of the slide; with no slide on it only stops and forgets the
// slide sounds.
void hero_slide();
