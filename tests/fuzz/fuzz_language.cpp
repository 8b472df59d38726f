// The language resource file: loaded, its fonts selected and checked, its
// system palette taken and every kind of text drawn.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "shell/files/font_table.h"
#include "shell/run/startup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write("MISC/FONTF.FTI", {data, size});
  const FontTableState shell_fonts = font_table;
  fuzz::survive([] {
    font_table = FontTableState{};
    font_table_load("MISC\\FONTF.FTI");
    system_palette_fill();
    font_select();
    for (const char* key : {"OPT1", "LOAD_MSG", "ERR_M1", "SV_FAIL", "BADEXE"}) {
      const char* text = font_find_or(key, "Text");
      draw_text_big(1, 10, 40, text);
      draw_text_small(0, 10, 80, text);
      draw_text_centred(0, 120, text);
      draw_text_big_scaled(0, 20, 200, text, 1.7f);
      draw_debug_text(7, 4, 300, text);
    }
  });
  font_table = shell_fonts;
  fuzz::after_input();
  return 0;
}
