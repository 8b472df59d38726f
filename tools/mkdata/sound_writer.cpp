/*
 * Builds sound data in memory, from generated samples up to whole lists and banks. The synth
 * functions give 16-bit samples, the pcm functions turn these into bytes, and wave_image puts a
 * header before them, which makes the data of a SoundItem. The list and bank writers put the
 * records first and the data after them in the same order, with running offsets. smaller_sound
 * takes a WAVE image apart and builds a lower-rate one.
 */
#include "mkdata/sound_writer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "shell/bytes.h"
#include "sys/wav.h"

namespace mkdata {

// The longer layouts are cut out of the plain image with its 44-byte header: the first 16 bytes
// reach through the "fmt " tag, bytes 20 to 35 are the format fields, and the data chunk starts at
// 36.
Bytes wave_image(const WaveFormat& f, std::span<const u8> samples, WaveLayout layout) {
  Bytes plain = wav_image(AudioFormat{f.rate, u16(f.bits), u16(f.channels)}, samples);
  if (layout == WaveLayout::fmt16) return plain;
  // The 18-byte format chunk ends in a zero cbSize word; the fact chunk
  // holds the frame count.
  ByteWriter w;
  w.bytes(std::span<const u8>(plain).first(16));
  w.u32_(18);
  w.bytes(std::span<const u8>(plain).subspan(20, 16));
  w.u16_(0);
  if (layout == WaveLayout::fmt18_fact) {
    w.bytes(std::span<const u8>(reinterpret_cast<const u8*>("fact"), 4));
    w.u32_(4);
    w.u32_(u32(samples.size() / (size_t(f.bits / 8) * f.channels)));
  }
  w.bytes(std::span<const u8>(plain).subspan(36));
  // The RIFF size leaves out its own first eight bytes; the one copied from the plain image is too
  // small here, so it is written anew.
  w.patch_u32(4, u32(w.size() - 8));
  return w.out;
}

namespace {

void put_record(ByteWriter& w, const SoundItem& item, u32 offset, u32 size) {
  w.name(item.name, 12);
  w.u16_(item.flags);
  w.u16_(item.volume);
  w.u32_(offset);
  w.u32_(size);
}

}  // namespace

Bytes sound_list_payload(std::string_view base_name, const std::vector<SoundItem>& items) {
  ByteWriter w;
  w.name(base_name, 16);
  w.u32_(u32(items.size()));
  u32 offset = u32(20 + items.size() * SOUND_RECORD_SIZE);
  std::vector<u32> offsets;
  for (const SoundItem& item : items) {
    const bool kept = item.flags & SOUND_LIST_DATA;
    offsets.push_back(offset);
    // Kept data counts its size word in the record: 10 bytes are recorded as 14, and the next item
    // starts 14 further on. The second loop must write the word under the same condition.
    put_record(w, item, offset, u32(item.data.size() + (kept ? 4 : 0)));
    offset += u32(item.data.size() + (kept ? 4 : 0));
  }
  for (const SoundItem& item : items) {
    if (item.flags & SOUND_LIST_DATA) w.u32_(u32(item.data.size()));
    w.bytes(item.data);
  }
  return w.out;
}

Bytes sound_bank_file(std::string_view base_name, const std::vector<SoundItem>& items) {
  ByteWriter w;
  w.u32_(0);  // patched: the size of the rest
  w.name(base_name, 16);
  w.u32_(u32(items.size()));
  u32 offset = u32(24 + items.size() * SOUND_RECORD_SIZE);
  for (const SoundItem& item : items) {
    // Unlike in a list, the recorded size leaves out the size word, though the offset points at
    // it: 100 bytes are recorded as 100 but take up 104.
    put_record(w, item, offset, u32(item.data.size()));
    offset += u32(4 + item.data.size());
  }
  for (const SoundItem& item : items) {
    w.u32_(u32(item.data.size()));
    w.bytes(item.data);
  }
  w.patch_u32(0, u32(w.size() - 4));
  return w.out;
}

SoundItem smaller_sound(SoundItem item) {
  constexpr u32 SMALL_RATE = 11025;
  if ((item.flags & SOUND_LIST_DATA) || item.data.size() < WAV_HEADER_SIZE) return item;
  const u8* h = item.data.data();
  // The fields are read at fixed places, so the image must have the 16-byte format chunk. A
  // channel count of 0 is taken as 1 because it is a divisor below.
  const int channels = std::max<int>(1, get_u16le(h + 22)), bits = get_u16le(h + 34);
  u32 rate = get_u32le(h + 24);
  const size_t bytes = std::min<size_t>(get_u32le(h + 40), item.data.size() - WAV_HEADER_SIZE);
  std::vector<i16> samples;
  // For 16 bits the test is i + 1 < bytes, which drops an odd last byte.
  for (size_t i = 0; i + (bits == 16 ? 1 : 0) < bytes; i += bits == 16 ? 2 : 1) {
    const u8* p = h + WAV_HEADER_SIZE + i;
    samples.push_back(bits == 16 ? i16(get_u16le(p)) : i16((i32(*p) - 128) * 256));
  }
  // 44100 Hz is halved twice, to 11025; an odd last frame is dropped at each halving.
  while (rate > SMALL_RATE) {
    const size_t frames = samples.size() / size_t(channels) / 2;
    std::vector<i16> half(frames * size_t(channels));
    for (size_t f = 0; f < frames; ++f)
      for (int c = 0; c < channels; ++c)
        half[f * size_t(channels) + size_t(c)] = i16((i32(samples[(2 * f) * size_t(channels) + size_t(c)]) +
                                                       samples[(2 * f + 1) * size_t(channels) + size_t(c)]) / 2);
    samples.swap(half);
    rate /= 2;
  }
  item.data = wave_image(WaveFormat{8, channels, rate}, pcm8_bytes(samples));
  return item;
}

namespace {

constexpr f64 kRate = 22050.0;
constexpr f64 kTau = 2.0 * std::numbers::pi;

i16 clip(f64 v) { return i16(std::clamp<f64>(std::lround(v * 32767.0), -32767, 32767)); }

}  // namespace

std::vector<i16> synth_click(int milliseconds) {
  const int n = int(kRate * milliseconds / 1000.0);
  // There is at least one sample, a silent one, even for 0 milliseconds.
  std::vector<i16> out(size_t(std::max(n, 1)));
  // Two partials that die away within the first few milliseconds.
  for (int i = 0; i < n; ++i) {
    const f64 t = i / kRate;
    const f64 envelope = std::exp(-t * 900.0);
    out[size_t(i)] = clip(envelope * (0.6 * std::sin(kTau * 2400.0 * t) + 0.3 * std::sin(kTau * 5100.0 * t)));
  }
  return out;
}

std::vector<i16> synth_tone(f64 hz, int milliseconds, f64 level) {
  const int n = int(kRate * milliseconds / 1000.0);
  std::vector<i16> out(size_t(std::max(n, 1)));
  for (int i = 0; i < n; ++i) {
    const f64 t = i / kRate;
    // A straight rise from zero over 5 ms, about 110 samples, so that the tone does not start with
    // a jump.
    const f64 attack = std::min(1.0, t / 0.005);
    const f64 decay = std::exp(-t * 4.0);
    out[size_t(i)] = clip(level * attack * decay * std::sin(kTau * hz * t));
  }
  return out;
}

std::vector<i16> synth_music_loop(int bars) {
  // 120 beats a minute, four beats a bar, eighth-note arpeggios over a bass
  // note a bar: A minor, F, C, G.
  const int beat = int(kRate / 2.0);
  const int eighth = beat / 2;
  const f64 roots[4] = {110.0, 87.31, 130.81, 98.0};
  const f64 chord[4][3] = {{220.0, 261.63, 329.63}, {174.61, 220.0, 261.63}, {261.63, 329.63, 392.0},
                           {196.0, 246.94, 293.66}};
  std::vector<i16> out(size_t(bars) * 4 * size_t(beat));
  for (size_t i = 0; i < out.size(); ++i) {
    const int bar = int(i / (4 * size_t(beat))) % 4;
    const int step = int(i / size_t(eighth));
    const f64 t_note = f64(i % size_t(eighth)) / kRate;
    const f64 t_bar = f64(i % (4 * size_t(beat))) / kRate;
    const f64 bass = 0.30 * std::exp(-t_bar * 0.8) * std::sin(kTau * roots[bar] * f64(i) / kRate);
    // Steps 0 to 2 of six play the chord upwards, and 3 to 5 repeat it an octave higher. The step
    // count runs on over the bars, so the figure does not restart with each chord.
    const f64 note_hz = chord[bar][step % 3] * (step % 6 >= 3 ? 2.0 : 1.0);
    const f64 arp = 0.22 * std::exp(-t_note * 9.0) * std::sin(kTau * note_hz * f64(i) / kRate);
    out[i] = clip(bass + arp);
  }
  // The loop ends where it begins: fade the last few milliseconds to zero.
  const size_t fade = std::min<size_t>(out.size(), 110);
  for (size_t k = 0; k < fade; ++k) {
    i16& s = out[out.size() - 1 - k];
    // k counts back from the end: the last sample becomes 0, and the one at k = 55 is halved.
    s = i16(s * i32(k) / i32(fade));
  }
  return out;
}

Bytes pcm16_bytes(const std::vector<i16>& samples) {
  Bytes out(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) put_u16le(&out[2 * i], u16(samples[i]));
  return out;
}

Bytes pcm8_bytes(const std::vector<i16>& samples) {
  Bytes out(samples.size());
  // The top byte, moved to the unsigned range: -32768 gives 0, 0 gives 128 and 32767 gives 255.
  for (size_t i = 0; i < samples.size(); ++i) out[i] = u8((samples[i] >> 8) + 128);
  return out;
}

}  // namespace mkdata
