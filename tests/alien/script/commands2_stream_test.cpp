// Every command of the second opcode range against a command file that
// ends inside its operands: whatever bytes the operands hold, a run never
// reads outside the image, never crashes, and stops the script with its
// message when the stream runs out.
#include <string>

#include "alien/actors/alien_pool.h"
#include "alien/script/opcodes.h"
#include "alien/alien_fixture.h"

namespace {

class SecondRangeStreams : public AlienTest {};

TEST_F(SecondRangeStreams, CommandsCutShortStopOnlyTheirOwnScript) {
  int runs = 0;
  for (u8 filler : {u8(0x00), u8(0x02), u8(0x0C), u8(0xFE)}) {
    for (int op = 131; op <= 253; ++op) {
      if (!opcode_info(u8(op)).name) continue;
      for (int length = 0; length <= 40; length += 3) {
        SCOPED_TRACE(std::string(opcode_info(u8(op)).name) + " filler " + std::to_string(filler) + " length " +
                     std::to_string(length));
        std::string text = "main: .u8 " + std::to_string(op) + "\n";
        for (int i = 0; i < length; ++i) text += " .u8 " + std::to_string(filler) + "\n";
        load_script(text);
        Alien& a = scripted("main");
        Alien& other = *alien_alloc(&arena(0));
        alien_run_commands(a);
        // The run either ended in the image or stopped the script.
        if (a.resume) {
          EXPECT_TRUE(a.resume >= image_.data() && a.resume < image_.data() + image_.size());
        }
        ++runs;
        // The other alien is untouched by the fault.
        EXPECT_TRUE(other.alive);
        for (Alien& x : alien_pool.records)
          if (x.alive) alien_free(&x);
        for (size_t i = 0; i < 3; ++i) arena_reap_aliens(&arena(i));
      }
    }
  }
  EXPECT_EQ(runs, 4 * 122 * 14);
  EXPECT_TRUE(logged("bad command stream"));
}

}  // namespace
