// Writers of the sound formats: RIFF WAVE images in the three header
// layouts the game reads, sound lists (.SNI) and the level sound bank, and
// the synthesised sounds of the sample data (no recorded sound).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mkdata/writers.h"

namespace mkdata {

struct WaveFormat {
  int bits = 16;      // 8 (unsigned) or 16 (signed)
  int channels = 1;   // 1 or 2 (interleaved, left first)
  u32 rate = 22050;
};

// Where the data chunk stands: after a 16-byte format chunk (data at 44),
// an 18-byte one (data at 46), or an 18-byte one and a 4-byte "fact" chunk
// (data at 58).
enum class WaveLayout { fmt16, fmt18, fmt18_fact };

Bytes wave_image(const WaveFormat& format, std::span<const u8> samples, WaveLayout layout = WaveLayout::fmt16);

// A record of a sound list or of the sound bank.
constexpr size_t SOUND_RECORD_SIZE = 24;
constexpr u16 SOUND_LOOP = 1;
constexpr u16 SOUND_MUSIC = 2;
constexpr u16 SOUND_LIST_DATA = 0x8000;  // kept-in-memory data that is not a sound
struct SoundItem {
  std::string name;  // at most 12 characters
  u16 flags;
  u16 volume;  // 0..32767
  Bytes data;  // a WAVE image, or the data of a flag-15 record
};

// A sound list's payload (the image): the 16-byte base name, the record
// count, the records, then the data, offsets from the image start. A
// flag-15 record's data is kept behind a u32 of its size.
Bytes sound_list_payload(std::string_view base_name, const std::vector<SoundItem>& items);
// A whole sound-bank file: u32 size of the rest, the 16-byte base name, the
// entry count, the entries, then each entry's data behind a u32 of its
// size, offsets from the file start pointing at that u32.
Bytes sound_bank_file(std::string_view base_name, const std::vector<SoundItem>& items);

// A sound as a smaller set of the data holds it: a WAVE image (with the
// 16-byte format chunk) in 8 bits at no more than 11025 Hz, each two frames
// averaged into one while the rate is above that; kept data (a flag-15
// record) as it is.
SoundItem smaller_sound(SoundItem item);

// Synthesised sounds, 16-bit mono samples at 22050 Hz.
std::vector<i16> synth_click(int milliseconds);
// A tone of `hz` with a short attack and an exponential decay.
std::vector<i16> synth_tone(f64 hz, int milliseconds, f64 level);
// A short loop of a bass line and an arpeggio that repeats without a seam.
std::vector<i16> synth_music_loop(int bars);
// The samples as little-endian bytes; as unsigned bytes for 8 bits.
Bytes pcm16_bytes(const std::vector<i16>& samples);
Bytes pcm8_bytes(const std::vector<i16>& samples);

}  // namespace mkdata
