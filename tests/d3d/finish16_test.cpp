// The finish sequence in d3dgame: the screen clear before the animation and
// every animation frame go through the 16-bit view.
#include <gtest/gtest.h>

#include <vector>

#include "d3d/view16.h"
#include "d3d_fixture.h"
#include "level/events/finish.h"
#include "mkdata/flic_writer.h"
#include "mkdata/sample_data.h"
#include "render/screen_buffer.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"

namespace {

// The view's first pixel at each present.
std::vector<u16> presented;

// Writes a three-frame animation and a finish bank into the test directory, then replaces the
// finish sequence's services. Movie, menu and sound become no-ops, leaving the presents as the
// thing observed.
class Finish16Test : public D3DTest {
 protected:
  void SetUp() override {
    D3DTest::SetUp();
    ASSERT_EQ(start(), 1);
    memory_start(2048);
    screen_buffer_init();
    config.hduse = 1;
    std::snprintf(config.cddata, sizeof config.cddata, "%s", dir_.c_str());
    std::vector<mkdata::FlicFrame> frames;
    // Each frame is one solid colour, 64, 65 or 66, so a single pixel tells which frame is in the
    // view. Only the first carries a palette, which the later ones go on using.
    for (int i = 0; i < 3; ++i) frames.push_back({mkdata::Bytes(16 * 8, u8(64 + i)), std::nullopt});
    frames[0].palette.emplace();
    for (size_t i = 3; i < 768; ++i) (*frames[0].palette)[i] = u8(255 - i % 256);  // 0 stays black
    ASSERT_TRUE(mkdata::write_file((dir_ / "MISC/FLIC/ZULEND.FLC").string(),
                                   mkdata::write_flic(mkdata::FlicKind::flc, 16, 8, 33, frames)));
    ASSERT_TRUE(mkdata::write_file((dir_ / "MISC/FINISH.BNI").string(),
                                   mkdata::length_prefixed(mkdata::bank_payload(mkdata::sample_finish_bank()))));
    presented.clear();
    finish_state = FinishState{};
    finish_services.traverse_free = [] {};
    finish_services.PlayMovieFile = [](const char*) {};
    finish_services.options_enter = [](int) {};
    finish_services.SndPlay = [](SndSample*) -> SndChannel* { return nullptr; };
    finish_services.SndStopSample = [](SndSample*) {};
    // (20, 60) is the view's origin in the back surface. It is sampled at the moment of each
    // present, since later drawing overwrites it.
    finish_services.present_frame = [] { presented.push_back(back_pixel(20, 60)); };
  }
  void TearDown() override {
    finish_services_reset();
    screen_buffer_release();
    memory_stop();
    D3DTest::TearDown();
  }
};

}  // namespace

TEST_F(Finish16Test, TheClearAndEachFrameGoThroughTheSixteenBitView) {
  RequestFinish(1);
  FinishTick();
  // The progress bar's one piece, the cleared view, the first frame.
  ASSERT_EQ(presented.size(), 3u);
  // Looking up entries 0 and 64 proves that the 8-bit values were converted, not copied raw; the
  // check that the two differ keeps a blank view from passing as the first frame.
  EXPECT_EQ(presented[1], ColourLookup16[0]);
  EXPECT_EQ(presented[2], ColourLookup16[64]);
  EXPECT_NE(ColourLookup16[64], ColourLookup16[0]);
  // From here a tick advances the animation by one frame, so the newest present shows colour 65.
  // Two further ticks cover the third frame and the end.
  FinishTick();
  EXPECT_EQ(presented.back(), ColourLookup16[65]);
  FinishTick();
  FinishTick();
  EXPECT_EQ(finish_state.finish_skip, 1) << "over: the movie and the front end followed";
}
