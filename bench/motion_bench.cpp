// Alien motion's geometry: segments against boxes (the shots, sweeps and
// hits of every frame), and detour planning through the sample hall (up to
// 44 rays when the straight way is blocked).
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "alien/alien.h"
#include "alien/motion/alien_motion.h"
#include "level/traverse/arena.h"
#include "mkdata/arena_writer.h"
#include "mkdata/sample_arenas.h"
#include "render/boxes.h"
#include "shell/random.h"
#include "view_setup.h"

namespace {

// Both benchmarks draw a batch of random cases from a fixed seed before the timed loop, so the
// draws cost no measured time. One tests segments against boxes and needs no level; the other
// plans moves for a single alien placed in the parsed hall.
constexpr int BATCH = 256;

// A draw of 0 gives lo and 32767 gives hi; in(-20, 20) with a draw of 16384 lands just above 0.
f32 in(f32 lo, f32 hi) { return lo + (hi - lo) * f32(game_rand()) / 32767.0f; }

void BM_SegmentBoxHit(benchmark::State& state) {
  game_srand(11);
  struct Case {
    f32 from[3], to[3], box[6];
  };
  std::vector<Case> cases(BATCH);
  for (Case& c : cases) {
    for (int k = 0; k < 3; ++k) {
      c.from[k] = in(-20, 20), c.to[k] = in(-20, 20);
      // The low corner is drawn from -5 to 0 and the high corner from 0 to 5, so the corners stay
      // in order and the box holds the origin.
      c.box[k] = in(-5, 0), c.box[3 + k] = in(0, 5);
    }
  }
  for (auto _ : state)
    for (const Case& c : cases) {
      f32 hit[3], slide[3];
      benchmark::DoNotOptimize(segment_box_hit(c.from, c.to, c.box, hit, slide));
    }
  state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_SegmentBoxHit);

void BM_DetourPlan(benchmark::State& state) {
  bench_view_setup();
  static ArenaBlock hall{};
  if (!hall.nodes)
    for (const mkdata::SampleArena& a : mkdata::sample_arenas(1))
      if (a.name == "HALL1") arena_block_parse(mkdata::arena_block_bytes(mkdata::sample_arena_geometry(a)), a.name, hall);
  auto arena = std::make_unique<Arena>();
  arena->block = hall;
  game_srand(5);
  std::vector<std::array<f32, 6>> moves(BATCH);
  for (auto& m : moves) m = {in(84, 148), in(10, 70), 1, in(84, 148), in(10, 70), 1};
  auto alien = std::make_unique<Alien>();
  alien->arena = arena.get();
  for (auto _ : state)
    for (const auto& m : moves) {
      // Start and target are set before each plan, so nothing a plan does to them reaches the next
      // move.
      for (int k = 0; k < 3; ++k) alien->pos[k] = m[size_t(k)], alien->move_target[k] = m[size_t(3 + k)];
      detour_plan(*alien);
      benchmark::DoNotOptimize(alien->move_goal[0]);
    }
  state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_DetourPlan);

}  // namespace
