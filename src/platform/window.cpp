// The game window, its procedure, the message pump and the cursor.
#include "platform/window.h"

#include <cstdio>

#include "d3d/d3d_device.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/palette.h"
#include "shell/run/error_log.h"
#include "shell/program.h"
#include "shell/shell_state.h"

PlatformWindow platform_window{};

namespace {

// Messages beyond this number wait in the queue for the next pump, so a flood of them cannot hold
// up the caller.
constexpr int kPumpLimit = 17;  // messages handled per pump
// The cursor is put back to this point after a mouse move, and WndProc measures motion from it, so
// both must use the same values.
constexpr int kCursorX = 320;
constexpr int kCursorY = 200;
const char kName[] = "ZUL";

// The mouse's button word from a mouse message: left, right and middle as
// bits 0, 1 and 2 (the message carries them among the modifier keys).
u32 button_word(WPARAM wparam) {
  return (wparam & MK_LBUTTON ? 1u : 0u) | (wparam & MK_RBUTTON ? 2u : 0u) | (wparam & MK_MBUTTON ? 4u : 0u);
}

// A start-up step that failed: logged by name, and said on standard error
// too, since outside development mode nothing else would tell why the
// program ended.
int start_failed(const char* message) {
  error_log(message);
  std::fprintf(stderr, "%s\n", message);
  return 0;
}

}  // namespace

bool command_line_windowed(const char* command_line) {
  const char word[] = "debug";
  if (!command_line) return false;
  // A shorter line fails at its terminating zero, so nothing past it is read. Only the first five
  // characters count: "DEBUG x" and "debugger" both match.
  for (int i = 0; i < 5; ++i) {
    char c = command_line[i];
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
    if (c != word[i]) return false;
  }
  return true;
}

int platform_init(HINSTANCE instance, HINSTANCE, const char* command_line, int) {
  // Set before init_instance, which picks the window styles from it.
  platform_window.WindowedMode = command_line_windowed(command_line) ? 1 : 0;
  if (!init_application(instance)) return start_failed("init_application failed");
  if (!init_instance(instance)) return start_failed("init_instance failed");
  if (!init_dd()) return start_failed("init_dd failed");
  if (!init_palette()) return start_failed("init_palette failed");
  if (is_d3dgame() && !d3d_startup()) return start_failed("D3D Init failed");
  display_clear();
  cursor_centre();
  return 1;
}

void platform_shutdown() {
  if (is_d3dgame()) d3d_shutdown();
  dd_release();
  // Raises the display count from the -1 left by cursor_hide to 0, where the cursor shows.
  ShowCursor(TRUE);
}

int init_application(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.style = 0;
  wc.lpfnWndProc = WndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  // With no class cursor, Windows has none to put back when the mouse moves over the window.
  wc.hCursor = nullptr;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = kName;
  return RegisterClassA(&wc) != 0;
}

int init_instance(HINSTANCE instance) {
  platform_window.instance = instance;
  bool windowed = platform_window.WindowedMode != 0;
  HWND w = CreateWindowExA(windowed ? WS_EX_APPWINDOW : WS_EX_TOPMOST, kName, kName,
                           windowed ? WS_POPUP | WS_VISIBLE | WS_SYSMENU : WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                           nullptr, nullptr, instance, nullptr);
  if (!w) return 0;
  UpdateWindow(w);
  SetFocus(w);
  cursor_hide();
  platform_window.window = w;
  return 1;
}

void cursor_hide() {
  int count;
  do {
    // ShowCursor returns the new count, and the cursor is hidden below 0. From 0 one call gives
    // -1; from -1 it gives -2 and the line after the loop restores -1, so repeated calls do not
    // drift.
    count = ShowCursor(FALSE);
  } while (count >= 0);
  if (count < -1) ShowCursor(TRUE);
  if (GetCursor()) SetCursor(nullptr);
}

void cursor_centre() { SetCursorPos(kCursorX, kCursorY); }

void request_quit() {
  PostQuitMessage(0);
  // pump_messages does not look for WM_QUIT, so this flag is what records the request.
  shell.quit_requested = 1;
}

void pump_messages() {
  MSG msg;
  for (int i = 0; i < kPumpLimit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  cursor_hide();
}

// The value wraps to 0 after about 49.7 days; unsigned differences stay right across the wrap.
u32 clock_ms() { return timeGetTime(); }

LRESULT WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      request_quit();
      return 0;
    case WM_ACTIVATE:
      return 0;
    case WM_SETFOCUS:
      platform_window.active = 1;
      return 0;
    case WM_KILLFOCUS:
      platform_window.active = 0;
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // The empty paint pair marks the window as valid; otherwise Windows would keep sending
      // WM_PAINT.
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 1;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_ACTIVATEAPP:
      platform_window.active = i32(wparam);
      return 0;
    case WM_SETCURSOR:
      SetCursor(nullptr);
      return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Once the input device owns the keyboard these messages are ignored, so a key is not
      // counted twice.
      if (!input_devices.keyboard_acquired) {
        u32 bits = u32(lparam);
        bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        // Bits 16 to 23 hold the scan code and bit 24 marks an extended key: right Ctrl arrives as
        // 0x1D with 1.
        key_event(down ? 1 : 0, int((bits >> 16) & 0xFF), int((bits >> 24) & 1));
      }
      return 0;
    case WM_SYSCOMMAND:
      // Kept from DefWindowProcA, so system commands such as the screen saver or the window menu
      // have no effect.
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (!input_devices.mouse_acquired) {
        // The frameless window sits at 0, 0, so client and screen coordinates agree. A move to
        // (330, 195) adds 10 and -5; the message caused by recentring adds 0.
        platform_window.mouse_dx += GET_X_LPARAM(lparam) - kCursorX;
        platform_window.mouse_dy += GET_Y_LPARAM(lparam) - kCursorY;
        cursor_centre();
        platform_window.mouse_buttons = button_word(wparam);
      }
      return 0;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}
