/*
 * Builds, copies and frees the model data of alien types. setup_reference_points is the common
 * builder: measure checks the whole byte image, then a second read fills one heap block with
 * parts, vertices, faces and material names. The enemy table loader calls it for each entry that
 * has a model, and alien_type_resolve_overlay for a type whose model is found in an overlay. The
 * part array heads its block, so freeing `parts` frees what lies behind it. A clone owns its parts
 * and vertices but shares faces and materials with its source, which must therefore outlive it.
 */
#include "alien/actors/alien_type.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "alien/alien.h"
#include "alien/actors/overlay_directory.h"
#include "level/traverse/arena_block.h"
#include "render/material.h"
#include "render/overlay.h"
#include "shell/bytes.h"
#include "shell/run/error_log.h"
#include "shell/memory/mem_heap.h"
#include "shell/files/name_compare.h"

EnemyTableState enemy_table;

namespace {

constexpr int PART_NAME_SIZE = 12;
constexpr size_t MODEL_BOX_BYTES = 24;

// What a model's data holds, measured and checked before anything is built.
struct ModelSize {
  u32 materials;
  u32 parts;
  u64 vertices;  // of all parts
  u64 faces;
};

// Walks the model data once: every count must fit the bytes, every face
// must name vertices of its own part and, for a material code, one of the
// type's materials.
bool measure(std::span<const u8> data, u32 named, ModelSize& size) {
  ByteReader r(data);
  size.materials = r.u32_();
  // The product is taken in 64 bits, so a huge count cannot wrap round to a small size and pass.
  if (!r.ok || !range_ok(r.pos, u64(size.materials) * MODEL_MATERIAL_RECORD, data.size())) return false;
  r.skip(size_t(size.materials) * MODEL_MATERIAL_RECORD);
  // Data that is not `named` carries no part count, part names, pivots or part boxes: it is one
  // bare part.
  size.parts = named ? r.u32_() : 1;
  // A part takes at least its two counts.
  if (!r.ok || u64(size.parts) * 8 > r.remaining()) return false;
  size.vertices = size.faces = 0;
  for (u32 p = 0; p < size.parts; ++p) {
    if (named) r.skip(PART_NAME_SIZE + 12);
    const u32 v = r.u32_();
    if (!r.ok || !range_ok(r.pos, u64(v) * 12, data.size())) return false;
    r.skip(size_t(v) * 12);
    const u32 f = r.u32_();
    if (!r.ok || !range_ok(r.pos, u64(f) * MODEL_FACE_BYTES, data.size())) return false;
    for (u32 i = 0; i < f; ++i) {
      const Face face = read_face(r);
      if (face.vertex[0] >= v || face.vertex[1] >= v || face.vertex[2] >= v) return false;
      // A negative code names no material, so it is not checked against the count.
      if (face.code >= 0 && u32(face.code) >= size.materials) return false;
    }
    if (named) r.skip(MODEL_BOX_BYTES);
    size.vertices += v;
    size.faces += f;
  }
  r.skip(MODEL_BOX_BYTES);
  const u32 refs = r.u32_();
  // Only the points that will be kept must fit the data; a larger count is cut down with a log
  // line when the type is built.
  const u32 kept = std::min<u32>(refs, ALIEN_REF_POINTS);
  return r.ok && range_ok(r.pos, u64(kept) * 12, data.size());
}

// The box comes from the vertices themselves, as the builder skips the one stored in the data. A
// part without vertices gets a box of zeros.
void part_bounds(ModelPart& part) {
  std::fill(std::begin(part.bounds), std::end(part.bounds), 0.0f);
  for (i32 i = 0; i < part.vertex_count; ++i)
    for (int k = 0; k < 3; ++k) {
      const f32 c = part.vertices[i][k];
      if (i == 0 || c < part.bounds[k]) part.bounds[k] = c;
      if (i == 0 || c > part.bounds[3 + k]) part.bounds[3 + k] = c;
    }
}

template <class T>
size_t aligned(size_t at) {
  // Rounds up to the type's alignment: with an alignment of 4, 13 becomes 16 and 16 stays.
  return (at + alignof(T) - 1) / alignof(T) * alignof(T);
}

// Copies at most `size` - 1 bytes of a name and the terminator.
void copy_name(char* out, size_t size, std::string_view name) {
  // `size` must be at least 1, since `size` - 1 would wrap at 0.
  const size_t n = std::min(name.size(), size - 1);
  std::memcpy(out, name.data(), n);
  std::memset(out + n, 0, size - n);
}

// If several parts bear the body name, the last one wins. Heads gather in a mask, one bit a part,
// so heads at parts 2 and 5 give 0x24; parts from 32 on have no bit.
void mark_named_parts(AlienType& type) {
  type.body_part = NO_BODY_PART;
  type.head_parts = 0;
  for (i32 i = 0; i < type.part_count; ++i) {
    const char* name = type.parts[i].name;
    if (name_equal(name, "XG1_BODY")) {
      if (i < NO_BODY_PART) type.body_part = u8(i);
    } else if (name_equal(name, "XG1_HEAD") && i < 32) {
      type.head_parts |= 1u << i;
    }
  }
}

}  // namespace

// `data` starts after the word that says whether parts are named; callers read that word and pass
// it as `named`.
void setup_reference_points(std::span<const u8> data, u32 named, AlienType& type, std::string_view data_name) {
  ModelSize size;
  // Everything below uses the measured counts without checking them again, so error_bad_data must
  // not return here.
  if (!measure(data, named, size)) error_bad_data(data_name);

  // One block: the parts, their vertices, their faces, the material names.
  const size_t vertex_at = aligned<f32>(sizeof(ModelPart) * size.parts);
  const size_t face_at = aligned<Face>(vertex_at + size_t(size.vertices) * 12);
  // The names are plain bytes and need no alignment, which is why they can follow the faces
  // directly.
  const size_t names_at = face_at + sizeof(Face) * size_t(size.faces);
  const size_t total = names_at + size_t(size.materials) * MATERIAL_LOOKUP_NAME_SIZE;
  u8* block = static_cast<u8*>(MemAlloc(total ? total : 1, "alienmdl"));
  // The zero fill gives parts that are not `named` an empty name and a zero pivot.
  std::memset(block, 0, total ? total : 1);
  auto* parts = reinterpret_cast<ModelPart*>(block);
  auto* vertices = reinterpret_cast<f32(*)[3]>(block + vertex_at);
  auto* faces = reinterpret_cast<Face*>(block + face_at);
  u8* names = block + names_at;

  ByteReader r(data);
  // This second read must step over the same fields as measure, in the same order; a change to the
  // layout has to be made in both.
  r.skip(4);
  // Only the leading name of each material record is kept, packed at the lookup's own stride.
  for (u32 i = 0; i < size.materials; ++i)
    std::memcpy(names + size_t(i) * MATERIAL_LOOKUP_NAME_SIZE, r.bytes(MODEL_MATERIAL_RECORD).data(),
                MATERIAL_LOOKUP_NAME_SIZE);
  if (named) r.skip(4);
  for (u32 p = 0; p < size.parts; ++p) {
    ModelPart& part = parts[p];
    if (named) {
      copy_name(part.name, sizeof part.name, fixed_name(r.bytes(PART_NAME_SIZE)));
      for (f32& c : part.pivot) c = r.f32_finite();
    }
    part.vertex_count = i32(r.u32_());
    for (i32 i = 0; i < part.vertex_count; ++i)
      for (f32& c : vertices[i]) c = r.f32_finite();
    part.vertices = vertices;
    // Each part takes the next slice of the shared array: with parts of 8 and 5 vertices, the
    // third part starts at vertex 13. Face indices stay local to the part.
    vertices += part.vertex_count;
    part.face_count = i32(r.u32_());
    for (i32 i = 0; i < part.face_count; ++i) faces[i] = read_face(r);
    part.faces = faces;
    faces += part.face_count;
    if (named) r.skip(MODEL_BOX_BYTES);
    // The sizes were measured above; what fails here is a float that is no
    // number (a pivot, a vertex, a texture coordinate).
    if (!r.ok) error_bad_data(data_name);
    part_bounds(part);
  }
  r.skip(MODEL_BOX_BYTES);

  type.part_count = i32(size.parts);
  type.parts = parts;
  type.material_count = i32(size.materials);
  type.material_names = size.materials ? names : nullptr;
  // `materials` is a separate block from the lookup, not part of the model block, so
  // alien_type_release frees it on its own.
  type.materials = nullptr;
  lookup_materials_warn(type.material_count, {names, size_t(size.materials) * MATERIAL_LOOKUP_NAME_SIZE},
                        &type.materials);

  u32 refs = r.u32_();
  if (refs > ALIEN_REF_POINTS) {
    error_logf("Too many reference points for %s", type.name);
    refs = ALIEN_REF_POINTS;
  }
  // Reference points that the data does not supply stay at the model's origin.
  std::memset(type.ref_points, 0, sizeof type.ref_points);
  for (u32 i = 0; i < refs; ++i)
    for (f32& c : type.ref_points[i]) c = r.f32_finite();
  if (!r.ok) error_bad_data(data_name);  // a reference point that is no number
  mark_named_parts(type);
}

void setup_enemy_table(std::span<const u8> image, std::string_view image_name, u32 table_offset,
                       std::span<AlienType> entries, i32 limit) {
  ByteReader r(image, table_offset);
  u32 n = r.u32_();
  // The count is held to the smaller of the caller's limit and the span, so entries past either
  // are never written.
  limit = std::min<i32>(limit, i32(entries.size()));
  if (n > u32(limit)) {
    error_log("Overflowed enemy table");
    n = u32(limit);
  }
  for (u32 i = 0; i < n; ++i) {
    AlienType& entry = entries[i];
    const u8 length = r.u8_();
    const std::string_view key = fixed_name(r.bytes(length));
    const u32 offset = r.u32_();
    if (!r.ok || offset >= image.size()) error_bad_data(image_name);
    copy_name(entry.name, sizeof entry.name, key);
    // An offset of 0 means that the image holds no model for this name; the entry then waits for
    // alien_type_clone to look for it in an overlay.
    if (offset == 0) {
      entry.no_model = 1;
      entry.parts = nullptr;
    } else {
      entry.no_model = 0;
      ByteReader model(image, offset);
      const u32 named = model.u32_();
      if (!model.ok) error_bad_data(image_name);
      // With an offset of 100, the `named` word lies at 100 and the model data starts at 104.
      setup_reference_points(image.subspan(offset + 4), named, entry, image_name);
    }
    alien_type_nop(entry);
  }
}

void enemy_table_link_variants() {
  for (AlienType& entry : enemy_table.entries) {
    // The variant of a type is the first entry with the same name plus a "D": "XG" links to "XGD",
    // if the table has it.
    const std::string wanted = std::string(entry.name) + "D";
    // A type on the retired list uses this same field as its link to the next one, so its variant
    // is lost from then on.
    entry.variant = nullptr;
    for (AlienType& other : enemy_table.entries)
      if (name_equal(other.name, wanted.c_str())) {
        entry.variant = &other;
        break;
      }
  }
}

void alien_type_resolve_overlay(AlienType& type) {
  std::span<const u8> model = overlay_model_find(type.name);
  // A missing model is passed over silently here; alien_type_clone notices that `parts` is still
  // null and logs it.
  if (model.empty()) return;
  ByteReader r(model);
  const u32 named = r.u32_();
  if (!r.ok) error_bad_data(overlay.entry);
  // The model is built into the type itself, so later clones find `parts` set and skip the search,
  // although `no_model` stays 1.
  setup_reference_points(model.subspan(4), named, type, overlay.entry);
}

AlienType* alien_type_clone(AlienType& type) {
  if (type.no_model && !type.parts) alien_type_resolve_overlay(type);
  if (!type.parts) {
    error_logf("Failed to resolve overlay alien %s", type.name);
    return nullptr;
  }
  // The plain copy shares every pointer with the source; only `parts` is replaced below.
  auto* clone = static_cast<AlienType*>(MemAlloc(sizeof(AlienType), "aliencln"));
  *clone = type;
  // One block: the part array, then each part's own vertices.
  size_t vertices = 0;
  for (i32 p = 0; p < type.part_count; ++p) vertices += size_t(type.parts[p].vertex_count);
  const size_t vertex_at = aligned<f32>(sizeof(ModelPart) * size_t(type.part_count));
  const size_t total = vertex_at + vertices * 12;
  u8* block = static_cast<u8*>(MemAlloc(total ? total : 1, "alienprt"));
  auto* parts = reinterpret_cast<ModelPart*>(block);
  auto* copy = reinterpret_cast<f32(*)[3]>(block + vertex_at);
  for (i32 p = 0; p < type.part_count; ++p) {
    parts[p] = type.parts[p];
    const size_t n = size_t(type.parts[p].vertex_count);
    // A part without vertices is skipped, so memcpy is not called for it.
    if (n) std::memcpy(copy, type.parts[p].vertices, n * 12);
    // From here changes to the clone's vertices leave the source alone, while `faces` still points
    // into the source's block.
    parts[p].vertices = copy;
    copy += n;
  }
  clone->parts = parts;
  return clone;
}

// Makes a one-part box type centred on the origin, with no materials and no reference points set,
// laid out so that alien_type_free can free it like a clone.
AlienType* alien_type_create(std::string_view name, f32 sx, f32 sy, f32 sz) {
  static constexpr u16 BOX_FACES[12][3] = {{0, 1, 2}, {1, 2, 3}, {0, 4, 6}, {0, 2, 6}, {0, 1, 5}, {0, 5, 4},
                                           {1, 5, 7}, {1, 3, 7}, {3, 2, 6}, {3, 7, 6}, {5, 4, 6}, {5, 7, 6}};
  auto* type = static_cast<AlienType*>(MemAlloc(sizeof(AlienType), "alienbox"));
  *type = AlienType{};
  copy_name(type->name, sizeof type->name, name);
  type->body_part = NO_BODY_PART;
  type->part_count = 1;
  // One block: the part, its 12 faces and its 8 corners.
  const size_t face_at = aligned<Face>(sizeof(ModelPart));
  // The faces come before the corners here, unlike in the loaded models. Only the part has to come
  // first, because the block is freed through `parts`.
  const size_t vertex_at = aligned<f32>(face_at + 12 * sizeof(Face));
  u8* block = static_cast<u8*>(MemAlloc(vertex_at + 8 * 12, "alienbox"));
  auto* part = reinterpret_cast<ModelPart*>(block);
  auto* faces = reinterpret_cast<Face*>(block + face_at);
  auto* corners = reinterpret_cast<f32(*)[3]>(block + vertex_at);
  *part = ModelPart{};
  copy_name(part->name, sizeof part->name, name);
  const f32 half[3] = {sx / 2, sy / 2, sz / 2};
  // Bit k of the corner number picks the positive side of axis k: corner 6 is (-x, +y, +z), and an
  // `sx` of 4 puts x at -2 or 2. BOX_FACES relies on this numbering, two triangles to a side.
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k) corners[i][k] = (i >> k) & 1 ? half[k] : -half[k];
  for (int i = 0; i < 12; ++i) {
    faces[i] = Face{};
    for (int k = 0; k < 3; ++k) faces[i].vertex[k] = BOX_FACES[i][k];
    faces[i].code = BOX_TYPE_CODE;
  }
  part->vertex_count = 8;
  part->face_count = 12;
  part->vertices = corners;
  part->faces = faces;
  for (int k = 0; k < 3; ++k) part->bounds[k] = -half[k], part->bounds[3 + k] = half[k];
  type->parts = part;
  return type;
}

// For heap types only, such as clones and boxes: the record itself is freed, so a table entry must
// not come here. `materials` is left alone because a clone shares it with its source.
void alien_type_free(AlienType* type) {
  if (!type) return;
  if (type->parts) MemFree(type->parts);
  MemFree(type);
}

// For types whose record stays, such as table entries: the contents go, and the nulls make a
// second call harmless. Clones still in use would be left with dangling faces and materials.
void alien_type_release(AlienType& type) {
  if (type.parts) MemFree(type.parts);
  if (type.materials) MemFree(type.materials);
  type.parts = nullptr;
  type.materials = nullptr;
  type.material_names = nullptr;  // they lived with the parts
  type.part_count = 0;
  type.material_count = 0;
}

void alien_type_nop(AlienType&) {}

void retired_types_free() {
  while (AlienType* t = enemy_table.retired_types) {
    // The list moves on before the free, because the link lies inside the record being freed.
    // Countdowns are ignored here.
    enemy_table.retired_types = t->variant;
    alien_type_free(t);
  }
}
