// Pictures of the sample data: the front end's backdrops and intro picture,
// the loading pictures and the arrow pointer, drawn from simple shapes so
// that every byte is the same on every machine. Pictures use colours
// 64..255 of their own palettes; 0..63 stay the system colours.
#include <algorithm>
#include <cmath>
#include <string>

#include "mkdata/picture_art.h"
#include "mkdata/psf_font.h"
#include "mkdata/sample_data.h"
#include "mkdata/shape_writer.h"
#include "render/gif.h"
#include "shell/files/data_paths.h"

namespace mkdata {

namespace {

constexpr int kW = 600, kH = 360;

}  // namespace

std::vector<u8> front_end_picture(int variant, int title_x, const std::function<void(Picture&)>& in_the_sky) {
  Picture p(kW, kH);
  const int horizon = 250;
  sky(p, horizon);
  stars(p, horizon, 1234u + u32(variant) * 77u, 260);
  if (in_the_sky) in_the_sky(p);
  planet(p, 450 - variant * 40, 110 + variant * 10, 62);
  grid(p, horizon);
  title(p, title_font(), "ZUL", title_x, 250 - 3 * 28 + 10, 3);
  return p.px;
}

std::vector<NamedItem> sample_options_bank() {
  std::vector<NamedItem> items;
  // The intro pictures: palettes A and B, then the picture as a byte-run
  // stream. The first fades in with A and cross-fades to B; the second is
  // shown on its B and cross-faded back to its A.
  auto intro = [](int a, int b, int variant) {
    const Palette pa = theme_palette(a), pb = theme_palette(b);
    const Bytes stream = byte_run_pack(front_end_picture(variant));
    Bytes out(pa.size() + pb.size() + stream.size());
    std::copy(pa.begin(), pa.end(), out.begin());
    std::copy(pb.begin(), pb.end(), out.begin() + std::ptrdiff_t(pa.size()));
    std::copy(stream.begin(), stream.end(), out.begin() + std::ptrdiff_t(pa.size() + pb.size()));
    return out;
  };
  items.push_back({"INTRO1A", intro(2, 0, 0)});
  items.push_back({"INTRO2", intro(0, 2, 2)});
  // The options backdrop: a palette image of the whole view.
  items.push_back({"ZULOPT", palette_image(theme_palette(1), kW, kH, front_end_picture(1))});
  // Its presence makes the start-up sequence play the logo movies instead of
  // the intro pictures.
  items.push_back({"VANTORIC", Bytes(4, 0)});
  return items;
}

Bytes sample_title_backdrop(int number) {
  std::vector<u8> px;
  Palette palette;
  if (number == 1) {
    // A title card: the name large over the scenery (no menu is drawn on it).
    Picture p(kW, kH);
    const int horizon = 270;
    sky(p, horizon);
    stars(p, horizon, 4321u, 300);
    planet(p, 480, 80, 44);
    grid(p, horizon);
    const int size = 5;
    title(p, title_font(), "ZUL", (kW - 3 * 14 * size) / 2, horizon - 28 * size - 20, size);
    px = std::move(p.px);
    palette = theme_palette(0);
  } else {
    px = front_end_picture(2);
    palette = theme_palette(2);
  }
  std::vector<u8> gif;
  gif_encode(kW, kH, palette, px.data(), gif);
  return gif;
}

Bytes sample_loading_picture(int level_dir) {
  Picture p(400, 200);
  const int horizon = 140;
  sky(p, horizon);
  stars(p, horizon, 99u + u32(level_dir), 90);
  planet(p, 60 + level_dir * 35, 50, 26);
  grid(p, horizon);
  // The number the player knows the level by: its place in the campaign,
  // which the level table gives, not the directory's number.
  const auto at = std::find(LevelTable.begin(), LevelTable.end(), level_dir);
  title(p, title_font(), std::to_string(at - LevelTable.begin() + 1), 300, 40, 3);
  return palette_image(theme_palette(level_dir), p.width, p.height, p.px);
}

// The arrow pointer: bytes 8..11 hold the offset of the shape from byte 4.
Bytes sample_arrow() {
  static const char* rows[] = {
      "X..........", "XX.........", "XWX........", "XWWX.......", "XWWWX......", "XWWWWX.....",
      "XWWWWWX....", "XWWWWWWX...", "XWWWWWWWX..", "XWWWWWWWWX.", "XWWWWWXXXXX", "XWWXWWX....",
      "XWX.XWWX...", "XX..XWWX...", "X....XWWX..", ".....XWWX..", "......XX...",
  };
  const int h = int(std::size(rows)), w = 11;
  std::vector<u8> px(size_t(w * h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y * w + x)] = rows[y][x] == 'X' ? SYS_INK : rows[y][x] == 'W' ? SYS_WHITE : 0;
  Bytes entry(12, 0);
  put_u32le(entry.data() + 8, 8);
  const std::vector<u8> shape = write_rle_shape(w, h, 0, 0, px);
  entry.insert(entry.end(), shape.begin(), shape.end());
  return entry;
}

}  // namespace mkdata
