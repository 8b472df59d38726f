#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "fixture_level.h"
#include "mkdata/sample_level_sounds.h"
#include "run_program.h"
#include "trace_read.h"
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

// The loudest sample of either channel in the part of the capture from
// `from` (a share of its length) to its end.
i32 loudest_from(const Capture& c, double from) {
  const size_t frames = c.samples.size() / 4;
  i32 loudest = 0;
  for (size_t i = size_t(double(frames) * from); i < frames; ++i) {
    const u8* s = reinterpret_cast<const u8*>(c.samples.data()) + 4 * i;
    loudest = std::max({loudest, std::abs(i32(i16(get_u16le(s)))), std::abs(i32(i16(get_u16le(s + 2))))});
  }
  return loudest;
}

// LEVEL3 whose hall names, beside a sound of its own, the level's default
// ambient as one of its pair: a sound a sound list has loaded, which the
// hall plays but does not own.
void hall_shares_the_default_ambient(mkdata::SampleLevelSources& s) {
  int shared = 0;
  for (mkdata::CmiRecord& r : s.commands.records)
    if (r.key == "HALL1") r.first = mkdata::DEFAULT_AMBIENT, ++shared;
  EXPECT_EQ(shared, 1);
}

using LevelSoundFixtures = FixturePlay;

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
  EXPECT_EQ(r.err, "swgame: no sound device; the game runs without sound\n");
  EXPECT_NE(read_text(dir / "data" / "debug.err").find("DirectSound Init Failed\n"), std::string::npos);
  Capture c = read_capture(dir / "data" / "quiet.wav");
  ASSERT_FALSE(c.samples.empty());
  EXPECT_EQ(c.samples.find_first_not_of('\0'), std::string::npos);
  fs::remove_all(dir);
}

// A player without a sound device plays on: into level 3 and walking, told
// in one line why it is silent and nothing else.
TEST(SwgameAudio, WithoutASoundDeviceTheGamePlaysOn) {
  auto dir = e2e_dir("nodevice");
  ASSERT_TRUE(make_sample_data(dir));
  const fs::path data = dir / "data";
  std::ofstream(data / "input.txt") << "5 key SPACE down\n6 key SPACE up\n60 key 4 down\n62 key 4 up\n"
                                       "120 key UP down\n";
  RunResult r = run_program(swgame_path(), data, {"-keysT"},
                            {"ZUL_INPUT=input.txt", "ZUL_FRAMES=200", "ZUL_TRACE=trace.txt", "ZUL_FAULTS=no_sound"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "swgame: no sound device; the game runs without sound\n");
  const Trace trace = read_trace(data / "trace.txt");
  ASSERT_GT(trace.size(), 200u);
  const TraceFrame standing = trace_at(trace, 110), walking = trace.back();
  EXPECT_EQ(standing.mode(), "traverse");
  EXPECT_EQ(standing.text("arena"), "ROOM1");
  EXPECT_EQ(walking.integer("level"), 2);
  EXPECT_EQ(walking.integer("health"), 100);
  const double walked = std::hypot(walking.num("x") - standing.num("x"), walking.num("y") - standing.num("y"));
  EXPECT_GT(walked, 10.0) << "the hero walks";
  fs::remove_all(dir);
}

// Down in the title menu moves the highlight and plays the menu click: the
// run with the key press sounds exactly like the one without it until the
// press, and the click is heard after it.
TEST(SwgameAudio, AMenuKeyPlaysItsClickIntoTheCapturedSoundAtThePress) {
  auto dir = e2e_dir("menuclick");
  ASSERT_TRUE(make_sample_data(dir));
  const fs::path data = dir / "data";
  auto run = [&](const std::string& script) {
    std::ofstream(data / "input.txt") << script;
    RunResult r = run_program(swgame_path(), data, {}, {"ZUL_INPUT=input.txt", "ZUL_FRAMES=60", "ZUL_AUDIO=run.wav"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return read_capture(data / "run.wav");
  };
  const std::string skip_intro = "5 key SPACE down\n6 key SPACE up\n";
  const Capture quiet = run(skip_intro);
  const Capture pressed = run(skip_intro + "40 key DOWN down\n41 key DOWN up\n");
  ASSERT_EQ(quiet.samples.size(), pressed.samples.size());
  ASSERT_FALSE(quiet.samples.empty());
  const size_t first = std::mismatch(quiet.samples.begin(), quiet.samples.end(), pressed.samples.begin()).first -
                       quiet.samples.begin();
  ASSERT_LT(first, quiet.samples.size()) << "the click was heard";
  // The press comes at frame 40 of 60: the sound before it is untouched,
  // and the click starts close to two thirds of the run.
  EXPECT_GT(first, quiet.samples.size() * 55 / 100);
  EXPECT_LT(first, quiet.samples.size() * 75 / 100);
  // What the press adds is a click that can be heard, not a rounding.
  i32 loudest = 0;
  for (size_t i = first & ~size_t(1); i + 1 < quiet.samples.size(); i += 2) {
    const i32 a = i16(u16(u8(quiet.samples[i]) | (u8(quiet.samples[i + 1]) << 8)));
    const i32 b = i16(u16(u8(pressed.samples[i]) | (u8(pressed.samples[i + 1]) << 8)));
    loudest = std::max(loudest, std::abs(b - a));
  }
  EXPECT_GT(loudest, 2000);
  fs::remove_all(dir);
}

// In play the level's own sounds are heard: starting level 3 (the debug
// keys' level select) stops the front end's music, and the courtyard's
// ambient loops stream in from the level's bank and fade in.
TEST(SwgameAudio, LevelPlayIsHeardAfterTheLevelLoads) {
  auto dir = e2e_dir("levelsounds");
  ASSERT_TRUE(make_sample_data(dir));
  const fs::path data = dir / "data";
  std::ofstream(data / "input.txt") << "5 key SPACE down\n6 key SPACE up\n60 key 4 down\n62 key 4 up\n";
  RunResult r =
      run_program(swgame_path(), data, {"-keysT", "-dev"}, {"ZUL_INPUT=input.txt", "ZUL_FRAMES=400", "ZUL_AUDIO=run.wav"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Capture c = read_capture(data / "run.wav");
  ASSERT_EQ(c.bits, 16);
  // The level is loaded by frame 80 of 400: its last fifth is play, long
  // enough after the start for the ambient loops to have faded in.
  ASSERT_GT(c.samples.size() / 4, 0u);
  EXPECT_GT(loudest_from(c, 0.8), 2000);
  fs::remove_all(dir);
}

// Both volumes set to 0 in the sound screen (kept in the configuration)
// silence the game: the title's music, the level's ambient loops and the
// gun, where 0 used to leave every sound at a quarter of the scale's range
// of loudness, still plainly heard.
TEST(SwgameAudio, BothVolumesAtZeroSilenceEverySound) {
  auto dir = e2e_dir("volumes0");
  ASSERT_TRUE(make_sample_data(dir));
  const fs::path data = dir / "data";
  std::ofstream(data / "ZUL.CFG", std::ios::app) << "SoundFX = 0\nSoundMusic = 0\n";
  std::ofstream(data / "input.txt") << "5 key SPACE down\n6 key SPACE up\n60 key 4 down\n62 key 4 up\n"
                                       "150 key LCONTROL down\n250 key LCONTROL up\n";
  RunResult r = run_program(swgame_path(), data, {"-keysT"},
                            {"ZUL_INPUT=input.txt", "ZUL_FRAMES=300", "ZUL_AUDIO=run.wav", "ZUL_TRACE=trace.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace trace = read_trace(data / "trace.txt");
  EXPECT_GT(trace_at(trace, 299).integer("shots"), 10) << "the gun fired";
  const Capture c = read_capture(data / "run.wav");
  ASSERT_EQ(c.bits, 16);
  ASSERT_GT(c.samples.size(), 22050u * 4 * 5) << "the whole run";
  i32 loudest = 0;
  for (size_t i = 0; i + 1 < c.samples.size(); i += 2)
    loudest = std::max(loudest, std::abs(i32(i16(get_u16le(reinterpret_cast<const u8*>(c.samples.data()) + i)))));
  EXPECT_EQ(loudest, 0);
  fs::remove_all(dir);
}

// The hero walks from the courtyard through the corridor into the hall and
// back into the corridor, where the courtyard's own pair streams in as it
// comes into view: the hall's pair is let go then, but the default ambient
// it shared stays the corridor's, heard to the end.
TEST_P(LevelSoundFixtures, TheCorridorKeepsTheDefaultAmbientThatTheHallShared) {
  constexpr int FRAMES = 480;
  write_fixture(3, hall_shares_the_default_ambient);
  PlayScript s = start_level('4');
  s.hold(110, "UP", 190).hold(310, "DOWN", 53);
  for (Pass p : PASSES) {
    SCOPED_TRACE(pass_name(p));
    const PlayRun r = play_pass(p, s, FRAMES, false, {"ZUL_AUDIO=run.wav"});
    ASSERT_EQ(trace_at(r.level, 300).text("arena"), "HALL1") << trace_near(r.level, 300);
    const TraceFrame end = r.level.back();
    ASSERT_EQ(end.text("arena"), "c1") << trace_near(r.level, end.frame());
    ASSERT_EQ(end.text("neighbour"), "ROOM1");
    const Capture c = read_capture(data_ / "run.wav");
    ASSERT_EQ(c.bits, 16);
    // The last quarter of the run is the hero standing in the corridor.
    EXPECT_GT(loudest_from(c, 0.75), 1000) << "the corridor's default ambient";
  }
}

INSTANTIATE_TEST_SUITE_P(Swgame, LevelSoundFixtures, ::testing::Values("swgame"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
