// The whole finish sequence from the main loop on the headless host with
// the sample data: the end animation shown on the display with its white
// flash and its sounds in the audio output, then the closing movie, then
// the front end.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "level/events/finish.h"
#include "mkdata/sample_data.h"
#include "platform/platform_fixture.h"
#include "platform/voice.h"
#include "render/screen_buffer.h"
#include "shell/run/frame_clock.h"
#include "shell/run/main_loop.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"

namespace {

struct Shown {
  i32 finish_frame;
  int darkest;  // the darkest colour component of the palette on display
};
std::vector<Shown> shown_frames;
int front_end_entries = 0;

class FinishRunTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    std::string error;
    ASSERT_TRUE(mkdata::write_sample_data((dir_ / "data").string(), error)) << error;
    config.hduse = 1;
    std::snprintf(config.cddata, sizeof config.cddata, "%s", (dir_ / "data").c_str());
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
    shell.pool_size_kb = 4096;
    pool_init();
    HeadlessConfig hc;
    hc.audio_path = (dir_ / "run.wav").string();
    reset_headless(hc);
    ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
    voice_state = VoiceState{};
    ASSERT_EQ(SoundInit(), 1);
    SndSetup(1);
    screen_buffer_init();
    frame_clock_state_reset();
    shown_frames.clear();
    front_end_entries = 0;
    finish_state = FinishState{};
    // The display and the sounds are the game's; the level and the front
    // end are not there, so their two calls are only counted.
    finish_services.traverse_free = [] {};
    finish_services.options_enter = [](int) {
      ++front_end_entries;
      shell.GameMode = MODE_FRONT_END;
    };
    finish_services.present_frame = [] {
      present_frame();
      shown_frames.push_back({finish_state.finish_frame, *std::min_element(headless.last_rgb, headless.last_rgb + 768)});
    };
  }
  void TearDown() override {
    finish_services_reset();
    SndShutdown();
    SoundRelease();
    screen_buffer_release();
    pool_free();
    mem_heap_forget();
    PlatformTest::TearDown();
  }
};

}  // namespace

TEST_F(FinishRunTest, TheMainLoopPlaysTheAnimationWithItsFlashThenTheMovieThenTheFrontEnd) {
  RequestFinish(1);
  const u64 before = headless.frames_shown;
  for (int pass = 0; pass < 1000 && shell.GameMode == MODE_FINISH; ++pass) main_loop_pass();
  EXPECT_EQ(front_end_entries, 1);
  // The progress bar's pieces, the cleared screen, every frame of the
  // animation, then the movie's frames between its two clears.
  std::vector<i32> decoded;
  for (const Shown& s : shown_frames)
    if (s.finish_frame > 0) decoded.push_back(s.finish_frame);
  ASSERT_EQ(decoded.size(), size_t(mkdata::SAMPLE_FINISH_FRAMES));
  EXPECT_TRUE(std::is_sorted(decoded.begin(), decoded.end()));
  EXPECT_GE(headless.frames_shown - before,
            u64(mkdata::SAMPLE_FINISH_FRAMES) + u64(mkdata::SAMPLE_MOVIE_FRAMES) + 2);
  // Frames shown while the flash is up have every colour brightened; the
  // one shown as the hold ends is near white.
  for (const Shown& s : shown_frames) {
    if (s.finish_frame == FINISH_FLASH_PEAK) {
      EXPECT_GE(s.darkest, 243);
    } else if (s.finish_frame == FINISH_FLASH_PEAK + 1) {
      EXPECT_GE(s.darkest, 245);
    } else if (s.finish_frame == 100) {
      EXPECT_LT(s.darkest, 10);
    }
  }
  // The sounds reached the output, and are gone with the animation.
  headless_audio_catch_up();
  int loudest = 0;
  for (size_t i = 0; i + 1 < headless.audio_bytes.size(); i += 2)
    loudest = std::max(loudest, std::abs(int(get_i16le(&headless.audio_bytes[i]))));
  EXPECT_GT(loudest, 2000);
  EXPECT_EQ(SndFind("DOGSHIP"), nullptr);
  EXPECT_EQ(finish_state.finish_skip, 1);
}
