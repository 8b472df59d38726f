/*
 * Mixes the playing sound buffers into one output stream. For each chunk, mixer_mix clears a
 * 32-bit stereo accumulator, adds every playing buffer through the mix_buffer instance for its
 * sample format, then clips and converts the sum. Position and playing flag carry over between
 * chunks and calls, so buffers must not change during a mix.
 */
#include "sys/mixer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "sys/dsound.h"

namespace {

constexpr int kAttenuationSteps = 10001;  // 0..-10000 hundredths of a decibel
constexpr u32 kChunk = 512;               // output frames mixed at a time
constexpr int kFractionBits = 15;         // interpolation weight

struct GainTable {
  std::array<u32, kAttenuationSteps> gain;
  GainTable() {
    // 65536 is full volume; step 600 (-6 dB) gives 32846.
    for (int i = 0; i < kAttenuationSteps; ++i)
      gain[i] = u32(std::lround(65536.0 * std::pow(10.0, -f64(i) / 2000.0)));
    // The formula would round 0.66 up to 1 here; 0 makes the lowest volume silent.
    gain[kAttenuationSteps - 1] = 0;
  }
};

const GainTable& gains() {
  static const GainTable table;
  return table;
}

template <int Bits, int Channels>
inline i32 sample_at(const u8* data, u32 frame, int channel) {
  size_t index = size_t(frame) * Channels + size_t(channel);
  if constexpr (Bits == 8) {
    // Unsigned 8-bit samples, centred on 128, are brought to the signed 16-bit scale.
    return (i32(data[index]) - 128) * 256;
  } else {
    const u8* p = data + 2 * index;
    return i16(u16(p[0] | (p[1] << 8)));
  }
}

inline i32 scaled(i32 value, i32 gain) { return (value * gain + 32768) >> 16; }

// Adds n output frames of one buffer into acc (left, right interleaved).
template <int Bits, int Channels>
void mix_buffer(IDirectSoundBuffer& b, i32* acc, u32 n, u32 rate) {
  const u8* data = b.data->bytes.data();
  const u64 end = u64(b.frames) << 32;
  // Positions are 32.32 fixed point: 11025 Hz mixed at 22050 steps by 1 << 31, half a frame.
  const u64 step = (u64(b.frequency) << 32) / rate;
  // Pan only lowers the opposite side: volume -500 with pan 1000 gives left -1500, right -500.
  const i32 left_db = std::max<i32>(b.volume - std::max<i32>(b.pan, 0), DSBVOLUME_MIN);
  const i32 right_db = std::max<i32>(b.volume + std::min<i32>(b.pan, 0), DSBVOLUME_MIN);
  const i32 gain_left = i32(mixer_gain(left_db));
  const i32 gain_right = i32(mixer_gain(right_db));
  const u32 last = b.frames - 1;
  u64 pos = b.position;
  for (u32 i = 0; i < n; ++i) {
    if (pos >= end) {
      if (!b.looping) break;
      // Modulo, because one step can exceed a very short loop.
      pos %= end;
    }
    const u32 frame = u32(pos >> 32);
    // The last frame blends into the first when looping, otherwise into itself, so no read passes
    // the data.
    const u32 next = frame < last ? frame + 1 : (b.looping ? 0 : frame);
    const i32 t = i32((pos >> (32 - kFractionBits)) & ((1u << kFractionBits) - 1));
    i32 v[Channels];
    for (int c = 0; c < Channels; ++c) {
      const i32 s0 = sample_at<Bits, Channels>(data, frame, c);
      const i32 s1 = sample_at<Bits, Channels>(data, next, c);
      // The 15-bit weight keeps this product within 32 bits: 65535 * 32767 is just below 2^31.
      v[c] = s0 + (((s1 - s0) * t) >> kFractionBits);
    }
    acc[2 * i] += scaled(v[0], gain_left);
    // For mono this is v[0] again, so both sides get the sound.
    acc[2 * i + 1] += scaled(v[Channels - 1], gain_right);
    pos += step;
  }
  if (pos >= end && !b.looping) {
    b.playing = false;
    pos = 0;
  }
  b.position = pos;
}

void mix_one(IDirectSoundBuffer& b, i32* acc, u32 n, u32 rate) {
  // Zero frames would make end 0, the divisor of the loop's modulo.
  if (b.frames == 0) {
    b.playing = false;
    return;
  }
  const bool stereo = b.format.nChannels == 2;
  if (b.format.wBitsPerSample == 8) {
    if (stereo) mix_buffer<8, 2>(b, acc, n, rate);
    else mix_buffer<8, 1>(b, acc, n, rate);
  } else {
    if (stereo) mix_buffer<16, 2>(b, acc, n, rate);
    else mix_buffer<16, 1>(b, acc, n, rate);
  }
}

inline i32 clip16(i32 v) { return std::clamp(v, -32768, 32767); }

void convert(const i32* acc, u32 n, const AudioFormat& format, u8* out) {
  const bool stereo = format.channels == 2;
  for (u32 i = 0; i < n; ++i) {
    const i32 left = clip16(acc[2 * i]);
    const i32 right = clip16(acc[2 * i + 1]);
    // Mono output is the average of both clipped sides.
    const i32 values[2] = {stereo ? left : (left + right) >> 1, right};
    for (int c = 0; c < (stereo ? 2 : 1); ++c) {
      if (format.bits == 8) {
        *out++ = u8((values[c] >> 8) + 128);
      } else {
        *out++ = u8(values[c]);
        *out++ = u8(u32(values[c]) >> 8);
      }
    }
  }
}

}  // namespace

u32 mixer_gain(i32 hundredths_db) { return gains().gain[size_t(-std::clamp(hundredths_db, -10000, 0))]; }

void mixer_mix(u8* out, u32 frames, const AudioFormat& format) {
  const u32 rate = std::max<u32>(format.rate, 1);
  const size_t frame_bytes = size_t(format.bits / 8) * format.channels;
  i32 acc[2 * kChunk];
  while (frames > 0) {
    const u32 n = std::min(frames, kChunk);
    std::fill(acc, acc + 2 * n, 0);
    for (IDirectSoundBuffer* b : dsound_state.buffers)
      if (b->playing) mix_one(*b, acc, n, rate);
    convert(acc, n, format, out);
    out += n * frame_bytes;
    frames -= n;
  }
}
