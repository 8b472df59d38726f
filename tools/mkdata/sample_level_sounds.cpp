// The sounds of level play in the sample data. Each is one voice of a small
// generator: a tone gliding between two pitches (pure, or reedy with its odd
// harmonics) mixed with noise through a one-pole low-pass, under a struck,
// swelling or held envelope that may repeat in pulses and wobble. Loops are
// cross-faded end into start so they repeat without a click.
#include "mkdata/sample_level_sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "mkdata/picture_art.h"

namespace mkdata {

namespace {

constexpr f64 kTau = 2.0 * std::numbers::pi;
constexpr WaveFormat kEffect{16, 1, 22050};
constexpr WaveFormat kLong{16, 1, 11025};  // long, mostly low sounds: half the rate keeps them small

enum class Shape {
  struck,  // a fast attack and an exponential decay
  swell,   // rises and falls in a half sine
  held,    // level throughout, short fades at the ends unless it loops
};

struct Voice {
  const char* name;
  u16 flags = 0;
  int ms = 200;
  Shape shape = Shape::struck;
  f64 decay = 8.0;              // struck: how fast it dies away, per second
  f64 hz0 = 0.0, hz1 = 0.0;     // the tone glides from hz0 to hz1 over each pulse
  f64 tone = 0.0;               // share of the tone; the rest is noise
  f64 buzz = 0.0;               // share of the tone's odd harmonics
  f64 smooth = 0.5;             // the noise's low-pass: 0 hiss .. 0.98 rumble
  f64 wobble = 0.0;             // amplitude wobble in Hz
  int pulses = 1;               // the envelope and glide start again this often
  f64 step = 1.0;               // each pulse's pitch is the last one's times this
  f64 level = 0.9;              // peak, of full scale
  u16 volume = 32767;
};

u32 seed_of(const char* name) {
  u32 h = 2166136261u;
  for (const char* c = name; *c; ++c) h = (h ^ u8(*c)) * 16777619u;
  return h;
}

std::vector<i16> render(const Voice& v, f64 rate) {
  const bool loops = v.flags & SOUND_LOOP;
  const size_t n = size_t(rate * v.ms / 1000.0);
  const size_t seam = loops ? size_t(rate * 0.05) : 0;  // rendered past the end, faded into the start
  const size_t pulse_len = std::max<size_t>(1, n / size_t(v.pulses));
  const f64 pulse_t = f64(pulse_len) / rate;
  // Noise through the low-pass keeps a steady loudness whatever its strength.
  const f64 noise_gain = 0.6 / (0.577 * std::sqrt((1.0 - v.smooth) / (1.0 + v.smooth)));
  Lcg random{seed_of(v.name)};
  std::vector<f64> raw(n + seam);
  f64 low = 0.0, phase = 0.0;
  for (size_t i = 0; i < raw.size(); ++i) {
    const size_t k = (i % n) / pulse_len, within = (i % n) % pulse_len;
    const f64 t = f64(within) / rate, u = t / pulse_t;
    f64 env = 1.0;
    switch (v.shape) {
      case Shape::struck:  // a short fade at the pulse's end keeps a cut-off tail from clicking
        env = std::min({1.0, t / 0.002, (pulse_t - t) / 0.008}) * std::exp(-v.decay * t);
        break;
      case Shape::swell: env = std::sin(std::numbers::pi * u); break;
      case Shape::held:
        if (!loops) env = std::min({1.0, t / 0.01, (pulse_t - t) / 0.01});
        break;
    }
    if (v.wobble > 0.0) env *= 0.65 + 0.35 * std::sin(kTau * v.wobble * f64(i) / rate);
    f64 sound = 0.0;
    if (v.tone > 0.0) {
      const f64 hz = v.hz0 * std::pow(v.hz1 / v.hz0, u) * std::pow(v.step, f64(k));
      phase = std::fmod(phase + kTau * hz / rate, kTau);
      const f64 reed = std::sin(phase) + std::sin(3.0 * phase) / 3.0 + std::sin(5.0 * phase) / 5.0;
      sound += v.tone * ((1.0 - v.buzz) * std::sin(phase) + v.buzz * 0.8 * reed);
    }
    const f64 white = random.next(32768) / 16384.0 - 1.0;
    low = low * v.smooth + white * (1.0 - v.smooth);
    sound += (1.0 - v.tone) * noise_gain * low;
    raw[i] = env * sound;
  }
  for (size_t i = 0; i < seam; ++i) {
    const f64 w = f64(i) / f64(seam);
    raw[i] = raw[i] * w + raw[n + i] * (1.0 - w);
  }
  raw.resize(n);
  f64 peak = 1e-9;
  for (f64 s : raw) peak = std::max(peak, std::abs(s));
  std::vector<i16> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = i16(std::lround(std::clamp(raw[i] / peak * v.level, -1.0, 1.0) * 32767.0));
  return out;
}

std::vector<SoundItem> items_of(std::initializer_list<Voice> voices, const WaveFormat& format) {
  std::vector<SoundItem> items;
  for (const Voice& v : voices)
    items.push_back({v.name, v.flags, v.volume, wave_image(format, pcm16_bytes(render(v, format.rate)))});
  return items;
}

}  // namespace

std::vector<SoundItem> sample_traverse_sounds() {
  using enum Shape;
  return items_of(
      {
          // The sniper rifle: a sharp crack with a low body; the scope's
          // servo up and down, its zoom, the bolt and the held breath.
          {.name = "SNIPERSHOT", .ms = 500, .decay = 9, .hz0 = 180, .hz1 = 60, .tone = 0.25, .smooth = 0.3},
          {.name = "SNIPERON", .ms = 180, .decay = 6, .hz0 = 500, .hz1 = 1300, .tone = 0.85, .buzz = 0.3},
          {.name = "SNIPEROFF", .ms = 180, .decay = 6, .hz0 = 1300, .hz1 = 500, .tone = 0.85, .buzz = 0.3},
          {.name = "ZOOMBEG", .ms = 150, .decay = 10, .hz0 = 400, .hz1 = 700, .tone = 0.8, .buzz = 0.3},
          {.name = "ZOOM", .flags = SOUND_LOOP, .ms = 500, .shape = held, .hz0 = 700, .hz1 = 700, .tone = 0.75,
           .buzz = 0.3, .wobble = 6, .level = 0.6},
          {.name = "SNIPRELD", .ms = 360, .decay = 70, .hz0 = 2600, .hz1 = 2600, .tone = 0.4, .smooth = 0.1,
           .pulses = 2, .step = 1.3},
          {.name = "BREATH", .ms = 1400, .shape = swell, .smooth = 0.93, .pulses = 2, .level = 0.5},
          // The guns: bursts of short cracks; ricochets whine down.
          {.name = "MULTIFIRE", .ms = 420, .decay = 22, .hz0 = 160, .hz1 = 70, .tone = 0.25, .smooth = 0.35,
           .pulses = 3},
          {.name = "GATTFIRE", .ms = 480, .decay = 40, .hz0 = 220, .hz1 = 90, .tone = 0.2, .smooth = 0.25, .pulses = 8},
          {.name = "RICO1", .ms = 300, .decay = 9, .hz0 = 2400, .hz1 = 1500, .tone = 0.7, .smooth = 0.2, .level = 0.7},
          {.name = "RICO2", .ms = 300, .decay = 9, .hz0 = 2000, .hz1 = 1100, .tone = 0.7, .smooth = 0.2, .level = 0.7},
          {.name = "RICO3", .ms = 300, .decay = 9, .hz0 = 2800, .hz1 = 1900, .tone = 0.7, .smooth = 0.2, .level = 0.7},
          {.name = "EXPLODE", .ms = 1300, .decay = 3.2, .hz0 = 70, .hz1 = 30, .tone = 0.3, .smooth = 0.9},
          {.name = "RASPBER", .ms = 600, .shape = swell, .hz0 = 170, .hz1 = 140, .tone = 0.8, .buzz = 1, .smooth = 0.4,
           .wobble = 30},
          // The aliens: the blaster's zap, the alarm's two notes, the death groan.
          {.name = "GRUNTFIRE", .ms = 260, .decay = 9, .hz0 = 1400, .hz1 = 250, .tone = 0.8, .buzz = 0.5, .smooth = 0.3},
          {.name = "ALERT", .ms = 600, .decay = 3, .hz0 = 880, .hz1 = 880, .tone = 1, .buzz = 0.6, .pulses = 2,
           .step = 0.75, .level = 0.7},
          {.name = "ALDIE", .ms = 800, .decay = 2.5, .hz0 = 380, .hz1 = 70, .tone = 0.6, .buzz = 0.5, .smooth = 0.6,
           .wobble = 9},
          // The hero: steps on hard ground, the landing thump, the chute's
          // rustle and flapping, the slide's scrape and the braking skid.
          {.name = "FOOT1", .ms = 110, .decay = 45, .hz0 = 140, .hz1 = 90, .tone = 0.25, .smooth = 0.55, .level = 0.55},
          {.name = "FOOT2", .ms = 110, .decay = 45, .hz0 = 130, .hz1 = 85, .tone = 0.25, .smooth = 0.6, .level = 0.55},
          {.name = "FOOT3", .ms = 110, .decay = 45, .hz0 = 150, .hz1 = 95, .tone = 0.25, .smooth = 0.65, .level = 0.55},
          {.name = "FOOT4", .ms = 110, .decay = 45, .hz0 = 125, .hz1 = 80, .tone = 0.25, .smooth = 0.7, .level = 0.55},
          {.name = "RUNNER", .ms = 640, .decay = 50, .hz0 = 180, .hz1 = 120, .tone = 0.2, .smooth = 0.6, .pulses = 6,
           .level = 0.6},
          {.name = "LAND", .ms = 260, .decay = 16, .hz0 = 110, .hz1 = 45, .tone = 0.5, .smooth = 0.9},
          {.name = "CHUTEOUT", .ms = 500, .shape = swell, .smooth = 0.6, .wobble = 25, .level = 0.7},
          {.name = "CHUTEIN", .ms = 400, .shape = swell, .smooth = 0.75, .wobble = 18, .level = 0.6},
          {.name = "CHUTEON", .flags = SOUND_LOOP, .ms = 1000, .shape = held, .smooth = 0.85, .wobble = 11,
           .level = 0.5},
          {.name = "BUTSLIDE", .flags = SOUND_LOOP, .ms = 600, .shape = held, .smooth = 0.45, .level = 0.5},
          {.name = "BUTBRAKE", .ms = 450, .decay = 5, .hz0 = 1900, .hz1 = 1500, .tone = 0.35, .smooth = 0.3,
           .level = 0.7},
          // The rides: the craft's engine, the board's hiss, landing and turn.
          {.name = "DUMMY", .flags = SOUND_LOOP, .ms = 1000, .shape = held, .hz0 = 75, .hz1 = 75, .tone = 0.7,
           .buzz = 0.7, .smooth = 0.85, .level = 0.7},
          {.name = "SKI", .flags = SOUND_LOOP, .ms = 800, .shape = held, .smooth = 0.2, .wobble = 1.5, .level = 0.45},
          {.name = "SKILAND", .ms = 250, .decay = 18, .hz0 = 100, .hz1 = 50, .tone = 0.3, .smooth = 0.8},
          {.name = "SKITURN", .ms = 350, .shape = swell, .smooth = 0.3, .level = 0.6},
          // The fan's whirr over its updraft.
          {.name = "FAN", .flags = SOUND_LOOP, .ms = 1000, .shape = held, .hz0 = 110, .hz1 = 110, .tone = 0.35,
           .buzz = 0.3, .smooth = 0.75, .wobble = 16, .level = 0.6},
          // Pickups: a rising two-note chime, a crunch for food, a whoop for a
          // special weapon, a woof for the bones, a moo for the cow.
          {.name = "COLLECT", .ms = 300, .decay = 12, .hz0 = 880, .hz1 = 880, .tone = 1, .pulses = 2, .step = 1.5,
           .level = 0.7},
          {.name = "APPLE", .ms = 260, .decay = 28, .smooth = 0.15, .pulses = 2, .level = 0.7},
          {.name = "WMIB", .ms = 450, .shape = swell, .hz0 = 300, .hz1 = 1200, .tone = 0.9, .buzz = 0.2, .level = 0.7},
          {.name = "BONES", .ms = 360, .decay = 8, .hz0 = 520, .hz1 = 300, .tone = 0.6, .buzz = 0.5, .pulses = 2},
          {.name = "COW", .ms = 1000, .shape = swell, .hz0 = 150, .hz1 = 115, .tone = 0.9, .buzz = 0.8, .smooth = 0.8,
           .wobble = 4},
      },
      kEffect);
}

std::vector<SoundItem> sample_level_sounds() {
  using enum Shape;
  return items_of(
      {
          // The end of the level: the roaring tornado and the blast.
          {.name = "TORNADO", .ms = 3500, .shape = swell, .hz0 = 60, .hz1 = 90, .tone = 0.15, .smooth = 0.96,
           .wobble = 0.8},
          {.name = "NUKE", .ms = 2500, .decay = 1.6, .hz0 = 45, .hz1 = 25, .tone = 0.35, .smooth = 0.95},
          // A falling bomb's whistle, dropping in pitch.
          {.name = "DROP", .ms = 1600, .shape = held, .hz0 = 1600, .hz1 = 500, .tone = 0.95, .smooth = 0.5,
           .level = 0.6},
          // The default ambient: moving air, quiet.
          {.name = DEFAULT_AMBIENT, .flags = SOUND_LOOP, .ms = 2000, .shape = held, .smooth = 0.97, .wobble = 0.5,
           .level = 0.5, .volume = 20000},
      },
      kLong);
}

std::vector<SoundItem> sample_ambient_sounds() {
  using enum Shape;
  return items_of(
      {
          // The courtyard: gusting wind and birds chirping.
          {.name = ROOM_AMBIENT[0], .flags = SOUND_LOOP, .ms = 2000, .shape = held, .smooth = 0.9, .wobble = 0.5,
           .level = 0.5, .volume = 20000},
          {.name = ROOM_AMBIENT[1], .flags = SOUND_LOOP, .ms = 2000, .decay = 30, .hz0 = 3000, .hz1 = 3600,
           .tone = 0.95, .pulses = 5, .step = 1.04, .level = 0.35, .volume = 16000},
          // The hall: the hum of machinery and water dripping.
          {.name = HALL_AMBIENT[0], .flags = SOUND_LOOP, .ms = 2000, .shape = held, .hz0 = 60, .hz1 = 60, .tone = 0.8,
           .buzz = 0.4, .smooth = 0.9, .level = 0.4, .volume = 20000},
          {.name = HALL_AMBIENT[1], .flags = SOUND_LOOP, .ms = 2000, .decay = 40, .hz0 = 1200, .hz1 = 700, .tone = 0.9,
           .pulses = 4, .step = 0.9, .level = 0.4, .volume = 16000},
      },
      kLong);
}

}  // namespace mkdata
