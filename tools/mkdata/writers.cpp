// Shared pieces of the sample-data writers.
#include "mkdata/writers.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace mkdata {

bool write_file(const std::string& path, std::span<const u8> bytes) {
  std::error_code ec;
  std::filesystem::path p(path);
  // An error here is not reported by itself; if the directory is still missing, the open below
  // fails.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // fwrite returns 0 for a size of 0, so empty contents need a test of their own.
  bool ok = bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, f) == 1;
  // fclose stands first in the condition so that the file is closed even after a failed write; its
  // result also tells of data that could not be flushed.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

namespace {

// A u32 word followed by the bytes.
Bytes word_and_bytes(u32 word, std::span<const u8> bytes) {
  Bytes out(4 + bytes.size());
  put_u32le(out.data(), word);
  std::copy(bytes.begin(), bytes.end(), out.begin() + 4);
  return out;
}

}  // namespace

Bytes length_prefixed(std::span<const u8> payload) { return word_and_bytes(u32(payload.size()), payload); }

Bytes data_file_payload(std::string_view base_name, std::span<const u8> body) {
  ByteWriter w;
  w.name(base_name, 16);
  w.bytes(body);
  return w.out;
}

namespace {

// count, entries of a fixed-size name and an offset, then the items.
Bytes directory_file(const std::vector<NamedItem>& items, size_t name_size) {
  ByteWriter w;
  w.u32_(u32(items.size()));
  // Offsets count from the start of the payload: two entries with 12-byte names put the first item
  // at 4 + 2 * 16 = 36.
  size_t offset = 4 + items.size() * (name_size + 4);
  for (const NamedItem& item : items) {
    w.name(item.name, name_size);
    w.u32_(u32(offset));
    offset += item.bytes.size();
  }
  for (const NamedItem& item : items) w.bytes(item.bytes);
  return w.out;
}

}  // namespace

Bytes bank_payload(const std::vector<NamedItem>& items) { return directory_file(items, 12); }

Bytes bank_image_item(int width, int height, std::span<const u8> pixels) {
  ByteWriter w;
  w.u16_(u16(width));
  w.u16_(u16(height));
  w.bytes(pixels);
  return w.out;
}

Bytes bank_payload_item(std::span<const u8> data, u32 word) { return word_and_bytes(word, data); }

Bytes font_table_payload(const std::vector<NamedItem>& entries) { return directory_file(entries, 8); }

Bytes text_resource(std::string_view text) {
  Bytes b(text.begin(), text.end());
  b.push_back(0);
  return b;
}

Bytes f8_resource(const F8Font& font) {
  Bytes b;
  b.reserve(256 * 8);
  for (const auto& glyph : font) b.insert(b.end(), glyph.begin(), glyph.end());
  return b;
}

Bytes prop_font_resource(const PropFont& font) {
  ByteWriter w;
  // The table stays zero for characters without a glyph; a real offset is at least 1024, so the
  // two cannot be confused.
  w.zeros(256 * 4);
  for (int c = 0; c < 256; ++c) {
    if (!font[c]) continue;
    const PropGlyph& g = *font[c];
    w.patch_u32(size_t(c) * 4, u32(w.size()));
    w.i8_(g.a);
    w.i8_(g.b);
    w.u8_(g.w);
    w.bytes(g.pixels);
  }
  return w.out;
}

Bytes palette_image(const Palette& palette, int width, int height, std::span<const u8> pixels) {
  ByteWriter w;
  w.bytes(palette);
  w.u16_(u16(width));
  w.u16_(u16(height));
  w.bytes(pixels);
  return w.out;
}

// Equal bytes are joined from three up, as a pair inside a literal string costs no more than a run
// code. A run of 130 goes out as 127 and 3, and empty input gives the end byte alone.
Bytes byte_run_pack(std::span<const u8> pixels) {
  Bytes out;
  size_t i = 0;
  const size_t n = pixels.size();
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 127 && pixels[i + run] == pixels[i]) ++run;
    if (run >= 3) {
      out.push_back(u8(run));
      out.push_back(pixels[i]);
      i += run;
      continue;
    }
    // Literal bytes up to the next run of three.
    size_t start = i;
    // The first byte is always taken, since three equal ones at i would have gone out as a run; a
    // count of 0 would read as the end of the stream.
    while (i < n && i - start < 128) {
      if (i + 2 < n && pixels[i] == pixels[i + 1] && pixels[i] == pixels[i + 2]) break;
      ++i;
    }
    // Five literals give -5, stored as 0xFB; the limit of 128 just fits an i8 as -128.
    out.push_back(u8(i8(-i64(i - start))));
    out.insert(out.end(), pixels.begin() + i64(start), pixels.begin() + i64(i));
  }
  out.push_back(0);
  return out;
}

}  // namespace mkdata
