// A small textured scene drawn through the software 3D pipeline: a cube
// with textured, colour-keyed, flat and translucent faces standing on a
// tiled floor, seen by a camera that circles it. Frame t is fully
// determined by t, so frames can be compared with golden images.
#pragma once

#include <array>
#include <vector>

#include "shell/types.h"

namespace render_demo {

constexpr int DEMO_FRAMES = 24;
// The frames kept as golden images of the tests.
constexpr std::array<int, 3> GOLDEN_FRAMES = {0, 6, 18};

struct DemoScene;

// Builds the textures, materials and blend table; the ScreenBuffer must
// exist. One scene at a time.
DemoScene* demo_scene_create();
void demo_scene_destroy(DemoScene* scene);
// Draws frame t into the ScreenBuffer.
void demo_scene_draw(DemoScene* scene, int frame);
// A blend table of the sample level palette: each colour of a ramp a third
// of the way down to the ramp's darkest shade.
std::vector<u8> darker_shades_table();

// The 768-byte palette the frames are shown with.
const std::array<u8, 768>& demo_palette(const DemoScene* scene);

}  // namespace render_demo
