// A door whose animations lie in the overlay entries of the two main
// arenas it stands between, as a player meets it, in both programs: level
// 3 of the sample data (the key 4 of the title menu) with a door at the
// corridor's hall end. Opening it brings the hall's entry in over the
// courtyard's, where the door's animations lie elsewhere: the door goes on
// opening with the hall's own and lets the hero through, also in a game
// saved while it opened and loaded by a program whose memory lies
// otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixture_level.h"
#include "frame_colour.h"
#include "level/traverse/level_data.h"
#include "mkdata/sample_yard.h"
#include "play_script.h"
#include "save_edit.h"

namespace fs = std::filesystem;

namespace {

constexpr f64 DOOR_X = 83.5, DOOR_REACH = 12;

// The door at the corridor's hall end, to the hall, made by a keeper in
// the corridor (the yard's door and keeper types); its animations "ZDOPEN"
// and "ZDSHUT" lie in the overlay entries of the courtyard and of the
// hall, where an animation of its own comes first.
void door_to_the_hall(mkdata::SampleLevelSources& s) {
  const mkdata::OverlayNamed yard = mkdata::sample_yard_named();
  std::vector<mkdata::NamedItem>& room = s.named["ROOM1"].anims;
  std::vector<mkdata::NamedItem>& hall = s.named["HALL1"].anims;
  room.insert(room.end(), yard.anims.begin(), yard.anims.end());
  hall.push_back({"ZDFIRST", yard.anims.back().bytes});
  hall.insert(hall.end(), yard.anims.begin(), yard.anims.end());
  int corridors = 0;
  for (mkdata::LevelArena& a : s.level.arenas)
    if (a.name == "c1") a.hot_spots.push_back({HOT_SPOT_GEN, 0, 0, {66, 22.3f, 0, 0, 0, 0}, "ZK"}), ++corridors;
  EXPECT_EQ(corridors, 1);
  s.commands.script += R"(
; The corridor's keeper makes the door to the hall.
corridor_keeper:
    CreateDoor 83.5 20 0 0 0 "ZDOOR" "HALL1" zdoor
    End
)";
  s.commands.main_scripts.push_back({"c1$ZK_0", "corridor_keeper"});
}

// The first frame from `from` on at which the hero is in the hall, or -1.
long long in_the_hall(const Trace& level, long long from = 0) {
  for (const TraceFrame& f : level)
    if (f.frame() >= from && f.text("arena") == "HALL1") return f.frame();
  return -1;
}

// The hero walks east from the courtyard into the corridor until the door
// opens, then stands.
PlayScript walk_to_the_door(int frames) {
  PlayScript s = start_level('4');
  s.hold(PLAY_FROM, "UP", frames);
  return s;
}

// F2 and the name A: Enter with the cursor in the first cell does nothing,
// End and Enter write A.SAV.
void save_as_a(PlayScript& s, int at) {
  s.tap(at, "F2").tap(at + 10, "A").tap(at + 15, "HOME").tap(at + 20, "RETURN");
  s.tap(at + 25, "END").tap(at + 30, "RETURN");
}

// The save rewritten as a program would have written it whose overlay area
// lies 4 KB nearer its command file: an alien's animation and a door's two
// saved as addresses past the command file (ALIE words 276, 774 and 778)
// lie 4096 nearer; offsets inside the command file stay.
bool saved_by_another_layout(const fs::path& file) {
  std::vector<SavePacket> packets = save_packets(file);
  u32 image = 0;
  for (SavePacket& p : packets) {
    if (p.id == "MORE") image = get_u32le(p.payload.data());
    if (p.id != "ALIE" || image == 0) continue;
    for (u32 at : {276u, 774u, 778u}) {
      const u32 v = get_u32le(&p.payload[at]);
      if (v == 0xFFFFFFFFu || v < image + 4096) continue;
      put_u32le(&p.payload[at], v - 4096);
    }
  }
  return save_write_packets(file, packets);
}

using OverlayDoor = FixturePlay;

std::string test_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

}  // namespace

// The hero walks east from the courtyard into the corridor: the door opens
// as he comes within its reach, the hall is shown, and he walks on through
// the doorway into the hall.
TEST_P(OverlayDoor, TheDoorOpensWithTheHallsAnimationsAndLetsTheHeroThrough) {
  write_fixture(3, door_to_the_hall);
  const PlayScript s = walk_to_the_door(300);
  for (Pass p : PASSES) {
    SCOPED_TRACE(pass_name(p));
    const PlayRun r = play_pass(p, s, PLAY_FROM + 300);
    long long near = -1;
    for (const TraceFrame& f : r.level)
      if (near < 0 && f.text("arena") == "c1" && f.num("x") > DOOR_X - DOOR_REACH) near = f.frame();
    ASSERT_GE(near, 0) << "the hero never came near the door";
    const long long through = in_the_hall(r.level, near);
    ASSERT_GE(through, 0) << "the door never let him through\n" << trace_near(r.level, r.level.back().frame());
    EXPECT_GT(r.level.back().num("x"), DOOR_X + 5) << "on into the hall";
  }
}

// Pixels that differ between two frames.
int differing(const PngImage& a, const PngImage& b) {
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) n += rgb(a, x, y) != rgb(b, x, y);
  return n;
}

// The game saved while the door opens, loaded again (F3) after the save
// was rewritten as by a program whose memory lies otherwise: the hero,
// standing where he saved, sees the door rise on from where it stood and
// then stand open as when he played on from the save; he walks on into the
// hall.
TEST_P(OverlayDoor, ADoorSavedWhileItOpensOpensOnWhenLoadedByAnotherLayout) {
  constexpr int SAVE = PLAY_FROM + 110, SEEN = SAVE + 70, LOAD = 160, SEEN_LOADED = 230, WALK = 240;
  write_fixture(3, door_to_the_hall);
  PlayScript first = walk_to_the_door(SAVE - 3 - PLAY_FROM);
  save_as_a(first, SAVE);
  const PlayRun saved = play_pass(COLD, first, SEEN + 1, true, {"ZUL_SHOT_EVERY=10"});
  const TraceFrame at_save = trace_at(saved.level, SAVE - 1);
  ASSERT_EQ(at_save.text("arena"), "c1") << trace_near(saved.level, SAVE - 1);
  ASSERT_GT(at_save.num("x"), DOOR_X - DOOR_REACH) << "near the door";
  ASSERT_LT(at_save.num("x"), DOOR_X - 5) << "before it is open";
  const PngImage open = png_read_file(shot(data_, SEEN).string());
  ASSERT_TRUE(open.ok);
  ASSERT_TRUE(saved_by_another_layout(data_ / "SAVES" / "A.SAV"));

  PlayScript second = start_level('4');
  second.tap(LOAD - 15, "F3").tap(LOAD, "RETURN").hold(WALK, "UP", 120);
  const PlayRun loaded = play_pass(WARM, second, WALK + 120, true, {"ZUL_SHOT_EVERY=2"});
  const TraceFrame seen = trace_at(loaded.level, SEEN_LOADED);
  ASSERT_EQ(seen.text("arena"), "c1") << trace_near(loaded.level, SEEN_LOADED);
  ASSERT_NEAR(seen.num("x"), trace_at(saved.level, SEEN).num("x"), 0.01);
  // The first frame of the loaded game, and a few frames on, once it has
  // faded in.
  long long back = -1;
  for (const TraceFrame& f : loaded.level)
    if (back < 0 && f.frame() > LOAD && std::abs(f.num("x") - seen.num("x")) < 0.01) back = f.frame();
  ASSERT_GE(back, 0) << "the game never came back";
  int rising = 0;
  for (long long f = (back + 7) / 2 * 2; f <= back + 12; f += 2) {
    const PngImage frame = png_read_file(shot(data_, int(f)).string());
    ASSERT_TRUE(frame.ok) << f;
    rising = std::max(rising, differing(frame, open));
  }
  EXPECT_GT(rising, 20000) << "the door is seen rising after the load";
  const PngImage open_loaded = png_read_file(shot(data_, SEEN_LOADED).string());
  ASSERT_TRUE(open_loaded.ok);
  EXPECT_LT(differing(open_loaded, open), 2000) << "then it stands open as it did";
  ASSERT_GE(in_the_hall(loaded.level, WALK), 0) << "the door never let him through\n"
                                                 << trace_near(loaded.level, loaded.level.back().frame());
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, OverlayDoor, ::testing::Values("swgame", "d3dgame"), test_name);
