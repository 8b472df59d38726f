#include "shell/run/cycle_counters.h"

#include <gtest/gtest.h>

#include <cstring>

#include "render/view_fixture.h"

namespace {

class CycleCountersTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    cycle_counters = CycleCounters{};
  }
};

}  // namespace

TEST_F(CycleCountersTest, CountsOnlyOnIntelFamilyFiveOrLater) {
  struct Case {
    u32 cpu_type;
    bool counts;
  } cases[] = {
      {0x000004, false},  // 486 class
      {0x000005, true},
      {0x000706, true},   // MMX, FPU and TSC bits do not matter
      {0x020006, false},  // another vendor
      {0xFF0006, false},
      {0x000000, false},
  };
  for (const Case& c : cases) {
    shell.cpu_type = c.cpu_type;
    const u32 a = read_cycle_counter();
    const u32 b = read_cycle_counter();
    EXPECT_EQ(a != 0 || b != 0, c.counts) << std::hex << c.cpu_type;
  }
}

TEST_F(CycleCountersTest, ThirtyThirdCounterSharesSlotZeroAsVoid) {
  u32* first = cycle_counter_alloc("a name longer than fifteen");
  EXPECT_STREQ(cycle_counters.slots[0].name, "a name longer t");
  for (int i = 1; i < CYCLE_COUNTER_SLOTS; ++i) EXPECT_EQ(cycle_counter_alloc("stage"), &cycle_counters.slots[i].count);
  EXPECT_EQ(cycle_counter_alloc("extra"), first);
  EXPECT_STREQ(cycle_counters.slots[0].name, "VOID");
  timing_line_draw(0, 0, 0);  // frees every slot
  EXPECT_EQ(cycle_counters.in_use, 0u);
}

TEST_F(CycleCountersTest, TimingLineShowsEachSlotsShareOfTheFrame) {
  std::memset(ScreenBuffer, 50, SCREEN_PIXELS);
  shell.cpu_type = 0;  // no time-stamp counter: no bar, ever
  timing_line_draw(1, 10, 100);
  *cycle_counter_alloc("x") = 1000;
  timing_line_draw(1, 10, 100);
  EXPECT_EQ(count_not(50), 0);

  shell.cpu_type = 6;
  timing_line_draw(1, 10, 100);  // restart
  // Two slots of a quarter of a frame of a billion cycles each (the 64-bit
  // products matter here).
  const u32 frame = 1000000000;
  cycle_counters.last_stamp = read_cycle_counter() - frame;
  *cycle_counter_alloc("one") = frame / 4;
  *cycle_counter_alloc("two") = frame / 4;
  timing_line_draw(1, 10, 100);
  EXPECT_EQ(at(10, 100), 1);
  EXPECT_EQ(at(10 + 126, 107), 1);
  EXPECT_EQ(at(10 + 129, 100), 2);
  EXPECT_EQ(at(10 + 252, 107), 2);
  EXPECT_EQ(at(10 + 260, 100), 0);  // the rest of the 512-pixel bar
  EXPECT_EQ(at(10 + 511, 107), 0);
  EXPECT_EQ(at(10 + 512, 100), 50);
  EXPECT_EQ(at(10, 108), 50);

  // A bar placed past the view's edge is cut there.
  cycle_counters.last_stamp = read_cycle_counter() - frame;
  *cycle_counter_alloc("one") = frame;
  timing_line_draw(1, 300, 355);
  EXPECT_EQ(at(599, 359), 1);
  EXPECT_TRUE(guards_intact());
}
