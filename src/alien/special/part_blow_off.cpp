#include "alien/special/part_blow_off.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "alien/alien.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/arena.h"
#include "level/effects/chunk.h"
#include "shell/memory/mem_heap.h"
#include "render/triangle.h"

namespace {

constexpr i32 DEBRIS_PRIORITY = 30;
constexpr i32 DEBRIS_VERTICES_MAX = 65536;  // the faces' 16-bit vertex numbers reach this far
constexpr char DEBRIS_NAME[] = "BLOWOFF";

// One name of the list, copied out so that it ends where its length says
// even without a terminator.
struct ListName {
  char text[256];
};

const u8* read_name(const u8* p, ListName& out) {
  const u8 length = *p++;
  size_t n = 0;
  while (n < length && p[n]) ++n;
  std::memcpy(out.text, p, n);
  out.text[n] = '\0';
  return p + length;
}

// The debris model: one block holding its part record, then its vertices,
// then its faces.
struct DebrisBlock {
  ModelPart* part;
  f32 (*vertices)[3];
  Face* faces;
};

DebrisBlock debris_block(i32 vertex_count, i32 face_count) {
  static_assert(sizeof(ModelPart) % alignof(f32) == 0 && (3 * sizeof(f32)) % alignof(Face) == 0);
  const size_t size = sizeof(ModelPart) + size_t(vertex_count) * 3 * sizeof(f32) + size_t(face_count) * sizeof(Face);
  u8* memory = static_cast<u8*>(mem_try_alloc(size, DEBRIS_NAME, __builtin_FILE(), __builtin_LINE()));
  if (!memory) return {};
  std::memset(memory, 0, size);
  DebrisBlock b;
  b.part = reinterpret_cast<ModelPart*>(memory);
  b.vertices = reinterpret_cast<f32(*)[3]>(memory + sizeof(ModelPart));
  b.faces = reinterpret_cast<Face*>(memory + sizeof(ModelPart) + size_t(vertex_count) * 3 * sizeof(f32));
  ModelPart& part = *b.part;
  part.vertex_count = vertex_count;
  part.face_count = face_count;
  part.vertices = b.vertices;
  part.faces = b.faces;
  std::memcpy(part.name, DEBRIS_NAME, sizeof DEBRIS_NAME);
  return b;
}

// The debris flies off from where the parts were: placed with the Alien's
// pose moved by the centre, and pushed away from the Alien's middle on top
// of the Alien's own motion and the chunk's random flight.
void launch(Chunk& c, Alien& a, ModelPart* part, const f32 centre[3]) {
  Matrix34 m = matrix_of(a.matrix);
  f32 offset[3];
  rotate_point34(m, centre, offset);
  m.m[3] += offset[0], m.m[7] += offset[1], m.m[11] += offset[2];
  const AlienType& t = *a.type;
  chunk_init_model_debris(c, part, {t.materials, t.material_count}, m);
  const f32 length = std::sqrt(offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2]);
  for (int k = 0; k < 3; ++k) c.velocity[k] += a.move_vel[k] + (length > 0.0f ? offset[k] / length : 0.0f);
}

}  // namespace

const u8* part_blow_off(Alien* alien, const u8* operands, i32 mark) {
  const u8 count = *operands;
  const u8* const names = operands + 1;
  const u8* end = names;
  ListName name;
  i32 vertex_count = 0, face_count = 0, found = 0;
  f32 centre[3] = {0.0f, 0.0f, 0.0f};
  for (u8 n = 0; n < count; ++n) {
    end = read_name(end, name);
    const i32 i = alien_part_index(alien, name.text);
    if (i < 0) continue;
    if (i < 32) {
      alien->part_hidden |= 1u << i;
      alien->part_blown |= 1u << i;
    }
    const ModelPart& part = alien->type->parts[i];
    if (found++ == 0 && part.vertex_count > 0) {
      for (i32 v = 0; v < part.vertex_count; ++v)
        for (int k = 0; k < 3; ++k) centre[k] += part.vertices[v][k];
      for (f32& x : centre) x /= f32(part.vertex_count);
    }
    vertex_count += part.vertex_count;
    face_count += part.face_count;
  }
  // No part found leaves nothing to fly; more vertices than a face can
  // number cannot be one piece.
  if (found == 0 || vertex_count >= DEBRIS_VERTICES_MAX || !alien->arena) return end;
  const DebrisBlock block = debris_block(vertex_count, face_count);
  if (!block.part) return end;

  i32 vertices_done = 0, faces_done = 0;
  const u8* p = names;
  for (u8 n = 0; n < count; ++n) {
    p = read_name(p, name);
    const ModelPart* part = alien_find_part(alien, name.text);
    if (!part) continue;
    for (i32 v = 0; v < part->vertex_count; ++v)
      for (int k = 0; k < 3; ++k) block.vertices[vertices_done + v][k] = part->vertices[v][k] - centre[k];
    for (i32 f = 0; f < part->face_count; ++f) {
      Face face = part->faces[f];
      for (u16& corner : face.vertex) corner = u16(corner + vertices_done);
      block.faces[faces_done + f] = face;
    }
    vertices_done += part->vertex_count;
    faces_done += part->face_count;
  }

  Chunk* c = chunk_alloc(&alien->arena->chunks, DEBRIS_PRIORITY);
  if (!c) {
    MemFree(block.part);
    return end;
  }
  launch(*c, *alien, block.part, centre);
  c->flags |= CHUNK_OWNS_MEMORY;
  c->memory = block.part;
  if (mark) c->flags |= CHUNK_SHOOTS;
  return end;
}

const u8* part_blow_off_checked(Alien* alien, const u8* operands, i32 mark) {
  if (DetailFlag) return part_blow_off(alien, operands, mark);
  const u8* p = operands + 1;
  ListName name;
  for (u8 n = 0; n < *operands; ++n) p = read_name(p, name);
  return p;
}
