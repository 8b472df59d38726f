// Inside of the window-system stand-in: its windows, message queue and
// cursor, kept in one record so tests can inspect and reset it, and the
// entry points through which the host's raw input becomes messages.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "sys/win32.h"

struct Win32Window {
  bool alive;
  WNDPROC proc;
  HINSTANCE instance;
  DWORD style;
  DWORD ex_style;
  RECT rect;
  char title[32];
};

struct Win32Object {
  int kind;  // 1 icon, 2 cursor, 3 brush, 4 font, 5 device context
  int value;
};

constexpr int WIN32_MAX_CLASSES = 4;
constexpr int WIN32_MAX_WINDOWS = 4;
constexpr int WIN32_QUEUE_SIZE = 1024;

struct Win32State {
  struct WindowClass {
    bool used;
    char name[32];
    WNDCLASSA wc;
  };
  std::array<WindowClass, WIN32_MAX_CLASSES> classes;
  std::array<Win32Window, WIN32_MAX_WINDOWS> windows;
  // Posted messages, a ring; a full queue drops new messages. A message made
  // from mouse input carries the motion to apply to the cursor; its position
  // is the cursor's when the message is taken, as a real queue reports it.
  struct Queued {
    MSG msg;
    bool mouse_input;
    POINT motion;
  };
  std::array<Queued, WIN32_QUEUE_SIZE> queue;
  int queue_head;
  int queue_count;
  bool quit_posted;
  int quit_code;
  HWND focus;
  int cursor_count;  // display count of ShowCursor
  HCURSOR cursor;
  POINT cursor_pos;
  u32 buttons;  // MK_ bits of the mouse buttons held
  bool alt_held;
  int live_fonts;
  int live_dcs;
};

extern Win32State win32;

// Back to the state of a fresh process (tests).
void win32_reset();
// Messages waiting in the queue.
int win32_queue_length();
// The window input goes to: the focused window, else the first live one.
HWND win32_input_window();

// Raw input from the host, turned into the messages a real window would get.
void win32_key_input(u8 dik, bool down);
void win32_mouse_input(int dx, int dy, u32 buttons);
void win32_close_input();

// Libraries loaded at run time: shared objects opened by file name, or
// modules built into the program that tests register under a library's
// name (LoadLibraryA finds those first).
struct Win32ModuleExport {
  const char* name;
  FARPROC proc;
};

struct Win32Module {
  std::string name;  // the base name it was loaded by
  void* shared;      // the opened shared object; null for a built-in module
  std::span<const Win32ModuleExport> exports;
  int refs;
};

struct Win32Modules {
  struct BuiltIn {
    std::string name;
    std::vector<Win32ModuleExport> exports;
  };
  std::vector<BuiltIn> built_in;
  std::vector<Win32Module*> loaded;
  std::string debug_output;  // everything OutputDebugStringA was given
};

extern Win32Modules win32_modules;

void win32_module_register(const char* name, std::span<const Win32ModuleExport> exports);
// Unloads every module and forgets the built-in ones and the debug output.
void win32_modules_reset();
