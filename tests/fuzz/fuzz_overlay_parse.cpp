// The overlay file, parsed alone: its directory read, each entry streamed
// in piece by piece, split into its materials, colours, geometry block and
// sound section, and the block parsed, with no level loaded (fuzz_overlay
// plays a level with the file; this one runs thousands of inputs a
// second). Inputs are whole .MTO files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "level/traverse/arena_block.h"
#include "level/traverse/arena_overlay.h"
#include "render/overlay.h"
#include "shell/bytes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write("MISC/FUZZ.MTO", {data, size});
  int entries = 0;
  const bool whole = fuzz::survive([&] {
    overlay_open("MISC\\FUZZ.MTO", "FUZZ.MTO");
    overlay_size_buffer();
    for (i32 i = 0; i < overlay.count && i < 16; ++i) {
      const std::string name(fixed_name({overlay.directory + 12 * size_t(i), 8}));
      // An entry that breaks the program leaves the others to be tried;
      // each is read with no arena colours and with the most there can be.
      fuzz::survive([&] {
        overlay_select(name);
        for (int piece = 0; piece < 64 && overlay_stream(); ++piece) {
        }
        if (overlay_remaining() != 0 || overlay_payload().empty()) return;
        for (i32 colours : {0, 192}) {
          fuzz::survive([&] {
            ArenaOverlayEntry e{};
            arena_overlay_entry(overlay_payload(), colours, name, e);
            u32 sum = 0;
            for (const u8 b : e.sound_records) sum += b;
            if (e.colours && colours > 0) sum += e.colours[3 * colours - 1];
            ArenaBlock block{};
            arena_block_parse(e.block, name, block);
            arena_block_free(block);
            ++entries;
            fuzz::tell("entry %s: sum %u", name.c_str(), sum);
          });
        }
      });
    }
  });
  fuzz::tell("overlay: %s, %d entries parsed", whole ? "read" : "fatal", entries);
  overlay_close();
  fuzz::after_input();
  return 0;
}
