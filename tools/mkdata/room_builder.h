// Arena rooms described as simple pieces (floors, walls with doorways,
// pillars, ramps) and turned into the textured polygons the BSP compiler
// takes. World z is up; textures are laid on at a fixed number of texels per
// unit, walls upright and floors seen from above.
#pragma once

#include <string>
#include <vector>

#include "mkdata/bsp_compiler.h"

namespace mkdata {

constexpr f64 TEXELS_PER_UNIT = 16.0;

struct RoomBuilder {
  std::vector<std::string> material_names;
  std::vector<ArenaPolygon> polygons;

  // The code of a named material of the arena (added on first use).
  i16 material(const std::string& name);
  // A convex polygon visible from the side its corners run counter-clockwise.
  void polygon(std::vector<Point3> corners, i16 code, u32 flags = 0);
  // Facing up (a floor) or down (a ceiling) at height z.
  void floor(f64 x0, f64 y0, f64 x1, f64 y1, f64 z, i16 code, u32 flags = 0);
  void ceiling(f64 x0, f64 y0, f64 x1, f64 y1, f64 z, i16 code);
  // An upright wall from (x0, y0) to (x1, y1) between heights z0 and z1,
  // visible from the right of that direction (seen from above).
  void wall(f64 x0, f64 y0, f64 x1, f64 y1, f64 z0, f64 z1, i16 code, u32 flags = 0);
  // The same with a doorway from `from` to `to` along it (distances from
  // its start), `door_height` high.
  void wall_with_door(f64 x0, f64 y0, f64 x1, f64 y1, f64 z0, f64 z1, f64 from, f64 to, f64 door_height,
                      i16 code);
  // A closed outline of walls, corners clockwise seen from above (the
  // inside on the right), and its doorways: {wall index, from, to, height}.
  struct Door {
    size_t wall;
    f64 from, to, height;
  };
  void walls(const std::vector<std::array<f64, 2>>& outline, f64 z0, f64 z1, i16 code,
             const std::vector<Door>& doors = {});
  // A closet over x0..x1, y0..y1 on the floor at 0: its floor, a ceiling
  // `height` above it and, facing in, the walls of the outline's sides (as
  // `walls` numbers them: 0 west, 1 north, 2 east, 3 south) but the open one.
  void closet(f64 x0, f64 y0, f64 x1, f64 y1, f64 height, i16 floor_code, i16 wall_code, size_t open_side);
  // A block standing on the floor: four walls facing out and a top. `flags`
  // go to every face (e.g. a face group in the top byte).
  void block(f64 x0, f64 y0, f64 x1, f64 y1, f64 z0, f64 z1, i16 side_code, i16 top_code, u32 flags = 0);
  // A ramp over x0..x1, y0..y1 rising from z0 at x0 to z1 at x1: its slope,
  // two sides and the high end.
  void ramp(f64 x0, f64 y0, f64 x1, f64 y1, f64 z0, f64 z1, i16 slope_code, i16 side_code);
  // A thin upright panel seen from both sides.
  void panel(f64 x0, f64 y0, f64 x1, f64 y1, f64 z0, f64 z1, i16 code);
};

}  // namespace mkdata
