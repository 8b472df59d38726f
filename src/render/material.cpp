/*
 * Turns material images into arrays of Material records and finds those records by name. Both the
 * main list and the overlay list come from build_materials, which checks the whole image before it
 * allocates anything and then fills the list in a second pass. The lists, their counts and the
 * ownership of the overlay list are shared through the global materials. A list's Direct3D
 * textures must be released while the list can still be walked, so the release steps run before
 * pointers are cleared or a new overlay list is built.
 */
#include "render/material.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "d3d/texture.h"
#include "render/overlay.h"
#include "shell/bytes.h"
#include "shell/run/error_log.h"
#include "shell/memory/mem_heap.h"
#include "shell/program.h"

MaterialState materials;

namespace {

constexpr size_t IMAGE_NAME_SIZE = 16;
constexpr size_t ENTRY_TABLE = IMAGE_NAME_SIZE + 4;
// 8 bytes of name and four u32 words: flags, colour or first threshold, second threshold, texture
// offset.
constexpr size_t ENTRY_SIZE = 24;
constexpr size_t LIST_ALIGN = 16;

// Works only because LIST_ALIGN is a power of two: 16 stays 16, 17 becomes 32.
size_t align_up(size_t n) { return (n + LIST_ALIGN - 1) & ~(LIST_ALIGN - 1); }

// One checked entry of a material image.
struct EntryPlan {
  std::string_view name;
  u32 flags;
  // The palette index for a plain entry, otherwise the raw bits of a float threshold.
  u32 colour_or_threshold1;
  u32 threshold2;
  size_t pixels;  // offset of the pixels in the image
  u16 width, height, frames;
  bool framed;     // 8-byte texture header
  size_t copy;     // bytes of a private copy of the texture (0: used in place)
};

// The farthest texel offset that masked coordinates can reach. The masks share no bits, so a 64x64
// texture gives 0x3F | 0xFC0 = 4095 and needs 4096 bytes.
u32 wrap_mask(const Material& m) { return m.u_mask | m.v_mask; }

// The texture's pixels, with what follows them in the image, copied into a
// zeroed block of its own that holds everything the wrap mask reaches; for a
// texture so close to the end of the loaded memory that the mask would reach
// past it.
void place_copy(Material& m, const u8* source, size_t source_bytes, u8* block, size_t block_bytes) {
  // The block must hold source_bytes plus a pad on each side; zeroing it first clears both pads
  // and any gap between the source's end and the mask's reach.
  std::memset(block, 0, block_bytes);
  std::memcpy(block + MATERIAL_IMAGE_PAD, source, source_bytes);
  m.pixels = block + MATERIAL_IMAGE_PAD;
  m.texel_lo = -MATERIAL_IMAGE_PAD;
  m.texel_hi = static_cast<i32>(block_bytes - MATERIAL_IMAGE_PAD);
}

// Only forgets the pointers and frees nothing, so releasing has to come first.
void clear_words() {
  materials.main_list = nullptr;
  materials.main_count = 0;
  materials.overlay_list = nullptr;
  materials.overlay_count = 0;
  materials.file_image = nullptr;
  materials.default_material = nullptr;
  materials.current_table = nullptr;
  materials.current_count = 0;
}

// d3dgame: the Direct3D textures made from a list's pixels are given back
// with the list.
void release_textures(Material* list, i32 count) {
  if (!is_d3dgame() || !list) return;
  for (i32 i = 0; i < count; ++i) texture_release(list[i]);
}

// The first of several equal names wins. The comparison needs the terminating zero that the ninth
// byte of a Material's name holds.
Material* search(Material* list, i32 count, std::string_view name) {
  for (i32 i = 0; i < count; ++i)
    if (name == std::string_view(list[i].name)) return &list[i];
  return nullptr;
}

Material* search_both(std::string_view name) {
  if (Material* m = search(materials.main_list, materials.main_count, name)) return m;
  return search(materials.overlay_list, materials.overlay_count, name);
}

}  // namespace

// Rounds the row length up to a power of two, and the row count to one between 16 and 1024 unless
// the texture is square. For 64x100, k is 6, u_mask 0x3F and v_mask 0x7F << 6 = 0x1FC0.
void material_set_masks(Material& m, i32 width, i32 height) {
  i32 k = 0;
  while (k < 12 && (i32{1} << k) < width) ++k;
  m.log2_width = k;
  m.u_mask = (u32{1} << k) - 1;
  u32 rows;
  // A square texture reuses the column mask, so 8x8 gets 8 rows and not the minimum of 16 used
  // below.
  if (width == height) rows = m.u_mask;
  else if (height <= 16) rows = 0xF;
  else if (height <= 32) rows = 0x1F;
  else if (height <= 64) rows = 0x3F;
  else if (height <= 128) rows = 0x7F;
  else if (height <= 256) rows = 0xFF;
  else if (height <= 512) rows = 0x1FF;
  else rows = 0x3FF;
  m.v_mask = rows << k;
  m.inverse_u_mask = ~m.u_mask;
}

void material_init_texture(Material& m, std::string_view name, u8* pixels, i32 width, i32 height, u32 flags,
                           std::span<u8> buffer) {
  // Zeroing the record also ends the name, even when all 8 characters are used.
  m = Material{};
  size_t n = std::min<size_t>(name.size(), MATERIAL_NAME_SIZE);
  std::memcpy(m.name, name.data(), n);
  m.width = width;
  m.height = height;
  m.flags = flags;
  material_set_masks(m, width, height);
  m.pixels = pixels;
  // Both limits are relative to the pixels, so the lower one is zero or negative when the pixels
  // lie inside the buffer.
  m.texel_lo = static_cast<i32>(buffer.data() - pixels);
  m.texel_hi = static_cast<i32>(buffer.data() + buffer.size() - pixels);
  m.image_bytes = static_cast<u32>(std::max(m.texel_hi, 0));
}

bool build_materials(std::span<u8> image, i32& count, Material*& list, PoolAllocator alloc, std::string_view name,
                     std::span<u8> owned) {
  if (owned.empty()) owned = image;
  count = 0;
  list = nullptr;
  ByteReader r(image);
  r.skip(IMAGE_NAME_SIZE);
  const u32 n = r.u32_();
  // The product is taken in 64 bits so a huge count cannot wrap, and it is checked before the
  // count sizes the plan vector.
  if (!r.ok || !range_ok(ENTRY_TABLE, u64{n} * ENTRY_SIZE, image.size())) error_bad_data(name);
  if (n == 0) return false;

  // Check every entry and plan where its texture will be read from.
  std::vector<EntryPlan> plans(n);
  size_t extra = 0;
  const u8* owned_end = owned.data() + owned.size();
  for (u32 i = 0; i < n; ++i) {
    EntryPlan& p = plans[i];
    p.name = r.name(MATERIAL_NAME_SIZE);
    p.flags = r.u32_();
    p.colour_or_threshold1 = r.u32_();
    p.threshold2 = r.u32_();
    const u32 texture = r.u32_();
    // All four words have been read by now, which keeps the reader in step with the 24-byte
    // entries; the texture offset of a plain entry is ignored.
    if (p.flags == MATERIAL_PLAIN) continue;
    // A texture's two detail thresholds are floats compared with depths.
    if (!std::isfinite(std::bit_cast<f32>(p.colour_or_threshold1)) || !std::isfinite(std::bit_cast<f32>(p.threshold2)))
      error_bad_data(name);
    // Texture offsets count from the start of the image, so a second reader leaves the table
    // position alone.
    ByteReader t(image, texture);
    p.framed = (p.flags & MATERIAL_FRAMES) != 0;
    if (p.framed) {
      p.frames = t.u16_();
      t.skip(2);
    }
    p.width = t.u16_();
    p.height = t.u16_();
    p.pixels = t.pos;
    if (!t.ok || !range_ok(p.pixels, u64{p.width} * p.height, image.size())) error_bad_data(name);

    Material probe{};
    material_set_masks(probe, p.width, p.height);
    const u8* pixels = image.data() + p.pixels;
    // With 4000 owned bytes left from the pixels on, a 64x64 texture, which needs 4096, gets a
    // private copy.
    if (u64{wrap_mask(probe)} + 1 > static_cast<u64>(owned_end - pixels)) {
      // The tail runs to the image's end so that frames stored after the first texture are copied
      // too. A tail of 4000 with a reach of 4096 gives 4096 + 2 * 4096 = 12288 bytes.
      size_t tail = image.size() - p.pixels;
      p.copy = align_up(std::max<size_t>(size_t{wrap_mask(probe)} + 1, tail) + 2 * MATERIAL_IMAGE_PAD);
      extra += p.copy;
    }
  }
  if (!r.ok) error_bad_data(name);

  // The list and the private copies share one allocation, so freeing the list frees the copies
  // with it.
  const size_t list_bytes = align_up(size_t{n} * sizeof(Material));
  const size_t total = list_bytes + extra;
  u8* block = static_cast<u8*>(alloc ? alloc(total) : MemAlloc(total, "matdef"));
  // Leaves plain materials with null pixels and every name terminated; place_copy clears the rest.
  std::memset(block, 0, list_bytes);
  list = reinterpret_cast<Material*>(block);
  u8* copies = block + list_bytes;

  for (u32 i = 0; i < n; ++i) {
    const EntryPlan& p = plans[i];
    Material& m = list[i];
    std::memcpy(m.name, p.name.data(), p.name.size());
    m.flags = p.flags;
    if (p.flags == MATERIAL_PLAIN) {
      m.height = static_cast<i32>(p.colour_or_threshold1);
      continue;
    }
    m.width = p.width;
    m.height = p.height;
    // The frame count replaces the upper half, including the bits that marked the entry as framed:
    // 0x10001 with 5 frames becomes 0x50001.
    if (p.framed) m.flags = (p.flags & 0xFFFF) | (u32{p.frames} << 16);
    material_set_masks(m, p.width, p.height);
    std::memcpy(&m.detail_threshold1, &p.colour_or_threshold1, 4);
    std::memcpy(&m.detail_threshold2, &p.threshold2, 4);
    u8* pixels = image.data() + p.pixels;
    // Ends at the image and not at the owned memory, so padding is not counted as texture data.
    m.image_bytes = static_cast<u32>(image.size() - p.pixels);
    if (p.copy) {
      place_copy(m, pixels, m.image_bytes, copies, p.copy);
      copies += p.copy;
    } else {
      m.pixels = pixels;
      // Clamped because a pointer distance may not fit in 32 bits.
      m.texel_lo = static_cast<i32>(std::max<i64>(owned.data() - pixels, INT32_MIN));
      m.texel_hi = static_cast<i32>(std::min<i64>(owned_end - pixels, INT32_MAX));
    }
    // d3dgame: every textured Material has its Direct3D texture.
    if (is_d3dgame()) texture_acquire(m);
  }
  count = static_cast<i32>(n);
  // True tells the caller that the list must be given back with MemFree.
  return alloc == nullptr;
}

void build_materials_plain(std::span<u8> image, i32& count, Material*& list, std::string_view name) {
  build_materials(image, count, list, nullptr, name);
}

// The main list's textures are released here but its memory is not; the overlay list frees its own
// block if it owns one.
void materials_reset() {
  release_textures(materials.main_list, materials.main_count);
  overlay_materials_free();
  clear_words();
}

void build_overlay_materials(std::span<u8> block, PoolAllocator alloc, std::span<u8> owned) {
  overlay_materials_free();
  // A block inside the overlay buffer may read the buffer's whole area.
  const std::span<u8> area = overlay_area();
  // Applies only when the caller named no area and the block lies wholly inside the buffer;
  // otherwise the given area or the block itself sets the limit.
  if (owned.empty() && !area.empty() && block.data() >= area.data() &&
      block.data() + block.size() <= area.data() + area.size())
    owned = area;
  materials.overlay_list_owned =
      build_materials(block, materials.overlay_count, materials.overlay_list, alloc, "overlay", owned);
}

// Textures go before the memory that records them. Clearing the fields makes a second call
// harmless, and a list from an allocator is only forgotten.
void overlay_materials_free() {
  release_textures(materials.overlay_list, materials.overlay_count);
  if (materials.overlay_list && materials.overlay_list_owned) MemFree(materials.overlay_list);
  materials.overlay_list = nullptr;
  materials.overlay_count = 0;
  materials.overlay_list_owned = false;
}

std::span<Material> material_list_get() {
  if (!materials.main_list) return {};
  return {materials.main_list, static_cast<size_t>(materials.main_count)};
}

Material* material_get(std::string_view name) {
  Material* m = search(materials.main_list, materials.main_count, name);
  if (!m) error_not_found(name);
  return m;
}

// The default is set to null when lists are reset or loaded, so callers must expect null.
Material* find_material(std::string_view name) {
  if (Material* m = search_both(name)) return m;
  error_logf("Texture %.*s not in material list", static_cast<int>(name.size()), name.data());
  return materials.default_material;
}

void lookup_materials(i32 n, std::span<const u8> names, Material*** out, int warn) {
  if (n <= 0) {
    *out = nullptr;
    return;
  }
  // An array passed in is reused and must have room for n pointers.
  if (!*out) *out = static_cast<Material**>(MemAlloc(size_t(n) * sizeof(Material*), "matlkup"));
  Material** table = *out;
  // With an empty main list the overlay list is not searched and nothing is logged.
  if (materials.main_count == 0) {
    std::fill(table, table + n, nullptr);
    return;
  }
  for (i32 i = 0; i < n; ++i) {
    size_t at = size_t(i) * MATERIAL_LOOKUP_NAME_SIZE;
    std::string_view name;
    // A name table that is too short leaves the name empty instead of being read past its end.
    if (range_ok(at, MATERIAL_LOOKUP_NAME_SIZE, names.size()))
      name = fixed_name(names.subspan(at, MATERIAL_LOOKUP_NAME_SIZE));
    Material* m = search_both(name);
    if (!m) {
      m = materials.default_material;
      if (warn) error_logf("Texture %.*s not in material list", static_cast<int>(name.size()), name.data());
    }
    table[i] = m;
  }
}

void lookup_materials_quiet(i32 n, std::span<const u8> names, Material*** out) { lookup_materials(n, names, out, 0); }
void lookup_materials_warn(i32 n, std::span<const u8> names, Material*** out) { lookup_materials(n, names, out, 1); }
