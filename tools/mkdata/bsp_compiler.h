// A small BSP compiler: turns an arena described as convex polygons into
// the node tree, faces and vertices of a geometry block.
//
// Each node's plane is the plane of one of the polygons. Polygons in that
// plane are stored at the node, those facing the plane's positive side in
// the node's front range and those facing the other way in its back range;
// the rest go to the child on their side, cut in two where they cross the
// plane. The tree is built in preorder, so node 0 is the root.
#pragma once

#include <string>
#include <vector>

#include "mkdata/arena_writer.h"

namespace mkdata {

struct Point3 {
  f64 x, y, z;
};

// A convex polygon, its corners counter-clockwise as seen from the side it
// is visible from, each with its texture coordinate (texels).
struct ArenaPolygon {
  std::vector<Point3> corners;
  std::vector<std::array<f64, 2>> uv;
  i16 code = 0;  // material code: an index into the arena's material names, or a negative code
  u32 flags = 0;
};

// Newell's normal of a polygon: along the side its corners run
// counter-clockwise, twice its area long.
Point3 polygon_normal(const std::vector<Point3>& corners);

// The geometry of the polygons; false with a message when the result does
// not fit the block's 16-bit indices.
bool compile_bsp(const std::vector<ArenaPolygon>& polygons, const std::vector<std::string>& material_names,
                 ArenaGeometry& out, std::string& error);

}  // namespace mkdata
