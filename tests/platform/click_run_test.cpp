// A run on the headless host from the scripted key to the captured audio:
// the input devices, the keyboard update, the sound layer over the sound
// stand-in and the mixer, with the menu click of the sample data set.
#include <gtest/gtest.h>

#include "mkdata/sample_data.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/voice.h"
#include "platform_fixture.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/input/pointer.h"
#include "sys/wav.h"

namespace {

std::vector<u8> read_bytes(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

}  // namespace

TEST_F(PlatformTest, AClickOnEnterReachesTheCapturedAudioAtItsFrame) {
  std::string error;
  ASSERT_TRUE(mkdata::write_sample_data((dir_ / "data").string(), error)) << error;
  mem_heap_forget();
  MemInit(0xFFFFFFFF);
  shell.pool_size_kb = 2048;
  pool_init();
  config.hduse = 1;
  std::snprintf(config.cddata, sizeof config.cddata, "%s", (dir_ / "data").c_str());
  font_table = FontTableState{};
  font_table_load("MISC\\ZULFONT.FTI");

  HeadlessConfig hc;
  hc.audio_path = (dir_ / "run.wav").string();
  reset_headless(hc, "5 key RETURN down\n6 key RETURN up\n");
  frame_clock_state_reset();
  ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
  input_init(nullptr, platform_window.window);
  voice_state = VoiceState{};
  SndSetup(1);
  mouse_init();
  // As the menus load and play their click.
  const u8* click = reinterpret_cast<const u8*>(font_find("SND_PUSH"));
  SndSample* sample =
      SndLoad("SND_PUSH", {click, size_t(font_table.payload + font_table.size - click)}, 32767, 0);
  ASSERT_NE(sample, nullptr);

  u32 pressed_at = 0;
  for (int frame = 0; frame < 12; ++frame) {
    pump_messages();
    mouse_update();
    if (key_flags.enter_hit) {
      EXPECT_EQ(pressed_at, 0u) << "one press, one hit";
      pressed_at = headless.clock;
      SndPlaySingle(sample, 1);
    }
    SndUpdate(nullptr);
    present_frame();
    frame_clock_step_menu();
  }
  const u32 ended_at = headless.clock;
  SndShutdown();
  input_shutdown();
  platform_shutdown();
  headless_host.stop();
  ASSERT_NE(pressed_at, 0u);

  const std::vector<u8> wav = read_bytes(dir_ / "run.wav");
  ASSERT_GT(wav.size(), WAV_HEADER_SIZE);
  ASSERT_EQ(get_u32le(&wav[24]), 22050u);
  const size_t frames = (wav.size() - WAV_HEADER_SIZE) / 4;
  EXPECT_EQ(frames, size_t(u64(ended_at) * 22050 / 1000));
  auto peak = [&](size_t from, size_t to) {
    int p = 0;
    for (size_t i = from; i < std::min(to, frames); ++i)
      p = std::max({p, std::abs(int(get_i16le(&wav[WAV_HEADER_SIZE + 4 * i]))),
                    std::abs(int(get_i16le(&wav[WAV_HEADER_SIZE + 4 * i + 2])))});
    return p;
  };
  const size_t start = size_t(u64(pressed_at) * 22050 / 1000);
  EXPECT_EQ(peak(0, start), 0) << "silent until the key";
  // The click at the effects volume (70 percent: -7.5 dB on the buffer),
  // then silent again once its 40 ms are over.
  EXPECT_GT(peak(start, start + 441), 5000);
  EXPECT_EQ(peak(start + 900, frames), 0);
  font_table = FontTableState{};
  pool_free();
  mem_heap_forget();
}
