#include <gtest/gtest.h>

#include "run_program.h"
#include "shell/bytes.h"
#include "sys/wav.h"

namespace fs = std::filesystem;

namespace {

struct Capture {
  u32 rate = 0;
  u16 bits = 0, channels = 0;
  std::string samples;
};

Capture read_capture(const fs::path& path) {
  Capture c;
  std::string file = read_text(path);
  if (file.size() < WAV_HEADER_SIZE) return c;
  const u8* h = reinterpret_cast<const u8*>(file.data());
  c.rate = get_u32le(h + 24);
  c.channels = get_u16le(h + 22);
  c.bits = get_u16le(h + 34);
  c.samples = file.substr(WAV_HEADER_SIZE, get_u32le(h + 40));
  return c;
}

}  // namespace

TEST(SwgameAudio, TheWholeRunsSoundIsCapturedTheSameEachTime) {
  auto dir = e2e_dir("audio");
  ASSERT_TRUE(make_sample_data(dir));
  std::string first;
  for (int run = 0; run < 2; ++run) {
    RunResult r = run_program(swgame_path(), dir / "data", {}, {"ZUL_FRAMES=20", "ZUL_AUDIO=run.wav"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Capture c = read_capture(dir / "data" / "run.wav");
    EXPECT_EQ(c.rate, 22050u);
    EXPECT_EQ(c.bits, 16);
    EXPECT_EQ(c.channels, 2);
    EXPECT_FALSE(c.samples.empty());
    if (run == 0) first = c.samples;
    else EXPECT_EQ(c.samples, first) << "the virtual clock makes every run alike";
  }
  fs::remove_all(dir);
}

TEST(SwgameAudio, WithoutASoundDeviceTheGameRunsSilent) {
  auto dir = e2e_dir("nosound");
  ASSERT_TRUE(make_sample_data(dir));
  RunResult r = run_program(swgame_path(), dir / "data", {"-dev"},
                            {"ZUL_FRAMES=10", "ZUL_AUDIO=quiet.wav", "ZUL_FAULTS=no_sound"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(read_text(dir / "data" / "debug.err").find("DirectSound Init Failed\n"), std::string::npos);
  Capture c = read_capture(dir / "data" / "quiet.wav");
  ASSERT_FALSE(c.samples.empty());
  EXPECT_EQ(c.samples.find_first_not_of('\0'), std::string::npos);
  fs::remove_all(dir);
}
