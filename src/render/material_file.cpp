// Loading material files: the whole file is read into memory with zeroed
// padding on both sides (so the fillers' overreach at the image's edges stays
// in memory the program owns), then turned into the main material list.
#include <cstring>

#include "render/material.h"
#include "shell/memory/mem_heap.h"
#include "shell/files/readbin.h"

namespace {

// The allocation behind the image being loaded: the caller's allocator
// gives the image plus its padding.
struct PaddedLoad {
  PoolAllocator alloc;
  u8* block;
  size_t bytes;
};
PaddedLoad padded_load;

void* padded_image_alloc(size_t n) {
  const size_t total = n + 2 * size_t{MATERIAL_IMAGE_PAD};
  u8* block = static_cast<u8*>(padded_load.alloc ? padded_load.alloc(total) : MemAlloc(total, "bin"));
  std::memset(block, 0, MATERIAL_IMAGE_PAD);
  std::memset(block + MATERIAL_IMAGE_PAD + n, 0, MATERIAL_IMAGE_PAD);
  padded_load.block = block;
  padded_load.bytes = total;
  return block + MATERIAL_IMAGE_PAD;
}

void install(std::span<u8> image, std::string_view path, PoolAllocator alloc) {
  build_materials(image, materials.main_count, materials.main_list, alloc, path, {padded_load.block, padded_load.bytes});
  materials.file_image = image.data();
  materials.default_material = nullptr;
}

}  // namespace

void load_materials(std::string_view path, PoolAllocator alloc) {
  materials_reset();
  padded_load = {alloc, nullptr, 0};
  install(readbin_alloc_cached(path, padded_image_alloc), path, alloc);
}

void load_materials_level(std::string_view path, std::string_view scratch_name, PoolAllocator alloc) {
  materials_reset();
  padded_load = {alloc, nullptr, 0};
  install(readbin_alloc_level(path, scratch_name, padded_image_alloc), path, alloc);
}
