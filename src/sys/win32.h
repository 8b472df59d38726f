// The stand-in for the window-system calls the game makes: a window class
// and window, one message queue with the messages the window procedure
// handles, the cursor, the few device-context calls, the millisecond clock
// and Sleep. Only the calls and values the game uses exist; the numbers are
// this stand-in's own.
#pragma once

#include <cstdint>

#include "shell/types.h"

using BOOL = i32;
using UINT = u32;
using DWORD = u32;
using LONG = i32;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HRESULT = i32;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// The object does not offer the interface asked for.
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80000004u);

struct Win32Window;
struct Win32Object;  // GDI and user objects: icons, brushes, cursors, fonts, device contexts
using HWND = Win32Window*;
using HINSTANCE = void*;
using HICON = Win32Object*;
using HCURSOR = Win32Object*;
using HBRUSH = Win32Object*;
using HFONT = Win32Object*;
using HDC = Win32Object*;
using HGDIOBJ = Win32Object*;
using HMENU = void*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// An interface or device identifier.
struct GUID {
  u32 data1;
  u16 data2, data3;
  u8 data4[8];
  friend bool operator==(const GUID&, const GUID&) = default;
};

struct POINT {
  LONG x, y;
};
struct RECT {
  LONG left, top, right, bottom;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
};

// Messages.
enum : UINT {
  WM_NULL = 0x0000,
  WM_CREATE = 0x0001,
  WM_DESTROY = 0x0002,
  WM_ACTIVATE = 0x0006,
  WM_SETFOCUS = 0x0007,
  WM_KILLFOCUS = 0x0008,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_ERASEBKGND = 0x0014,
  WM_ACTIVATEAPP = 0x001C,
  WM_SETCURSOR = 0x0020,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_SYSKEYDOWN = 0x0104,
  WM_SYSKEYUP = 0x0105,
  WM_SYSCOMMAND = 0x0112,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_USER = 0x0400,
};

// Button and modifier bits of the mouse messages' wParam.
enum : WPARAM {
  MK_LBUTTON = 0x0001,
  MK_RBUTTON = 0x0002,
  MK_SHIFT = 0x0004,
  MK_CONTROL = 0x0008,
  MK_MBUTTON = 0x0010,
};

enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1 };

// Window styles.
enum : DWORD {
  WS_POPUP = 0x80000000u,
  WS_VISIBLE = 0x10000000u,
  WS_SYSMENU = 0x00080000u,
  WS_EX_TOPMOST = 0x00000008u,
  WS_EX_APPWINDOW = 0x00040000u,
};

// Resources of the system.
inline const char* const IDI_APPLICATION = "application";
enum : int { BLACK_BRUSH = 4 };

// Device capabilities.
enum : int { RASTERCAPS = 38 };
enum : int { RC_PALETTE = 0x0100 };

enum : int { FW_NORMAL = 400 };
enum : DWORD { DEFAULT_CHARSET = 1, OUT_DEFAULT_PRECIS = 0, CLIP_DEFAULT_PRECIS = 0, DEFAULT_QUALITY = 0 };
enum : DWORD { VARIABLE_PITCH = 2, FF_DONTCARE = 0 };

// lParam of a key message: bits 16-23 the scan code, bit 24 the extended flag.
constexpr LPARAM key_lparam(u32 scan, bool extended, bool up) {
  u32 v = 1u | ((scan & 0xFF) << 16) | (extended ? 1u << 24 : 0u) | (up ? (1u << 30) | (1u << 31) : 0u);
  return LPARAM(i32(v));
}
constexpr LPARAM MAKELPARAM(int low, int high) { return LPARAM(i32(u32(u16(low)) | (u32(u16(high)) << 16))); }
constexpr int GET_X_LPARAM(LPARAM l) { return i16(u16(u32(l) & 0xFFFF)); }
constexpr int GET_Y_LPARAM(LPARAM l) { return i16(u16((u32(l) >> 16) & 0xFFFF)); }

// Window class and window.
u16 RegisterClassA(const WNDCLASSA* window_class);
HWND CreateWindowExA(DWORD ex_style, const char* class_name, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);
BOOL UpdateWindow(HWND window);
HWND SetFocus(HWND window);
BOOL IsWindow(HWND window);

// Messages.
BOOL PeekMessageA(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exit_code);

// Cursor.
int ShowCursor(BOOL show);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* point);
HICON LoadIconA(HINSTANCE instance, const char* name);
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);

// Painting and the device context.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
int GetDeviceCaps(HDC dc, int index);
HGDIOBJ GetStockObject(int index);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, const char* face);
BOOL DeleteObject(HGDIOBJ object);

// Takes the next message, waiting for one; FALSE for WM_QUIT.
BOOL GetMessageA(MSG* msg, HWND window, UINT first, UINT last);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL OffsetRect(RECT* rect, int dx, int dy);

// Time.
DWORD timeGetTime();
void Sleep(DWORD milliseconds);

// Libraries loaded at run time. A module handle of 32 or less means failure.
struct Win32Module;
using HMODULE = Win32Module*;
using FARPROC = void (*)();
HMODULE GetModuleHandleA(const char* name);
HMODULE LoadLibraryA(const char* name);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
// Text for a debugger (kept for tests: sys/win32_state.h).
void OutputDebugStringA(const char* text);
BOOL DeleteFileA(const char* name);
