/*
 * Measures where a frame's time goes. Stages take a slot and add cycles to its count;
 * timing_line_draw then turns the counts into bar lengths, frees the slots and stamps the start of
 * the next frame. It has to run once a frame even when disabled, or the slots run out.
 */
#include "shell/run/cycle_counters.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "render/screen_buffer.h"
#include "shell/files/font_table.h"
#include "shell/shell_state.h"

CycleCounters cycle_counters{};

u32 read_cycle_counter() {
  // Vendor bits 16-23 must be 0 (Intel) and the family 5 or later.
  const u32 kind = shell.cpu_type & ~0xFF00u;
  // The mask drops the feature bits, so 0x705 gives 5 and passes, while 0x20005 keeps its vendor
  // bits and exceeds 15.
  if (kind < 5 || kind > 15) return 0;
#if defined(__x86_64__) || defined(__i386__)
  return u32(__rdtsc());
#else
  return 0;
#endif
}

u32* cycle_counter_alloc(const char* name) {
  CycleCounters& cc = cycle_counters;
  for (int i = 0; i < CYCLE_COUNTER_SLOTS; ++i) {
    if (cc.in_use & (1u << i)) continue;
    CycleCounterSlot& slot = cc.slots[i];
    cc.in_use |= 1u << i;
    slot.count = 0;
    std::memset(slot.name, 0, sizeof slot.name);
    std::strncpy(slot.name, name, CYCLE_COUNTER_NAME - 1);
    return &slot.count;
  }
  // The shared count is not cleared, so it goes on adding to what slot 0 already holds.
  std::strcpy(cc.slots[0].name, "VOID");
  return &cc.slots[0].count;
}

namespace {

// A fill of the bar, clipped to the view.
void bar_fill(int colour, i64 x0, i64 y0, i64 x1, i64 y1) {
  x0 = std::max<i64>(x0, 0);
  y0 = std::max<i64>(y0, 0);
  x1 = std::min<i64>(x1, SCREEN_W - 1);
  y1 = std::min<i64>(y1, SCREEN_H - 1);
  if (x0 <= x1 && y0 <= y1) fill_rect(colour, int(x0), int(y0), int(x1), int(y1));
}

}  // namespace

void timing_line_draw(int enable, int x, int y) {
  CycleCounters& cc = cycle_counters;
  if (cc.last_stamp != 0 && enable) {
    // Unsigned subtraction survives a wrap of the counter: 0x10 - 0xFFFFFFF0 is 32. A difference
    // with the top bit set turns negative and draws nothing.
    const i32 frame_cycles = i32(read_cycle_counter() - cc.last_stamp);
    if (frame_cycles > 0) {
      // 64-bit: at today's clock rates a frame takes far more cycles than a
      // 32-bit product with 512 can hold.
      u64 sum = 0;
      i64 previous_end = 0;
      i64 pen = x;
      for (int i = 0; i < CYCLE_COUNTER_SLOTS; ++i) {
        if (!(cc.in_use & (1u << i))) continue;
        sum += cc.slots[i].count;
        // Ends come from the running sum, so rounding does not build up: two counts of 300 in 1000
        // cycles end at 153 and 307.
        const i64 end = i64(std::min<u64>(sum * TIMING_BAR_WIDTH / u32(frame_cycles), TIMING_BAR_WIDTH));
        draw_debug_text(i + 1, int(pen), y + 8, cc.slots[i].name);
        if (end > previous_end) bar_fill(i + 1, pen, y, pen + (end - previous_end) - 1, i64(y) + 7);
        pen += end - previous_end;
        previous_end = end;
      }
      if (previous_end < TIMING_BAR_WIDTH) bar_fill(0, pen, y, pen + (TIMING_BAR_WIDTH - previous_end) - 1, i64(y) + 7);
    }
  }
  cc.last_stamp = read_cycle_counter();
  cc.in_use = 0;
}
