/*
 * Copies the images of a set into one grid-shaped picture, records where each image starts, and
 * hands the result to the texture code. build_chunk_atlas does the packing for both kinds of
 * owner: the fixed array of level slots and the linked list of alien records. Pixels and
 * coordinates share one heap block, so freeing the pixels frees both. Atlases are found again by
 * the address of their source set, so they have to be released before that material goes away.
 */
#include "d3d/chunk_atlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "d3d/texture.h"
#include "shell/bytes.h"
#include "shell/memory/mem_heap.h"

ChunkAtlasState chunk_atlases{};

namespace {

constexpr u32 MATERIAL_MASKED = 1;
// No atlas larger than this is made; the sets are small sprites.
constexpr u64 ATLAS_BYTES_MAX = u64(16) << 20;

// The level's fixed sets, in the order their atlases are made: the trail,
// the five slime sprites, the two bubbles.
constexpr std::string_view LEVEL_SETS[CHUNK_LEVEL_ATLASES] = {"TRAIL",  "SL_BIG", "SL_MED", "SL_SMA",
                                                              "SB_MED", "SB_SMA", "BUBB",   "BUBB_POP"};

Material* set_named(std::string_view name) {
  for (Material& m : material_list_get())
    if (std::string_view(m.name) == name) return &m;
  return nullptr;
}

}  // namespace

ChunkAtlas* build_chunk_atlas(const Material& set, ChunkAtlas& out) {
  out = ChunkAtlas{};
  if (!set.pixels || set.width <= 0 || set.height <= 0) return nullptr;
  // The sizes are worked out in 64 bits, so the products cannot overflow before they are compared
  // with the limit.
  const u64 image = u64(set.width) * u64(set.height);
  // Only the images the loaded picture holds whole are packed; a picture
  // that gives no count (a plain texture) is one image.
  u64 n = std::max<u64>(set.flags >> 16, 1);
  if (set.image_bytes != 0) n = std::min<u64>(n, set.image_bytes / image);
  if (n == 0) return nullptr;
  // The grid is nearly square and has at least n cells: 5 images give 3 columns and min(3, 5 / 3 +
  // 1) = 2 rows, and 9 give 3 by 3.
  const u64 c = u64(std::ceil(std::sqrt(f64(n))));
  const u64 r = std::min(c, n / c + 1);
  const u64 width = c * u64(set.width), height = r * u64(set.height);
  const u64 pixel_bytes = width * height;
  if (pixel_bytes > ATLAS_BYTES_MAX) return nullptr;
  // Rounded up to a multiple of 8 so that the floats after the pixels are aligned: 4097 pixel
  // bytes put them at 4104.
  const u64 uv_offset = (pixel_bytes + 7) & ~u64(7);
  auto* block = static_cast<u8*>(mem_try_alloc(size_t(uv_offset + n * sizeof(ChunkUv)), "CHUNK blit", __FILE__, __LINE__));
  if (!block) return nullptr;
  // Cells with no image keep index 0.
  std::memset(block, 0, size_t(pixel_bytes));
  out.uv = reinterpret_cast<ChunkUv*>(block + uv_offset);
  for (u64 j = 0; j < n; ++j) {
    const u64 col = j % c, row = j / c;
    const u8* src = set.pixels + j * image;
    u8* dst = block + row * u64(set.height) * width + col * u64(set.width);
    // Images go in row by row, because an atlas row is c images wide while the source rows of an
    // image follow one another directly.
    for (i32 y = 0; y < set.height; ++y)
      std::memcpy(dst + u64(y) * width, src + u64(y) * u64(set.width), size_t(set.width));
    out.uv[j] = {f32(col * u64(set.width)), f32(row * u64(set.height))};
  }
  out.set = &set;
  out.count = i32(n);
  out.columns = i32(c);
  out.rows = i32(r);
  Material& a = out.atlas;
  a.width = i32(width);
  a.height = i32(height);
  a.flags = MATERIAL_MASKED;
  a.pixels = block;
  a.image_bytes = u32(pixel_bytes);
  std::string_view(set.name).substr(0, MATERIAL_NAME_SIZE).copy(a.name, MATERIAL_NAME_SIZE);
  texture_acquire(a);
  return &out;
}

void build_level_chunk_atlases() {
  for (int i = 0; i < CHUNK_LEVEL_ATLASES; ++i) {
    // Whatever the slot held is freed first, and a set the level lacks leaves the slot empty.
    free_chunk_atlas(chunk_atlases.level[i]);
    if (const Material* set = set_named(LEVEL_SETS[i])) build_chunk_atlas(*set, chunk_atlases.level[i]);
  }
}

ChunkAtlas* build_alien_chunk_atlas(std::string_view set_name) {
  const Material* set = find_material(set_name);
  if (!set) return nullptr;
  if (ChunkAtlas* made = chunk_atlas_of(set)) return made;
  void* record = mem_try_alloc(sizeof(ChunkAtlas), "CHUNK atlas", __FILE__, __LINE__);
  if (!record) return nullptr;
  ChunkAtlas* out = new (record) ChunkAtlas{};
  if (!build_chunk_atlas(*set, *out)) {
    MemFree(record);
    return nullptr;
  }
  ChunkAtlasState& s = chunk_atlases;
  // The record joins the list only once it is complete, so a failed build needs no unlinking.
  out->next = s.aliens;
  s.aliens = out;
  return out;
}

void free_chunk_atlas(ChunkAtlas& atlas) {
  // The texture is released while the material still has its pixels; the block is freed after
  // that.
  texture_release(atlas.atlas);
  if (atlas.atlas.pixels) MemFree(atlas.atlas.pixels);
  atlas = ChunkAtlas{};
}

void chunk_atlases_release(std::span<const Material> sets) {
  // link points at the pointer that leads to the current record, so the head and later records are
  // unlinked the same way. After a removal it stays put, since it already leads to the next
  // record.
  for (ChunkAtlas** link = &chunk_atlases.aliens; *link;) {
    ChunkAtlas* a = *link;
    if (!points_into(a->set, sets.data(), sets.size())) {
      link = &a->next;
      continue;
    }
    *link = a->next;
    free_chunk_atlas(*a);
    MemFree(a);
  }
}

void chunk_atlases_free() {
  ChunkAtlasState& s = chunk_atlases;
  for (ChunkAtlas& a : s.level) free_chunk_atlas(a);
  while (ChunkAtlas* a = s.aliens) {
    s.aliens = a->next;
    free_chunk_atlas(*a);
    MemFree(a);
  }
}

ChunkAtlas* chunk_atlas_of(const Material* set) {
  // Empty level slots have a null set, so a null argument would otherwise match one of them.
  if (!set) return nullptr;
  ChunkAtlasState& s = chunk_atlases;
  for (ChunkAtlas& a : s.level)
    if (a.set == set) return &a;
  for (ChunkAtlas* a = s.aliens; a; a = a->next)
    if (a->set == set) return a;
  return nullptr;
}
