#include "render/palette_fx.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/display.h"
#include "platform/palette.h"
#include "shell/run/frame_clock.h"
#include "shell/program.h"

u8 system_palette[768] = {};

PaletteServices palette_services = {palette_set,   palette_store,         palette_read, wait_vblank,
                                    display_clear, frame_clock_step_menu, clock_ms};

namespace {

using Palette = std::array<u8, 768>;

void send(const u8* rgb) { palette_services.set(0, 256, rgb); }

// One fade step: send and take a clock step.
void send_step(const Palette& p) {
  send(p.data());
  palette_services.clock_step();
}

Palette read_current() {
  Palette p{};
  palette_services.read(p.data());
  return p;
}

// Applies `step` (component number, value -> new value) to every component,
// sending the palette and taking a clock step after each pass that changed
// something; ends at the first pass that changes nothing.
template <class Step>
void step_until_still(Palette& p, Step step) {
  for (;;) {
    bool changed = false;
    for (int i = 0; i < 768; ++i) {
      u8 v = step(i, p[i]);
      changed |= v != p[i];
      p[i] = v;
    }
    if (!changed) return;
    send_step(p);
  }
}

int step_size(int n) { return 255 / std::max(n, 1) + 1; }

// trunc(f * 256.0), held to 0..256 (also for a NaN).
int blend_weight(f32 f) {
  double x = f64(f) * 256.0;
  if (!(x > 0.0)) return 0;
  if (x >= 256.0) return 256;
  return static_cast<int>(x);
}

}  // namespace

void palette_services_reset() {
  palette_services = {palette_set, palette_store, palette_read, wait_vblank, display_clear, frame_clock_step_menu,
                      clock_ms};
}

void palette_set_black() { send(BlackPalette); }

void palette_set_upper(PaletteBytes palette) {
  Palette p;
  std::memcpy(p.data(), BlackPalette, 192);
  std::memcpy(p.data() + 192, palette.data() + 192, 768 - 192);
  send(p.data());
}

void palette_flash(int n, u8 r, u8 g, u8 b) {
  Palette saved = read_current();
  Palette flash;
  for (int i = 0; i < 768; i += 3) {
    flash[i] = r;
    flash[i + 1] = g;
    flash[i + 2] = b;
  }
  send(flash.data());
  const u32 wait = u32(std::max(n, 0)) * 1000 / 30;
  const u32 start = palette_services.clock_ms();
  while (palette_services.clock_ms() - start < wait) {
  }
  send(saved.data());
}

void palette_blend_to_rgb_into(f32 f, PaletteBytes source, u8 r, u8 g, u8 b, PaletteOut out) {
  const int w = blend_weight(f);
  const u8 colour[3] = {r, g, b};
  for (int i = 0; i < 768; ++i) out[i] = u8((source[i] * w + colour[i % 3] * (256 - w)) >> 8);
}

void palette_blend_to_rgb(f32 f, PaletteBytes source, u8 r, u8 g, u8 b) {
  Palette p;
  palette_blend_to_rgb_into(f, source, r, g, b, p);
  send(p.data());
}

void palette_blend_two(f32 f, PaletteBytes a, PaletteBytes b, PaletteOut out) {
  const int w = blend_weight(f);
  for (int i = 0; i < 768; ++i) out[i] = u8((a[i] * (256 - w) + b[i] * w) >> 8);
}

void fade_to_black(int n, PaletteBytes palette) {
  if (is_d3dgame()) return;  // its colours are a 16-bit lookup: no fades
  const int s = step_size(n);
  Palette p;
  std::copy(palette.begin(), palette.end(), p.begin());
  // Components at or below the step (zeros included) are counted each step;
  // the fade ends after the first step that counts 200 of them.
  for (int counted = 0; counted < 200;) {
    counted = 0;
    for (u8& c : p) {
      if (c <= s) {
        c = 0;
        ++counted;
      } else {
        c = u8(c - s);
      }
    }
    send_step(p);
  }
  const Palette black{};
  send(black.data());
}

void fade_from_black(int n, PaletteBytes target) {
  // d3dgame's colours are a 16-bit lookup: no steps, but the target is set,
  // so that a screen that fade_current_to_black left black shows again.
  if (is_d3dgame()) {
    send(target.data());
    return;
  }
  const int s = step_size(n);
  Palette p{};
  for (int counted = 0; counted < 140;) {
    counted = 0;
    for (int i = 0; i < 768; ++i) {
      if (p[i] + s >= target[i]) {
        p[i] = target[i];
        ++counted;
      } else {
        p[i] = u8(p[i] + s);
      }
    }
    send_step(p);
  }
  send(target.data());
}

void fade_current_to_black(int n) {
  const int s = step_size(n);
  const Palette start = read_current();
  Palette p = start;
  step_until_still(p, [s](int, u8 c) { return c <= s ? u8(0) : u8(c - s); });
  palette_services.store(0, 256, start.data());
}

void palette_whiteout(int n) {
  const int s = step_size(n);
  const Palette start = read_current();
  Palette p = start;
  step_until_still(p, [s](int, u8 c) { return u8(std::min(c + s, 255)); });
  step_until_still(p, [&](int i, u8 c) { return u8(std::max(c - s, int(start[i]))); });
  send(start.data());
}

void palette_strobe(int n, int m) {
  const Palette saved = read_current();
  Palette white, black{};
  white.fill(255);
  for (int i = 0; i < n; ++i) {
    for (const Palette* p : {&white, &black}) {
      palette_services.wait_vblank();
      send(p->data());
      for (int k = 0; k < m; ++k) palette_services.clock_step();
    }
  }
  palette_services.display_clear();
  send(saved.data());
}
