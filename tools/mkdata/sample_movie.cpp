// The closing movie of the sample data: a sun rising over a scrolling
// chequered plain under a graded sky, a comet crossing it and a bird
// flying past, with a swelling chord as its sound track. The sky starts in
// the red of dawn and takes its day colours on the second frame. Its
// frames use all three codings of the format and its palette every
// palette opcode.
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
    const u8 c = y < 8 ? u8(SKY) : u8(std::min(63, SKY + (y / 4) * 4 * (64 - SKY) / horizon));
    std::fill(px.begin() + y * width, px.begin() + (y + 1) * width, c);
  }
  // A dithered haze over the horizon's sky.
  const u8 haze_sky = px[128 * width];
  for (int y = 128; y < 136; ++y)
    for (int x = 0; x < width; ++x) px[y * width + x] = (x + y) & 1 ? u8(192 + 24) : haze_sky;
  // Stars twinkling in the dark sky, each every other frame.
  static constexpr int kStars[][2] = {{40, 50}, {90, 13}, {150, 27}, {250, 30}, {290, 52}, {196, 11}};
  for (int i = 0; i < 6; ++i) {
    if ((k + i) % 2 != 0) continue;
    const int x = kStars[i][0], y = kStars[i][1];
    for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}})
      px[(y + dy) * width + x + dx] = u8(192 + 54);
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
  // A bird gliding right to left, 12 pixels a frame, below the comet's path
  // and above the sun.
  const int bx = width + 20 - 12 * k, by = 72;
  for (int y = 0; y < 7; ++y)
    for (int x = -9; x <= 9; ++x) {
      const int wing = std::abs(x) / 2;  // the wings rise away from the body
      const bool body = std::abs(x) <= 1 && y >= 2 && y <= 4;
      if (!body && (y != 4 - std::min(wing, 4) && y != 5 - std::min(wing, 4))) continue;
      if (bx + x >= 0 && bx + x < width) px[(by + y) * width + bx + x] = u8(192 + 6 + (body ? 0 : 4));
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

std::vector<u8> sample_movie_picture(int k) {
  std::vector<u8> px(size_t(SAMPLE_MOVIE_WIDTH) * SAMPLE_MOVIE_HEIGHT);
  draw_frame(k, SAMPLE_MOVIE_WIDTH, SAMPLE_MOVIE_HEIGHT, px);
  return px;
}

Bytes sample_movie(int frames, std::array<std::array<u32, 4>, 16>* uses) {
  const int wb = SAMPLE_MOVIE_WIDTH / 8, hb = SAMPLE_MOVIE_HEIGHT / 8;
  const Palette palette = movie_palette();
  // The last frames' sound is silence: the chord has faded out.
  const int sounding = frames - 4;
  const std::vector<i16> sound = movie_sound(sound_start(sounding));
  MveFile f;
  f.op(MVE_TIMER, 0, mve_timer_data(kPeriodUs, 1));
  f.op(MVE_SOUND_SETUP, 1, mve_sound_setup_data(2 | 4, kRate, 16384));
  f.op(MVE_GRAPHICS_MODE, 0, mve_graphics_mode_data(0x13));
  f.op(MVE_VIDEO_SETUP, 2, mve_video_setup_data(2, u16(wb), u16(hb), 1, 0));
  f.end_chunk();
  MveBlockEncoder encoder{u32(wb), u32(hb)};
  auto sound_op = [&](int k) {
    const u32 a = sound_start(k), b = sound_start(k + 1);
    if (k >= sounding) {
      f.op(MVE_SILENCE, 0, mve_silence_data(u16(k), 1, u16(2 * (b - a))));
      return;
    }
    const Bytes coded = mve_compress_sound(std::span(sound).subspan(a, b - a), false);
    f.op(MVE_SOUND, 0, mve_sound_data(u16(k), 1, u16(2 * (b - a)), coded));
  };
  // Every entry but the sky's goes with the first frame, packed; the sky is
  // laid as two ramps (the red of dawn, dark blues at the top of the
  // palette) and takes its day colours on the second frame.
  std::array<bool, 256> packed{};
  for (int i = 0; i < 256; ++i) packed[size_t(i)] = i < SKY || i >= 64;
  for (int k = 0; k < frames; ++k) {
    if (k == 0)
      for (int j = 0; j <= kSoundLead && j < frames; ++j) sound_op(j);
    else if (k + kSoundLead < frames)
      sound_op(k + kSoundLead);
    u16 shown_from = 0, shown = 0;
    if (k == 0) {
      f.op(MVE_PALETTE_PACKED, 0, mve_palette_packed_data(palette, packed));
      f.op(MVE_PALETTE_RAMPS, 0, mve_palette_ramps_data(SKY, 6, 9, 246, 1, 10));
      shown = 256;
    } else if (k == 1) {
      f.op(MVE_PALETTE, 0, mve_palette_data(SKY, std::span(palette).subspan(3 * SKY, 3 * (64 - SKY))));
      f.op(MVE_PALETTE_PACKED, 0, mve_palette_packed_data(palette, [] {
             std::array<bool, 256> top{};
             for (int i = 246; i < 256; ++i) top[size_t(i)] = true;
             return top;
           }()));
      shown_from = SKY;
      shown = 256 - SKY;
    }
    const std::vector<u8> px = sample_movie_picture(k);
    // Every ninth frame gives each block a value (first coding); every
    // fourth, from the third, gives values only to the blocks that changed
    // (second coding); the others are block-coded, the first frame's
    // blocks taking each pattern code that gives them in turn.
    if (k > 0 && k % 9 == 0) {
      f.op(MVE_FRAME_VALUES, 0, encoder.encode_values(px));
    } else if (k % 4 == 2) {
      const MveBlockEncoder::Changed c = encoder.encode_changed(px);
      f.op(MVE_CHANGE_BITS, 0, c.change_bits);
      f.op(MVE_BLOCK_MAP, 0, c.values);
      f.op(MVE_FRAME_CHANGED, 0, c.frame);
    } else {
      const MveBlockEncoder::Frame coded = encoder.encode(px, k == 0);
      f.op(MVE_BLOCK_MAP, 0, coded.map);
      f.op(MVE_FRAME_BLOCKS, 3, coded.frame);
    }
    f.op(MVE_SYNC, 0);
    f.op(MVE_SHOW, 0, mve_show_data(shown_from, shown));
    f.end_chunk();
  }
  if (uses) *uses = encoder.uses;
  return f.finish();
}

}  // namespace mkdata
