// render_demo: draws the demo scene through the software renderer and
// writes its frames as PNG images.
//
//   render_demo DIR            every frame, as DIR/frame_NN.png
//   render_demo --golden DIR   the frames the tests compare with, as
//                              DIR/demo_NN.png (regenerates the golden images)
#include <cstdio>
#include <string>
#include <vector>

#include "render/raster_tables.h"
#include "render/screen_buffer.h"
#include "render/span_fill.h"
#include "render_demo/demo_scene.h"
#include "sys/png.h"

int main(int argc, char** argv) {
  const bool golden = argc == 3 && std::string(argv[1]) == "--golden";
  if (!(argc == 2 || golden)) {
    std::fprintf(stderr, "usage: render_demo DIR | render_demo --golden DIR\n");
    return 2;
  }
  const std::string dir = argv[argc - 1];
  std::vector<u8> view(SCREEN_PITCH * (SCREEN_H + 2));
  ScreenBuffer = view.data() + SCREEN_PITCH;
  RasterInit();
  SelectSpanFillers(0);
  render_demo::DemoScene* scene = render_demo::demo_scene_create();
  std::vector<int> frames;
  if (golden) frames.assign(render_demo::GOLDEN_FRAMES.begin(), render_demo::GOLDEN_FRAMES.end());
  else
    for (int t = 0; t < render_demo::DEMO_FRAMES; ++t) frames.push_back(t);
  int status = 0;
  for (int t : frames) {
    render_demo::demo_scene_draw(scene, t);
    char name[32];
    std::snprintf(name, sizeof name, golden ? "/demo_%02d.png" : "/frame_%02d.png", t);
    const std::vector<u8> png =
        png_encode_indexed(ScreenBuffer, SCREEN_W, SCREEN_H, SCREEN_PITCH, render_demo::demo_palette(scene).data());
    if (!png_write_file(dir + name, png)) {
      std::fprintf(stderr, "render_demo: cannot write %s%s\n", dir.c_str(), name);
      status = 1;
    }
  }
  render_demo::demo_scene_destroy(scene);
  return status;
}
