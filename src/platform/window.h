// The game window: its class and procedure, the per-frame message pump, the
// mouse cursor and the start and end of the whole platform layer (window,
// display and palette).
#pragma once

#include "shell/types.h"
#include "sys/win32.h"

struct PlatformWindow {
  HWND window;
  HINSTANCE instance;
  i32 active;        // the window has the focus
  i32 WindowedMode;  // a window on the desktop instead of the full screen
  // Mouse motion and buttons the window procedure collects while the input
  // device does not own the mouse; the pointer layer reads and clears them.
  i32 mouse_dx;
  i32 mouse_dy;
  u32 mouse_buttons;  // bit 0 left, bit 1 right, bit 2 middle
};

extern PlatformWindow platform_window;

// Window, display and palette; 1 on success, 0 (after logging which step
// failed) on failure.
int platform_init(HINSTANCE instance, HINSTANCE previous, const char* command_line, int show);
// Releases the display objects and shows the cursor again.
void platform_shutdown();
int init_application(HINSTANCE instance);
int init_instance(HINSTANCE instance);
// Hides the cursor, leaving the display count at -1.
void cursor_hide();
void cursor_centre();
void request_quit();
LRESULT WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// True when the command line selects windowed mode: it begins with "debug",
// compared case-blind.
bool command_line_windowed(const char* command_line);
