// The install modes of the configuration (`hduse`) as a player who installed
// the game each way meets them: LEVEL3 is started from the title menu and
// played a moment in each mode, in both programs, and the scratch directory
// SCRATCH under the hard-disk data holds what the mode copies there: nothing
// from the CD alone or the full hard-disk install, the level's overlay and
// geometry when they are cached, every level file and the next parts' files
// when all are cached, and nothing once a "clean" mode's game has ended.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "play_script.h"

namespace fs = std::filesystem;

namespace {

struct Mode {
  int hduse;
  std::set<std::string> scratch;  // the files SCRATCH holds after the run
};

const std::set<std::string> kCached = {"TLEVEL.MTO", "TLEVEL.SNO"};
const std::set<std::string> kAll = {"TLEVEL.MTO", "TLEVEL.SNO",   "TLEVEL.MTI",   "TLEVEL.CMI",
                                    "TLEVEL.DTI", "TLEVEL.SNI",   "FALL3D_3.MTI", "FALL3D.SNI",
                                    "FALL3D.BNI", "TRAVERSE.SNI", "TRAVSPRT.BNI", "STREAM.BNI",
                                    "STREAM.MTI"};

const Mode kModes[] = {{1, {}}, {2, kCached}, {3, {}}, {4, kAll}, {5, {}}, {6, {}}};

void write_text(const fs::path& p, const std::string& text);

class InstallModes : public SampleRun<::testing::TestWithParam<const char*>> {
 protected:
  void set_mode(int hduse) {
    std::string cfg = read_text(data_ / "ZUL.CFG");
    const size_t at = cfg.find("hduse = ");
    ASSERT_NE(at, std::string::npos) << cfg;
    cfg.replace(at, cfg.find('\n', at) - at, "hduse = " + std::to_string(hduse));
    write_text(data_ / "ZUL.CFG", cfg);
  }
  std::set<std::string> scratch() const {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data_ / "SCRATCH", ec))
      if (e.is_regular_file()) names.insert(e.path().filename().string());
    return names;
  }
  PlayRun run_level() {
    PlayRun r = play(GetParam(), data_, start_level('4'), PLAY_FROM + 30);
    EXPECT_EQ(r.result.exit_code, 0) << r.result.err;
    return r;
  }
};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

void write_text(const fs::path& p, const std::string& text) {
  mkdata::write_file(p.string(), {reinterpret_cast<const u8*>(text.data()), text.size()});
}

}  // namespace

TEST_P(InstallModes, EachModeLoadsTheLevelAndLeavesItsCopiesInScratch) {
  for (const Mode& m : kModes) {
    SCOPED_TRACE("hduse " + std::to_string(m.hduse));
    fs::remove_all(data_ / "SCRATCH");
    set_mode(m.hduse);
    const PlayRun r = run_level();
    ASSERT_FALSE(r.level.empty()) << r.result.err;
    EXPECT_EQ(r.level.back().integer("level"), 2);  // LEVEL3
    EXPECT_EQ(scratch(), m.scratch);
  }
}

// Copies that are current stay as they are in the next game; a copy whose
// head no longer names its source is made again.
TEST_P(InstallModes, CurrentCopiesAreKeptAndAStaleOneIsMadeAgain) {
  set_mode(4);
  run_level();
  const fs::path mti = data_ / "SCRATCH" / "TLEVEL.MTI", cmi = data_ / "SCRATCH" / "TLEVEL.CMI";
  ASSERT_TRUE(fs::exists(mti) && fs::exists(cmi));
  const std::string cmi_bytes = read_text(cmi);
  write_text(mti, std::string(300, 'x'));  // not a copy of the level's file
  fs::last_write_time(cmi, fs::last_write_time(cmi) - std::chrono::hours(1));
  const auto cmi_time = fs::last_write_time(cmi);
  const PlayRun r = run_level();
  ASSERT_FALSE(r.level.empty());
  EXPECT_EQ(fs::last_write_time(cmi), cmi_time) << "kept";
  EXPECT_EQ(read_text(cmi), cmi_bytes);
  EXPECT_EQ(fs::file_size(mti), fs::file_size(data_ / "TRAVERSE" / "LEVEL3" / "LEVEL3S.MTI")) << "made again";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, InstallModes, ::testing::Values("swgame", "d3dgame"), program_name);
