// The diagnostics page, the second page of the performance test: the
// program's version, the processor and whether it has the multimedia
// extensions, the primary display driver and its memory, and a warning for
// display memory that is bank-switched.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/display.h"
#include "render/screen_buffer.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/menus/menu.h"
#include "shell/menus/options_screens.h"
#include "shell/input/pointer.h"
#include "shell/shell_state.h"

namespace {

OptionsScreens& os = options_screens;

constexpr int kLabelX = 80;
constexpr int kSubLabelX = 100;
constexpr int kValueX = 256;
constexpr int kWarningTop = 270;
constexpr int kWarningLine = 18;
constexpr int kWarningGap = 5;
constexpr u32 kMmxBit = 0x100;

// The value column is fixed, so values line up under both label indents.
void line_draw(int x, int row, const char* label_key, const char* value) {
  draw_text_small(0, x, row, font_find(label_key));
  draw_text_small(0, kValueX, row, value);
}

// The text key naming the processor from its vendor and family.
const char* processor_key(u32 cpu_type) {
  // The vendor is the upper half and the family the low four bits: 0x00010006 is vendor 1, family
  // 6, giving DG_PC6. Families below 5 share one text whatever the vendor.
  const u32 vendor = cpu_type >> 16, family = cpu_type & 15;
  if (family < 5) return "DG_P486";
  const bool six = family >= 6;
  switch (vendor) {
    case 0: return six ? "DG_PIPP" : "DG_PIP";
    case 1: return six ? "DG_PC6" : "DG_PC5";
    case 2: return six ? "DG_PAMD6" : "DG_PAMD5";
    default: return six ? "DG_P6" : "DG_P5";
  }
}

void primary_driver_find() {
  // Cleared first, so that an enumeration that finds no primary driver leaves empty texts instead
  // of those of the previous frame.
  os.driver_description[0] = 0;
  os.driver_name[0] = 0;
  DirectDrawEnumerateA(diag_driver_found, nullptr);
}

}  // namespace

BOOL diag_driver_found(GUID* guid, char* description, char* name, void*) {
  // DirectDraw reports the primary display with a null GUID. Returning 1 continues the enumeration
  // past other drivers, and 0 ends it once the primary one is copied.
  if (guid) return 1;
  std::snprintf(os.driver_description, sizeof os.driver_description, "%s", description ? description : "");
  std::snprintf(os.driver_name, sizeof os.driver_name, "%s", name ? name : "");
  return 0;
}

void diag_warning_lines(const char* key) {
  const char* text = font_find(key);
  // warning_lines counts on across warnings and each earlier warning adds a gap, so a second
  // warning after one of two lines starts at 270 + 36 + 5 = 311.
  const int row_shift = kWarningGap * os.warning_count;
  char piece[256];
  for (;;) {
    const char* end = std::strchr(text, '\\');
    const size_t length = end ? size_t(end - text) : std::strlen(text);
    // A piece longer than the buffer is cut to 255 characters; the search for the next line still
    // goes by the full text.
    std::snprintf(piece, sizeof piece, "%.*s", int(std::min(length, sizeof piece - 1)), text);
    draw_text_small_centred(0, kWarningTop + kWarningLine * os.warning_lines + row_shift, piece);
    os.warning_lines += 1;
    if (!end) break;
    text = end + 1;
  }
  os.warning_count += 1;
}

void diagnostics_screen() {
  // The counts belong to one frame; without this the warnings would move further down on each
  // redraw.
  os.warning_count = 0;
  os.warning_lines = 0;
  clear_screen();
  draw_text_small_centred(0, 16, font_find("DIAG95A"));
  draw_text_small_centred(0, 32, font_find("DIAG95B"));

  char value[160];
  std::snprintf(value, sizeof value, "%s v%s", font_find("DG_VW95"), PROGRAM_VERSION);
  line_draw(kLabelX, 64, "DG_VERS", value);
  line_draw(kLabelX, 87, "DG_PROC", font_find(processor_key(shell.cpu_type)));
  line_draw(kSubLabelX, 105, "DG_MMX", font_find(shell.cpu_type & kMmxBit ? "DG_MMXY" : "DG_MMXN"));

  primary_driver_find();
  line_draw(kLabelX, 128, "DG_VID", os.driver_description);
  const u32 memory = display_caps.video_memory;
  // The remainder in kilobytes becomes tenths, rounded down: 4608 KB leaves 512, and 5120 >> 10 =
  // 5, so it reads 4.5Mb. The largest remainder, 1023, gives 9, so the digit never overflows.
  std::snprintf(value, sizeof value, "%d.%dMb", int(memory >> 20), int((((memory >> 10) & 1023) * 10) >> 10));
  line_draw(kSubLabelX, 146, "DG_VMEM", value);
  line_draw(kSubLabelX, 164, "DG_VDRIV", font_find("DG_VDX"));
  line_draw(kSubLabelX, 182, "DG_VTYPE", font_find(display_caps.bank_switched ? "DG_BANK" : "DG_LFB"));
  if (display_caps.bank_switched) diag_warning_lines("DGW_BANK");

  // The heading depends on warning_count, so it comes after every warning has been drawn.
  draw_text_small_centred(0, 240, font_find(os.warning_count ? "DG_WARN" : "DG_OPT"));
  draw_arrow_cursor(pointer_state.pointer_x, pointer_state.pointer_y);
  options_services.present_frame();
  frame_clock_step();
}
