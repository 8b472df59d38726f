/*
 * Turns simple room pieces into textured polygons for the arena. Each piece ends in polygon(),
 * directly or through floor, ceiling and wall, which works out the texture coordinates and appends
 * the result to `polygons`. The order of the corners alone decides which side a face is seen from,
 * so each helper lists them to suit the side it should show. Material codes are indexes into
 * `material_names`.
 */
#include "mkdata/room_builder.h"

#include <algorithm>
#include <cmath>

namespace mkdata {

namespace {

// Texture coordinates move by whole tiles of this size so that they stay
// small (every sample texture divides it).
constexpr f64 TILE = 256.0;

}  // namespace

// Names are only appended, never moved, so a code handed out earlier stays valid.
i16 RoomBuilder::material(const std::string& name) {
  auto it = std::find(material_names.begin(), material_names.end(), name);
  if (it != material_names.end()) return i16(it - material_names.begin());
  material_names.push_back(name);
  return i16(material_names.size() - 1);
}

// Needs at least one corner, since the search for the lowest coordinate starts from the first.
void RoomBuilder::polygon(std::vector<Point3> corners, i16 code, u32 flags) {
  ArenaPolygon p;
  const Point3 n = polygon_normal(corners);
  const f64 length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // Faces tilted up to about 45 degrees are textured from above: a slope rising 10 over a run of
  // 10 has n.z / length = 0.707 and counts as flat, one rising 10 over 8 has 0.62 and is textured
  // as a wall.
  const bool flat = length > 0.0 && std::fabs(n.z) > 0.7 * length;
  // Walls: u to the right as seen from the front, v down.
  const f64 rx = length > 0.0 ? -n.y / length : 1.0, ry = length > 0.0 ? n.x / length : 0.0;
  for (const Point3& c : corners) {
    if (flat) p.uv.push_back({c.x * TEXELS_PER_UNIT, c.y * TEXELS_PER_UNIT});
    else p.uv.push_back({(c.x * rx + c.y * ry) * TEXELS_PER_UNIT, -c.z * TEXELS_PER_UNIT});
  }
  for (int k = 0; k < 2; ++k) {
    f64 low = p.uv[0][size_t(k)];
    for (const auto& t : p.uv) low = std::min(low, t[size_t(k)]);
    // One shift of whole tiles for all corners leaves the picture in place: a lowest u of 1600
    // moves by 1536 to 64, and a wall's v of -160 to 0 becomes 96 to 256.
    const f64 shift = std::floor(low / TILE) * TILE;
    for (auto& t : p.uv) t[size_t(k)] -= shift;
  }
  p.corners = std::move(corners);
  p.code = code;
  p.flags = flags;
  polygons.push_back(std::move(p));
}

void RoomBuilder::floor(f64 x0, f64 y0, f64 x1, f64 y1, f64 z, i16 code, u32 flags) {
  polygon({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}, code, flags);
}

void RoomBuilder::ceiling(f64 x0, f64 y0, f64 x1, f64 y1, f64 z, i16 code) {
  polygon({{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}}, code);
}

void RoomBuilder::wall(f64 x0, f64 y0, f64 x1, f64 y1, f64 z0, f64 z1, i16 code, u32 flags) {
  polygon({{x0, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y0, z1}}, code, flags);
}

void RoomBuilder::wall_with_door(f64 x0, f64 y0, f64 x1, f64 y1, f64 z0, f64 z1, f64 from, f64 to,
                                 f64 door_height, i16 code) {
  const f64 length = std::hypot(x1 - x0, y1 - y0);
  // The point at distance s along the wall; the wall's length must not be zero.
  auto at = [&](f64 s, int k) { return k == 0 ? x0 + (x1 - x0) * s / length : y0 + (y1 - y0) * s / length; };
  wall(x0, y0, at(from, 0), at(from, 1), z0, z1, code);
  // The piece above the doorway: with z 0 to 10 and a door 6 high it covers 6 to 10.
  wall(at(from, 0), at(from, 1), at(to, 0), at(to, 1), z0 + door_height, z1, code);
  wall(at(to, 0), at(to, 1), x1, y1, z0, z1, code);
}

void RoomBuilder::walls(const std::vector<std::array<f64, 2>>& outline, f64 z0, f64 z1, i16 code,
                        const std::vector<Door>& doors) {
  for (size_t i = 0; i < outline.size(); ++i) {
    const auto& a = outline[i];
    const auto& b = outline[(i + 1) % outline.size()];
    // Only the first door listed for a wall is used.
    auto door = std::find_if(doors.begin(), doors.end(), [i](const Door& d) { return d.wall == i; });
    if (door == doors.end()) wall(a[0], a[1], b[0], b[1], z0, z1, code);
    else wall_with_door(a[0], a[1], b[0], b[1], z0, z1, door->from, door->to, door->height, code);
  }
}

void RoomBuilder::closet(f64 x0, f64 y0, f64 x1, f64 y1, f64 height, i16 floor_code, i16 wall_code,
                         size_t open_side) {
  floor(x0, y0, x1, y1, 0, floor_code);
  ceiling(x0, y0, x1, y1, height, floor_code);
  const std::array<std::array<f64, 2>, 4> outline{{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}};
  for (size_t i = 0; i < outline.size(); ++i) {
    if (i == open_side) continue;
    const auto& a = outline[i];
    const auto& b = outline[(i + 1) % outline.size()];
    wall(a[0], a[1], b[0], b[1], 0, height, wall_code);
  }
}

void RoomBuilder::block(f64 x0, f64 y0, f64 x1, f64 y1, f64 z0, f64 z1, i16 side_code, i16 top_code,
                        u32 flags) {
  // The walls run counter-clockwise seen from above, the reverse of a room's outline, so they face
  // out.
  wall(x0, y0, x1, y0, z0, z1, side_code, flags);
  wall(x1, y0, x1, y1, z0, z1, side_code, flags);
  wall(x1, y1, x0, y1, z0, z1, side_code, flags);
  wall(x0, y1, x0, y0, z0, z1, side_code, flags);
  floor(x0, y0, x1, y1, z1, top_code, flags);
}

void RoomBuilder::ramp(f64 x0, f64 y0, f64 x1, f64 y1, f64 z0, f64 z1, i16 slope_code, i16 side_code) {
  polygon({{x0, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z0}}, slope_code);
  polygon({{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}}, side_code);
  polygon({{x1, y1, z0}, {x0, y1, z0}, {x1, y1, z1}}, side_code);
  wall(x1, y0, x1, y1, z0, z1, side_code);
}

void RoomBuilder::panel(f64 x0, f64 y0, f64 x1, f64 y1, f64 z0, f64 z1, i16 code) {
  wall(x0, y0, x1, y1, z0, z1, code);
  wall(x1, y1, x0, y0, z0, z1, code);
}

}  // namespace mkdata
