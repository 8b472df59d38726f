#include "shell/run/screenshot.h"

#include <array>
#include <cstring>

#include "level/hero/sniper.h"
#include "render/gif.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "shell/program.h"

namespace {

constexpr const char* kPrefix = "vuda_";
// The sniper picture and where the view sits inside it.
constexpr int kSniperW = 640, kSniperH = 480;
constexpr int kViewX = 20, kViewY = 60;

}  // namespace

void screenshot() {
  if (is_d3dgame()) return;  // d3dgame takes no screenshots
  std::array<u8, 768> palette;
  palette_services.read(palette.data());
  bool written;
  if (u8* sniper = sniper_frame_buffer()) {
    for (int y = 0; y < SCREEN_H; ++y)
      std::memcpy(sniper + (kViewY + y) * kSniperW + kViewX, ScreenBuffer + y * SCREEN_PITCH, SCREEN_W);
    written = screenshot_next_name(kPrefix, kSniperW, kSniperH, palette, sniper);
  } else {
    written = screenshot_next_name(kPrefix, SCREEN_W, SCREEN_H, palette, ScreenBuffer);
  }
  // The flash tells the player the picture was taken; a failed write (logged)
  // shows none.
  if (written) palette_flash(10, 255, 255, 255);
}
