#include "render/screen_buffer.h"

#include <cstring>

#include "render/raster_tables.h"
#include "shell/mem_pool.h"

u8* ScreenBuffer = nullptr;

namespace {
// The allocation (guard row, 360 view rows, guard row); kept in game memory
// for the whole run, so a second init reuses it.
u8* screen_allocation = nullptr;
}  // namespace

void screen_buffer_init() {
  if (!screen_allocation) screen_allocation = static_cast<u8*>(pool_game_alloc(SCREEN_PITCH * (SCREEN_H + 2)));
  std::memset(screen_allocation, 115, SCREEN_PITCH);
  std::memset(screen_allocation + SCREEN_PITCH * (SCREEN_H + 1), 101, SCREEN_PITCH);
  ScreenBuffer = screen_allocation + SCREEN_PITCH;
  RasterInit();
}

void screen_buffer_release() {
  if (!ScreenBuffer) return;
  ScreenBuffer = nullptr;
  screen_allocation = nullptr;
  RasterShutdown();
}

void clear_screen() {
  if (ScreenBuffer) std::memset(ScreenBuffer, 0, SCREEN_PITCH * SCREEN_H);
}

void clear_screen_16() {
  if (ScreenBuffer) std::memset(ScreenBuffer, 16, SCREEN_PITCH * SCREEN_H);
}
