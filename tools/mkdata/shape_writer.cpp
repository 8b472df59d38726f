/*
 * Packs 8-bit pictures into two run-length codes. The shape code goes row by row, each row closed
 * by its own end byte, and looks for runs of equal pixels. The screen code takes the picture as
 * one stream and tells only zero from non-zero pixels.
 */
#include "mkdata/shape_writer.h"

#include <algorithm>

#include "render/rle_shape.h"
#include "render/screen_buffer.h"
#include "shell/bytes.h"

namespace mkdata {

Bytes write_rle_shape(int width, int height, int hot_x, int hot_y, std::span<const u8> pixels) {
  ByteWriter w;
  w.u16_(u16(width));
  w.u16_(u16(height));
  w.i16_(i16(hot_x));
  w.i16_(i16(hot_y));
  for (int y = 0; y < height; ++y) {
    const u8* row = pixels.data() + size_t(y) * size_t(width);
    int end = width;
    while (end > 0 && row[end - 1] == 0) --end;
    int x = 0;
    while (x < end) {
      int same = 1;
      while (x + same < end && row[x + same] == row[x] && same < RLE_MAX_RUN) ++same;
      if (same >= 4) {
        w.u8_(u8(same + RLE_RUN_BIAS));
        w.u8_(row[x]);
        x += same;
        continue;
      }
      // Literal string up to the next run of four or the row's end.
      int n = 0;
      while (x + n < end && n < RLE_MAX_LITERAL) {
        int ahead = 1;
        while (x + n + ahead < end && ahead < 4 && row[x + n + ahead] == row[x + n]) ++ahead;
        if (ahead >= 4) break;
        ++n;
      }
      // n is at least 1, as a run of four at x has gone out above; with 0 the loop would never
      // advance.
      w.u8_(u8(n - 1));
      w.bytes(std::span<const u8>(row + x, size_t(n)));
      x += n;
    }
    w.u8_(RLE_ROW_END);
  }
  w.u8_(RLE_END);
  return std::move(w.out);
}

Bytes write_rle_screen(std::span<const u8> pixels) {
  ByteWriter w;
  size_t i = 0;
  const size_t total = std::min<size_t>(pixels.size(), SCREEN_PIXELS);
  while (i < total) {
    size_t n = 0;
    if (pixels[i] == 0) {
      while (i + n < total && pixels[i + n] == 0 && n < 0x0FFF) ++n;
      w.u16_(u16(0x8000 | n));
    } else {
      while (i + n < total && pixels[i + n] != 0 && n < 4 * 0x7FFF) ++n;
      if (n >= 4) {
        // The word counts groups of four, so ten pixels go out as 2 with eight of them, then as
        // 0xFF02 with the last two.
        n = n / 4 * 4;
        w.u16_(u16(n / 4));
      } else {
        w.u16_(u16(0xFF00 | n));
      }
      w.bytes(pixels.subspan(i, n));
    }
    i += n;
  }
  w.u16_(0xFF00);
  return std::move(w.out);
}

}  // namespace mkdata
