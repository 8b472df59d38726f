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

// The header's sum made anew for the bytes of a save (or demo) file changed
// in place: the sum of every byte after the header's eight.
template <class Bytes>
void save_sum_anew(Bytes& b) {
  u32 sum = 0;
  for (size_t i = 8; i < b.size(); ++i) sum += u8(b[i]);
  put_u32le(reinterpret_cast<u8*>(&b[4]), sum);
}

// Writes the packets back after the file's SAVE packet, scrambled with its
// key and step, and makes the header anew (the file's length and the sum of
// its bytes after the header), as the program writes a save: each packet's
// length word is its payload's size. False for a file too short to hold a
// key.
inline bool save_write_packets(const std::filesystem::path& file, const std::vector<SavePacket>& packets) {
  constexpr size_t SCRAMBLED_FROM = 18;  // the header (8), the SAVE packet (8 + key and step)
  const std::string text = read_text(file);
  if (text.size() < SCRAMBLED_FROM) return false;
  mkdata::Bytes b(text.begin(), text.begin() + SCRAMBLED_FROM);
  for (const SavePacket& p : packets) {
    b.insert(b.end(), p.id.begin(), p.id.end());
    for (int i = 0; i < 4; ++i) b.push_back(u8(p.payload.size() >> (8 * i)));
    b.insert(b.end(), p.payload.begin(), p.payload.end());
  }
  u8 k = b[16];
  for (size_t i = SCRAMBLED_FROM; i < b.size(); ++i, k = u8(k + b[17])) b[i] ^= k;
  put_u32le(&b[0], u32(b.size()));
  save_sum_anew(b);
  return mkdata::write_file(file.string(), b);
}

// False when the file holds no such packet or the value lies outside it.
inline bool save_patch_f32(const std::filesystem::path& file, const char (&id)[5], u32 at, f32 value) {
  std::vector<SavePacket> packets = save_packets(file);
  for (SavePacket& p : packets) {
    if (p.id != id) continue;
    if (!range_ok(at, 4, p.payload.size())) return false;
    put_f32le(&p.payload[at], value);
    return save_write_packets(file, packets);
  }
  return false;
}
