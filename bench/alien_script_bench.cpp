// The command interpreter on a busy arena: a hundred aliens each running one
// frame of a script of second-range conditions and actions (tests of the
// heading, the hero, a box and an arena counter, steering to a point,
// turning and pushing) as the per-frame update runs them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "alien/actors/alien_pool.h"
#include "alien/script/command_file.h"
#include "alien/script/interpreter.h"
#include "level/traverse/arena.h"
#include "level/hero/hero.h"
#include "mkdata/command_file_writer.h"
#include "shell/run/frame_clock.h"

namespace {

constexpr int ALIENS = 100;

const char* const SCRIPT =
    "main: IfHeading gt 180 goto west\n"
    " TurnToward 90 270 none\n"
    " IfTargetDistanceXY lt 40 goto near\n"
    " MoveToward 20 50 50 0 goto arrived\n"
    " EndRun\n"
    "west: IfInBox -100 -100 -10 100 100 10 goto inside\n"
    " Push 2 45\n"
    " EndRun\n"
    "inside: IfArenaCounter 1 ge 3 goto arrived\n"
    " AimAtTargetOffset 90 100 0 0\n"
    " EndRun\n"
    "near: IfLinkedDistance lt 10 goto arrived\n"
    " Spin 30\n"
    " EndRun\n"
    "arrived: Stop\n"
    " EndRun\n";

struct Scene {
  Arena arena{};
  mkdata::Bytes image;
  std::map<std::string, u32, std::less<>> labels;
};

Scene& scene() {
  static Scene s;
  if (!s.image.empty()) return s;
  std::snprintf(s.arena.name, sizeof s.arena.name, "BENCH");
  arena_table = {&s.arena, 1};
  hero_damp.current_arena = &s.arena;
  hero_damp.pos = {30, 10, 0};
  main_clock.frame_time = 1.0f / 30.0f;
  main_clock.steps = 1;
  mkdata::CommandFileSource source;
  source.base_name = "BENCH.CMI";
  source.script = SCRIPT;
  std::string error;
  mkdata::command_file_image(source, s.image, error, &s.labels);
  command_file_set(s.image, "BENCH.CMI");
  alien_pool_build();
  for (int i = 0; i < ALIENS; ++i) {
    Alien* a = alien_alloc(&s.arena);
    a->pos[0] = f32(i % 10) * 20.0f - 100.0f;
    a->pos[1] = f32(i / 10) * 20.0f - 100.0f;
    a->heading = f32(i * 37 % 360);
  }
  return s;
}

void BM_SecondRangeScriptFrame(benchmark::State& state) {
  Scene& s = scene();
  const u8* start = s.image.data() + s.labels.at("main");
  for (auto _ : state) {
    for (Alien* a = s.arena.alien_chain; a; a = a->next) {
      a->resume = start;
      alien_run_commands(*a);
    }
  }
  state.SetItemsProcessed(state.iterations() * ALIENS);
}
BENCHMARK(BM_SecondRangeScriptFrame);

}  // namespace
