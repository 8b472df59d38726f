// Bitmap console fonts (PSF version 1 and 2, gzip-compressed) as Debian's
// console-setup package ships them under /usr/share/consolefonts. The
// sample data's fonts are rendered from them, so they are the same on every
// machine that has the package.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "shell/types.h"

namespace mkdata {

struct PsfFont {
  int width = 0;
  int height = 0;
  int row_bytes = 0;
  std::vector<u8> glyphs;         // glyph after glyph, row_bytes x height each
  std::map<u32, int> by_unicode;  // code point -> glyph index
  bool ok() const { return width > 0; }
  // True when the glyph for the code point has its pixel (x, y) set; false
  // for a code point the font lacks.
  bool pixel(u32 code_point, int x, int y) const;
  bool has(u32 code_point) const { return by_unicode.count(code_point) != 0; }
};

// Loads a font; the result is not ok() when the file is missing or broken.
PsfFont psf_load(const std::string& path);

// Where the sample data's console fonts are read from.
std::string console_font_path(const std::string& name);

}  // namespace mkdata
