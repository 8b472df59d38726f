// Material files (.MTI): loaded as a level loads its own, then every
// material drawn on a triangle that covers its texture twice over, and the
// animated ones stepped through their frames.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "render/delta_anim.h"
#include "render/matrix.h"
#include "render/material.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "shell/run/frame_clock.h"
#include "shell/memory/mem_pool.h"

namespace {

Vertex at(f32 x, f32 y, f32 z) {
  const Matrix34 identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};
  const f32 p[3] = {x, y, z};
  Vertex v{};
  project_point(identity, p, v);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write("MISC/FUZZ.MTI", {data, size});
  fuzz::survive([] {
    load_materials_level("MISC\\FUZZ.MTI", "FUZZ.MTI", pool_level_alloc);
    const std::span<Material> list = material_list_get();
    std::vector<Material*> table;
    for (Material& m : list) table.push_back(&m);
    materials.current_table = table.data();
    materials.current_count = i32(table.size());
    set_projector(0);
    DrawFrameFlag = 1;
    const Vertex a = at(-1.0f, -0.6f, 2.0f), b = at(1.2f, -0.5f, 2.5f), c = at(-0.3f, 0.8f, 1.5f);
    for (size_t i = 0; i < table.size(); ++i) {
      const Material& m = *table[i];
      const f32 w = f32(m.width) * 2.0f, h = f32(m.height) * 2.0f;
      clip_polygon(a, b, c, {0.0f, 0.0f}, {w, 0.5f}, {0.5f, h}, i32(i));
      // A script may step any material it names; one that has no delta
      // frames behind its picture stops the program.
      fuzz::survive([&] {
        for (int step = 0; step < 3; ++step) delta_anim_advance(*table[i], 1, 1.0f);
        delta_anim_advance(*table[i], 0, 2.5f);
      });
    }
    materials.current_table = nullptr;
    materials.current_count = 0;
  });
  fuzz::after_input();
  return 0;
}
