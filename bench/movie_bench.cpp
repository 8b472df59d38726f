// Movie decoding at 640 x 480 (80 x 60 blocks): the first frame of a
// picture (every block new: patterns and raw pixels) and a following frame
// where a textured block and a band move over a still background (mostly
// kept blocks and motion copies), in the 8-bit third coding; and a whole
// frame of new blocks in the first coding.
#include <benchmark/benchmark.h>

#include <vector>

#include "mkdata/mve_writer.h"
#include "movie/video_decode.h"

namespace {

constexpr u32 WB = 80, HB = 60, W = WB * 8, H = HB * 8;

std::vector<u8> picture(int k) {
  std::vector<u8> p(size_t(W) * H);
  for (u32 y = 0; y < H; ++y)
    for (u32 x = 0; x < W; ++x) {
      u8 v = u8(16 + (x / 8 + y / 16) % 4);
      const int bx = int(x) - 24 * k, by = int(y) - 12 * k - 60;
      if (bx >= 0 && bx < 160 && by >= 0 && by < 120) v = u8(64 + ((bx ^ by) & 63));
      if (y >= 400 && y < 416) v = u8(((x + 8 * k) / 16) % 2 ? 200 : 201);
      if (x >= 560 && y < 64) v = u8((x * 7 + y * 13 + u32(k) * 29) % 251);
      p[size_t(y) * W + x] = v;
    }
  return p;
}

struct Frames {
  mkdata::MveBlockEncoder::Frame first, next;
  Frames() {
    mkdata::MveBlockEncoder e(WB, HB);
    first = e.encode(picture(0));
    next = e.encode(picture(1));
  }
};

const Frames& frames() {
  static const Frames f;
  return f;
}

void decode_blocks(benchmark::State& state, bool first) {
  const mkdata::MveBlockEncoder::Frame& f = first ? frames().first : frames().next;
  std::vector<u8> back(size_t(W) * H), other(size_t(W) * H);
  mve_geometry_set(WB, H, 1, 1);
  mve_video.back = back.data();
  mve_video.other = other.data();
  mve_video.size = back.size();
  const std::span<const u8> coded = std::span<const u8>(f.frame).subspan(14);
  for (auto _ : state) {
    if (!mve_decode_blocks8(f.map, coded, 0, 0, WB, HB)) state.SkipWithError("frame refused");
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(i64(state.iterations()) * W * H);
}

void BM_MovieFirstFrame(benchmark::State& state) { decode_blocks(state, true); }
void BM_MovieMovingFrame(benchmark::State& state) { decode_blocks(state, false); }

void BM_MovieNewBlocksFirstCoding(benchmark::State& state) {
  std::vector<u8> coded(size_t(WB) * HB * 2, 0);
  const std::vector<u8> p = picture(0);
  for (u32 by = 0; by < HB; ++by)
    for (u32 bx = 0; bx < WB; ++bx)
      for (u32 r = 0; r < 8; ++r) {
        const u8* row = &p[size_t(by * 8 + r) * W + bx * 8];
        coded.insert(coded.end(), row, row + 8);
      }
  std::vector<u8> back(size_t(W) * H), other(size_t(W) * H);
  mve_geometry_set(WB, H, 1, 1);
  mve_video.back = back.data();
  mve_video.other = other.data();
  mve_video.size = back.size();
  for (auto _ : state) {
    if (!mve_decode_values(coded, 0, 0, WB, HB)) state.SkipWithError("frame refused");
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(i64(state.iterations()) * W * H);
}

}  // namespace

BENCHMARK(BM_MovieFirstFrame);
BENCHMARK(BM_MovieMovingFrame);
BENCHMARK(BM_MovieNewBlocksFirstCoding);
