// The special weapons' queries in the sample hall with 64 aliens spread over
// it: a grenade's blast (aliens through open space and the hall's faces)
// and traced rays against aliens and walls.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "alien/alien.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/arena.h"
#include "level/effects/blast.h"
#include "level/traverse/collision.h"
#include "level/hero/hero.h"
#include "mkdata/arena_writer.h"
#include "mkdata/sample_arenas.h"
#include "render/model.h"
#include "shell/random.h"
#include "view_setup.h"

namespace {

constexpr int ALIENS = 64;
constexpr int RAYS = 256;

// A unit square facing along x, two triangles.
constexpr f32 SQUARE[4][3] = {{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}};
constexpr Face FACES[2] = {{{0, 1, 2}, 0, {}, 0}, {{0, 2, 3}, 0, {}, 0}};

f32 in(f32 lo, f32 hi) { return lo + (hi - lo) * f32(game_rand()) / 32767.0f; }

// The hall as the current arena, with aliens on random spots of its floor
// space that no blast can kill.
Arena& hall_with_aliens() {
  static Arena arena{};
  static ModelPart part{};
  static AlienType type{};
  if (arena.block.nodes) return arena;
  bench_view_setup();
  for (const mkdata::SampleArena& a : mkdata::sample_arenas(1))
    if (a.name == "HALL1") arena_block_parse(mkdata::arena_block_bytes(mkdata::sample_arena_geometry(a)), a.name, arena.block);
  std::strcpy(arena.name, "HALL1");
  alien_pool_build();
  part.vertex_count = 4;
  part.face_count = 2;
  part.vertices = SQUARE;
  part.faces = FACES;
  type.parts = &part;
  type.part_count = 1;
  hero_damp = HeroDamp{};
  hero_damp.current_arena = &arena;
  hero_damp.pos = {0, 0, -1000};
  game_srand(11);
  for (int i = 0; i < ALIENS; ++i) {
    Alien* a = alien_alloc(&arena);
    a->type = &type;
    a->scale = 1;
    a->health = ALIEN_INDESTRUCTIBLE;
    a->blast_reach_max = 1000.0f;
    const f32 p[3] = {in(86, 146), in(12, 68), in(1, 12)};
    const f32 m[12] = {1, 0, 0, p[0], 0, 1, 0, p[1], 0, 0, 1, p[2]};
    std::memcpy(a->matrix, m, sizeof m);
    std::memcpy(a->pos, p, sizeof p);
    for (int k = 0; k < 3; ++k) a->bounds_min[k] = p[k] - 1, a->bounds_max[k] = p[k] + 1;
  }
  return arena;
}

void BM_GrenadeBlast(benchmark::State& state) {
  hall_with_aliens();
  game_srand(3);
  std::vector<std::array<f32, 3>> points(RAYS);
  for (auto& p : points) p = {in(86, 146), in(12, 68), in(1, 12)};
  size_t i = 0;
  for (auto _ : state) {
    blast_damage(points[i].data(), 150, 25.0f, 1, nullptr, BLAST_ALIENS | BLAST_SCENERY, SHOT_HIT_KIND);
    i = (i + 1) % points.size();
  }
}
BENCHMARK(BM_GrenadeBlast);

void BM_RayTrace(benchmark::State& state) {
  hall_with_aliens();
  game_srand(5);
  struct Ray {
    f32 start[3], dir[3];
  };
  std::vector<Ray> rays(RAYS);
  for (Ray& r : rays) r = {{in(86, 146), in(12, 68), in(1, 12)}, {in(-1, 1), in(-1, 1), in(-0.2f, 0.2f)}};
  for (auto _ : state)
    for (const Ray& r : rays) {
      f32 out[3];
      Alien* hit = nullptr;
      benchmark::DoNotOptimize(
          ray_trace(r.start, r.dir, 60.0f, out, &hit, nullptr, TRACE_ALIENS | TRACE_WALLS | TRACE_NORMALISE, 0, 0));
    }
  state.SetItemsProcessed(state.iterations() * RAYS);
}
BENCHMARK(BM_RayTrace);

}  // namespace
