// Collision queries against the sample hall (the largest sample arena): a
// batch of rays through it, floor probes, and swept hero-sized boxes that
// slide along what they meet.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "level/traverse/arena_block.h"
#include "level/traverse/collision.h"
#include "mkdata/arena_writer.h"
#include "mkdata/sample_arenas.h"
#include "shell/random.h"
#include "view_setup.h"

namespace {

constexpr int BATCH = 256;

const ArenaBlock& hall() {
  static ArenaBlock block{};
  if (!block.nodes) {
    bench_view_setup();
    for (const mkdata::SampleArena& a : mkdata::sample_arenas(1))
      if (a.name == "HALL1") arena_block_parse(mkdata::arena_block_bytes(mkdata::sample_arena_geometry(a)), a.name, block);
  }
  return block;
}

struct Segment {
  f32 a[3], b[3];
};

// Segments between random points of the hall's space (x 84..148, y 10..70,
// z 0..14), each `reach` long at most on every axis.
std::vector<Segment> segments(f32 reach) {
  game_srand(7);
  auto in = [](f32 lo, f32 hi) { return lo + (hi - lo) * f32(game_rand()) / 32767.0f; };
  std::vector<Segment> v(BATCH);
  for (Segment& s : v) {
    s.a[0] = in(84, 148), s.a[1] = in(10, 70), s.a[2] = in(0.5f, 13.5f);
    for (int i = 0; i < 3; ++i) s.b[i] = s.a[i] + in(-reach, reach);
  }
  return v;
}

void BM_RayQuery(benchmark::State& state) {
  const ArenaBlock& g = hall();
  const std::vector<Segment> rays = segments(40.0f);
  for (auto _ : state)
    for (const Segment& s : rays) {
      f32 hit[3];
      benchmark::DoNotOptimize(ray_query(s.a, s.b, g, hit));
    }
  state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_RayQuery);

void BM_FloorProbe(benchmark::State& state) {
  const ArenaBlock& g = hall();
  std::vector<Segment> probes = segments(0.0f);
  for (Segment& s : probes) s.a[2] = 3.0f, s.b[2] = -3.0f;
  for (auto _ : state)
    for (const Segment& s : probes) {
      f32 hit[3];
      benchmark::DoNotOptimize(ray_query_point(s.a, s.b, g, hit));
    }
  state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_FloorProbe);

void BM_SweepHeroBox(benchmark::State& state) {
  const ArenaBlock& g = hall();
  const std::vector<Segment> moves = segments(3.0f);
  const f32 half[3] = {1.25f, 1.25f, 2.125f};
  for (auto _ : state)
    for (const Segment& s : moves) {
      f32 end[3];
      benchmark::DoNotOptimize(collide_sweep(s.a, s.b, half, end, 2, g, 0.25f, nullptr, nullptr));
    }
  state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_SweepHeroBox);

}  // namespace
