// Little-endian byte access for every file format of the game.
//
// Files are never read by overlaying a struct: each field is taken from a
// byte span with these helpers. A ByteReader never reads outside its span;
// a read that does not fit marks the reader failed and yields zeroes, so a
// loader reads a whole record and checks `ok` once.
#pragma once

#include <cmath>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "shell/types.h"

inline u16 get_u16le(const u8* p) { return u16(p[0] | (p[1] << 8)); }
inline u32 get_u32le(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }
inline i16 get_i16le(const u8* p) { return i16(get_u16le(p)); }
inline i32 get_i32le(const u8* p) { return i32(get_u32le(p)); }
inline f32 get_f32le(const u8* p) {
  u32 v = get_u32le(p);
  f32 f;
  std::memcpy(&f, &v, 4);
  return f;
}
inline void put_u16le(u8* p, u16 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
inline void put_u32le(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
  p[2] = u8(v >> 16);
  p[3] = u8(v >> 24);
}
inline void put_f32le(u8* p, f32 f) {
  u32 v;
  std::memcpy(&v, &f, 4);
  put_u32le(p, v);
}

// True when [offset, offset + length) lies inside a buffer of `total` bytes
// (no overflow for any inputs).
inline bool range_ok(u64 offset, u64 length, u64 total) { return offset <= total && length <= total - offset; }

// True when p points at one of the n objects from base. The comparison is
// the library's total order, well defined for pointers into other buffers.
template <typename T>
bool points_into(const T* p, const T* base, size_t n) {
  return p && base && std::less_equal<const T*>()(base, p) && std::less<const T*>()(p, base + n);
}

// The text of a fixed-size, zero-padded name field: up to the first zero
// byte or the whole field.
inline std::string_view fixed_name(std::span<const u8> field) {
  size_t n = 0;
  while (n < field.size() && field[n] != 0) ++n;
  return {reinterpret_cast<const char*>(field.data()), n};
}

struct ByteReader {
  std::span<const u8> data;
  size_t pos = 0;
  bool ok = true;

  ByteReader() = default;
  explicit ByteReader(std::span<const u8> d, size_t start = 0) : data(d), pos(start) {
    if (start > d.size()) fail();
  }

  size_t remaining() const { return ok ? data.size() - pos : 0; }
  bool has(size_t n) const { return ok && n <= data.size() - pos; }
  void fail() {
    ok = false;
    pos = data.size();
  }
  // Moves to an absolute offset; past the end fails.
  void seek(size_t at) {
    if (!ok) return;
    if (at > data.size()) fail();
    else pos = at;
  }
  void skip(size_t n) {
    if (!has(n)) fail();
    else pos += n;
  }
  // The next n bytes as a span (empty and failed when they are not there).
  std::span<const u8> bytes(size_t n) {
    if (!has(n)) {
      fail();
      return {};
    }
    auto s = data.subspan(pos, n);
    pos += n;
    return s;
  }
  u8 u8_() {
    auto s = bytes(1);
    return s.empty() ? 0 : s[0];
  }
  i8 i8_() { return i8(u8_()); }
  u16 u16_() {
    auto s = bytes(2);
    return s.empty() ? 0 : get_u16le(s.data());
  }
  i16 i16_() { return i16(u16_()); }
  u32 u32_() {
    auto s = bytes(4);
    return s.empty() ? 0 : get_u32le(s.data());
  }
  i32 i32_() { return i32(u32_()); }
  f32 f32_() {
    auto s = bytes(4);
    return s.empty() ? 0.0f : get_f32le(s.data());
  }
  // A float field that must hold a number: NaN or an infinity fails the
  // reader as a read past the end does, and reads as 0.
  f32 f32_finite() {
    const f32 f = f32_();
    if (std::isfinite(f)) return f;
    fail();
    return 0.0f;
  }
  // A fixed-size zero-padded name field.
  std::string_view name(size_t field_size) { return fixed_name(bytes(field_size)); }
};

struct ByteWriter {
  std::vector<u8> out;

  size_t size() const { return out.size(); }
  void u8_(u8 v) { out.push_back(v); }
  void i8_(i8 v) { out.push_back(u8(v)); }
  void u16_(u16 v) {
    out.push_back(u8(v));
    out.push_back(u8(v >> 8));
  }
  void i16_(i16 v) { u16_(u16(v)); }
  void u32_(u32 v) {
    for (int i = 0; i < 4; ++i) out.push_back(u8(v >> (8 * i)));
  }
  void i32_(i32 v) { u32_(u32(v)); }
  void f32_(f32 f) {
    u32 v;
    std::memcpy(&v, &f, 4);
    u32_(v);
  }
  void bytes(std::span<const u8> b) { out.insert(out.end(), b.begin(), b.end()); }
  void zeros(size_t n) { out.insert(out.end(), n, 0); }
  // A name in a fixed-size field, zero-padded (cut to the field size).
  void name(std::string_view s, size_t field_size) {
    size_t n = s.size() < field_size ? s.size() : field_size;
    out.insert(out.end(), s.begin(), s.begin() + n);
    zeros(field_size - n);
  }
  void patch_u32(size_t at, u32 v) { put_u32le(out.data() + at, v); }
  void patch_u16(size_t at, u16 v) { put_u16le(out.data() + at, v); }
};
