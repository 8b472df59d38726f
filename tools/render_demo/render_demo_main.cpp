// render_demo: draws the demo scene and the sample arenas through the
// software renderer and writes the frames as PNG images.
//
//   render_demo DIR            every frame of the demo, as DIR/frame_NN.png,
//                              and every arena view, as DIR/arena_NN.png
//   render_demo --golden DIR   the frames the tests compare with, as
//                              DIR/demo_NN.png and DIR/arena_NN.png
//                              (regenerates the golden images)
//   both also draw soldiers in the courtyard, as DIR/alien_00.png
#include <cstdio>
#include <string>
#include <vector>

#include "render/raster_tables.h"
#include "render/screen_buffer.h"
#include "render/span_fill.h"
#include "render_demo/alien_scene.h"
#include "render_demo/arena_scene.h"
#include "render_demo/demo_scene.h"
#include "shell/memory/mem_heap.h"
#include "sys/png.h"

namespace {

bool write_frame(const std::string& path, const std::array<u8, 768>& palette) {
  const std::vector<u8> png = png_encode_indexed(ScreenBuffer, SCREEN_W, SCREEN_H, SCREEN_PITCH, palette.data());
  if (png_write_file(path, png)) return true;
  std::fprintf(stderr, "render_demo: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool golden = argc == 3 && std::string(argv[1]) == "--golden";
  if (!(argc == 2 || golden)) {
    std::fprintf(stderr, "usage: render_demo DIR | render_demo --golden DIR\n");
    return 2;
  }
  const std::string dir = argv[argc - 1];
  std::vector<u8> view(SCREEN_PITCH * (SCREEN_H + 2));
  ScreenBuffer = view.data() + SCREEN_PITCH;
  MemInit(0);
  RasterInit();
  SelectSpanFillers(0);
  int status = 0;

  render_demo::DemoScene* scene = render_demo::demo_scene_create();
  std::vector<int> frames;
  if (golden) frames.assign(render_demo::GOLDEN_FRAMES.begin(), render_demo::GOLDEN_FRAMES.end());
  else
    for (int t = 0; t < render_demo::DEMO_FRAMES; ++t) frames.push_back(t);
  for (int t : frames) {
    render_demo::demo_scene_draw(scene, t);
    char name[32];
    std::snprintf(name, sizeof name, golden ? "/demo_%02d.png" : "/frame_%02d.png", t);
    if (!write_frame(dir + name, render_demo::demo_palette(scene))) status = 1;
  }
  render_demo::demo_scene_destroy(scene);

  render_demo::ArenaScene* arenas = render_demo::arena_scene_create();
  for (size_t i = 0; i < render_demo::ARENA_GOLDEN_VIEWS.size(); ++i) {
    render_demo::arena_scene_draw(arenas, render_demo::ARENA_GOLDEN_VIEWS[i]);
    char name[32];
    std::snprintf(name, sizeof name, "/arena_%02zu.png", i);
    if (!write_frame(dir + name, arenas->palette)) status = 1;
  }
  render_demo::AlienScene* aliens = render_demo::alien_scene_create(arenas);
  render_demo::alien_scene_draw(aliens, arenas, render_demo::ALIEN_GOLDEN_VIEW);
  if (!write_frame(dir + "/alien_00.png", arenas->palette)) status = 1;
  render_demo::alien_scene_destroy(aliens);
  render_demo::arena_scene_destroy(arenas);
  return status;
}
