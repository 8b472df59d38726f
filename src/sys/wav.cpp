/*
 * Builds a whole WAV file in memory, a fixed header followed by the samples unchanged, and passes
 * it to the atomic file writer.
 */
#include "sys/wav.h"

#include <cstring>

#include "shell/bytes.h"
#include "sys/file_write.h"

std::vector<u8> wav_image(const AudioFormat& format, std::span<const u8> pcm) {
  const u32 block = u32(format.channels) * format.bits / 8;
  std::vector<u8> out(WAV_HEADER_SIZE + pcm.size());
  u8* h = out.data();
  std::memcpy(h, "RIFF", 4);
  // Counts the bytes after this field: 44 - 8 = 36 of header, plus the samples.
  put_u32le(h + 4, u32(36 + pcm.size()));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put_u32le(h + 16, 16);
  put_u16le(h + 20, 1);
  put_u16le(h + 22, format.channels);
  put_u32le(h + 24, format.rate);
  // Bytes per second: 44100 stereo 16-bit frames make 44100 x 4 = 176400.
  put_u32le(h + 28, format.rate * block);
  put_u16le(h + 32, u16(block));
  put_u16le(h + 34, format.bits);
  std::memcpy(h + 36, "data", 4);
  put_u32le(h + 40, u32(pcm.size()));
  if (!pcm.empty()) std::memcpy(h + WAV_HEADER_SIZE, pcm.data(), pcm.size());
  return out;
}

bool wav_write_file(const std::string& path, const AudioFormat& format, std::span<const u8> pcm) {
  return write_file_atomic(path, wav_image(format, pcm));
}
