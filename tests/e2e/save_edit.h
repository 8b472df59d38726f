// Changing a value in a save file that a program wrote, as a test's
// stand-in for a save made at another moment of play: the bytes after the
// SAVE packet are unscrambled with its key and step, the value is put into
// the named packet's payload, the bytes are scrambled again and the
// header's sum is made anew.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mkdata/writers.h"
#include "run_program.h"
#include "shell/bytes.h"

// The packets of a save file that a program wrote, unscrambled: each
// packet's id and payload, in file order (empty for a file too short).
struct SavePacket {
  std::string id;
  mkdata::Bytes payload;
};
inline std::vector<SavePacket> save_packets(const std::filesystem::path& file) {
  constexpr size_t SCRAMBLED_FROM = 18;  // the header (8), the SAVE packet (8 + key and step)
  const std::string text = read_text(file);
  mkdata::Bytes b(text.begin(), text.end());
  std::vector<SavePacket> out;
  if (b.size() < SCRAMBLED_FROM) return out;
  u8 k = b[16];
  for (size_t i = SCRAMBLED_FROM; i < b.size(); ++i, k = u8(k + b[17])) b[i] ^= k;
  for (size_t i = SCRAMBLED_FROM; i + 8 <= b.size();) {
    const u32 length = get_u32le(&b[i + 4]);
    if (!range_ok(i + 8, length, b.size())) break;
    out.push_back({std::string(reinterpret_cast<const char*>(&b[i]), 4),
                   mkdata::Bytes(b.begin() + long(i + 8), b.begin() + long(i + 8 + length))});
    i += 8 + length;
  }
  return out;
}

// False when the file holds no such packet or the value lies outside it.
inline bool save_patch_f32(const std::filesystem::path& file, const char (&id)[5], u32 at, f32 value) {
  constexpr size_t SCRAMBLED_FROM = 18;  // the header (8), the SAVE packet (8 + key and step)
  const std::string text = read_text(file);
  mkdata::Bytes b(text.begin(), text.end());
  if (b.size() < SCRAMBLED_FROM) return false;
  const u8 key = b[16], step = b[17];
  auto scramble = [&] {
    u8 k = key;
    for (size_t i = SCRAMBLED_FROM; i < b.size(); ++i, k = u8(k + step)) b[i] ^= k;
  };
  scramble();
  bool patched = false;
  for (size_t i = SCRAMBLED_FROM; i + 8 <= b.size() && !patched;) {
    const u32 length = get_u32le(&b[i + 4]);
    if (!range_ok(i + 8, length, b.size())) break;
    if (std::memcmp(&b[i], id, 4) == 0 && range_ok(at, 4, length)) {
      put_f32le(&b[i + 8 + at], value);
      patched = true;
    }
    i += 8 + length;
  }
  scramble();
  u32 sum = 0;
  for (size_t i = 8; i < b.size(); ++i) sum += b[i];
  put_u32le(&b[4], sum);
  return patched && mkdata::write_file(file.string(), b);
}
