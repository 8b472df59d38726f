// STREAM\STREAM.BNI of the sample data: the stream level's backdrop (a
// night sky of blue bands and stars), the planet and light pictures, the
// upper palette, its sounds (the wind loop, the wall knock, the rescue
// chime, the bonus and seven cries) and the HUD's pictures.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "mkdata/anim_writer.h"
#include "mkdata/command_file_writer.h"
#include "mkdata/sample_data.h"
#include "mkdata/sample_materials.h"
#include "mkdata/sample_traverse.h"
#include "mkdata/sound_writer.h"
#include "level/stream/stream_level.h"

namespace mkdata {

namespace {

constexpr WaveFormat kStreamSound{16, 1, 22050};
constexpr int BG_W = 600, BG_H = 360;

// Colours 64..255 (PAL). The models' textures keep the ramps the level
// palette gives them (the stream's materials draw in metal, water and
// dark); the backdrop's sky, the lights (and the HUD) and the planet have
// ramps of their own. The walls are drawn through tables that blend a ramp
// of blues, greys and pinks over what lies behind them and take the colour
// the palette's colour tree finds for the blend. That search goes down one
// cube of colour at a time and keeps to a cube that holds any colour at
// all, so a blend whose cube is empty ends far off (olive, with ramps of
// other hues near). The rest of the palette therefore holds a colour for
// each cube the blends reach that the ramps leave empty: first cubes 32 a
// side, then 16, those most blends fall in first, each the mean of its
// blends.
constexpr Ramp SKY{88, 40}, LIGHT{128, 16}, PLANET{160, 16};
constexpr int BLEND_COLOURS = 192, BLEND_COLOURS_END = 246;

void put_ramp(Palette& p, Ramp r, std::array<u8, 3> dark, std::array<u8, 3> light) {
  for (int i = 0; i < r.shades; ++i)
    for (int c = 0; c < 3; ++c) p[size_t(r.base + i) * 3 + size_t(c)] = u8((dark[c] * (r.shades - 1 - i) + light[c] * i) / (r.shades - 1));
}

// The walls' blends the palette must hold: every ramp colour at every
// distance's weight over each colour of the sky, and over a sample of
// those blends again (a wall seen through a nearer one).
std::vector<std::array<u8, 3>> wall_blends(const Palette& p) {
  u8 ramp[STREAM_COLOUR_RAMP][3];
  stream_colour_ramp(ramp);
  std::vector<std::array<u8, 3>> behind, blends;
  for (int i = 0; i < SKY.shades; ++i)
    behind.push_back({p[size_t(SKY.base + i) * 3], p[size_t(SKY.base + i) * 3 + 1], p[size_t(SKY.base + i) * 3 + 2]});
  constexpr size_t SAMPLE = 97;
  for (int layer = 0; layer < 2; ++layer) {
    const size_t first = blends.size();
    for (const auto& b : behind)
      for (const u8* c : ramp)
        for (const i32 w : STREAM_GROUP_WEIGHTS) {
          std::array<u8, 3> m;
          for (int k = 0; k < 3; ++k) m[size_t(k)] = u8((c[k] * w + b[size_t(k)] * (256 - w)) >> 8);
          blends.push_back(m);
        }
    behind.clear();
    for (size_t i = first; i < blends.size(); i += SAMPLE) behind.push_back(blends[i]);
  }
  return blends;
}

// Fills free entries from `next` on with the means of the most used cubes
// of the given side that hold blends and no colour of the palette yet.
void fill_cubes(Palette& p, const std::vector<std::array<u8, 3>>& blends, int side, int& next) {
  const auto cube = [side](const u8* c) { return std::array<int, 3>{c[0] / side, c[1] / side, c[2] / side}; };
  std::set<std::array<int, 3>> held;
  for (int i = 64; i < 256; ++i)
    if (i < next || i >= BLEND_COLOURS_END) held.insert(cube(&p[size_t(i) * 3]));
  std::map<std::array<int, 3>, std::array<u32, 4>> sums;  // r, g, b, count
  for (const auto& b : blends) {
    const std::array<int, 3> k = cube(b.data());
    if (held.count(k)) continue;
    std::array<u32, 4>& s = sums[k];
    for (int c = 0; c < 3; ++c) s[size_t(c)] += b[size_t(c)];
    ++s[3];
  }
  std::vector<std::pair<std::array<int, 3>, std::array<u32, 4>>> order(sums.begin(), sums.end());
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second[3] > b.second[3]; });
  for (const auto& [k, s] : order) {
    if (next >= BLEND_COLOURS_END) return;
    for (int c = 0; c < 3; ++c) p[size_t(next) * 3 + size_t(c)] = u8(s[size_t(c)] / s[3]);
    ++next;
  }
}

Bytes upper_palette() {
  Palette p{};
  put_ramp(p, RAMP_METAL, {24, 28, 36}, {200, 210, 225});
  put_ramp(p, SKY, {4, 8, 40}, {70, 130, 200});
  put_ramp(p, LIGHT, {40, 48, 90}, {255, 250, 225});
  put_ramp(p, RAMP_WATER, {4, 16, 48}, {110, 180, 255});
  put_ramp(p, PLANET, {40, 20, 10}, {230, 170, 90});
  put_ramp(p, RAMP_DARK, {4, 4, 6}, {60, 60, 70});
  put_static_colours(p);
  const std::vector<std::array<u8, 3>> blends = wall_blends(p);
  int next = BLEND_COLOURS;
  for (const int side : {32, 16}) fill_cubes(p, blends, side, next);
  // Entries no cube needed repeat the darkest of the dark ramp.
  for (; next < BLEND_COLOURS_END; ++next)
    for (int c = 0; c < 3; ++c) p[size_t(next) * 3 + size_t(c)] = p[size_t(RAMP_DARK.base) * 3 + size_t(c)];
  return Bytes(p.begin() + 64 * 3, p.end());
}

// A HUD picture (4 bytes of size, then its pixels) with its system colours
// moved into the light ramp: the grey ramp onto the whole of it, dark to
// light, every other colour but the transparent 0 and the static colours
// onto its middle.
void hud_to_light_ramp(Bytes& image) {
  for (size_t i = 4; i < image.size(); ++i) {
    u8& c = image[i];
    if (c == SYS_BLACK) continue;
    if (c >= SYS_GREY && c < SYS_GREY + 15) c = u8(LIGHT.base + (LIGHT.shades - 1) * (c - SYS_GREY) / 14);
    else if (c < 64) c = u8(LIGHT.base + LIGHT.shades / 2);
  }
}

Bytes backdrop() {
  Bytes p(size_t(BG_W) * BG_H);
  u32 seed = 7;
  for (int y = 0; y < BG_H; ++y)
    for (int x = 0; x < BG_W; ++x) {
      // Bands that wrap in both directions, so the seams do not show.
      const f64 v = 0.5 + 0.25 * std::sin(x * 2.0 * M_PI / BG_W * 3.0) + 0.25 * std::cos(y * 2.0 * M_PI / BG_H * 2.0);
      seed = seed * 1103515245u + 12345u;
      const bool star = (seed >> 16) % 997 == 0;
      p[size_t(y) * BG_W + x] = star ? 255 : u8(SKY.base + int(v * (SKY.shades - 1)));
    }
  return p;
}

// A disc of a ramp (first + 0..count-1) brightest in the middle.
Bytes glow(int size, u8 first, int count) {
  Bytes p(size_t(size) * size, 0);
  const f64 r = size * 0.5;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const f64 d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
      if (d < 1.0) p[size_t(y) * size + x] = u8(first + int((1.0 - d) * (count - 1)));
    }
  return p;
}

Bytes tone(f64 hz, int ms, f64 level) { return wave_image(kStreamSound, pcm16_bytes(synth_tone(hz, ms, level))); }

f64 wave(int k, int frames) { return std::sin(2.0 * M_PI * k / frames); }

// The animations, each behind the leading word the loader skips: the hero
// banking as he flies; the rescue, 90 frames at an animation speed of 30
// (three seconds): the dog comes down onto the hero by frame 60 and then
// lifts him; the bonus spinning; the leader bobbing; the hero hovering and
// rocking.
std::vector<NamedItem> stream_anims(const ModelSource& hero, const ModelSource& dog, const ModelSource& bonus,
                                    const ModelSource& leader) {
  constexpr int RESCUE_FRAMES = 90, CAUGHT = 60;
  const auto lift = [](int k) { return k < CAUGHT ? 0.0f : 0.1f * f32(k - CAUGHT); };
  AnimSource rescue = posed_anim(dog, RESCUE_FRAMES, 1.0f, [&](const std::string&, int k) {
    return scaled(1.0f, {}, {0, 0, k < CAUGHT ? 8.0f * f32(CAUGHT - k) / CAUGHT : lift(k)});
  });
  const AnimSource carried = posed_anim(hero, RESCUE_FRAMES, 1.0f, [&](const std::string&, int k) {
    return scaled(1.0f, {}, {0, 0, lift(k)});
  });
  for (const AnimTrackSource& t : carried.tracks) rescue.tracks.push_back(t);
  const auto item = [](const char* name, const AnimSource& a) { return NamedItem{name, bank_payload_item(anim_data(a))}; };
  return {
      item("VEXOANIM", posed_anim(hero, 16, 8.0f, [](const std::string&, int k) { return turn_x(10.0 * wave(k, 16), 0); })),
      item("BONESANIM", rescue),
      item("SWHANM", posed_anim(bonus, 12, 12.0f, [](const std::string&, int k) { return turn_z(30.0 * k); })),
      item("GUNTANIM", posed_anim(leader, 8, 8.0f, [](const std::string&, int k) {
             return scaled(1.0f, {}, {0, 0, f32(0.3 * wave(k, 8))});
           })),
      item("FL_HVR", posed_anim(hero, 8, 4.0f, [](const std::string&, int k) {
             return scaled(1.0f, {}, {0, 0, f32(0.2 * wave(k, 8))});
           })),
      item("FL_WAVE", posed_anim(hero, 12, 6.0f, [](const std::string&, int k) { return turn_x(20.0 * wave(k, 12), 0); })),
  };
}

}  // namespace

std::vector<NamedItem> sample_stream_bank() {
  std::vector<NamedItem> items;
  items.push_back({"BG", bank_image_item(BG_W, BG_H, backdrop())});
  items.push_back({"PLANET", bank_image_item(96, 96, glow(96, PLANET.base, PLANET.shades))});
  items.push_back({"LIGHT", bank_image_item(64, 64, glow(64, LIGHT.base, LIGHT.shades))});
  items.push_back({"PAL", upper_palette()});
  items.push_back({"WIND", tone(90.0, 800, 0.2)});
  items.push_back({"HITSIDE", tone(140.0, 150, 0.6)});
  items.push_back({"RESCUE", tone(880.0, 600, 0.4)});
  items.push_back({"APPLE", tone(1320.0, 200, 0.4)});
  for (int k = 1; k <= 7; ++k) items.push_back({"HURT" + std::to_string(k), tone(300.0 + 40.0 * k, 180, 0.5)});
  // The models: the hero's craft, the dog, the professor's ship, the health
  // bonus and the leader, boxes of the stream's materials.
  const auto part = [](const char* name, std::array<f32, 3> lo, std::array<f32, 3> hi) {
    return box_part(name, lo, hi, 0);
  };
  const ModelSource hero = box_model({"HULL1"}, {part("VEXO", {-0.9f, -1.4f, -0.3f}, {0.9f, 1.4f, 0.3f})});
  const ModelSource dog = box_model({"TUBE2"}, {part("BONES", {-1.2f, -2.0f, 0.4f}, {1.2f, 2.0f, 1.2f})});
  items.push_back({"VEXO", model_data(hero)});
  items.push_back({"BONES", model_data(dog)});
  items.push_back(
      {"PROFSHIP", model_data(box_model({"HULL1"}, {part("PROFSHIP", {-3.0f, -5.0f, -1.0f}, {3.0f, 5.0f, 1.0f})}))});
  const ModelSource bonus = box_model({"TUBE1"}, {part("SWH150", {-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f})});
  const ModelSource leader = box_model({"HULL1"}, {part("GUNTA", {-1.0f, -1.6f, -0.4f}, {1.0f, 1.6f, 0.4f})});
  items.push_back({"SWH150", model_data(bonus)});
  items.push_back({"GUNTA", model_data(leader)});
  for (NamedItem& item : stream_anims(hero, dog, bonus, leader)) items.push_back(std::move(item));
  // The HUD's pictures, as the level sprite bank has them, in the light
  // ramp: the stream shows colours 0-63 black.
  for (NamedItem& item : sample_traverse_sprites()) {
    if (item.name.starts_with("SC_") || item.name.starts_with("SNIP_")) hud_to_light_ramp(item.bytes);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace mkdata
