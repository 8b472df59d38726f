// Presentation of the 600x360 view on the 640x480 display, and the window's
// message pump.
#pragma once

#include "shell/types.h"
#include "sys/ddraw.h"

// The display objects of the 8-bit program.
struct DisplayState {
  IDirectDraw* dd;
  IDirectDrawSurface* primary;
  IDirectDrawSurface* back;    // null without page flipping
  IDirectDrawSurface* target;  // what the present routines draw into
  IDirectDrawPalette* palette;
  IDirectDrawClipper* clipper;  // windowed mode only
  i32 page_flipping;
  HFONT font;
};

// What the display reports of itself (read by the diagnostics page).
struct DisplayCaps {
  u32 video_memory;  // bytes
  i32 bank_switched;
};

extern DisplayState display;
extern DisplayCaps display_caps;

// Creates the display objects; 1 on success, 0 after logging the failure.
int init_dd();
// Releases every display object there is.
void dd_release();

// Copies the view into the display at (20, 60) and flips.
void present_frame();
// Presents the view at (x, y), clearing what it covered at the previous place.
void present_frame_at(int x, int y, int previous_x, int previous_y);
// Writes a 640x480 8-bit picture into both display pages.
void present_fullscreen(const u8* image);
// Clears both display pages to colour 0.
void display_clear();
// Dispatches at most 17 pending window messages; never waits.
void pump_messages();
// Milliseconds from the platform clock.
u32 clock_ms();
