// The sniper view: the scope that the hero raises in place of walking. Hero
// control hands each frame to sniper_control while the view is up; the level
// frame runs sniper_view_frame (the fades into the view) before hero control
// and draws the scope with sniper_overlay_draw.
#pragma once

#include <array>
#include <span>

#include "render/rle_shape.h"
#include "shell/types.h"

extern i32 SniperView;
// The 640x480 scope picture shown full screen while the view is on.
extern u8* SniperFrameBuffer;
// The sniper picture while the traverse level shows the sniper view, else
// null (the screenshot then takes the view alone).
u8* sniper_frame_buffer();

// `hero_damp.sniper_state`
enum : i32 {
  SNIPER_OFF = 0,
  SNIPER_STARTING = 1,
  SNIPER_FADING_IN = 2,
  SNIPER_STEADY = 3,
};

constexpr int SNIPER_PICTURE_W = 640;
constexpr int SNIPER_PICTURE_H = 480;

struct SniperViewState {
  i32 faded_out;  // the screen was faded to black for the view
  f32 timer[2];   // the scope's shading timers, 1.0 when nothing is shaded
  // The scope pictures of the level's sprite bank: the full-screen frame
  // (copied, so the screenshot may write the view into it), the overlay
  // stream drawn over the view and the cross-hair.
  std::array<u8, SNIPER_PICTURE_W * SNIPER_PICTURE_H> frame;
  std::span<const u8> overlay;
  RleShape cross;
  bool has_cross;
};

extern SniperViewState sniper_view;

// One frame of the hero's control while the sniper view is up.
void sniper_control();
// The scope's zoom: its floor, the zoom axis and the ZOOM sound.
void sniper_zoom();

// The level frame's step into the view, before hero control: a view that
// has started fades to black and shows the scope frame; next frame it fades
// back in and is steady.
void sniper_view_frame();
// In the steady view: the cross-hair and the scope picture over the drawn
// view; counts the frames since the last special-weapon shot.
void sniper_overlay_draw();
// In the steady view, after the arenas are drawn: while the air strike
// holds a target, the scope's window is tinted red outside a clear circle
// that closes in on it. Its timers advance once a frame (not on the second
// eye of the stereo view).
void scope_shade();
// A game saved in the sniper view has been loaded: what starting the view
// set outside the saved records (the sniper projector, the effect blend
// tables, the shading timers) is set again, so the scope goes on as it was
// saved. A view saved as it was starting starts afresh on the next frame.
void sniper_view_reenter();
// A menu or overlay that interrupted play has closed: the scope frame is
// shown again and the breathing restarts.
void sniper_view_restore();
// Takes the scope pictures "SNIPERS1", "SNIPERS2" and "CROSS" from the
// current bank (the level's sprite bank). A missing or short picture stops
// the program through the bank's errors.
void sniper_pictures_load();
// Forgets the pictures (level end): the view then draws no scope.
void sniper_pictures_forget();
