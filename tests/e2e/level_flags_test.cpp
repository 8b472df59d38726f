// The scripts' global flags word as a player meets it: every level starts
// with it clear, and the level timer keeps its bits in it, so that running
// out of time shows in the level's debriefing. In the sample levels ROOM1's
// script raises flag 0 once the courtyard has been shown for ten seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "play_script.h"
#include "sample_run.h"
#include "save_edit.h"

namespace fs = std::filesystem;

namespace {

u32 script_flags(const TraceFrame& f) { return u32(std::strtoul(f.text("script_flags").c_str(), nullptr, 16)); }

// The first frame from `from` on with the hero in ROOM1 (the level has
// loaded), or an empty line.
TraceFrame first_level_frame(const Trace& level, long long from) {
  for (const TraceFrame& f : level)
    if (f.frame() >= from && f.text("arena") == "ROOM1") return f;
  return {};
}

using LevelFlags = SampleRun<::testing::Test>;
class LevelTimer : public SampleRun<::testing::TestWithParam<const char*>> {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

}  // namespace

// LEVEL3 played for twelve seconds, left with Esc and Y, and started again
// from the title menu: three seconds in, the flag is not yet raised again.
TEST_F(LevelFlags, ALevelStartedAgainAfterEscHasItsScriptFlagsClear) {
  PlayScript s = start_level('4');
  s.tap(480, "ESCAPE").tap(500, "Y").tap(560, "4");
  const PlayRun r = play("swgame", data_, s, 1100);
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  const TraceFrame first = first_level_frame(r.level, 0);
  ASSERT_EQ(first.integer("level"), 2);
  EXPECT_EQ(script_flags(first), 0u);
  EXPECT_EQ(script_flags(trace_at(r.level, first.frame() + 11 * 30)), 1u) << "ten seconds in the courtyard";

  const TraceFrame again = first_level_frame(r.level, 560);
  ASSERT_FALSE(again.values.empty()) << r.trace.back().mode();
  for (const TraceFrame& f : frames_between(r.level, again.frame(), again.frame() + 3 * 30))
    ASSERT_EQ(script_flags(f), 0u) << trace_near(r.level, f.frame(), 0);
  EXPECT_EQ(script_flags(trace_at(r.level, again.frame() + 11 * 30)), 1u) << "raised anew";
}

// LEVEL3 saved with F2 and loaded again with F3, with the save's level
// timer set to three seconds left: the time runs out and the timer's bit
// is set in the flags word; the hero reaches the exit pad (warp t5) and
// rides the stream, and after the intermission the debriefing is the one
// of a level whose time ran out.
TEST_P(LevelTimer, TheDebriefingTellsThatTheLevelsTimeRanOut) {
  PlayScript save = start_level('4');
  save.tap(130, "F2").tap(140, "A").tap(150, "RETURN");
  const PlayRun saved = play(GetParam(), data_, save, 200);
  ASSERT_EQ(saved.result.exit_code, 0) << saved.result.err;
  ASSERT_TRUE(save_patch_f32(data_ / "SAVES" / "A.SAV", "MORE", 4, 3.0f));  // the first level timer

  PlayScript s = start_level('4');
  s.tap(130, "F3").tap(145, "RETURN").type(300, "t5").hold(320, "UP", 40).tap(1700, "RETURN");
  const PlayRun r = play(GetParam(), data_, s, 1800);
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  constexpr u32 TIME_RAN_OUT = 0x40000000;
  const Trace loaded = frames_between(r.level, 160, 200);
  ASSERT_FALSE(loaded.empty());
  for (const TraceFrame& f : loaded) EXPECT_EQ(script_flags(f), 0u) << f.frame();
  const Trace late = frames_between(r.level, 260, 300);
  ASSERT_FALSE(late.empty());
  for (const TraceFrame& f : late) EXPECT_EQ(script_flags(f), TIME_RAN_OUT) << f.frame();
  ASSERT_FALSE(trace_of_mode(r.trace, "stream").empty()) << r.trace.back().mode();

  const Trace stats = trace_of_mode(r.trace, "stats");
  ASSERT_FALSE(stats.empty()) << r.trace.back().mode();
  EXPECT_EQ(stats.back().text("debrief"), "DEB3F") << "the mission failed";
}

// The last level (LEVEL5, the title menu's key 6) has no time limit: saved,
// given three seconds left in the save and loaded, it runs ten seconds
// with the timer's bits clear, and a save made then still holds the three
// seconds.
TEST_P(LevelTimer, TheLastLevelsTimeNeverRunsOut) {
  PlayScript save = start_level('6');
  save.tap(130, "F2").tap(140, "A").tap(150, "RETURN");
  const PlayRun saved = play(GetParam(), data_, save, 200);
  ASSERT_EQ(saved.result.exit_code, 0) << saved.result.err;
  ASSERT_EQ(saved.level.back().integer("level"), 5);
  ASSERT_TRUE(save_patch_f32(data_ / "SAVES" / "A.SAV", "MORE", 4, 3.0f));  // the first level timer

  PlayScript s = start_level('6');
  s.tap(130, "F3").tap(145, "RETURN").tap(460, "F2").tap(470, "BACK").tap(475, "B").tap(485, "RETURN");
  const PlayRun r = play(GetParam(), data_, s, 520);
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  const Trace played = frames_between(r.level, 160, 455);
  ASSERT_GT(played.size(), 250u);
  for (const TraceFrame& f : played) ASSERT_EQ(script_flags(f) & 0x60000000u, 0u) << f.frame();
  const std::vector<SavePacket> packets = save_packets(data_ / "SAVES" / "B.SAV");
  const auto more = std::find_if(packets.begin(), packets.end(), [](const SavePacket& p) { return p.id == "MORE"; });
  ASSERT_NE(more, packets.end()) << "a full save B";
  EXPECT_EQ(get_f32le(&more->payload[4]), 3.0f) << "the timer stood";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, LevelTimer, ::testing::Values("swgame", "d3dgame"), program_name);
