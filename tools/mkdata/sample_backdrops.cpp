#include "mkdata/sample_backdrops.h"

#include <algorithm>
#include <cstring>

#include "mkdata/picture_art.h"
#include "mkdata/sample_data.h"
#include "render/gif.h"

namespace mkdata {

namespace {

constexpr int kW = 600, kH = 360;

// The header's bytes before the first image descriptor: signature, screen
// descriptor and the global table of 256 colours that gif_encode writes.
constexpr size_t kDescriptorAt = 6 + 7 + 768;

// An interlaced GIF of the picture: the rows stored in the four passes'
// order (every 8th from row 0, every 8th from 4, every 4th from 2, every
// 2nd from 1), the descriptor's interlace flag set and a comment block
// before it.
Bytes interlaced_gif(const std::vector<u8>& px, const Palette& palette) {
  std::vector<u8> stored(px.size());
  size_t to = 0;
  static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < kH; y += kStep[pass], to += kW)
      std::memcpy(stored.data() + to, px.data() + size_t(y) * kW, kW);
  std::vector<u8> gif;
  gif_encode(kW, kH, palette, stored.data(), gif);
  gif[kDescriptorAt + 9] |= 0x40;
  // The comment extension: its label, one sub-block of the text, and the
  // empty sub-block that ends it (the last byte, left 0).
  const char text[] = "ZUL sample backdrop";
  constexpr size_t kLength = sizeof text - 1;
  Bytes comment(3 + kLength + 1, 0);
  comment[0] = 0x21;
  comment[1] = 0xFE;
  comment[2] = u8(kLength);
  std::memcpy(comment.data() + 3, text, kLength);
  gif.insert(gif.begin() + std::ptrdiff_t(kDescriptorAt), comment.begin(), comment.end());
  return gif;
}

}  // namespace

// A scene with a second planet in the sky, so the interlaced rows show.
std::vector<u8> interlaced_backdrop_scene() {
  return front_end_picture(0, 360, [](Picture& p) { planet(p, 140, 70, 30); });
}

std::vector<std::pair<std::string, Bytes>> sample_more_backdrops() {
  std::vector<std::pair<std::string, Bytes>> files;
  files.push_back({"MISC/VUDA_003.GIF", interlaced_gif(interlaced_backdrop_scene(), theme_palette(0))});
  std::vector<u8> small(320 * 200, 70);
  std::vector<u8> gif;
  gif_encode(320, 200, theme_palette(1), small.data(), gif);
  files.push_back({"MISC/VUDA_004.GIF", gif});
  return files;
}

}  // namespace mkdata
