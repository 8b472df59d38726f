// The end-of-level tornado over the sample hall: its start (every face
// queued highest first) and two seconds of tearing, halving and lifting.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "level/traverse/arena.h"
#include "level/events/end_level.h"
#include "level/hero/hero.h"
#include "mkdata/arena_writer.h"
#include "mkdata/sample_arenas.h"
#include "platform/sound.h"
#include "shell/run/frame_clock.h"
#include "shell/random.h"
#include "view_setup.h"

namespace {

Arena& hall_arena() {
  static Arena arena{};
  if (!arena.block.nodes) {
    bench_view_setup();
    SndSetup(0);  // the sound layer as start-up leaves it without a device
    for (const mkdata::SampleArena& a : mkdata::sample_arenas(1))
      if (a.name == "HALL1")
        arena_block_parse(mkdata::arena_block_bytes(mkdata::sample_arena_geometry(a)), a.name, arena.block);
  }
  return arena;
}

void BM_TornadoTwoSeconds(benchmark::State& state) {
  Arena& hall = hall_arena();
  const std::vector<Face> faces(hall.block.faces, hall.block.faces + hall.block.face_count);
  main_clock.steps = 1;
  main_clock.smoothed = 1.0f;
  main_clock.frame_time = 1.0f / 30.0f;
  const f32 centre[3] = {110.0f, 40.0f, 0.0f};
  for (auto _ : state) {
    std::memcpy(hall.block.faces, faces.data(), faces.size() * sizeof(Face));
    hero_damp = HeroDamp{};
    hero_damp.current_arena = &hall;
    hero_play.health = 100;
    game_srand(1);
    end_level_start(centre);
    for (int frame = 0; frame < 60; ++frame) end_level_effect_update();
    benchmark::DoNotOptimize(end_level.free_count);
    end_level_free();
  }
  std::memcpy(hall.block.faces, faces.data(), faces.size() * sizeof(Face));
  state.counters["faces"] = double(faces.size());
}
BENCHMARK(BM_TornadoTwoSeconds)->Unit(benchmark::kMicrosecond);

}  // namespace
