/*
 * Converts an 8-bit picture once into a 16-bit surface, then copies that surface to the current
 * draw target as up to four rectangles. make_bg_surface fills the shared bg_surface record,
 * bg_surface_blit reads it and free_bg_surface empties it. A null surface pointer means there is
 * nothing to draw, so a blit before a successful make does nothing. The make needs
 * back_surface.dd2, so DirectDraw has to be up first.
 */
#include "d3d/bg_surface.h"

#include <cstring>

#include "d3d/back_surface.h"
#include "d3d/d3d_device.h"
#include "d3d/texture.h"
#include "platform/display.h"
#include "shell/files/config_record.h"
#include "shell/run/error_log.h"

BgSurfaceState bg_surface{};

namespace {

// The remainder in C++ keeps the sign of v, so a negative result needs size added: with size 600,
// -10 becomes 590 and 610 becomes 10.
int wrap(int v, int size) {
  v %= size;
  return v < 0 ? v + size : v;
}

}  // namespace

void free_bg_surface() {
  if (bg_surface.surface) bg_surface.surface->Release();
  bg_surface.surface = nullptr;
}

void make_bg_surface(const u8* picture) {
  BgSurfaceState& s = bg_surface;
  // Runs before the checks below, so a call with a null picture also drops the old surface.
  free_bg_surface();
  IDirectDraw2* dd = back_surface.dd2;
  if (!dd || !picture) return;
  // The texture palette packed for the display, with the brightness setting
  // that the rest of the picture has.
  pack_palette_display(256, d3d_textures.palette, s.palette16);
  s.brightness = config.Brightness;
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY;
  desc.dwWidth = BG_SURFACE_W;
  desc.dwHeight = BG_SURFACE_H;
  IDirectDrawSurface* surface = nullptr;
  const HRESULT made = dd->CreateSurface(&desc, &surface, nullptr);
  if (made != DD_OK || !surface) {
    d3d_log_failure("Error making bg surface", made);
    return;
  }
  DDSURFACEDESC locked{};
  locked.dwSize = sizeof locked;
  const HRESULT r = surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr);
  // The copy loop writes two bytes per pixel, 1200 bytes per row, so any other depth or a shorter
  // pitch would make it write outside the rows.
  if (r != DD_OK || !locked.lpSurface || locked.ddpfPixelFormat.dwRGBBitCount != 16 ||
      locked.lPitch < 2 * BG_SURFACE_W) {
    if (r == DD_OK) surface->Unlock(nullptr);
    error_log(d3d_error_name(r));  // a failed lock logs the result's name alone
    surface->Release();
    return;
  }
  for (int y = 0; y < BG_SURFACE_H; ++y) {
    const u8* in = picture + size_t(y) * BG_SURFACE_W;
    // Rows are stepped by the surface's own pitch, which may be larger than 1200 bytes.
    u8* out = static_cast<u8*>(locked.lpSurface) + size_t(y) * size_t(locked.lPitch);
    for (int x = 0; x < BG_SURFACE_W; ++x) std::memcpy(out + 2 * size_t(x), &s.palette16[in[x]], 2);
  }
  surface->Unlock(nullptr);
  s.surface = surface;
}

void bg_surface_blit(int x_offset, int y_offset) {
  IDirectDrawSurface* dest = display.target;
  if (!bg_surface.surface || !dest) return;
  const int bx = wrap(x_offset, BG_SURFACE_W), by = wrap(y_offset, BG_SURFACE_H);
  const int left = back_surface.view_origin[0], top = back_surface.view_origin[1];
  // Up to four pieces: the picture from (bx, by) to its corner, and what
  // wraps round to its left and top edges.
  const int widths[2] = {BG_SURFACE_W - bx, bx}, heights[2] = {BG_SURFACE_H - by, by};
  const int columns[2] = {bx, 0}, rows[2] = {by, 0};
  // The increments add the piece just handled before stepping the index. Offsets (100, 0) give
  // widths 500 and 100 and heights 360 and 0, so two pieces are drawn, at x 0 and x 500.
  for (int j = 0, y = 0; j < 2; y += heights[j++]) {
    for (int i = 0, x = 0; i < 2; x += widths[i++]) {
      if (widths[i] == 0 || heights[j] == 0) continue;
      RECT d{left + x, top + y, left + x + widths[i], top + y + heights[j]};
      RECT src{columns[i], rows[j], columns[i] + widths[i], rows[j] + heights[j]};
      const HRESULT r = dest->Blt(&d, bg_surface.surface, &src, DDBLT_WAIT, nullptr);
      if (r != DD_OK) {
        d3d_log_failure("Error blitting backdrop", r);
        return;
      }
    }
  }
}
