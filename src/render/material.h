// Materials: what a polygon is painted with, a plain palette colour or an
// 8-bit texture with the masks the rasteriser needs. They come from
// material files (.MTI) and from material blocks of the overlay file, are
// kept in two lists and are found by their names of up to 8 characters.
#pragma once

#include <span>
#include <string_view>

#include "shell/memory/mem_pool.h"
#include "shell/types.h"

constexpr u32 MATERIAL_PLAIN = 0xFFFFFFFF;   // flags of a plain colour material
constexpr u32 MATERIAL_KEY = 1;              // colour 0 is not written
constexpr u32 MATERIAL_WRAP = 2;             // texture coordinates wrap
constexpr u32 MATERIAL_FRAMES = 0x30000;     // either bit: the texture block has a frame count
constexpr int MATERIAL_NAME_SIZE = 8;
constexpr int MATERIAL_LOOKUP_NAME_SIZE = 10;  // names in model and arena tables

// Bytes of memory the material loaders keep zeroed around every image they
// load, so that the small overreach of the non-wrapping span fillers at the
// edges of a texture stays inside memory the program owns.
constexpr int MATERIAL_IMAGE_PAD = 4096;

struct Texture;

struct Material {
  i32 log2_width;  // smallest k with 2^k >= width (12 at most)
  i32 width;
  i32 height;  // plain colour: the palette index
  u32 flags;   // bit 0 colour key, bit 1 wrap; frame count in the upper 16 bits
  u32 u_mask;  // 2^k - 1
  u32 v_mask;  // row mask, already shifted left by k
  u32 inverse_u_mask;
  f32 detail_threshold1;
  f32 detail_threshold2;
  u8* pixels;  // rows 2^k bytes apart; null for a plain colour
  char name[MATERIAL_NAME_SIZE + 1];
  // Texel offsets from `pixels` that may be read: [texel_lo, texel_hi) is
  // memory the program owns and always holds u mask | v mask + 1 bytes from
  // `pixels` on.
  i32 texel_lo;
  i32 texel_hi;
  // Bytes of the loaded image from `pixels` to its end: the texture and
  // what follows it (frames of an animated sprite, delta frames).
  u32 image_bytes;
  // d3dgame: the Direct3D texture made from the pixels, or none.
  Texture* texture;
};

struct MaterialState {
  Material* main_list;
  i32 main_count;
  Material* overlay_list;
  i32 overlay_count;
  u8* file_image;
  Material* default_material;  // always none
  // Indexed by material code while polygons are drawn; filled by the level parts.
  Material** current_table;
  i32 current_count;
  bool overlay_list_owned;  // the overlay list came from MemAlloc
};

extern MaterialState materials;

// Builds one Material per entry of a material image (16-byte name, u32
// count, 24-byte entries, texture blocks). `owned` is the memory around the
// image the program owns (at least the image itself; empty means the image).
// The list comes from `alloc`, or from MemAlloc ("matdef") without one.
// Broken data (a texture block outside the image, a texture's detail
// threshold that is no number) stops the program with "Error in data in
// <name>". Returns whether the list came from MemAlloc.
bool build_materials(std::span<u8> image, i32& count, Material*& list, PoolAllocator alloc, std::string_view name,
                     std::span<u8> owned = {});
void build_materials_plain(std::span<u8> image, i32& count, Material*& list, std::string_view name);

void load_materials(std::string_view path, PoolAllocator alloc);
void load_materials_level(std::string_view path, std::string_view scratch_name, PoolAllocator alloc);
void materials_reset();

// The overlay list from a material block held in the overlay buffer (whose
// whole padded area may then be read around its textures).
void build_overlay_materials(std::span<u8> block, PoolAllocator alloc, std::span<u8> owned = {});
void overlay_materials_free();

std::span<Material> material_list_get();
// The main-list Material of that name; "Error finding %s" when absent.
Material* material_get(std::string_view name);
// The main list, then the overlay list; else logged and none.
Material* find_material(std::string_view name);
// One Material pointer per 10-byte name (main list, then overlay list; a
// missing name gives none and, with warn, a log line). The array is taken
// from MemAlloc ("matlkup") when *out is null; n = 0 sets it to null.
void lookup_materials(i32 n, std::span<const u8> names, Material*** out, int warn);
void lookup_materials_quiet(i32 n, std::span<const u8> names, Material*** out);
void lookup_materials_warn(i32 n, std::span<const u8> names, Material*** out);

// A texture made by the program itself (test pictures of the option
// screens, fixtures): masks and readable range from its size and buffer.
// `buffer` is the memory the program owns around and including the pixels.
void material_init_texture(Material& m, std::string_view name, u8* pixels, i32 width, i32 height, u32 flags,
                           std::span<u8> buffer);
// The log2 width and the two masks of a texture of that size.
void material_set_masks(Material& m, i32 width, i32 height);
