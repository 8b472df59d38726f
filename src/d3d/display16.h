// The display of d3dgame: a 640 x 480 16-bit mode on the display driver it
// chooses, a primary surface made for 3D rendering, and the forms of the
// present routines that flip the back surface the view was drawn into
// (nothing is copied from the 8-bit ScreenBuffer). The display objects live
// in the platform's display record (platform/display.h), whose routines call
// these while d3dgame runs.
#pragma once

#include "shell/types.h"
#include "sys/ddraw.h"

// The display drivers the enumeration offered: the primary display driver
// (no GUID) and drivers with a GUID that have display hardware.
struct DisplayDriverRecord {
  GUID* guid_ptr;  // null: the primary display driver
  GUID guid;
  char description[128];
  char name[128];
};

struct DisplayDriverList {
  DisplayDriverRecord drivers[8];
  i32 count;
};

extern DisplayDriverList display_drivers;

// Enumeration callback: records the driver when there is room and it suits;
// always asks for more.
BOOL dd_enum_cb(GUID* guid, char* description, char* name, void* context);

namespace d3dgame {

// 1 on success, 0 after logging the failure.
int init_dd();
void dd_release();
// The view, drawn into the back surface at the view origin, comes on screen.
void present_frame();
// The same, clearing the strips the view left; the next frame is drawn at
// (x, y) and (previous_x, previous_y) is remembered as where it was.
void present_frame_at(int x, int y, int previous_x, int previous_y);
// A 640 x 480 8-bit picture into both pages.
void present_fullscreen(const u8* image);
// Both pages to colour 0.
void display_clear();

}  // namespace d3dgame
