// The movie's sound: one looping sound buffer that the sound opcodes fill
// frame by frame, raw or delta-coded, with a ring of 60 recorded buffer
// positions that frame sync reads to keep sound and pictures together.
#include <array>
#include <cstring>

#include "movie/movie_player.h"
#include "shell/bytes.h"

namespace {

// Turns the sound opcodes into bytes of one looping DirectSound buffer. Setup records the stream's
// form and creates the buffer; each data call then copies, decodes or silences one stretch at
// write_offset, wrapping at the end, and puts the write cursor in the ring, which movie_frame_sync
// reads from the other end. Playback is not started here but by that frame sync. Compressed sound
// adds a table delta to the channel's last sample, with the table built at compile time. Setup has
// to come before data, since it clears the whole sound record.
constexpr std::array<i16, 256> make_delta_table() {
  constexpr i16 listed[] = {
      47,    51,    56,    61,    66,    72,    79,    86,    94,    102,   112,   122,   133,   145,   158,   173,
      189,   206,   225,   245,   267,   292,   318,   348,   379,   414,   452,   493,   538,   587,   640,   699,
      763,   832,   908,   991,   1081,  1180,  1288,  1405,  1534,  1673,  1826,  1993,  2175,  2373,  2590,  2826,
      3084,  3365,  3672,  4008,  4373,  4772,  5208,  5683,  6202,  6767,  7385,  8059,  8794,  9597,  10472, 11428,
      12471, 13609, 14851, 16206, 17685, 19298, 21060, 22981, 25078, 27367, 29864, 32589, -29973, -26728, -23186,
      -19322, -15105, -10503, -5481, -1,   1};
  std::array<i16, 256> t{};
  // Codes 0 to 43 stand for themselves; the list fills 44 to 128.
  for (int i = 0; i <= 43; ++i) t[i] = i16(i);
  for (size_t i = 0; i < std::size(listed); ++i) t[44 + i] = listed[i];
  // Code 256 - k is the negative of code k, so 255 is -1. Code 128 has no partner and keeps its
  // listed value.
  for (int k = 1; k <= 127; ++k) t[256 - k] = i16(-t[k]);
  return t;
}

constexpr std::array<i16, 256> kDelta = make_delta_table();
// Pins both ends of the list, so a lost or extra entry fails to compile instead of shifting the
// codes.
static_assert(kDelta[119] == 32589 && kDelta[127] == -1 && kDelta[128] == 1 && kDelta[129] == 1 &&
              kDelta[130] == 5481 && kDelta[255] == -1);

}  // namespace

i16 movie_sound_delta(u8 code) { return kDelta[code]; }

// Each channel starts with one raw 16-bit sample, then every code byte gives one more, channels
// alternating. Stereo of 8 output bytes takes 4 raw bytes and 2 codes. The caller provides room
// for length bytes at out.
bool movie_sound_decompress(std::span<const u8> data, u32 length, bool stereo, u8* out) {
  const u32 channels = stereo ? 2 : 1;
  // Also keeps the subtraction below from wrapping under zero.
  if (length < 2 * channels || length % (2 * channels) != 0) return false;
  const u32 codes = (length - 2 * channels) / 2;
  if (data.size() < 2 * channels + codes) return false;
  u16 last[2] = {get_u16le(data.data()), u16(stereo ? get_u16le(data.data() + 2) : 0)};
  std::memcpy(out, data.data(), 2 * channels);
  const u8* code = data.data() + 2 * channels;
  u8* at = out + 2 * channels;
  for (u32 i = 0; i < codes; ++i) {
    u16& v = last[i % channels];
    // The sum wraps at 65536, which lets the table hold steps beyond the i16 range: -29973 acts as
    // +35563.
    v = u16(v + u16(kDelta[code[i]]));
    put_u16le(at, v);
    at += 2;
  }
  return true;
}

void movie_sound_release() {
  MovieSound& s = movie_player.sound;
  if (s.buffer) {
    s.buffer->Stop();
    s.buffer->Release();
  }
  // Forgets the ring, the write position and the stream's form along with the buffer.
  s = MovieSound{};
}

i32 movie_sound_setup(u8 version, std::span<const u8> data) {
  MoviePlayer& m = movie_player;
  if (data.size() < (version == 0 ? 8u : 10u)) return MOVIE_INVALID;
  // Has to precede the flags below, because it clears the record they are stored in.
  movie_sound_release();
  const u16 flags = get_u16le(data.data() + 2);
  const u16 rate = get_u16le(data.data() + 4);
  const u32 length = version == 0 ? get_u16le(data.data() + 6) : get_u32le(data.data() + 6);
  MovieSound& s = m.sound;
  s.stereo = flags & 1;
  s.compressed = version >= 1 && (flags & 4);
  // Compressed sound decodes to 16-bit samples whatever the flag says.
  s.bits16 = (flags & 2) || s.compressed;
  // Without a sound object the movie plays silently; the stream's form is
  // still known, so its data is checked as what it is.
  if (!m.sound_object) return MOVIE_OK;
  const u16 channels = s.stereo ? 2 : 1;
  const u16 block = u16(channels * (s.bits16 ? 2 : 1));
  WAVEFORMATEX format{WAVE_FORMAT_PCM, channels, rate, u32(rate) * block, block, u16(s.bits16 ? 16 : 8), 0};
  // Room for one and a half times the stated length, rounded down to a multiple of 4 so that whole
  // sample blocks fit: 1001 gives 1501, then 1500.
  const u64 size = (u64(length) + length / 2) & ~u64(3);
  // A size above the limit is passed as 0, which DirectSound refuses, rather than cut to 32 bits.
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME,
                    DWORD(size > DSBSIZE_MAX ? 0 : size), 0, &format};
  if (m.sound_object->CreateSoundBuffer(&desc, &s.buffer, nullptr) != DS_OK) {
    s = MovieSound{};
    return MOVIE_SOUND_BUFFERS;
  }
  DSBCAPS caps{};
  caps.dwSize = sizeof caps;
  if (s.buffer->GetCaps(&caps) != DS_OK || caps.dwBufferBytes == 0) {
    movie_sound_release();
    return MOVIE_SOUND_BUFFERS;
  }
  // Wrapping goes by the size the buffer reports, not the one asked for.
  s.size = caps.dwBufferBytes;
  s.bytes_per_second = format.nAvgBytesPerSec;
  return MOVIE_OK;
}

i32 movie_sound_data(std::span<const u8> data, bool silence) {
  MoviePlayer& m = movie_player;
  if (data.size() < 6) return MOVIE_INVALID;
  // Data for other tracks is skipped without an error.
  if (!(get_u16le(data.data() + 2) & m.track_mask)) return MOVIE_OK;
  MovieSound& s = m.sound;
  const u32 length = get_u16le(data.data() + 4);
  const std::span<const u8> body = data.subspan(6);
  // The data must hold what it says, whether or not it is played.
  if (!silence && !s.compressed && body.size() < length) return MOVIE_INVALID;
  if (!s.buffer) return MOVIE_OK;
  // Keeps a write within one turn of the buffer, so a single subtraction wraps write_offset.
  if (length > s.size) return MOVIE_INVALID;
  s.last_length = length;
  // One slot stays free, so equal indices mean empty and the ring holds 59 entries.
  const u32 next_write = (s.ring_write + 1) % MOVIE_SOUND_RING;
  if (next_write == s.ring_read || length == 0) return MOVIE_OK;  // ring full: dropped
  const u8* bytes = body.data();
  if (silence) {
    // Silence is 0 in signed 16-bit samples and 0x80 in unsigned 8-bit ones. The 16-bit length
    // fits the 65536-byte scratch.
    std::memset(m.sound_scratch, s.bits16 ? 0 : 0x80, length);
    bytes = m.sound_scratch;
  } else if (s.compressed) {
    // Decoded before the lock, so bad data leaves buffer and ring untouched.
    if (!movie_sound_decompress(body, length, s.stereo, m.sound_scratch)) return MOVIE_INVALID;
    bytes = m.sound_scratch;
  }
  DWORD play = 0, write = 0;
  s.buffer->GetCurrentPosition(&play, &write);
  void *part1 = nullptr, *part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  // A failed lock costs this stretch of sound, not the movie.
  if (s.buffer->Lock(s.write_offset, length, &part1, &bytes1, &part2, &bytes2, 0) != DS_OK) return MOVIE_OK;
  std::memcpy(part1, bytes, bytes1);
  // The lock splits at the buffer's end: size 1000, offset 900 and length 300 give parts of 100
  // and 200 bytes, and write_offset becomes 200.
  if (part2 && bytes2) std::memcpy(part2, bytes + bytes1, bytes2);
  s.write_offset += length;
  if (s.write_offset >= s.size) s.write_offset -= s.size;
  s.buffer->Unlock(part1, bytes1, part2, bytes2);
  // Recorded only once the bytes are in, so a dropped stretch leaves no entry.
  s.ring[s.ring_write] = write;
  s.ring_write = next_write;
  return MOVIE_OK;
}
