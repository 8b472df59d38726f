// FLIC decoding at 640 x 480: the first (byte-run) frame and the delta
// frames of a moving picture.
#include <benchmark/benchmark.h>

#include <vector>

#include "mkdata/flic_writer.h"
#include "render/flic.h"
#include "render/palette_fx.h"

namespace {

constexpr int W = 640, H = 480, FRAMES = 16;

void no_palette(int, int, const u8*) {}

// A backdrop of soft bands with a 160 x 120 textured block moving across it
// and a band of changing pixels: every delta frame changes about a tenth of
// the picture.
mkdata::Bytes movie(mkdata::FlicKind kind) {
  std::vector<mkdata::FlicFrame> frames;
  std::array<u8, 768> palette{};
  for (int i = 0; i < 768; ++i) palette[size_t(i)] = u8(i / 3);
  for (int k = 0; k < FRAMES; ++k) {
    mkdata::Bytes p(size_t(W * H));
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        u8 v = u8(16 + (x + y) / 32);
        int bx = x - 20 * k, by = y - 10 * k - 60;
        if (bx >= 0 && bx < 160 && by >= 0 && by < 120) v = u8(64 + ((bx ^ by) & 63));
        if (y >= 400 && y < 420) v = u8((x * 7 + k * 13) & 255);
        p[size_t(y * W + x)] = v;
      }
    frames.push_back({p, k == 0 ? std::optional(palette) : std::nullopt});
  }
  return mkdata::write_flic(kind, W, H, kind == mkdata::FlicKind::flc ? 50 : 4, frames);
}

void play(benchmark::State& state, mkdata::FlicKind kind, bool first_only) {
  palette_services.set = no_palette;
  const mkdata::Bytes file = movie(kind);
  std::vector<u8> dest(size_t(W * H));
  FlicPlayer p{};
  int64_t frames = 0;
  for (auto _ : state) {
    flic_open_memory(file, p, 0);
    p.dest = dest.data();
    p.dest_pitch = W;
    p.dest_size = dest.size();
    flic_next_frame(p);
    ++frames;
    if (!first_only) {
      while (!flic_finished(p)) {
        flic_next_frame(p);
        ++frames;
      }
    }
    benchmark::DoNotOptimize(dest.data());
  }
  state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  palette_services_reset();
}

void BM_FlcFirstFrame640x480(benchmark::State& s) { play(s, mkdata::FlicKind::flc, true); }
void BM_FlcMovie640x480(benchmark::State& s) { play(s, mkdata::FlicKind::flc, false); }
void BM_FliMovie640x480(benchmark::State& s) { play(s, mkdata::FlicKind::fli, false); }

}  // namespace

BENCHMARK(BM_FlcFirstFrame640x480);
BENCHMARK(BM_FlcMovie640x480);
BENCHMARK(BM_FliMovie640x480);
