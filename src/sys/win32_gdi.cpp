// Painting, device contexts, device capabilities and fonts.
#include "sys/host.h"
#include "sys/win32_state.h"

namespace {
Win32Object screen_dc{5, 0};
Win32Object paint_dc{5, 1};
Win32Object font_objects[8];
}  // namespace

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (!IsWindow(window) || !paint) return nullptr;
  *paint = PAINTSTRUCT{&paint_dc, FALSE, window->rect};
  return &paint_dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }

HDC GetDC(HWND) {
  ++win32.live_dcs;
  return &screen_dc;
}

int ReleaseDC(HWND, HDC dc) {
  if (dc != &screen_dc || win32.live_dcs == 0) return 0;
  --win32.live_dcs;
  return 1;
}

int GetDeviceCaps(HDC dc, int index) {
  if (!dc) return 0;
  if (index == RASTERCAPS) return host_fault(SysFault::not_palettised) ? 0 : RC_PALETTE;
  return 0;
}

// Fonts are never drawn with by the stand-in; a created font is a counted
// handle.
HFONT CreateFontA(int height, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, const char*) {
  for (auto& f : font_objects) {
    if (f.kind != 0) continue;
    f = Win32Object{4, height};
    ++win32.live_fonts;
    return &f;
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  for (auto& f : font_objects) {
    if (&f != object || f.kind == 0) continue;
    f = Win32Object{};
    --win32.live_fonts;
    return TRUE;
  }
  return FALSE;
}

DWORD timeGetTime() { return host_clock_ms(); }

void Sleep(DWORD milliseconds) { host_sleep_ms(milliseconds); }
