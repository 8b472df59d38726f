// The level data file's parser alone: the file's payload read into a level
// record and every array and picture it points at walked, with no level
// loaded and no frame played (fuzz_level_data plays what it loads; this
// one runs thousands of inputs a second). Inputs are whole .DTI files.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "level/traverse/level_data.h"
#include "shell/memory/mem_pool.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const u8> payload = fuzz::prefixed_payload({data, size});
  // The image is the parser's to keep (its arrays may point into it): a
  // copy of exactly the payload, so a read past its end is seen.
  std::vector<u8> image(payload.begin(), payload.end());
  u32 sum = 0;
  const bool whole = fuzz::survive([&] {
    LevelData out{};
    level_data_parse(image, "FUZZ.DTI", pool_level_alloc, out);
    for (size_t i = 0; i < out.sky_bytes; ++i) sum += out.sky[i];
    for (i32 i = 0; i < out.warp_count; ++i) sum += u32(out.warps[i].arena);
    for (i32 i = 0; i < out.arena_count; ++i) {
      const LevelArenaEntry& a = out.arenas[i];
      sum += u32(a.name[0]);
      for (i32 h = 0; h < a.hot_spot_count; ++h) sum += u32(a.hot_spots[h].type);
    }
  });
  fuzz::tell("level data: %s, sum %u", whole ? "read" : "fatal", sum);
  fuzz::after_input();
  return 0;
}
