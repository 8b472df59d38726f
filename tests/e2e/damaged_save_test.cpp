// Saved games damaged on disk, as a player meets them: a game saved in
// level 4's hall (where aliens and fans live) is changed packet by packet,
// as a disk or another build of the game would leave it, and loaded from
// the title menu's load list. The load stops on the error page with the
// game's own report (the page's frame is compared with its golden hash),
// the page waits for the player's key, and the title menu comes back with
// the half-built level freed whole; a camera of another size is only
// reported, and the game plays on. A save whose bytes no longer add up is
// shown as unreadable in the list, and a damaged automatic save offered by
// "Continue last game" reports its header.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "frame_colour.h"
#include "golden_frames.h"
#include "play_script.h"
#include "save_edit.h"

namespace fs = std::filesystem;

namespace {

using Packets = std::vector<SavePacket>;

// The n-th packet of that id (a test that names one the save lacks fails).
SavePacket& packet(Packets& packets, const std::string& id, int n = 0) {
  for (SavePacket& p : packets)
    if (p.id == id && n-- == 0) return p;
  ADD_FAILURE() << "no packet " << id;
  static SavePacket none;
  none = {id, mkdata::Bytes(1024)};
  return none;
}

// The word at `at` of the n-th packet of that id.
u8* word(Packets& packets, const std::string& id, int n, size_t at) {
  SavePacket& p = packet(packets, id, n);
  if (range_ok(at, 4, p.payload.size())) return &p.payload[at];
  ADD_FAILURE() << id << " has no word at " << at;
  static u8 none[4];
  return none;
}

void put_word(Packets& p, const std::string& id, int n, size_t at, u32 value) { put_u32le(word(p, id, n, at), value); }

void put_nan(Packets& p, const std::string& id, int n, size_t at) {
  put_f32le(word(p, id, n, at), std::numeric_limits<f32>::quiet_NaN());
}

// The saved game the cases damage, made once for each build of the game
// (under a lock: the cases run in parallel) and kept in the build
// directory: level 4 entered from the title menu, the warp to the hall
// (code t3) and, a few seconds on, F2 and the name A. Its packets after
// the key: THMB, GAME, MORE, PLAY, DAMP, CAME, then ROOM1's AREN and its 8
// ALIE, HALL1's AREN, 18 ALIE and 2 FAND, two empty arenas' AREN, three
// BULL and SEND. Empty when it could not be made.
std::string hall_save() {
  const fs::path kept = fs::path(ZUL_BUILD_DIR) / "e2e-hall-save";
  std::error_code ec;
  const fs::path game = swgame_path();
  const std::string stamp = std::to_string(fs::last_write_time(game, ec).time_since_epoch().count()) + " " +
                            read_text(fs::path(ZUL_BUILD_DIR) / "e2e-sample" / "stamp");
  const int lock = open((kept.string() + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) return "";
  std::string save;
  if (read_text(kept / "stamp") == stamp) {
    save = read_text(kept / "A.SAV");
  } else {
    fs::remove_all(kept, ec);
    fs::create_directories(kept, ec);
    PlayScript s;
    s.tap(5, "SPACE").tap(60, "5").type(110, "t3");
    s.tap(230, "F2").tap(240, "A").tap(245, "END").tap(250, "RETURN");
    if (make_sample_data(kept)) {
      const PlayRun r = play("swgame", kept / "data", s, 270);
      save = read_text(kept / "data" / "SAVES" / "A.SAV");
      if (r.result.exit_code == 0 && trace_at(r.trace, 229).text("arena") == "HALL1" && save.size() > 30000) {
        std::ofstream(kept / "A.SAV", std::ios::binary) << save;
        std::ofstream(kept / "stamp", std::ios::binary) << stamp;
      } else {
        save.clear();
      }
      fs::remove_all(kept / "data", ec);
    }
  }
  flock(lock, LOCK_UN);
  close(lock);
  return save;
}

template <class Param>
class DamagedSave : public SampleRun<::testing::TestWithParam<Param>> {
 protected:
  // The hall's save, damaged by `damage`, as SAVES/NAME in this test's data
  // (or in the folder given).
  void place_save(const char* name, const std::function<void(Packets&)>& damage, fs::path saves = {}) {
    const std::string save = hall_save();
    ASSERT_FALSE(save.empty()) << "the hall's save could not be made";
    const fs::path file = (saves.empty() ? this->data_ / "SAVES" : saves) / name;
    ASSERT_TRUE(mkdata::write_file(file.string(), mkdata::Bytes(save.begin(), save.end())));
    Packets packets = save_packets(file);
    ASSERT_EQ(packets.size(), 42u);
    damage(packets);
    ASSERT_TRUE(save_write_packets(file, packets));
  }

  // The title's "Load game" (the item below "New game"), Enter on the only
  // save listed, and Enter again at `key` (none when 0); every tenth frame
  // captured. In
  // development mode: debug.err, and the report of memory never freed.
  RunResult load_from_title(const std::string& program, int key, int frames) {
    PlayScript s;
    s.tap(5, "SPACE").tap(40, "DOWN").tap(50, "RETURN").tap(LOAD, "RETURN");
    if (key) s.tap(key, "RETURN");
    write_script(this->data_, s.text());
    return run_program(std::string(ZUL_BUILD_DIR) + "/" + program, this->data_, {"-dev"},
                       {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=10",
                        "ZUL_FRAMES=" + std::to_string(frames)});
  }

  std::string debug_log() const {
    return fs::exists(this->data_ / "debug.err") ? read_text(this->data_ / "debug.err") : "";
  }

  static constexpr int LOAD = 70;
};

struct DamageCase {
  const char* name;
  void (*damage)(Packets&);
  const char* report;  // what the error page says, "" when none shows
  const char* logged;  // the line debug.err holds, "" for none
};

// Each case is one fault a load must catch: the words it damages and what
// the player is told.
const DamageCase kDamage[] = {
    {"SavedByAnotherBuild", [](Packets& p) { put_word(p, "MORE", 0, 0, 12345); },  // the command file's size
     "Mismatch Version on Save File", ""},
    {"LevelTimerNoNumber", [](Packets& p) { put_nan(p, "MORE", 0, 4); }, "SAVE CORRUPT: level timer", ""},
    {"HeroPositionNoNumber", [](Packets& p) { put_nan(p, "DAMP", 0, 0); }, "SAVE CORRUPT: hero", ""},
    {"CameraZoomZero", [](Packets& p) { put_word(p, "CAME", 0, 48, 0); }, "SAVE CORRUPT: camera", ""},
    {"ArenaVariableNoNumber", [](Packets& p) { put_nan(p, "AREN", 0, 72); }, "SAVE CORRUPT: arena", ""},
    {"AlienPositionNoNumber", [](Packets& p) { put_nan(p, "ALIE", 0, 16); }, "SAVE CORRUPT: alien", ""},
    // The hall's first alien names ROOM1 (the arena at offset 0) as its own.
    {"AlienOutsideItsArena", [](Packets& p) { put_word(p, "ALIE", 8, 96, 0); },
     "SAVE CORRUPT: alien outside its arena", ""},
    {"FanOfNoKind", [](Packets& p) { put_word(p, "FAND", 0, 20, 99); }, "SAVE CORRUPT: fan", ""},
    {"FollowsAnAlienNotSaved", [](Packets& p) { put_word(p, "ALIE", 0, 312, 999); },
     "SAVE CORRUPT: alien serial not found", ""},
    {"AlienPacketCutShort", [](Packets& p) { packet(p, "ALIE", 3).payload.resize(800); },
     "SAVE CORRUPT: want ALIE:814, found ALIE:800", ""},
    {"FanPacketRenamed", [](Packets& p) { packet(p, "FAND", 1).id = "FANX"; },
     "SAVE CORRUPT: want FAND:72, found FANX:72", ""},
    // Counts beyond the pools: only the development log tells.
    {"MoreAliensThanThePool", [](Packets& p) { put_word(p, "AREN", 1, 48, 500); }, "",
     "Error creating aliens from save file\n"},
    {"MoreFansThanThePool", [](Packets& p) { put_word(p, "AREN", 1, 64, 500); }, "",
     "Error creating fans from save file\n"},
};

// The case's name in test output.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

using DamagedSaveLoad = DamagedSave<DamageCase>;

}  // namespace

TEST_P(DamagedSaveLoad, StopsOnTheReportAndReturnsToTheTitle) {
  const DamageCase& c = GetParam();
  place_save("A.SAV", c.damage);
  ASSERT_FALSE(HasFatalFailure());
  constexpr int KEY = 160, FRAMES = 200;
  const bool page = *c.report;
  const RunResult r = load_from_title("swgame", page ? KEY : 0, FRAMES);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << "the half-built level freed whole\n" << r.err;
  EXPECT_EQ(debug_log(), c.logged);
  const Trace trace = read_trace(data_ / "trace.txt");
  ASSERT_FALSE(trace.empty());
  ASSERT_GE(trace.back().frame(), FRAMES - 1) << "the program ran until the window closed";
  EXPECT_EQ(trace_at(trace, LOAD - 2).text("menu"), "1") << "the load list";
  if (page) {
    // The page from the load on, the same frame after frame until the key.
    EXPECT_EQ(frame_hash(shot(data_, 120)), frame_hash(shot(data_, KEY - 10))) << c.report;
    check_frames("damaged_save.txt", c.name, data_, {KEY - 10});
    for (const TraceFrame& f : trace) {
      if (f.frame() > LOAD + 30 && f.frame() < KEY) {
        ASSERT_NE(f.mode(), "title") << "the page waits, " << f.frame();
      }
    }
  }
  for (const TraceFrame& f : trace) {
    if (f.frame() > (page ? KEY + 2 : LOAD + 30)) {
      ASSERT_EQ(f.mode(), "title") << f.frame();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Saves, DamagedSaveLoad, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

namespace {

using DamagedSaveBoth = DamagedSave<const char*>;

}  // namespace

// A camera packet of another length is reported, but the load goes on
// with the camera as the level sets it: Enter ends the page and the hero
// stands in the hall where he was saved.
TEST_P(DamagedSaveBoth, ACameraOfAnotherSizeIsReportedAndTheGamePlaysOn) {
  place_save("A.SAV", [](Packets& p) { packet(p, "CAME").payload.resize(100); });
  ASSERT_FALSE(HasFatalFailure());
  constexpr int KEY = 160, FRAMES = 220;
  const RunResult r = load_from_title(GetParam(), KEY, FRAMES);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  check_frames("damaged_save.txt", std::string("CameraSize_") + GetParam(), data_, {KEY - 10});
  const Trace trace = read_trace(data_ / "trace.txt");
  const Trace level = trace_of_mode(trace, "traverse");
  ASSERT_FALSE(level.empty());
  const TraceFrame last = level.back();
  EXPECT_GE(last.frame(), FRAMES - 1) << "playing on";
  EXPECT_EQ(last.text("arena"), "HALL1");
  EXPECT_EQ(last.text("x"), "136.00");
  EXPECT_EQ(last.text("y"), "60.00");
  EXPECT_EQ(last.integer("health"), 100);
}

// A save whose bytes were changed after it was written (its sum no longer
// matches) shows as unreadable in the list, and Enter leaves the list
// without loading anything.
TEST_P(DamagedSaveBoth, ASaveThatDoesNotAddUpIsListedAsUnreadable) {
  place_save("A.SAV", [](Packets&) {});
  ASSERT_FALSE(HasFatalFailure());
  const fs::path file = data_ / "SAVES" / "A.SAV";
  std::string bytes = read_text(file);
  bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x10);
  ASSERT_TRUE(mkdata::write_file(file.string(), mkdata::Bytes(bytes.begin(), bytes.end())));
  const RunResult r = load_from_title(GetParam(), 100, 120);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  check_frames("damaged_save.txt", std::string("Unreadable_") + GetParam(), data_, {LOAD - 10});
  const Trace trace = read_trace(data_ / "trace.txt");
  EXPECT_TRUE(trace_of_mode(trace, "traverse").empty()) << "nothing loaded";
  EXPECT_EQ(trace_at(trace, LOAD + 10).mode(), "title") << "the list closed";
  EXPECT_EQ(read_text(file), bytes) << "the file stays as it is";
}

// LASTGAME.SAV whose key packet was renamed (its sum made to match), in
// the folder of the player's own files that the configuration names (a
// deep one, with blanks in its names): the title offers to continue, and
// Enter reports the packet, then the header on a page of its own, a key
// for each page. The second report with the folder's name is too wide for
// a line: cut at its middle, and each half broken at a blank, it runs over
// four lines. The title menu comes back.
TEST_P(DamagedSaveBoth, ADamagedAutomaticSaveReportsItsHeader) {
  const std::string own = "My Documents\\Saved Games\\ZUL SECOND COPY\\Player files kept on the second disk of "
                          "this machine for the long winter evenings";
  std::string config = read_text(data_ / "ZUL.CFG");
  const size_t at = config.find("hddata = .");
  ASSERT_NE(at, std::string::npos) << config;
  config.insert(at + 10, "\\" + own);
  ASSERT_TRUE(mkdata::write_file((data_ / "ZUL.CFG").string(), mkdata::Bytes(config.begin(), config.end())));
  std::string folder = own;
  std::replace(folder.begin(), folder.end(), '\\', '/');
  for (const char* sub : {"SAVES", "SCRATCH"}) fs::create_directories(data_ / folder / sub);
  place_save("LASTGAME.SAV", [](Packets&) {}, data_ / folder / "SAVES");
  ASSERT_FALSE(HasFatalFailure());
  const fs::path file = data_ / folder / "SAVES" / "LASTGAME.SAV";
  std::string bytes = read_text(file);
  ASSERT_EQ(bytes.substr(8, 4), "SAVE");
  bytes[11] = 'X';
  save_sum_anew(bytes);
  ASSERT_TRUE(mkdata::write_file(file.string(), mkdata::Bytes(bytes.begin(), bytes.end())));
  PlayScript s;
  s.tap(5, "SPACE").tap(40, "RETURN").tap(80, "RETURN").tap(120, "RETURN");
  write_script(data_, s.text());
  const RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {},
                                  {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_SHOTS=shots",
                                   "ZUL_SHOT_EVERY=10", "ZUL_FRAMES=150"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace trace = read_trace(data_ / "trace.txt");
  EXPECT_EQ(trace_at(trace, 38).integer("continue"), 1);
  EXPECT_EQ(trace_at(trace, 38).integer("selected"), 0) << "Continue last game";
  check_frames("damaged_save.txt", std::string("LastGame_") + GetParam(), data_, {70, 110});
  EXPECT_NE(frame_hash(shot(data_, 70)), frame_hash(shot(data_, 110))) << "two reports";
  // The lines of the report: one on the first page (from y 125 of the
  // view), four on the second (from y 100, 25 apart).
  const PngImage first = png_read_file(shot(data_, 70).string()), second = png_read_file(shot(data_, 110).string());
  ASSERT_TRUE(first.ok && second.ok);
  auto lit_line = [](const PngImage& img, int baseline) { return lit_in_rows(img, 60 + baseline - 10, 60 + baseline + 2) > 0; };
  EXPECT_TRUE(lit_line(first, 125));
  EXPECT_FALSE(lit_line(first, 150));
  for (int line = 0; line < 4; ++line) EXPECT_TRUE(lit_line(second, 100 + 25 * line)) << line;
  EXPECT_FALSE(lit_line(second, 200));
  EXPECT_EQ(trace_at(trace, 130).mode(), "title");
  EXPECT_TRUE(trace_of_mode(trace, "traverse").empty()) << "nothing loaded";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, DamagedSaveBoth, ::testing::Values("swgame", "d3dgame"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
