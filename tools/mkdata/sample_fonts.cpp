// The three fonts of the sample language file, rendered from Debian's
// console fonts: F8 from the 8x8 VGA font, the small font from bold
// Terminus 14 with a drop shadow, the big font from bold Terminus 28 with a
// graded face and a dark outline. Codes are Latin-1; the small font also has
// the key-cap pictures at 1..31 and 128..146 that the key-map screen shows.
#include <algorithm>
#include <string_view>

#include "mkdata/psf_font.h"
#include "mkdata/sample_data.h"

namespace mkdata {

namespace {

// A picture being built for one glyph: colours by cell position.
struct Canvas {
  int width = 0, height = 0;
  std::vector<u8> px;
  Canvas(int w, int h) : width(w), height(h), px(size_t(w * h), 0) {}
  u8& at(int x, int y) { return px[size_t(y * width + x)]; }
  u8 get(int x, int y) const { return (x < 0 || y < 0 || x >= width || y >= height) ? 0 : px[size_t(y * width + x)]; }
};

// The proportional glyph for the canvas part from column x0..x1 and row
// y0..y1 (inclusive), with `gap` transparent columns behind it. `baseline`
// is the canvas row the text sits on.
PropGlyph crop(const Canvas& c, int x0, int x1, int y0, int y1, int baseline, int gap) {
  PropGlyph g;
  g.a = i8(baseline - y0);
  g.b = i8(y1 - baseline);
  g.w = u8(x1 - x0 + 1 + gap);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1 + gap; ++x) g.pixels.push_back(x <= x1 ? c.get(x, y) : 0);
  return g;
}

// A glyph with nothing to show: `width` blank columns on the baseline.
PropGlyph blank(int width) { return PropGlyph{0, 0, u8(width), std::vector<u8>(size_t(width), 0)}; }

// Canvas bounds of the non-zero pixels; false when there are none.
bool bounds(const Canvas& c, int& x0, int& x1, int& y0, int& y1) {
  x0 = c.width, x1 = -1, y0 = c.height, y1 = -1;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      if (c.get(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  return x1 >= 0;
}

bool load(const char* name, PsfFont& font, std::string& error) {
  font = psf_load(console_font_path(name));
  if (!font.ok()) error = "cannot read the console font " + console_font_path(name) + " (package console-setup-linux)";
  return font.ok();
}

// The codes the proportional fonts draw from the console font: printable
// ASCII and Latin-1.
bool is_text_code(int c) { return (c >= 33 && c <= 126) || (c >= 161 && c <= 255); }

// The row of the console font that letters sit on: the lowest row of 'H'.
int baseline_of(const PsfFont& f) {
  for (int y = f.height - 1; y >= 0; --y)
    for (int x = 0; x < f.width; ++x)
      if (f.pixel('H', x, y)) return y;
  return f.height - 1;
}

// Labels of the key-cap glyphs, by font code.
struct KeyCap {
  int code;
  const char* label;
};
constexpr KeyCap kKeyCaps[] = {
    {0x01, "ESC"},   {0x02, "BKSP"},  {0x03, "TAB"},   {0x04, "ENTER"}, {0x05, "CTRL"},  {0x06, "SHIFT"},
    {0x07, "ALT"},   {0x08, "SPACE"}, {0x09, "CAPS"},  {0x0A, "F1"},    {0x0B, "F2"},    {0x0C, "F3"},
    {0x0D, "F4"},    {0x0E, "F5"},    {0x0F, "F6"},    {0x10, "F7"},    {0x11, "F8"},    {0x12, "F9"},
    {0x13, "F10"},   {0x14, "NUM"},   {0x15, "SCROLL"}, {0x16, "PAD7"}, {0x17, "PAD8"},  {0x18, "PAD9"},
    {0x19, "PAD-"},  {0x1A, "PAD4"},  {0x1B, "PAD5"},  {0x1C, "PAD6"},  {0x1D, "PAD+"},  {0x1E, "PAD1"},
    {0x1F, "PAD2"},  {0x80, "PAD3"},  {0x81, "PAD0"},  {0x82, "PAD."},  {0x83, "F11"},   {0x84, "F12"},
    {0x85, "PADENT"}, {0x86, "PRINT"}, {0x87, "PAD/"}, {0x88, "HOME"},  {0x89, "UP"},    {0x8A, "PGUP"},
    {0x8B, "LEFT"},  {0x8C, "RIGHT"}, {0x8D, "END"},   {0x8E, "DOWN"},  {0x8F, "PGDN"},  {0x90, "INS"},
    {0x91, "DEL"},   {0x92, "EXTRA"},
};

// A key cap: the label in the 6x12 console font's capitals inside a filled,
// outlined box that stands on the baseline.
PropGlyph key_cap(const PsfFont& tiny, const char* label) {
  const std::string_view text = label;
  const int cell = tiny.width;
  const int cap_top = 2, cap_rows = 8;  // the capitals of the 6x12 font
  const int text_w = int(text.size()) * cell - 1;
  Canvas c(text_w + 4, cap_rows + 4);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const bool edge = y == 0 || x == 0 || y == c.height - 1 || x == c.width - 1;
      const bool corner = (x == 0 || x == c.width - 1) && (y == 0 || y == c.height - 1);
      c.at(x, y) = corner ? 0 : edge ? SYS_KEYCAP : SYS_KEYCAP_FILL;
    }
  for (size_t i = 0; i < text.size(); ++i)
    for (int y = 0; y < cap_rows; ++y)
      for (int x = 0; x < cell - 1; ++x)
        if (tiny.pixel(u8(text[i]), x, cap_top + y)) c.at(2 + int(i) * cell + x, 2 + y) = SYS_SMALL;
  // The box's bottom row lies one row below the baseline.
  return crop(c, 0, c.width - 1, 0, c.height - 1, c.height - 2, 1);
}

}  // namespace

F8Font sample_f8_font(std::string& error) {
  F8Font f8{};
  PsfFont vga;
  if (!load("Lat15-VGA8", vga, error)) return f8;
  for (int c = 32; c < 256; ++c) {
    if (c >= 127 && c < 160) continue;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (vga.pixel(u32(c), x, y)) f8[size_t(c)][size_t(y)] |= u8(0x80 >> x);
  }
  return f8;
}

namespace {

// The proportional glyphs of the text codes: `paint` draws each on a canvas
// one pixel larger than the console font's cell on every side (the cell at
// (1, 1)); the glyph is the painted part, with a one-column gap behind it.
template <class Paint>
PropFont prop_font_from(const PsfFont& term, int blank_width, Paint paint) {
  PropFont font{};
  const int baseline = baseline_of(term) + 1;
  for (int code = 0; code < 256; ++code) {
    if (code == ' ' || code == 0xA0) {
      font[size_t(code)] = blank(blank_width);
      continue;
    }
    if (!is_text_code(code)) continue;
    Canvas c(term.width + 2, term.height + 2);
    paint(c, u32(code));
    int x0, x1, y0, y1;
    if (bounds(c, x0, x1, y0, y1)) font[size_t(code)] = crop(c, x0, x1, y0, y1, baseline, 1);
  }
  return font;
}

}  // namespace

PropFont sample_small_font(std::string& error) {
  PsfFont term, tiny;
  if (!load("Lat15-TerminusBold14", term, error) || !load("Lat15-Terminus12x6", tiny, error)) return PropFont{};
  // Face and a shadow one pixel down and right.
  PropFont font = prop_font_from(term, 4, [&](Canvas& c, u32 code) {
    for (int y = 0; y < term.height; ++y)
      for (int x = 0; x < term.width; ++x)
        if (term.pixel(code, x, y)) {
          c.at(x + 1, y + 1) = SYS_SMALL;
          if (!term.pixel(code, x + 1, y + 1)) c.at(x + 2, y + 2) = SYS_INK;
        }
  });
  for (const KeyCap& k : kKeyCaps) font[size_t(k.code)] = key_cap(tiny, k.label);
  return font;
}

PropFont sample_big_font(std::string& error) {
  PsfFont term;
  if (!load("Lat15-TerminusBold28x14", term, error)) return PropFont{};
  // The face is graded by the cell row, so every glyph shares one gradient:
  // light at the capitals' top, deep at the descenders; a dark outline
  // around it.
  const int top = 4, bottom = term.height - 2;
  return prop_font_from(term, 8, [&](Canvas& c, u32 code) {
    for (int y = 0; y < term.height; ++y)
      for (int x = 0; x < term.width; ++x)
        if (term.pixel(code, x, y)) c.at(x + 1, y + 1) = u8(SYS_FACE + std::clamp((y - top) * 15 / (bottom - top), 0, 15));
    const Canvas face = c;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        if (face.get(x, y)) continue;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (face.get(x + dx, y + dy)) c.at(x, y) = SYS_OUTLINE;
      }
  });
}

}  // namespace mkdata
