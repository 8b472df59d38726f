/*
 * Encodes a sequence of 8-bit frames of equal size as a FLIC animation. write_flic compares each
 * frame with the one before, has a payload encoder describe the difference, and wraps the result
 * with flic_chunk and then flic_frame. The first frame is stored whole, and a closing ring frame
 * leads from the last picture back to the first so that playback can loop. The header is made
 * last, as it needs the encoded sizes.
 */
#include "mkdata/flic_writer.h"

#include <algorithm>

#include "render/flic.h"

namespace mkdata {

namespace {

// Length of the run of equal values from a[i] on (at most `limit`).
template <class T>
int same_run(const T* a, int i, int n, int limit) {
  // The value at i counts as the first of the run, so i must be below n.
  int r = 1;
  while (i + r < n && r < limit && a[i + r] == a[i]) ++r;
  return r;
}

}  // namespace

Bytes flic_header(FlicKind kind, u32 file_size, int frames, int width, int height, u32 speed, u32 frame1_offset,
                  u32 frame2_offset) {
  ByteWriter w;
  w.u32_(file_size);
  // Kinds other than fli get this header form, even those for which write_flic uses the older
  // chunks.
  const bool flc = kind != FlicKind::fli;
  w.u16_(flc ? FLC_MAGIC : FLI_MAGIC);
  w.u16_(u16(frames));
  w.u16_(u16(width));
  w.u16_(u16(height));
  w.u16_(8);  // depth
  w.u16_(3);  // flags
  if (flc) {
    w.u32_(speed);
  } else {
    // The older header has a 16-bit speed; the zero word after it keeps both forms 20 bytes long
    // up to here.
    w.u16_(u16(speed));
    w.u16_(0);
  }
  w.zeros(80 - w.size());
  if (flc) {
    w.u32_(frame1_offset);
    w.u32_(frame2_offset);
  }
  w.zeros(FLIC_HEADER_SIZE - w.size());
  return std::move(w.out);
}

Bytes flic_chunk(u16 type, std::span<const u8> data) {
  ByteWriter w;
  size_t size = FLIC_CHUNK_HEADER_SIZE + data.size();
  // Rounds up to an even size: 5 data bytes behind a 6-byte header make 11, stored as 12. The size
  // field includes the padding.
  size += size & 1;
  w.u32_(u32(size));
  w.u16_(type);
  w.bytes(data);
  w.zeros(size - w.size());
  return std::move(w.out);
}

Bytes flic_frame(const std::vector<Bytes>& chunks) {
  ByteWriter w;
  // Holds the place of the frame's size, which is patched once the chunks are in. A frame without
  // chunks is still written, and means no change.
  w.u32_(0);
  w.u16_(FLIC_FRAME_TYPE);
  w.u16_(u16(chunks.size()));
  w.zeros(8);
  for (const Bytes& c : chunks) w.bytes(c);
  w.patch_u32(0, u32(w.size()));
  return std::move(w.out);
}

Bytes flic_colour_data(std::span<const u8, 768> palette, bool six_bit) {
  ByteWriter w;
  w.u16_(1);  // one packet: skip 0, all 256 entries
  w.u8_(0);
  // A count of 0 stands for 256, which a byte cannot hold.
  w.u8_(0);
  // Scales 0..255 down to the 0..63 of the older colour chunk, so 255 becomes 63.
  for (u8 v : palette) w.u8_(six_bit ? u8(v >> 2) : v);
  return std::move(w.out);
}

Bytes flic_byte_run_data(int width, int height, std::span<const u8> pixels) {
  ByteWriter w;
  for (int y = 0; y < height; ++y) {
    const u8* row = pixels.data() + size_t(y) * size_t(width);
    ByteWriter line;
    int packets = 0;
    for (int x = 0; x < width; ++packets) {
      // A positive count repeats a value and a negative one copies bytes, the reverse of the delta
      // chunks. The row 7 7 7 7 1 2 becomes 4, 7, then -2, 1, 2. Runs stop at 127, the largest
      // positive i8.
      int r = same_run(row, x, width, 127);
      if (r >= 3) {
        line.i8_(i8(r));
        line.u8_(row[x]);
        x += r;
        continue;
      }
      // Copying stops where a run of three starts, since that is shorter as a repeat packet.
      int n = 0;
      while (x + n < width && n < 128 && same_run(row, x + n, width, 3) < 3) ++n;
      if (n == 0) n = 1;
      line.i8_(i8(-n));
      line.bytes(std::span<const u8>(row + x, size_t(n)));
      x += n;
    }
    // A wide row can need more packets than a byte can count, so the count stays at 255 while the
    // packets still cover the full width.
    w.u8_(u8(std::min(packets, 255)));
    w.bytes(line.out);
  }
  return std::move(w.out);
}

Bytes flic_word_delta_data(int width, int height, std::span<const u8> before, std::span<const u8> after) {
  ByteWriter w;
  w.u16_(0);  // line count, patched
  int lines = 0, skip = 0;
  // An odd last column has no word of its own and is handled through the last flag.
  const int words = width / 2;
  for (int y = 0; y < height; ++y) {
    const u8* a = before.data() + size_t(y) * size_t(width);
    const u8* b = after.data() + size_t(y) * size_t(width);
    std::vector<u16> wa(static_cast<size_t>(words)), wb(static_cast<size_t>(words));
    for (int i = 0; i < words; ++i) {
      wa[size_t(i)] = u16(a[2 * i] | (a[2 * i + 1] << 8));
      wb[size_t(i)] = u16(b[2 * i] | (b[2 * i + 1] << 8));
    }
    const bool last = (width & 1) && a[width - 1] != b[width - 1];
    ByteWriter pk;
    int packets = 0, col = 0;
    for (int x = 0; x < words;) {
      if (wa[size_t(x)] == wb[size_t(x)]) {
        ++x;
        continue;
      }
      // A skip longer than a packet can give: packets of the longest skip
      // that copy one unchanged word, since readers differ on what a count
      // of 0 carries.
      for (; 2 * x - col > 254; col += 256, ++packets) {
        // For a change at word 200 from column 0 the distance is 400 bytes: this skips 254, copies
        // word 127, and moves col to 256, leaving a skip of 144.
        pk.u8_(254);
        pk.i8_(1);
        pk.u16_(wb[size_t((col + 254) / 2)]);
      }
      pk.u8_(u8(2 * x - col));
      ++packets;
      // The run looks at the new row alone and may cover unchanged words; rewriting those with
      // their own value does no harm.
      int r = same_run(wb.data(), x, words, 128);
      if (r >= 3) {
        pk.i8_(i8(-r));
        pk.u16_(wb[size_t(x)]);
      } else {
        r = 0;
        while (x + r < words && r < 127 && wa[size_t(x + r)] != wb[size_t(x + r)] &&
               same_run(wb.data(), x + r, words, 3) < 3)
          ++r;
        // Guarantees progress, as a packet must cover at least one word.
        if (r == 0) r = 1;
        pk.i8_(i8(r));
        for (int i = 0; i < r; ++i) pk.u16_(wb[size_t(x + i)]);
      }
      x += r;
      col = 2 * x;
    }
    if (packets == 0 && !last) {
      // Unchanged lines are held back until a changed one follows, so those at the bottom are not
      // written at all.
      ++skip;
      continue;
    }
    // The skip is stored as a negative word, 3 lines giving 0xFFFD. The top bits tell the words
    // apart: both set for a skip, the highest alone for a last byte, neither for the packet count
    // that must come last.
    if (skip) w.u16_(u16(0x10000 - skip));
    skip = 0;
    if (last) w.u16_(u16(0x8000 | b[width - 1]));
    w.u16_(u16(packets));
    w.bytes(pk.out);
    // Counts the lines that carry packets or a last byte, not the skipped ones.
    ++lines;
  }
  w.patch_u16(0, u16(lines));
  return std::move(w.out);
}

std::optional<Bytes> flic_byte_delta_data(int width, int height, std::span<const u8> before, std::span<const u8> after) {
  auto row_differs = [&](int y) {
    return !std::equal(before.begin() + y * width, before.begin() + (y + 1) * width, after.begin() + y * width);
  };
  // Narrows the chunk to the rows from the first changed to the last changed. Equal pictures leave
  // first at height, so the loop below does not run and both header words are 0.
  int first = 0, last = height - 1;
  while (first < height && !row_differs(first)) ++first;
  while (last >= first && !row_differs(last)) --last;
  ByteWriter w;
  w.u16_(u16(first < height ? first : 0));
  w.u16_(u16(first < height ? last - first + 1 : 0));
  for (int y = first; y <= last; ++y) {
    const u8* a = before.data() + size_t(y) * size_t(width);
    const u8* b = after.data() + size_t(y) * size_t(width);
    ByteWriter pk;
    int packets = 0, col = 0;
    for (int x = 0; x < width;) {
      if (a[x] == b[x]) {
        ++x;
        continue;
      }
      for (; x - col > 255; col += 256, ++packets) {
        // A skip of 300 becomes 255 plus one copied byte, then 44.
        pk.u8_(255);
        pk.i8_(1);
        pk.u8_(b[col + 255]);
      }
      pk.u8_(u8(x - col));
      ++packets;
      int r = same_run(b, x, width, 128);
      if (r >= 3) {
        pk.i8_(i8(-r));
        pk.u8_(b[x]);
      } else {
        r = 0;
        while (x + r < width && r < 127 && a[x + r] != b[x + r] && same_run(b, x + r, width, 3) < 3) ++r;
        if (r == 0) r = 1;
        pk.i8_(i8(r));
        pk.bytes(std::span<const u8>(b + x, size_t(r)));
      }
      x += r;
      col = x;
    }
    // The row's packet count is a single byte here, so a busier row cannot be expressed and the
    // caller stores the frame as a plain copy.
    if (packets > 255) return std::nullopt;
    // Unchanged rows between changed ones are written with a count of 0.
    w.u8_(u8(packets));
    w.bytes(pk.out);
  }
  return std::move(w.out);
}

Bytes write_flic(FlicKind kind, int width, int height, u32 speed, const std::vector<FlicFrame>& frames) {
  // The newer chunks (256-level colours, word deltas) only in a plain FLC.
  const bool flc = kind == FlicKind::flc;
  const size_t pixels = size_t(width) * size_t(height);
  std::vector<Bytes> encoded;
  // The palette last written, so that repeated ones can be left out.
  std::array<u8, 768> shown{};
  auto colour = [&](const std::optional<std::array<u8, 768>>& p, std::vector<Bytes>& chunks) {
    // The first frame's palette is written even when it equals the zeroed start value, since
    // nothing has been encoded yet.
    if (!p || (*p == shown && !encoded.empty())) return;
    shown = *p;
    chunks.push_back(flic_chunk(flc ? FLIC_COLOUR_256 : FLIC_COLOUR_64, flic_colour_data(*p, !flc)));
  };
  auto delta = [&](const Bytes& before, const Bytes& after, std::vector<Bytes>& chunks) {
    if (before == after) return;
    if (flc) {
      chunks.push_back(flic_chunk(FLIC_WORD_DELTA, flic_word_delta_data(width, height, before, after)));
    } else if (auto d = flic_byte_delta_data(width, height, before, after)) {
      chunks.push_back(flic_chunk(FLIC_BYTE_DELTA, *d));
    } else {
      chunks.push_back(flic_chunk(FLIC_COPY, after));
    }
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    std::vector<Bytes> chunks;
    colour(frames[i].palette, chunks);
    if (i == 0) {
      Bytes run = flic_byte_run_data(width, height, frames[0].pixels);
      // The run form can grow beyond the raw picture when few values repeat, so the smaller one is
      // taken.
      chunks.push_back(run.size() < pixels ? flic_chunk(FLIC_BYTE_RUN, run) : flic_chunk(FLIC_COPY, frames[0].pixels));
    } else {
      delta(frames[i - 1].pixels, frames[i].pixels, chunks);
    }
    encoded.push_back(flic_frame(chunks));
  }
  if (!frames.empty()) {
    std::vector<Bytes> ring;
    // Writes the first palette again if a later frame changed it. With a single frame the ring
    // frame has no chunks.
    colour(frames[0].palette, ring);
    delta(frames.back().pixels, frames[0].pixels, ring);
    encoded.push_back(flic_frame(ring));
  }
  size_t total = FLIC_HEADER_SIZE;
  for (const Bytes& f : encoded) total += f.size();
  // With one picture this points at the ring frame.
  const u32 frame2 = u32(FLIC_HEADER_SIZE + (encoded.empty() ? 0 : encoded[0].size()));
  // The frame count leaves out the ring frame, while the total size includes it.
  Bytes out = flic_header(kind, u32(total), int(frames.size()), width, height, speed, u32(FLIC_HEADER_SIZE), frame2);
  for (const Bytes& f : encoded) out.insert(out.end(), f.begin(), f.end());
  return out;
}

}  // namespace mkdata
