// Loading pictures (.LBB): read as the level loader, the load list and demo
// playback read them, and drawn as the loading screen draws them.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "render/screen_buffer.h"
#include "shell/screens/loading_bar.h"
#include "shell/memory/mem_heap.h"
#include "shell/files/readbin.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write("MISC/LOAD_3.LBB", {data, size});
  fuzz::survive([] {
    i32 width = 0, height = 0;
    u8* pixels = nullptr;
    u8 palette[768];
    readbin_image("MISC\\LOAD_3.LBB", width, height, pixels, palette);
    load_progress.enabled = 1;
    load_progress.title_key = "LOAD_MSG";
    load_progress.picture = pixels;
    load_progress.picture_width = width;
    load_progress.picture_height = height;
    load_progress_set(1, 13);
    load_progress_draw();
    copy_rect_to_screen(0, 0, width, height, pixels);
    load_progress = LoadProgress{};
    MemFree(pixels);
  });
  load_progress = LoadProgress{};
  fuzz::after_input();
  return 0;
}
