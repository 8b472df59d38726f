/*
 * Deals area damage from an alien's box and paints hit marks into model textures. The area path
 * scales the alien's world box, tests it against the hero and the other aliens on the same arena
 * chain, and sends a victim whose health runs out to alien_kill_facing_hero. The mark path takes
 * the struck part, face and world point stored on the alien, carries the point back to model
 * space, turns it into a texel and draws the hole image there. Both read the bounds and matrix
 * that posing left on the alien, so the alien must be posed first.
 */
#include "alien/actors/alien_hits.h"

#include <cmath>

#include "alien/alien.h"
#include "alien/actors/alien_death.h"
#include "alien/motion/alien_geometry.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_type.h"
#include "d3d/texture.h"
#include "level/traverse/arena.h"
#include "level/hero/hero.h"
#include "level/traverse/traverse.h"
#include "platform/force_feedback.h"
#include "render/material.h"
#include "render/sprite_scaled.h"

namespace {

constexpr i8 AREA_HIT_KIND = -4;
constexpr u8 AREA_HIT_BYTE = 0xFD;

// The scaled box is only a first gate; after it each shown part is tested with its own unscaled
// box. Damage is dealt per touching part, so three touching parts and a damage of 10 make three
// calls of 10.
bool hits_hero(Alien& a, const f32 box[6], i32 damage) {
  if (!boxes_overlap(box, hero_damp.box) || !a.type || !a.type->parts) return false;
  bool hit = false;
  for (i32 i = 0; i < a.type->part_count; ++i) {
    if (i < 32 && (a.part_hidden >> i) & 1) continue;
    const ModelPart& p = a.type->parts[i];
    const f32 part_box[6] = {p.bounds_min[0], p.bounds_min[1], p.bounds_min[2],
                             p.bounds_max[0], p.bounds_max[1], p.bounds_max[2]};
    if (!boxes_overlap(part_box, hero_damp.box)) continue;
    hero_damage(damage, a.pos);
    hit = true;
  }
  return hit;
}

bool hits_aliens(Alien& a, const f32 box[6], i32 damage) {
  if (!a.arena) return false;
  bool hit = false;
  for (Alien* o = a.arena->alien_chain; o; o = o->next) {
    // Dead records stay on the chain until they are reaped, so `alive` has to be tested here.
    if (o == &a || !o->alive || (o->flags[0] & AF0_INERT) || (o->flags[1] & AF1_BULLET)) continue;
    f32 other[6];
    alien_hit_box(*o, other);
    if (!boxes_overlap(box, other)) continue;
    o->state_byte = AREA_HIT_KIND;
    o->hit_part = AREA_HIT_BYTE;
    // The direction of the hit is the hitter's own facing, not the line between the two aliens.
    o->hit_heading = a.heading;
    o->hit_pitch = a.pitch;
    const Vec3 at = vec3_of(o->pos);
    FfSetHitFrom(AREA_HIT_KIND, &at);
    // An alien at or above ALIEN_INDESTRUCTIBLE loses nothing but still counts as hit. The loop
    // reads `o->next` after the kill, so a kill must leave the record on its chain.
    if (o->health < ALIEN_INDESTRUCTIBLE) o->health -= damage;
    if (o->health < 1) alien_kill_facing_hero(o);
    hit = true;
  }
  return hit;
}

// The texture coordinates of a point on a face: the line from the first
// corner through the point meets the far edge at q; the point lies 1/t of
// the way from the corner to q.
TexCoord face_uv(const f32 corner[3][3], const TexCoord uv[3], const f32 p[3]) {
  f32 reach[3];
  for (int k = 0; k < 3; ++k) reach[k] = std::fabs(p[k] - corner[0][k]);
  // The two axes along which the point lies farthest from the corner.
  const int drop = reach[0] <= reach[1] && reach[0] <= reach[2] ? 0 : reach[1] <= reach[2] ? 1 : 2;
  // A reach of {4, 1, 7} drops axis 1 and leaves i = 0 and j = 2, the two axes on which the
  // division is best conditioned.
  const int i = drop == 0 ? 1 : 0, j = drop == 2 ? 1 : 2;
  const f32 t = line_param_2d(corner[1], corner[2], corner[0], p, i, j);
  const f32 s = line_param_2d(corner[0], p, corner[1], corner[2], i, j);
  if (t == 0.0f || t == -1.0f || s == -1.0f || !std::isfinite(t) || !std::isfinite(s)) return uv[0];
  // With s = 0.5, t = 2 and corners (0,0), (64,0), (64,32), q is (64,16) and the point, halfway to
  // q, gets (32,8).
  const TexCoord q{uv[1].u + s * (uv[2].u - uv[1].u), uv[1].v + s * (uv[2].v - uv[1].v)};
  return {uv[0].u + (q.u - uv[0].u) / t, uv[0].v + (q.v - uv[0].v) / t};
}

// Model space: the transpose of the posed rotation, divided by the scale
// squared, undoes it.
void to_model_space(const Alien& a, const f32 world[3], f32 out[3]) {
  const f32 d[3] = {world[0] - a.matrix[3], world[1] - a.matrix[7], world[2] - a.matrix[11]};
  // At scale 2 a model offset of 3 is 6 in the world; the transpose makes it 12, and 12 / 4 gives
  // 3 again. A scale of 0 yields the origin instead of a division by zero.
  const f32 k = a.scale * a.scale;
  for (int c = 0; c < 3; ++c) {
    const f32 sum = a.matrix[c] * d[0] + a.matrix[4 + c] * d[1] + a.matrix[8 + c] * d[2];
    out[c] = k != 0.0f ? sum / k : 0.0f;
  }
}

}  // namespace

void alien_hit_box(const Alien& a, f32 box[6]) {
  for (int k = 0; k < 3; ++k) box[k] = a.bounds_min[k], box[3 + k] = a.bounds_max[k];
  box_scale(a.hit_scale, box);
}

i32 alien_area_hit(Alien& a, i32 mode, i32 damage, i32 options) {
  f32 box[6];
  alien_hit_box(a, box);
  bool hit = false;
  if (mode & AREA_HIT_HERO) hit |= hits_hero(a, box, damage);
  if (mode & AREA_HIT_ALIENS) hit |= hits_aliens(a, box, damage);
  // Health is set outright, so even a hitter at or above ALIEN_INDESTRUCTIBLE goes through the
  // kill.
  if (hit && (options & AREA_HIT_SELF_DIES) && a.alive) {
    a.health = 0;
    alien_kill_facing_hero(&a);
  }
  return hit ? 1 : 0;
}

void alien_paint_mark(Alien& a) {
  // `mark_part` holds the part index plus one, so 0 means that there is no mark to paint.
  if (!a.mark_part || !a.type || !a.type->parts || !hole_image.pixels) return;
  const i32 part_index = i32(a.mark_part) - 1;
  if (part_index >= a.type->part_count) return;
  const ModelPart& part = a.type->parts[part_index];
  if (a.mark_face < 0 || a.mark_face >= part.face_count) return;
  const Face& face = part.faces[a.mark_face];
  if (face.code < 0 || face.code >= a.type->material_count || !a.type->materials) return;
  // Cloned types copy the `materials` pointer, so a mark shows on every alien whose type shares
  // this material.
  Material* m = a.type->materials[face.code];
  if (!m || !m->pixels || (m->flags & MATERIAL_WRAP)) return;
  f32 corner[3][3];
  for (int c = 0; c < 3; ++c) {
    if (face.vertex[c] >= part.vertex_count) return;
    for (int k = 0; k < 3; ++k) corner[c][k] = part.vertices[face.vertex[c]][k];
  }
  f32 p[3];
  to_model_space(a, a.mark_point, p);
  const TexCoord uv = face_uv(corner, face.uv, p);
  // Converting a float outside the integer's range is undefined, so wild coordinates are refused
  // before the casts below.
  if (!std::isfinite(uv.u) || !std::isfinite(uv.v) || std::fabs(uv.u) > 1e9f || std::fabs(uv.v) > 1e9f) return;
  SpriteDraw sprite{};
  // The masks wrap the texel into the texture: with a u_mask of 63, 70 becomes 6 and -1 becomes
  // 63. `v_mask` is kept shifted up by the row width, hence the shift back.
  sprite.centre_x = i32(i64(std::trunc(uv.u)) & i64(m->u_mask));
  sprite.centre_y = i32(i64(std::trunc(uv.v)) & i64(m->v_mask >> m->log2_width));
  sprite.scale_x = sprite.scale_y = 256;
  sprite.width = hole_image.width;
  sprite.height = hole_image.height;
  sprite.pixels = hole_image.pixels;
  sprite.span = blit_span_masked;
  draw_sprite_scaled_to(sprite, m->width, m->height, 1 << m->log2_width, m->pixels);
  // d3dgame draws the texture made from the pixels: it is made again.
  texture_refresh(*m);
}
