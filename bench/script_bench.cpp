// The alien command interpreter: a soldier's patrol block (timers, sight and
// distance tests, aiming, a computed branch and variable updates) run for a
// crowd of aliens in one arena, one run each per frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>

#include "alien/actors/alien_create.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "alien/script/command_file.h"
#include "alien/script/interpreter.h"
#include "level/traverse/arena.h"
#include "level/hero/hero.h"
#include "mkdata/command_file_writer.h"
#include "shell/run/frame_clock.h"
#include "shell/random.h"
#include "view_setup.h"

namespace {

// The patrol text is assembled into a command image, enemy types and one arena are set up around
// it, and a hundred aliens are spawned at its main label. The scene is built on first use and then
// kept. The timed loop gives each alien one run per iteration without resetting anything, so
// script variables carry on from one iteration to the next.
constexpr int CROWD = 100;

constexpr const char* PATROL = R"(
main:
    SetResume
    IfTimer 2.5 gosub leg
    IfSeesHero 120 30 gosub aim
    IfTargetDistance lt 40 gosub close
    IfHit goto hurt
    AddVar own.1 1
    IfVar own.1 gt 1000 gosub wrap
    EndRun
leg:
    GotoIndexed own.0 4 leg0 leg1 leg2 leg3
    Return
leg0: MoveTo 12 8 0
    SetVar own.0 1
    Return
leg1: MoveTo 52 8 0
    SetVar own.0 2
    Return
leg2: MoveTo 52 32 0
    SetVar own.0 3
    Return
leg3: MoveTo 12 32 0
    SetVar own.0 0
    Return
aim:
    FaceAndPitchAtTarget
    AimAtTargetScatter 80
    Return
close:
    WeightedGosub 2 3 back 1 side
    Return
back: PushRelative 1 0 0
    Return
side: PushRelative 0 1 0
    Return
wrap: SetVar own.1 0
    Return
hurt:
    Damage -1
    End
)";

struct Crowd {
  // The aliens are given a pointer into these bytes, so the image must stay in place while they
  // run.
  mkdata::Bytes image;
  std::array<Arena, 1> arenas{};
  std::array<Alien*, CROWD> aliens{};
};

Crowd& crowd() {
  static Crowd c;
  // A filled first slot marks a finished scene; after a failed assembly it stays null, the
  // benchmark skips, and a later call tries again.
  if (c.aliens[0]) return c;
  bench_view_setup();
  mkdata::CommandFileSource s;
  s.base_name = "BENCH.CMI";
  s.script = PATROL;
  const mkdata::ModelSource box =
      mkdata::box_model({"PANEL"}, {mkdata::box_part("BODY", {-1, -1, 0}, {1, 1, 4}, 0)});
  s.enemy_types = {{"EXPLODE", mkdata::model_data(box)}, {"XG", mkdata::model_data(box)}};
  std::string error;
  std::map<std::string, u32, std::less<>> labels;
  if (!mkdata::command_file_image(s, c.image, error, &labels)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return c;
  }
  command_file_set(c.image, "BENCH.CMI");
  alien_pool_build();
  script_state_reset();
  // The type table is passed as an offset from the image start, so command_file_set has to come
  // before cmi_enemy_types is asked.
  setup_enemy_table(c.image, "BENCH.CMI", u32(cmi_enemy_types() - c.image.data()), enemy_table.entries,
                    ENEMY_TABLE_SIZE);
  std::snprintf(c.arenas[0].name, sizeof(Arena::name), "A1");
  arena_table = {c.arenas.data(), 1};
  hero_damp.current_arena = &c.arenas[0];
  hero_damp.pos = {30, 20, 0};
  main_clock.frame_time = 1.0f / 30.0f;
  main_clock.steps = 1;
  game_srand(3);
  for (int i = 0; i < CROWD; ++i) {
    // The crowd stands in rows of ten, 6 apart: alien 37 is placed at 42, 18.
    Alien* a = enemy_spawn(&c.arenas[0], f32(i % 10) * 6.0f, f32(i / 10) * 6.0f, 0.0f, u16(i), 1,
                           c.image.data() + labels.at("main"), 0);
    c.aliens[size_t(i)] = a;
  }
  return c;
}

void BM_PatrolScripts(benchmark::State& state) {
  Crowd& c = crowd();
  if (!c.aliens[0]) {
    state.SkipWithError("the script did not assemble");
    return;
  }
  for (auto _ : state) {
    for (Alien* a : c.aliens) alien_run_commands(*a);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * CROWD);
}
BENCHMARK(BM_PatrolScripts);

}  // namespace
