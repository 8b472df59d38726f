// Window classes, windows, the message queue and the cursor.
#include <cstring>

#include "sys/host.h"
#include "sys/win32_state.h"

Win32State win32{};

namespace {

// The system's own objects (icons, cursors, brushes) live here; fonts and
// device contexts are counted so a test can see that each one is given back.
Win32Object application_icon{1, 0};
Win32Object arrow_cursor{2, 0};
Win32Object stock_objects[8] = {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}};

void copy_name(char* dst, size_t size, const char* src) {
  size_t n = 0;
  if (src)
    for (; n + 1 < size && src[n]; ++n) dst[n] = src[n];
  dst[n] = 0;
}

bool same_name(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b) {
    char ca = (*a >= 'a' && *a <= 'z') ? char(*a - 32) : *a;
    char cb = (*b >= 'a' && *b <= 'z') ? char(*b - 32) : *b;
    if (ca != cb) return false;
  }
  return *a == *b;
}

bool live(HWND w) {
  for (auto& slot : win32.windows)
    if (&slot == w) return slot.alive;
  return false;
}

// A full queue drops what comes next, except the window's close: that makes
// room by dropping the oldest message, so closing the window always ends the
// program, however much input piled up while it was not pumping.
void post(HWND window, UINT message, WPARAM wparam, LPARAM lparam, bool mouse_input = false, POINT motion = {}) {
  if (win32.queue_count == WIN32_QUEUE_SIZE) {
    if (message != WM_CLOSE) return;
    win32.queue_head = (win32.queue_head + 1) % WIN32_QUEUE_SIZE;
    --win32.queue_count;
  }
  int at = (win32.queue_head + win32.queue_count) % WIN32_QUEUE_SIZE;
  win32.queue[at] = Win32State::Queued{MSG{window, message, wparam, lparam, 0, win32.cursor_pos}, mouse_input, motion};
  ++win32.queue_count;
}

// A message as it is taken off the queue; mouse input moves the cursor now.
MSG taken(const Win32State::Queued& q, bool remove) {
  MSG m = q.msg;
  if (!q.mouse_input) return m;
  POINT at{win32.cursor_pos.x + q.motion.x, win32.cursor_pos.y + q.motion.y};
  if (remove) win32.cursor_pos = at;
  m.pt = at;
  m.lParam = MAKELPARAM(at.x, at.y);
  return m;
}

}  // namespace

void win32_reset() {
  win32 = Win32State{};
  win32_modules_reset();
}

int win32_queue_length() { return win32.queue_count; }

HWND win32_input_window() {
  if (live(win32.focus)) return win32.focus;
  for (auto& slot : win32.windows)
    if (slot.alive) return &slot;
  return nullptr;
}

u16 RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  if (host_fault(SysFault::register_class)) return 0;
  for (int i = 0; i < WIN32_MAX_CLASSES; ++i) {
    auto& c = win32.classes[i];
    if (c.used && same_name(c.name, wc->lpszClassName)) return 0;  // already registered
  }
  for (int i = 0; i < WIN32_MAX_CLASSES; ++i) {
    auto& c = win32.classes[i];
    if (c.used) continue;
    c.used = true;
    copy_name(c.name, sizeof c.name, wc->lpszClassName);
    c.wc = *wc;
    c.wc.lpszClassName = c.name;
    return u16(0xC000 + i);
  }
  return 0;
}

HWND CreateWindowExA(DWORD ex_style, const char* class_name, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE instance, void*) {
  if (host_fault(SysFault::create_window)) return nullptr;
  const WNDCLASSA* wc = nullptr;
  for (auto& c : win32.classes)
    if (c.used && same_name(c.name, class_name)) wc = &c.wc;
  if (!wc) return nullptr;
  for (auto& slot : win32.windows) {
    if (slot.alive) continue;
    slot = Win32Window{};
    slot.alive = true;
    slot.proc = wc->lpfnWndProc;
    slot.instance = instance;
    slot.style = style;
    slot.ex_style = ex_style;
    slot.rect = RECT{x, y, x + width, y + height};
    copy_name(slot.title, sizeof slot.title, title);
    slot.proc(&slot, WM_CREATE, 0, 0);
    return &slot;
  }
  return nullptr;
}

BOOL DestroyWindow(HWND window) {
  if (!live(window)) return FALSE;
  window->proc(window, WM_DESTROY, 0, 0);
  window->alive = false;
  if (win32.focus == window) win32.focus = nullptr;
  return TRUE;
}

BOOL IsWindow(HWND window) { return live(window) ? TRUE : FALSE; }

BOOL UpdateWindow(HWND window) { return live(window) ? TRUE : FALSE; }

HWND SetFocus(HWND window) {
  HWND previous = win32.focus;
  if (!live(window)) return previous;
  if (previous == window) return previous;
  if (live(previous)) previous->proc(previous, WM_KILLFOCUS, WPARAM(window), 0);
  win32.focus = window;
  window->proc(window, WM_SETFOCUS, WPARAM(previous), 0);
  return previous;
}

BOOL PeekMessageA(MSG* msg, HWND window, UINT, UINT, UINT remove) {
  host_input_pump();
  for (int i = 0; i < win32.queue_count; ++i) {
    int at = (win32.queue_head + i) % WIN32_QUEUE_SIZE;
    const Win32State::Queued& q = win32.queue[at];
    if (window && q.msg.hwnd != window) continue;
    *msg = taken(q, (remove & PM_REMOVE) != 0);
    if (remove & PM_REMOVE) {
      // Close the gap: later messages keep their order.
      for (int j = i; j > 0; --j)
        win32.queue[(win32.queue_head + j) % WIN32_QUEUE_SIZE] =
            win32.queue[(win32.queue_head + j - 1) % WIN32_QUEUE_SIZE];
      win32.queue_head = (win32.queue_head + 1) % WIN32_QUEUE_SIZE;
      --win32.queue_count;
    }
    return TRUE;
  }
  // WM_QUIT comes once the queue holds nothing else.
  if (win32.quit_posted) {
    *msg = MSG{nullptr, WM_QUIT, WPARAM(win32.quit_code), 0, 0, win32.cursor_pos};
    if (remove & PM_REMOVE) win32.quit_posted = false;
    return TRUE;
  }
  return FALSE;
}

BOOL GetMessageA(MSG* msg, HWND window, UINT first, UINT last) {
  while (!PeekMessageA(msg, window, first, last, PM_REMOVE)) Sleep(1);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  if (!live(window) || !point) return FALSE;
  point->x += window->rect.left;
  point->y += window->rect.top;
  return TRUE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !live(msg->hwnd)) return 0;
  return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!live(window)) return 0;
  return window->proc(window, message, wparam, lparam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (window && !live(window)) return FALSE;
  if (win32.queue_count == WIN32_QUEUE_SIZE) return FALSE;
  post(window, message, wparam, lparam);
  return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return 0;
  }
}

void PostQuitMessage(int exit_code) {
  win32.quit_posted = true;
  win32.quit_code = exit_code;
}

int ShowCursor(BOOL show) {
  win32.cursor_count += show ? 1 : -1;
  host_cursor_visible(win32.cursor_count >= 0);
  return win32.cursor_count;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = win32.cursor;
  win32.cursor = cursor;
  return previous;
}

HCURSOR GetCursor() { return win32.cursor; }

BOOL SetCursorPos(int x, int y) {
  win32.cursor_pos = POINT{x, y};
  return TRUE;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = win32.cursor_pos;
  return TRUE;
}

HICON LoadIconA(HINSTANCE, const char* name) { return name == IDI_APPLICATION ? &application_icon : nullptr; }
HCURSOR LoadCursorA(HINSTANCE, const char*) { return &arrow_cursor; }

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= 8) return nullptr;
  return &stock_objects[index];
}

// --- raw input from the host -------------------------------------------------

void win32_key_input(u8 dik, bool down) {
  HWND w = win32_input_window();
  bool alt_key = (dik & 0x7F) == 0x38;
  if (alt_key) win32.alt_held = down;
  if (!w) return;
  bool sys = win32.alt_held || alt_key;
  UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  post(w, message, 0, key_lparam(dik & 0x7F, (dik & 0x80) != 0, !down));
}

void win32_mouse_input(int dx, int dy, u32 buttons) {
  HWND w = win32_input_window();
  WPARAM held = (buttons & 1 ? WPARAM(MK_LBUTTON) : 0) | (buttons & 2 ? WPARAM(MK_RBUTTON) : 0) |
                (buttons & 4 ? WPARAM(MK_MBUTTON) : 0);
  if (!w) {
    win32.buttons = u32(held);
    return;
  }
  if (dx != 0 || dy != 0) post(w, WM_MOUSEMOVE, held, 0, true, POINT{dx, dy});
  struct Change {
    WPARAM bit;
    UINT down, up;
  } const changes[] = {{MK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP},
                       {MK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP},
                       {MK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP}};
  for (const Change& c : changes) {
    if ((win32.buttons & c.bit) == (held & c.bit)) continue;
    post(w, (held & c.bit) ? c.down : c.up, held, 0, true, POINT{0, 0});
  }
  win32.buttons = u32(held);
}

void win32_close_input() {
  HWND w = win32_input_window();
  if (w) post(w, WM_CLOSE, 0, 0);
}
