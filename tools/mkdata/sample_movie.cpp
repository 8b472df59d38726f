// The closing movie of the sample data: a sun rising over a scrolling
// chequered plain under a graded sky and a comet crossing it, with a
// swelling chord as its sound track.
#include <algorithm>
#include <cmath>

#include "mkdata/mve_writer.h"
#include "mkdata/sample_data.h"

namespace mkdata {

namespace {

constexpr u32 kRate = 22050;
constexpr u32 kPeriodUs = 66667;  // 67 ms frames
constexpr int kSoundLead = 2;     // frames of sound written ahead of the pictures
constexpr int SKY = 10;           // the first colour of the sky

// Colours (six bits each): 10..63 sky, 64..127 sun, 128..191 plain,
// 192..245 greys, and the static colours in 0..9 and 246..255.
Palette movie_palette() {
  Palette p{};
  auto set = [&](int i, f64 r, f64 g, f64 b) {
    p[3 * i] = u8(std::clamp(r, 0.0, 63.0));
    p[3 * i + 1] = u8(std::clamp(g, 0.0, 63.0));
    p[3 * i + 2] = u8(std::clamp(b, 0.0, 63.0));
  };
  for (int i = SKY; i < 64; ++i) {
    const f64 t = (i - SKY) / f64(63 - SKY);  // top of the sky to the horizon
    set(i, 4 + 56 * t * t, 2 + 26 * t * t * t, 18 + 18 * t - 24 * t * t);
  }
  for (int i = 0; i < 64; ++i) {
    const f64 t = i / 63.0;  // rim to centre
    set(64 + i, 50 + 13 * t, 22 + 41 * t, 4 + 50 * t * t);
  }
  for (int i = 0; i < 64; ++i) {
    const f64 t = i / 63.0;  // far to near
    const bool light = i >= 32;
    const f64 k = light ? (t - 0.5) * 2 : t * 2;
    set(128 + i, light ? 10 + 20 * k : 3 + 8 * k, light ? 20 + 26 * k : 8 + 14 * k, light ? 14 + 10 * k : 10 + 8 * k);
  }
  for (int i = 0; i < 64; ++i) set(192 + i, i, i, i);
  Palette fixed{};
  put_static_colours(fixed);
  for (int i = 0; i < 768; ++i)
    if (i < 30 || i >= 246 * 3) p[size_t(i)] = u8(fixed[size_t(i)] >> 2);
  return p;
}

void draw_frame(int k, int width, int height, std::vector<u8>& px) {
  const int horizon = height * 7 / 10;
  for (int y = 0; y < horizon; ++y) {
    const u8 c = u8(std::min(63, SKY + (y / 4) * 4 * (64 - SKY) / horizon));
    std::fill(px.begin() + y * width, px.begin() + (y + 1) * width, c);
  }
  // The sun rises a pixel a frame, cut by the horizon.
  const int sx = width * 2 / 3, sy = horizon + 20 - k, radius = 26;
  for (int y = std::max(0, sy - radius); y < std::min(horizon, sy + radius + 1); ++y)
    for (int x = sx - radius; x <= sx + radius; ++x) {
      const int d2 = (x - sx) * (x - sx) + (y - sy) * (y - sy);
      if (x < 0 || x >= width || d2 > radius * radius) continue;
      px[y * width + x] = u8(64 + 63 - std::min(63, d2 * 63 / (radius * radius)));
    }
  // The plain: a chequer whose squares grow toward the viewer and scroll
  // sideways two pixels a frame.
  for (int y = horizon; y < height; ++y) {
    const int depth = y - horizon;
    const int row_band = (depth / (4 + depth / 6)) & 1;
    const int square = 8 + depth / 2;
    const u8 shade = u8(std::min(31, depth * 31 / (height - horizon)));
    for (int x = 0; x < width; ++x) {
      const int column = ((x + 2 * k + 4096) / square) & 1;
      px[y * width + x] = u8(128 + ((column ^ row_band) ? 32 : 0) + shade);
    }
  }
  // A comet crossing the sky with a short tail.
  const int cx = 10 + 5 * k, cy = 20 + k;
  for (int t = 0; t < 5; ++t)
    for (int y = cy - 1; y <= cy + 1; ++y)
      for (int x = cx - 3 * t - 1; x <= cx - 3 * t + 1; ++x)
        if (x >= 0 && x < width && y >= 0 && y < horizon) px[y * width + x] = u8(255 - 10 * t);
}

// The sound track: a chord of three tones swelling and fading.
std::vector<i16> movie_sound(u32 samples) {
  std::vector<i16> out(samples);
  const f64 tau = 6.283185307179586;
  for (u32 i = 0; i < samples; ++i) {
    const f64 t = f64(i) / kRate;
    const f64 frac = f64(i) / samples;
    const f64 envelope = std::sin(frac * tau / 2) * (0.8 + 0.2 * std::sin(t * tau * 3));
    const f64 v = std::sin(t * tau * 110.0) + 0.6 * std::sin(t * tau * 164.8) + 0.4 * std::sin(t * tau * 220.0) +
                  0.15 * std::sin(t * tau * 440.0 + std::sin(t * tau * 2));
    out[i] = i16(std::lround(9000.0 * envelope * v));
  }
  return out;
}

// Sample index at which frame k's sound starts.
u32 sound_start(int k) { return u32(u64(k) * kRate * kPeriodUs / 1000000); }

}  // namespace

Bytes sample_movie(int frames) {
  const int wb = 40, hb = 25, width = wb * 8, height = hb * 8;
  const Palette palette = movie_palette();
  const std::vector<i16> sound = movie_sound(sound_start(frames));
  MveFile f;
  f.op(MVE_TIMER, 0, mve_timer_data(kPeriodUs, 1));
  f.op(MVE_SOUND_SETUP, 1, mve_sound_setup_data(2 | 4, kRate, 16384));
  f.op(MVE_VIDEO_SETUP, 0, mve_video_setup_data(0, wb, hb));
  f.end_chunk();
  MveBlockEncoder encoder(wb, hb);
  std::vector<u8> px(size_t(width) * height);
  auto sound_op = [&](int k) {
    const u32 a = sound_start(k), b = sound_start(k + 1);
    const Bytes coded = mve_compress_sound(std::span(sound).subspan(a, b - a), false);
    f.op(MVE_SOUND, 0, mve_sound_data(u16(k), 1, u16(2 * (b - a)), coded));
  };
  for (int k = 0; k < frames; ++k) {
    if (k == 0)
      for (int j = 0; j <= kSoundLead && j < frames; ++j) sound_op(j);
    else if (k + kSoundLead < frames)
      sound_op(k + kSoundLead);
    // The palette goes with the first frame.
    if (k == 0) f.op(MVE_PALETTE, 0, mve_palette_data(0, palette));
    draw_frame(k, width, height, px);
    const MveBlockEncoder::Frame coded = encoder.encode(px);
    f.op(MVE_BLOCK_MAP, 0, coded.map);
    f.op(MVE_FRAME_BLOCKS, 3, coded.frame);
    f.op(MVE_SYNC, 0);
    f.op(MVE_SHOW, 0, mve_show_data(0, k == 0 ? 256 : 0));
    f.end_chunk();
  }
  return f.finish();
}

}  // namespace mkdata
