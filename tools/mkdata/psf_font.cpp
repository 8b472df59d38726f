/*
 * Loads gzip-compressed PSF console fonts into glyph bitmaps and a map from code point to glyph
 * index. psf_load unpacks the whole file, reads either header version into the same few sizes,
 * checks them, copies the glyphs and then fills the map from the table that follows them.
 * PsfFont::pixel uses both to answer for one pixel. A file that fails a check gives an empty
 * PsfFont, whose width of 0 makes ok() false.
 */
#include "mkdata/psf_font.h"

#include <zlib.h>

#include "shell/bytes.h"

namespace mkdata {

namespace {

constexpr int kMaxGlyphSide = 256;

std::vector<u8> gunzip(const std::string& path) {
  std::vector<u8> out;
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return out;
  u8 buffer[65536];
  int n;
  while ((n = gzread(f, buffer, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + n);
  // gzread returns a negative count on an error; what was read so far is dropped, so psf_load sees
  // an empty file and not a shortened one.
  if (n < 0) out.clear();
  gzclose(f);
  return out;
}

// PSF2 unicode table: per glyph UTF-8 characters, 0xFE starting a sequence
// (skipped), 0xFF ending the glyph's list.
void read_utf8_table(ByteReader r, int count, std::map<u32, int>& map) {
  int glyph = 0;
  bool in_sequence = false;
  while (glyph < count && r.remaining() > 0) {
    u8 b = r.u8_();
    if (b == 0xFF) {
      ++glyph;
      in_sequence = false;
      continue;
    }
    if (b == 0xFE) {
      in_sequence = true;
      continue;
    }
    // The lead byte's length bits are masked off and each following byte adds six bits: 0xC3 0xA9
    // gives 3, then 3 * 64 + 0x29 = 0xE9.
    u32 cp = b;
    int more = 0;
    if (b >= 0xF0) cp = b & 0x07, more = 3;
    else if (b >= 0xE0) cp = b & 0x0F, more = 2;
    else if (b >= 0xC0) cp = b & 0x1F, more = 1;
    for (int i = 0; i < more; ++i) cp = (cp << 6) | (r.u8_() & 0x3F);
    // emplace keeps the first glyph listed for a code point; a later duplicate changes nothing.
    if (!in_sequence) map.emplace(cp, glyph);
  }
}

// PSF1 unicode table: per glyph u16 values, 0xFFFE starting a sequence,
// 0xFFFF ending the glyph's list.
void read_ucs2_table(ByteReader r, int count, std::map<u32, int>& map) {
  int glyph = 0;
  bool in_sequence = false;
  while (glyph < count && r.remaining() >= 2) {
    u16 v = r.u16_();
    if (v == 0xFFFF) {
      ++glyph;
      in_sequence = false;
    } else if (v == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      map.emplace(v, glyph);
    }
  }
}

}  // namespace

bool PsfFont::pixel(u32 code_point, int x, int y) const {
  auto it = by_unicode.find(code_point);
  if (it == by_unicode.end() || x < 0 || y < 0 || x >= width || y >= height) return false;
  const u8* row = glyphs.data() + size_t(it->second) * size_t(row_bytes * height) + size_t(y * row_bytes);
  // The leftmost pixel is the top bit of its byte: x = 10 is bit 5 of the row's byte 1.
  return (row[x / 8] >> (7 - x % 8)) & 1;
}

PsfFont psf_load(const std::string& path) {
  PsfFont font;
  const std::vector<u8> data = gunzip(path);
  ByteReader r(data);
  int count = 0;
  size_t glyph_bytes = 0, start = 0;
  bool unicode = false, utf8 = false;
  if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
    const u8 mode = data[2];
    font.width = 8;
    font.height = data[3];
    count = (mode & 1) ? 512 : 256;
    unicode = (mode & 6) != 0;
    glyph_bytes = font.height;
    start = 4;
  } else if (data.size() >= 32 && get_u32le(data.data()) == 0x864AB572u) {
    start = get_u32le(data.data() + 8);
    unicode = get_u32le(data.data() + 12) & 1;
    utf8 = true;
    // A count too large for int turns negative here and is refused by the count check below.
    count = int(get_u32le(data.data() + 16));
    glyph_bytes = get_u32le(data.data() + 20);
    font.height = int(get_u32le(data.data() + 24));
    font.width = int(get_u32le(data.data() + 28));
  } else {
    return PsfFont{};
  }
  // Glyph sizes are bounded before any arithmetic on them, so a damaged
  // header cannot overflow the row and glyph sizes.
  if (font.width <= 0 || font.width > kMaxGlyphSide || font.height <= 0 || font.height > kMaxGlyphSide)
    return PsfFont{};
  // Rows are padded to whole bytes: a 14 pixel wide glyph takes 2 bytes a row.
  font.row_bytes = (font.width + 7) / 8;
  if (count <= 0 || glyph_bytes != size_t(font.row_bytes * font.height) ||
      !range_ok(start, u64(count) * glyph_bytes, data.size()))
    return PsfFont{};
  font.glyphs.assign(data.begin() + i64(start), data.begin() + i64(start + count * glyph_bytes));
  ByteReader table(data, start + count * glyph_bytes);
  // Without a table the glyph's index serves as its code point.
  if (!unicode) {
    for (int g = 0; g < count; ++g) font.by_unicode.emplace(u32(g), g);
  } else if (utf8) {
    read_utf8_table(table, count, font.by_unicode);
  } else {
    read_ucs2_table(table, count, font.by_unicode);
  }
  return font;
}

std::string console_font_path(const std::string& name) { return "/usr/share/consolefonts/" + name + ".psf.gz"; }

}  // namespace mkdata
