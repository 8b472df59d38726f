// A sound device that fails the game in one way or another: held by another
// program, without room for sound buffers, unable to duplicate a buffer or
// to play one. The game says so in its log and plays on exactly as it
// would with sound: into level 4's gallery, where the hero fires his gun
// three times in quick succession, each shot's ricochet overlapping the
// one before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "play_script.h"
#include "sample_run.h"
#include "sys/wav.h"

namespace {

using SoundFaults = SampleRun<::testing::Test>;

struct SoundRun {
  RunResult result;
  std::string trace;  // the trace file as written
  std::string log;    // debug.err
  std::string sound;  // the captured output's samples
};

}  // namespace

TEST_F(SoundFaults, AFailingSoundDeviceIsLoggedAndTheGamePlaysOnAsWithSound) {
  PlayScript s = start_level('5');
  s.type(PLAY_FROM, "t7").tap(130, "LCONTROL").tap(134, "LCONTROL").tap(138, "LCONTROL");
  // Each run on a fresh copy of the data, as a new player has it.
  auto run = [&](const std::string& faults) {
    const std::filesystem::path data = dir_ / (faults.empty() ? "heard" : faults);
    std::filesystem::copy(data_, data, std::filesystem::copy_options::recursive);
    write_script(data, s.text());
    std::vector<std::string> env = {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_FRAMES=170",
                                    "ZUL_AUDIO=sound.wav"};
    if (!faults.empty()) env.push_back("ZUL_FAULTS=" + faults);
    SoundRun r;
    r.result = run_program(d3dgame_path(), data, {"-keysT", "-dev"}, env);
    EXPECT_EQ(r.result.exit_code, 0) << faults << ": " << r.result.err;
    r.trace = read_text(data / "trace.txt");
    r.log = read_text(data / "debug.err");
    const std::string wav = read_text(data / "sound.wav");
    r.sound = wav.size() > WAV_HEADER_SIZE ? wav.substr(WAV_HEADER_SIZE) : "";
    return r;
  };
  auto silent = [](const SoundRun& r) { return r.sound.find_first_not_of('\0') == std::string::npos; };
  const SoundRun heard = run("");
  const Trace trace = read_trace(dir_ / "heard" / "trace.txt");
  ASSERT_EQ(trace_at(trace, 160).text("arena"), "ZGALL1");
  ASSERT_GT(trace_at(trace, 160).integer("shots"), 2);
  ASSERT_FALSE(silent(heard));
  ASSERT_EQ(heard.log.find("SndPlay failed"), std::string::npos);
  const struct {
    const char* fault;
    std::vector<std::string> logged;
    bool heard;  // some sound is heard
  } cases[] = {
      {"sound_busy", {"SoundInit Failed: Resources in Use\nDirectSound Init Failed\n"}, false},
      {"sound_buffer", {"SndPlay failed for MAINSONG\n", "SndPlay failed for RICO1\n"}, false},
      {"sound_play", {"SndPlay failed for MAINSONG\n", "SndPlay failed for RICO1\n"}, false},
      // The first ricochet plays; those that would overlap it are lost.
      {"sound_duplicate", {"SndPlay failed for RICO1\n"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    const SoundRun r = run(c.fault);
    for (const std::string& line : c.logged) EXPECT_NE(r.log.find(line), std::string::npos) << r.log;
    EXPECT_TRUE(r.trace == heard.trace) << "the same play";
    EXPECT_EQ(r.sound.size(), heard.sound.size());
    EXPECT_EQ(silent(r), !c.heard);
    if (c.heard) {
      EXPECT_NE(r.sound, heard.sound);
    }
  }
}
