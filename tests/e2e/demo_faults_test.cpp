// Demo mode (zul_demo=1) on a copy of the sample data whose demo files are
// missing or damaged, as swgame meets them: the list itself missing, a
// recording it names missing, a recording whose header is wrong (its sum
// made to match), each shown on the error page until the player's key and
// then the title menu; and a picture the list names missing, which only the
// development log tells: the recording plays without it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "golden_frames.h"
#include "play_script.h"
#include "save_edit.h"

namespace fs = std::filesystem;

namespace {

struct DemoFault {
  const char* name;
  const char* list;  // DEMODEMO_SET.TXT, or nullptr for none
  void (*damage)(const fs::path& data);
  bool page;           // the error page shows, until the key at KEY
  const char* logged;  // debug.err (development mode)
};

void no_damage(const fs::path&) {}

// BRIEF1.DEM's first packet renamed DEMX, the file's sum made to match.
void rename_first_packet(const fs::path& data) {
  const fs::path file = data / "demo" / "BRIEF1.DEM";
  std::string bytes = read_text(file);
  ASSERT_EQ(bytes.substr(8, 4), "DEMO");
  bytes[11] = 'X';
  save_sum_anew(bytes);
  mkdata::write_file(file.string(), mkdata::Bytes(bytes.begin(), bytes.end()));
}

const DemoFault kFaults[] = {
    {"NoList", nullptr, no_damage, true, ""},
    {"RecordingMissing", "GONE.DEM BRIEF1.LBB\n", no_damage, true, "Open failure on demo file\n"},
    {"RecordingWithAWrongHeader", "BRIEF1.DEM BRIEF1.LBB\n", rename_first_packet, true, "Open failure on demo file\n"},
    {"PictureMissing", "BRIEF1.DEM NOPIC.LBB\n", no_damage, false, "Demo picture demo\\NOPIC.LBB not found\n"},
};

void PrintTo(const DemoFault& c, std::ostream* out) { *out << c.name; }

class DemoFaults : public SampleRun<::testing::TestWithParam<DemoFault>> {};

constexpr int KEY = 60, FRAMES = 120;

}  // namespace

TEST_P(DemoFaults, AreReportedAndTheProgramGoesOn) {
  const DemoFault& c = GetParam();
  const fs::path list = data_ / "DEMODEMO_SET.TXT";
  if (c.list) mkdata::write_file(list.string(), mkdata::Bytes(c.list, c.list + std::strlen(c.list)));
  else fs::remove(list);
  c.damage(data_);
  ASSERT_FALSE(HasFatalFailure());
  write_script(data_, std::to_string(KEY) + " key RETURN down\n" + std::to_string(KEY + 1) + " key RETURN up\n");
  // A run whose window close is lost is killed (exit code -1).
  const RunResult r = run_program(swgame_path(), data_, {"-dev"},
                                  {"zul_demo=1", "ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_SHOTS=shots",
                                   "ZUL_SHOT_EVERY=10", "ZUL_FRAMES=" + std::to_string(FRAMES)},
                                  30);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(fs::exists(data_ / "debug.err") ? read_text(data_ / "debug.err") : "", c.logged);
  const Trace trace = read_trace(data_ / "trace.txt");
  ASSERT_FALSE(trace.empty());
  EXPECT_LT(trace.back().frame(), FRAMES + 5) << "the program ends when its window closes";
  bool briefing = false;
  for (const TraceFrame& f : trace) briefing = briefing || f.mode() == "briefing";
  EXPECT_EQ(briefing, !c.page) << "the recording of the briefing plays";
  if (c.page) {
    check_frames("demo_faults.txt", c.name, data_, {KEY - 30});
    EXPECT_EQ(frame_hash(shot(data_, KEY - 30)), frame_hash(shot(data_, KEY - 10))) << "the page waits";
    EXPECT_NE(frame_hash(shot(data_, KEY - 10)), frame_hash(shot(data_, KEY + 10))) << "until the key";
    EXPECT_EQ(trace_at(trace, KEY + 20).mode(), "title");
  }
}

INSTANTIATE_TEST_SUITE_P(Demos, DemoFaults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<DemoFault>& info) { return std::string(info.param.name); });
