/*
 * Writes 2D pixels to whichever surface the constructor selected. The choice is made once, and the
 * writers then branch on wide to store either colour indices or 16-bit pixels. Rows are stepped in
 * bytes before the cast to u16, because pitch counts bytes; columns are stepped after it, in
 * pixels.
 */
#include "render/view_target.h"

#include <cstring>

#include "d3d/back_surface.h"
#include "render/screen_buffer.h"
#include "shell/program.h"

ViewTarget::ViewTarget() : base(nullptr), pitch(SCREEN_PITCH), wide(is_d3dgame()), owns_lock(false) {
  if (!wide) {
    base = ScreenBuffer;
    return;
  }
  // Read before the lock call, so that a lock someone else already holds is not released by this
  // destructor.
  owns_lock = !back_surface.locked;
  if (backsurface_lock(&base, &pitch) != DD_OK) {
    base = nullptr;
    owns_lock = false;
  }
}

ViewTarget::~ViewTarget() {
  if (owns_lock) backsurface_unlock();
}

void ViewTarget::put(int x, int y, u8 colour) const {
  if (wide) reinterpret_cast<u16*>(base + i64(y) * pitch)[x] = ColourLookup16[colour];
  else base[i64(y) * pitch + x] = colour;
}

void ViewTarget::fill(int x, int y, int n, u8 colour) const {
  if (n <= 0) return;
  if (!wide) {
    std::memset(base + i64(y) * pitch + x, colour, size_t(n));
    return;
  }
  u16* p = reinterpret_cast<u16*>(base + i64(y) * pitch) + x;
  const u16 v = ColourLookup16[colour];
  for (int i = 0; i < n; ++i) p[i] = v;
}

void ViewTarget::copy(int x, int y, int n, const u8* source) const {
  if (n <= 0) return;
  if (wide) convert_row16(reinterpret_cast<u16*>(base + i64(y) * pitch) + x, source, n);
  else std::memcpy(base + i64(y) * pitch + x, source, size_t(n));
}
