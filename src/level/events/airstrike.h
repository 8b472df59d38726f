// The air strike: a short cut-scene with a frame loop of its own, run in the
// middle of a level frame. An attack craft plays its animation far above
// the level while the camera rides on two of its reference points; when the
// animation ends the camera is put back and the level goes on where it
// stopped. The special weapon starts it (and then launches the strike
// plane, airstrike_launch), and so does level event 51 of the scripts.
#pragma once

#include "shell/types.h"

struct Alien;

// airstrike_run kinds.
enum : i32 {
  AIRSTRIKE_WEAPON = 0,  // craft X_STRIKB with the level bank's animation
  AIRSTRIKE_EVENT = 1,   // craft X_STRIKD with the overlay's animation
};

// What the sequence calls outside level play, in one record so that a
// test can watch the calls; the game's routines unless changed.
struct AirstrikeServices {
  void (*pump_messages)();
  void (*mouse_update)();  // also reads the keyboard
  void (*display_clear)();
  void (*SndPauseEffects)();
  void (*SndResumeAll)();
  void (*pause_overlay)();
  void (*pause_overlay_end)();
  void (*screenshot)();
  void (*present_frame)();
  void (*present_fullscreen)(const u8* image);
  void (*frame_clock_step)();
};

extern AirstrikeServices airstrike_services;
// Back to the game's routines.
void airstrike_services_reset();

// Runs the whole sequence of that kind and returns when it is over.
void airstrike_run(i32 kind);
// 1 while the sequence's own frame loop runs.
extern i32 airstrike_running;
// The screen back from black in `steps` steps to the palette kept while it
// was black, and marked not black.
void fade_in_from_black(int steps);
// The CameraBlock of the cut-scene: from `eye` looking at `target`, the
// whole 600 x 360 view, world z up.
void airstrike_camera_set(const f32 eye[3], const f32 target[3]);

// Runs the air-strike cut-scene, then launches the strike plane at the point
// the sniper view aims at; the plane, or none when the level has no
// "X_STRIKE" type.
Alien* airstrike_launch();
