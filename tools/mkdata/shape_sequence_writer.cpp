/*
 * Packs ready-made shapes behind a table of their offsets, all sizes being known before anything
 * is written.
 */
#include "mkdata/shape_sequence_writer.h"

#include "mkdata/shape_writer.h"

namespace mkdata {

Bytes write_shape_sequence(const std::vector<Bytes>& shapes) {
  ByteWriter w;
  w.i32_(i32(shapes.size()));
  // Three shapes put the first at 4 + 12 = 16; an empty list leaves just the zero count.
  size_t at = 4 + 4 * shapes.size();
  for (const Bytes& s : shapes) {
    w.i32_(i32(at));
    at += s.size();
  }
  for (const Bytes& s : shapes) w.bytes(s);
  return w.out;
}

Bytes pixel_sequence(int n, int first_colour) {
  std::vector<Bytes> frames;
  for (int f = 0; f < n; ++f) {
    const u8 pixel = u8(first_colour + f);
    frames.push_back(write_rle_shape(1, 1, 0, 0, std::span<const u8>(&pixel, 1)));
  }
  return write_shape_sequence(frames);
}

}  // namespace mkdata
