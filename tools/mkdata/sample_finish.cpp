// The finish sequence's files of the sample data: the animation
// MISC\FLIC\ZULEND.FLC and its sound bank MISC\FINISH.BNI.
//
// The animation: a night over a plain. The great ship crosses the sky, drops
// its bomb (frame 129), a fighter streaks past (133), the bomb bursts on the
// ground (186, a second blast at 194 and 196) and the fireball swells while
// the game's white flash (210 to 259) covers it; then a glowing crater under
// the smoke. Each frame changes only a few small areas, so the word deltas
// stay short.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "mkdata/flic_writer.h"
#include "mkdata/picture_art.h"
#include "mkdata/sample_data.h"

namespace mkdata {

namespace {

constexpr int kW = 600, kH = 360, kHorizon = 250;
constexpr u32 kFrameMs = 33;
constexpr double kPi = std::numbers::pi;
// Where the bomb falls and bursts.
constexpr double kBlastX = 330.0, kBlastY = 300.0;
constexpr int kDropFrame = 129, kFlybyFrame = 133, kBurstFrame = 186;

// Night sky (64..127), grey hull (128..191), dark ground (192..223) and fire
// (224..244, white-yellow down to deep red).
const PictureTheme kTheme = {{2, 3, 14}, {40, 22, 60}, {200, 204, 214}, {30, 32, 40},
                             {40, 46, 30}, {6, 8, 6},  {255, 250, 200}, {90, 10, 0}};

int fire(double t, int x, int y) { return ramp(PICTURE_ACCENT, PICTURE_ACCENT_COLOURS, t, x, y); }

void fill_disc(Picture& p, double cx, double cy, double r, int (*colour)(double, int, int)) {
  for (int y = int(cy - r); y <= int(cy + r); ++y)
    for (int x = int(cx - r); x <= int(cx + r); ++x) {
      const double d = std::hypot(x - cx, y - cy) / std::max(r, 1.0);
      if (d <= 1.0) p.put(x, y, colour(d, x, y));
    }
}

Picture background() {
  Picture p(kW, kH);
  sky(p, kHorizon);
  stars(p, kHorizon, 0x5eed, 160);
  for (int y = kHorizon; y < kH; ++y)
    for (int x = 0; x < kW; ++x) p.put(x, y, ramp(192, 32, 1.0 - double(y - kHorizon) / (kH - kHorizon), x, y));
  return p;
}

// The great ship: a long hull with a lit ridge and a row of windows.
void ship(Picture& p, double cx, double cy) {
  for (int y = -14; y <= 14; ++y)
    for (int x = -90; x <= 90; ++x) {
      const double e = double(x * x) / (90.0 * 90.0) + double(y * y) / (14.0 * 14.0);
      if (e > 1.0) continue;
      const int px = int(cx) + x, py = int(cy) + y;
      const bool window = y == 2 && (x + 90) % 12 < 3 && std::abs(x) < 70;
      p.put(px, py, window ? 226 : ramp(128, 64, 0.15 + 0.85 * (y + 14) / 28.0, px, py));
    }
}

void bomb(Picture& p, double x, double y) {
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -2; dx <= 2; ++dx) p.put(int(x) + dx, int(y) + dy, dy < -2 ? 232 : 150);
}

// The fighter: a small dart with an engine trail behind it.
void fighter(Picture& p, double x, double y) {
  for (int k = 0; k < 18; ++k)
    for (int w = -(18 - k) / 4; w <= (18 - k) / 4; ++w) p.put(int(x) - k, int(y) + w, 140 + k);
  for (int k = 18; k < 70; ++k) p.put(int(x) - k, int(y), fire(double(k - 18) / 52.0, int(x) - k, int(y)));
}

// A blast `age` frames old, swelling to `size`.
void blast(Picture& p, double cx, double cy, int age, double size) {
  const double r = size * (1.0 - std::exp(-age / 8.0));
  fill_disc(p, cx, cy, r, [](double d, int x, int y) { return fire(d * d, x, y); });
}

// The crater after the flash: embers that dim and a column of smoke.
void aftermath(Picture& p, int age) {
  const double glow = std::max(0.0, 1.0 - age / 60.0);
  for (int x = -60; x <= 60; ++x)
    for (int y = -6; y <= 6; ++y) {
      if (x * x / 3600.0 + y * y / 36.0 > 1.0) continue;
      const int px = int(kBlastX) + x, py = int(kBlastY) + y;
      p.put(px, py, fire(0.45 + 0.55 * (1.0 - glow) + 0.2 * std::fabs(x) / 60.0, px, py));
    }
  for (int k = 0; k < 10; ++k) {
    const double rise = age * 1.2 + k * 14.0;
    const double cx = kBlastX + 10.0 * std::sin(k * 1.7 + age * 0.05);
    fill_disc(p, cx, kBlastY - rise, 10.0 + k * 1.5, [](double d, int x, int y) { return ramp(160, 32, 0.5 + 0.5 * d, x, y); });
  }
}

std::vector<u8> frame_picture(const Picture& back, int i) {
  Picture p = back;
  // The ship crosses from the left, slowing over the target.
  const double ship_x = -100.0 + 430.0 * (1.0 - std::exp(-i / 70.0));
  if (i < 200) ship(p, ship_x, 80.0);
  if (i >= kDropFrame && i < kBurstFrame) {
    const double t = double(i - kDropFrame) / (kBurstFrame - kDropFrame);
    bomb(p, kBlastX + (1.0 - t) * 6.0, 96.0 + t * t * (kBlastY - 96.0));
  }
  if (i >= kFlybyFrame && i < kFlybyFrame + 30) fighter(p, -40.0 + (i - kFlybyFrame) * 24.0, 150.0 + (i - kFlybyFrame) * 1.5);
  if (i >= kBurstFrame && i < 262) {
    blast(p, kBlastX, kBlastY, i - kBurstFrame, 70.0);
    if (i >= 194) blast(p, kBlastX - 40.0, kBlastY - 20.0, i - 194, 55.0);
    if (i >= 196) blast(p, kBlastX + 45.0, kBlastY - 10.0, i - 196, 60.0);
  }
  if (i >= 262) aftermath(p, i - 262);
  return std::move(p.px);
}

// Sounds: 8-bit mono at 11025 Hz, made from tones and filtered noise of the
// game's own generator, so every byte is the same on every machine.
constexpr WaveFormat kSound{8, 1, 11025};
constexpr double kRate = 11025.0;

i16 clip(double v) { return i16(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)); }

// Noise through a one-pole low-pass of strength `smooth` (0..1), with an
// envelope and a pitch-swept tone mixed in: freq(t) Hz at level tone_level.
template <class Envelope, class Freq>
std::vector<i16> noise_sound(int ms, double smooth, Envelope env, Freq freq, double tone_level, u32 seed) {
  const int n = int(kRate * ms / 1000.0);
  std::vector<i16> out(static_cast<size_t>(n));
  Lcg r{seed};
  double low = 0.0, phase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = i / kRate;
    const double white = r.next(32768) / 16384.0 - 1.0;
    low = low * smooth + white * (1.0 - smooth);
    phase += 2.0 * kPi * freq(t) / kRate;
    out[size_t(i)] = clip(env(t) * ((1.0 - tone_level) * low * 2.5 + tone_level * std::sin(phase)));
  }
  return out;
}

}  // namespace

Bytes sample_finish_animation(int frames) {
  const Picture back = background();
  std::vector<FlicFrame> out;
  out.reserve(size_t(frames));
  for (int i = 0; i < frames; ++i) out.push_back({frame_picture(back, i), std::nullopt});
  out[0].palette = picture_palette(kTheme);
  return write_flic(FlicKind::flc, kW, kH, kFrameMs, out);
}

std::vector<NamedItem> sample_finish_bank() {
  auto wave = [](const std::vector<i16>& s) { return wave_image(kSound, pcm8_bytes(s)); };
  std::vector<NamedItem> items;
  items.push_back({"EXPLODE1", wave(noise_sound(
                                   700, 0.85, [](double t) { return std::exp(-t * 5.0); },
                                   [](double t) { return 90.0 - 40.0 * t; }, 0.3, 11))});
  items.push_back({"DROP", wave(noise_sound(
                               1000, 0.0, [](double t) { return 0.6 * std::min(1.0, t * 20.0); },
                               [](double t) { return 1500.0 - 1100.0 * t; }, 1.0, 12))});
  items.push_back({"FLYBY", wave(noise_sound(
                                1300, 0.6, [](double t) { return std::exp(-std::pow((t - 0.5) * 4.0, 2.0)); },
                                [](double t) { return t < 0.5 ? 620.0 : 460.0; }, 0.35, 13))});
  items.push_back({"ENDEXP", wave(noise_sound(
                                 2400, 0.95, [](double t) { return std::min(1.0, t * 40.0) * std::exp(-t * 1.4); },
                                 [](double t) { return 45.0 - 10.0 * t; }, 0.35, 14))});
  items.push_back({"DOGSHIP", wave(noise_sound(
                                  6500, 0.9, [](double t) { return 0.5 * std::min(1.0, t * 2.0); },
                                  [](double t) { return 55.0 + 3.0 * std::sin(t * 5.0); }, 0.6, 15))});
  return items;
}

}  // namespace mkdata
