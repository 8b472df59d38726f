// Presentation of the 600x360 view on the 640x480 display, and the window's
// message pump.
#pragma once

#include "shell/types.h"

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
