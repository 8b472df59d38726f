// A main arena's geometry is given back when another main arena's data
// comes in (here by a warp), while the game still holds pointers into it:
// the tornado's faces waiting to be torn, the floors the aliens stand on.
// Each run plays on a fresh copy of the sample data (an empty SCRATCH), as
// a player's first game has it. Then the same for all that the overlay
// entry let go with it holds, on fixture levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "fixture_level.h"
#include "level/traverse/level_data.h"
#include "mkdata/sample_materials.h"
#include "mkdata/textures.h"
#include "frame_colour.h"
#include "play_script.h"

namespace {

class ArenaRelease : public ProgramPlay {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// The share of the pixels of two captured frames (of rows top to bottom - 1,
// by default all) whose colours differ.
double differing(const std::filesystem::path& a, const std::filesystem::path& b, int top = 0, int bottom = -1) {
  const PngImage x = png_read_file(a.string()), y = png_read_file(b.string());
  if (!x.ok || !y.ok || x.width != y.width || x.height != y.height) return 1.0;
  if (bottom < 0) bottom = x.height;
  long long n = 0;
  for (int j = top; j < bottom; ++j)
    for (int i = 0; i < x.width; ++i) n += rgb(x, i, j) != rgb(y, i, j);
  return double(n) / double(x.width * (bottom - top));
}

}  // namespace

// LEVEL3: the hero warps to the hall's exit pad and backs onto it; the
// tornado lifts him and tears the hall's faces. A warp back to the
// courtyard while it runs brings the courtyard's data in and gives the
// hall's back: the faces still waiting are dropped, the tornado carries
// the hero on from the courtyard and the level ends into the stream.
TEST_P(ArenaRelease, AWarpDuringTheTornadoLeavesItsTornArenaBehind) {
  constexpr int WARP = 160;
  PlayScript s = start_level('4');
  s.type(PLAY_FROM, "t3").hold(125, "DOWN", 20).hold(125, "LEFT", 20).type(WARP, "t4");
  const PlayRun r = play(GetParam(), data_, s, 420, {"ZUL_SHOTS=shots"});
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;

  const TraceFrame before = trace_at(r.level, WARP);
  ASSERT_EQ(before.text("arena"), "HALL1") << trace_near(r.level, WARP);
  EXPECT_EQ(before.integer("state"), 1001) << "the tornado lifts him";
  const auto at = std::find_if(r.level.begin(), r.level.end(),
                                [](const TraceFrame& f) { return f.frame() > WARP && f.text("arena") == "ROOM1"; });
  ASSERT_NE(at, r.level.end()) << trace_near(r.level, WARP + 4);
  const TraceFrame& after = *at;
  const long long warped = after.frame();
  EXPECT_NEAR(after.num("x"), 26.0, 0.5);
  EXPECT_NEAR(after.num("y"), 33.0, 0.5);
  EXPECT_GT(trace_at(r.level, warped + 20).num("z"), after.num("z")) << "still lifted";
  EXPECT_FALSE(trace_of_mode(r.trace, "stream").empty()) << r.trace.back().mode();
  // The view has left the torn hall for the courtyard.
  EXPECT_GT(differing(shot(data_, int(warped) + 4), shot(data_, WARP - 2)), 0.3);
}

// LEVEL4: the warp to point 3 wakes the hall's robots, which stand on the
// hall's floor (a belt of fans among its faces). A warp to the courtyard
// gives the hall's geometry back; a warp to the hall again loads it anew,
// and the robots go on standing on the new floor where they stood.
TEST_P(ArenaRelease, TheHallsRobotsStandOnItsFloorAgainAfterAWarpAwayAndBack) {
  constexpr int AWAY = 400, BACK = 460, END = 600;
  PlayScript s = start_level('5');
  s.type(PLAY_FROM, "t3").type(AWAY, "t1").type(BACK, "t3");
  const PlayRun r = play(GetParam(), data_, s, END, {"ZUL_SHOTS=shots"});
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  EXPECT_EQ(runs_of(frames_between(r.level, PLAY_FROM + 10, END), "arena"),
            (std::vector<std::string>{"HALL1", "ROOM1", "HALL1"}));
  const TraceFrame left = trace_at(r.level, AWAY - 2), back = trace_at(r.level, END);
  for (const char* robot : {"XQ.0", "XQ.1", "XQ.2", "XQ.3", "XQ.4"}) {
    const auto was = alien_in(left, robot), is = alien_in(back, robot);
    ASSERT_TRUE(was && is) << robot << "\n" << trace_near(r.level, END, 0);
    EXPECT_NEAR(is->x, was->x, 1.0) << robot;
    EXPECT_NEAR(is->y, was->y, 1.0) << robot;
    EXPECT_NEAR(is->z, was->z, 0.1) << robot << " on the floor";
  }
  // From the same warp point the hall looks as it did before he left.
  EXPECT_LT(differing(shot(data_, END - 1), shot(data_, AWAY - 2)), 0.1);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ArenaRelease, ::testing::Values("swgame", "d3dgame"), program_name);

// What an overlay entry holds is let go when another main arena's entry is
// selected, while the shown arenas may still hold what was made of it: the
// models of aliens whose types take their model from the entry, the chunks
// made of those models, the entry's textures. The fixture levels hold what
// a level of the original game may hold and the campaign never does.
namespace {

enum class TargetGoes { WITH_ITS_ARENA, AND_ITS_RECORD_IS_TAKEN };

class OverlayRelease : public FixturePlay {
 protected:
  void homing_missile_at_a_target_that_goes(TargetGoes goes);
  // The pixels of a captured frame of the play within 8 of the level
  // palette's colour on each channel (d3dgame's 16-bit view rounds it).
  int pixels_of_colour(int frame, int colour) {
    const PngImage img = png_read_file(shot(data_, frame).string());
    EXPECT_TRUE(img.ok) << frame << ": " << img.error;
    const mkdata::Palette palette = mkdata::sample_level_palette();
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const std::array<u8, 3> c = rgb(img, x, y);
        bool near = true;
        for (int k = 0; k < 3; ++k)
          near = near && std::abs(int(c[size_t(k)]) - palette[size_t(3 * colour + k)]) <= 8;
        n += near;
      }
    return n;
  }
  // The distinct colours of a box of a captured frame of the play.
  int colours_in(int frame, int left, int top, int right, int bottom) {
    const PngImage img = png_read_file(shot(data_, frame).string());
    EXPECT_TRUE(img.ok) << frame << ": " << img.error;
    std::set<std::array<u8, 3>> seen;
    for (int y = top; y < bottom && y < img.height; ++y)
      for (int x = left; x < right && x < img.width; ++x) seen.insert(rgb(img, x, y));
    return int(seen.size());
  }
};

// The first frame of the trace from `from` on whose key has that value, or -1.
long long first_with(const Trace& trace, long long from, const std::string& key, const std::string& value) {
  for (const TraceFrame& f : trace)
    if (f.frame() >= from && f.text(key) == value) return f.frame();
  return -1;
}

using mkdata::SampleLevelSources;

i32 arena_of(const SampleLevelSources& s, const char* name) { return mkdata::level_arena_index(s.level, name); }

// "OVLBOX" and its debris "OVLBOXD" have no model in the command file:
// the model directories of both main arenas' entries hold them. One box
// stands in the corridor beside the way from the courtyard to the hall,
// in a flat colour. Killed, it loses its lid and blows up.
constexpr const char* OVERLAY_BOX_SCRIPT = R"(
ovlbox:
    SetDeathScript ovlbox_dies
    End
ovlbox_dies:
    BlowOff 0 1 "LID"
    BlowUp 0 0 1
)";
constexpr int BOX_COLOUR = mkdata::RAMP_SLIME.base + 8;  // of the level palette; nothing else shows it there
void overlay_box_in_corridor(SampleLevelSources& s) {
  using namespace mkdata;
  constexpr i16 FLAT = -BOX_COLOUR;
  s.commands.enemy_types.push_back({"OVLBOX", {}});
  s.commands.enemy_types.push_back({"OVLBOXD", {}});
  s.commands.main_scripts.push_back({"c1$OVLBOX_0", "ovlbox"});
  s.commands.script += OVERLAY_BOX_SCRIPT;
  const Bytes box = model_data(box_model({"PANEL1"}, {box_part("BODY", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1.5f}, FLAT),
                                                      box_part("LID", {-0.5f, -0.5f, 1.5f}, {0.5f, 0.5f, 2}, 0)}));
  // The debris has only flat colours, and so no material table.
  const Bytes debris = model_data(box_model({}, {box_part("BODY", {-0.5f, -0.5f, 0}, {0, 0.5f, 1}, FLAT),
                                                 box_part("BODY", {0, -0.5f, 0}, {0.5f, 0.5f, 1}, FLAT)}));
  for (const char* arena : {"ROOM1", "HALL1"}) {
    s.named[arena].models.push_back({"OVLBOX", box});
    s.named[arena].models.push_back({"OVLBOXD", debris});
  }
  std::vector<LevelHotSpot>& corridor = s.level.arenas[size_t(arena_of(s, "c1"))].hot_spots;
  corridor.push_back({HOT_SPOT_GEN, 0, 0, {79, 22.2f, 0, 0, 0, 0}, "OVLBOX"});
}

// The corridor's floor is DOORMAT, a texture of both main arenas' entries
// (not of the level's list), and its trigger for the hall preloads it: the
// hall's entry streams in over frames while the corridor is drawn and its
// aliens run. A
// soldier at its far end starts its walk, an animation of the overlay
// entries looked up by name, every frame.
constexpr const char* CORRIDOR_WALKER_SCRIPT = R"(
corridor_walker:
    SetResume
    LoopAnim @XGWALK
    EndRun
)";
void corridor_floor_from_the_entries_and_a_preload(SampleLevelSources& s) {
  using namespace mkdata;
  s.commands.main_scripts.push_back({"c1$XG_7", "corridor_walker"});
  s.commands.script += CORRIDOR_WALKER_SCRIPT;
  // The hall's finer doormat makes its entry stream in over several frames.
  for (SampleArena& a : s.arenas) {
    if (a.name != "ROOM1" && a.name != "HALL1") continue;
    const u16 side = a.name == "HALL1" ? 256 : 64;
    a.own_materials.push_back(texture_material("DOORMAT", 2, side, side, texture_grate(side, side, RAMP_WARNING, 8)));
  }
  for (SampleArena& a : s.arenas) {
    if (a.name != "c1") continue;
    const i16 doormat = a.room.material("DOORMAT");
    for (ArenaPolygon& p : a.room.polygons)
      if (std::all_of(p.corners.begin(), p.corners.end(), [](const Point3& c) { return c.z == 0; }))
        p.code = doormat;
  }
  std::vector<LevelHotSpot>& corridor = s.level.arenas[size_t(arena_of(s, "c1"))].hot_spots;
  for (LevelHotSpot& h : corridor)
    if (h.type == HOT_SPOT_SHOW && h.id == arena_of(s, "HALL1")) h.type = HOT_SPOT_PRELOAD;
  corridor.push_back({HOT_SPOT_GEN, 7, 0, {81, 22.2f, 0, 0, 0, 0}, "XG"});
}

// The corridor made a main arena, "D1", whose geometry is an entry of the
// overlay file: the courtyard, D1 and the hall are main arenas joined
// directly.
void main_arenas_joined_directly(SampleLevelSources& s) {
  for (mkdata::SampleArena& a : s.arenas)
    if (a.name == "c1") a.name = "D1", a.main = true;
  s.level.arenas[size_t(arena_of(s, "c1"))].name = "D1";
  for (mkdata::CmiRecord& r : s.commands.records)
    if (r.key == "c1") r.key = "D1";
}

// The same, the courtyard's soldiers gone; on its east wall stand 17
// screens animated by delta frames (textures of its entry), and its script
// runs the last of them.
constexpr int SCREENS = 17;
constexpr const char* ROOM_SCREENS_SCRIPT = R"(
room_screens:
    SetResume
    AdvanceDeltaAnim "RSCR16" 1 6
    EndRun
)";
void main_arenas_joined_directly_and_screens(SampleLevelSources& s) {
  using namespace mkdata;
  main_arenas_joined_directly(s);
  for (SampleArena& a : s.arenas) {
    if (a.name != "ROOM1") continue;
    for (int k = 0; k < SCREENS; ++k) {
      const std::string name = "RSCR" + std::to_string(k);
      a.own_materials.push_back(wave_material(name.c_str(), 32, RAMP_WARNING, 4));
      const i16 code = a.room.material(name);
      if (k + 1 < SCREENS) a.room.panel(63.8, 1.0 + k, 63.8, 1.8 + k, 1, 2, code);
      else a.room.panel(63.8, 25, 63.8, 33, 2, 10, code);
    }
  }
  std::vector<LevelHotSpot>& room = s.level.arenas[size_t(arena_of(s, "ROOM1"))].hot_spots;
  std::erase_if(room, [](const LevelHotSpot& h) { return h.type == HOT_SPOT_GEN && h.name == "XG"; });
  for (CmiRecord& r : s.commands.records)
    if (r.key == "ROOM1") r.script = "room_screens";
  s.commands.script += ROOM_SCREENS_SCRIPT;
}

// A homing missile's target: "HTARGET" (a body and a head, which the
// missile aims at) standing in the hall before its first pillar, in line
// with the corridor. When the hero's homing rounds fall to 7, the first
// being fired, the corridor's script hides the hall: its aliens are
// unloaded and the target's model goes. Or the target vanishes at once,
// and the corridor's script then makes a soldier beside the way, which
// takes the target's record. Past the corridor's open end the missile
// meets nothing while it flies straight, and then looks for its target.
constexpr const char* HOMING_TARGET_SCRIPT = R"(
corridor_hides:
    SetResume
    IfHeroCounter 1 eq 7 goto corridor_hide
    EndRun
corridor_hide:
    BSPShow "NONE"
    End
corridor_makes:
    SetResume
    IfHeroCounter 1 eq 7 goto corridor_make
    EndRun
corridor_make:
    BSPShow "NONE"
    CreateEnemy 81 22.2 0 "XG" 0
    End
htarget_vanishes:
    SetResume
    IfHeroCounter 1 eq 7 goto htarget_go
    EndRun
htarget_go:
    Vanish
)";
void homing_target_in_the_hall(SampleLevelSources& s, TargetGoes goes) {
  using namespace mkdata;
  s.commands.enemy_types.push_back({"HTARGET", model_data(box_model({"PANEL1"}, {box_part("BODY", {-1, -1, 0}, {1, 1, 5}, 0),
                                                                                  box_part("HEAD", {-0.6f, -0.6f, 5}, {0.6f, 0.6f, 6.2f}, 0)}))});
  s.commands.script += HOMING_TARGET_SCRIPT;
  const bool taken = goes == TargetGoes::AND_ITS_RECORD_IS_TAKEN;
  for (CmiRecord& r : s.commands.records)
    if (r.key == "c1") r.script = taken ? "corridor_makes" : "corridor_hides";
  if (taken) s.commands.main_scripts.push_back({"HALL1$HTARGET_0", "htarget_vanishes"});
  s.level.arenas[size_t(arena_of(s, "HALL1"))].hot_spots.push_back({HOT_SPOT_GEN, 0, 0, {95, 20, 0, 0, 0, 0}, "HTARGET"});
}

}  // namespace

// LEVEL3: the hero warps into the corridor, steps on until the hall is
// shown and back, takes homing missiles and fires one at the target in the
// hall. While it flies straight, the target's model (its arena hidden and
// unloaded) or the target itself (its record made the soldier's) goes.
// The missile then steers for what is left of the target, or flies on: it
// strikes nothing, the soldier least of all.
void OverlayRelease::homing_missile_at_a_target_that_goes(TargetGoes goes) {
  write_fixture(3, [goes](SampleLevelSources& s) { homing_target_in_the_hall(s, goes); });
  PlayScript s = start_level('4');
  s.type(PLAY_FROM, "t2").hold(PLAY_FROM + 10, "UP", 8).hold(135, "DOWN", 8).type(140, "givekeys").type(160, "homing");
  s.tap(180, "SPACE").hold(225, "LCONTROL", 4);
  for (Pass p : PASSES) {
    const PlayRun r = play_pass(p, s, 300);
    const long long fired = first_with(r.level, PLAY_FROM, "shots", "1");
    ASSERT_GT(fired, 0) << pass_name(p);
    EXPECT_EQ(trace_at(r.level, fired - 1).text("neighbour"), "HALL1") << pass_name(p) << ": aimed into the hall";
    const TraceFrame last = trace_at(r.level, 300);
    EXPECT_EQ(last.text("neighbour"), "-") << pass_name(p) << ": the hall is hidden";
    EXPECT_EQ(last.integer("shots"), 1) << pass_name(p);
    EXPECT_EQ(last.integer("hits"), 0) << pass_name(p) << "\n" << trace_near(r.level, 300, 0);
    if (goes == TargetGoes::AND_ITS_RECORD_IS_TAKEN) {
      EXPECT_TRUE(alien_in(last, "XG.0")) << pass_name(p);
    }
  }
}

TEST_P(OverlayRelease, AHomingMissileForgetsThePartsOfATargetWhoseArenaIsHidden) {
  homing_missile_at_a_target_that_goes(TargetGoes::WITH_ITS_ARENA);
}

TEST_P(OverlayRelease, AHomingMissileForgetsATargetWhoseRecordIsTaken) {
  homing_missile_at_a_target_that_goes(TargetGoes::AND_ITS_RECORD_IS_TAKEN);
}

// LEVEL3: the hero walks from the courtyard through the corridor, past the
// box, into the hall. The hall's show trigger selects the hall's entry
// while the box stands in the corridor, drawn from the courtyard's: it is
// drawn on from the hall's.
TEST_P(OverlayRelease, AnAlienWhoseModelIsTheEntrysKeepsItsModelAcrossTheChange) {
  write_fixture(3, overlay_box_in_corridor);
  PlayScript s = start_level('4');
  s.hold(PLAY_FROM, "UP", 150);
  for (Pass p : PASSES) {
    const PlayRun r = play_pass(p, s, 270, true);
    EXPECT_EQ(runs_of(frames_between(r.level, PLAY_FROM, 270), "arena"),
              (std::vector<std::string>{"ROOM1", "c1", "HALL1"}))
        << pass_name(p);
    const long long change = first_with(r.level, PLAY_FROM, "neighbour", "HALL1");
    ASSERT_GT(change, 0) << pass_name(p);
    EXPECT_TRUE(alien_in(trace_at(r.level, change + 1), "OVLBOX.0")) << pass_name(p);
    EXPECT_EQ(pixels_of_colour(PLAY_FROM, BOX_COLOUR), 0) << pass_name(p) << ": the courtyard shows no box";
    EXPECT_GT(pixels_of_colour(int(change) - 2, BOX_COLOUR), 500) << pass_name(p) << ": from the courtyard's entry";
    EXPECT_GT(pixels_of_colour(int(change) + 2, BOX_COLOUR), 500) << pass_name(p) << ": drawn from the hall's";
  }
}

// LEVEL3: the hero stops in the corridor and shoots the box: its lid flies
// off and it blows up into its debris, made of its "D" variant's model,
// both from the courtyard's entry. He walks on at once: the hall's entry is
// selected while lid and debris fly, and they go with the courtyard's.
TEST_P(OverlayRelease, DebrisAndABlownOffPartOfTheEntrysModelsGoWithIt) {
  write_fixture(3, overlay_box_in_corridor);
  PlayScript s = start_level('4');
  s.hold(PLAY_FROM, "UP", 102).hold(214, "LCONTROL", 12).hold(227, "UP", 60);
  for (Pass p : PASSES) {
    const PlayRun r = play_pass(p, s, 300);
    const long long change = first_with(r.level, PLAY_FROM, "neighbour", "HALL1");
    const long long blown = first_with(r.level, PLAY_FROM, "hits", "10");
    ASSERT_GT(blown, 0) << pass_name(p);
    ASSERT_GT(change, blown) << pass_name(p);
    const TraceFrame before = trace_at(r.level, change - 1);
    EXPECT_FALSE(alien_in(before, "OVLBOX.0")) << pass_name(p) << ": blown up";
    EXPECT_TRUE(before.has("blowoff")) << pass_name(p) << ": the lid flies";
    EXPECT_EQ(trace_at(r.level, 300).text("arena"), "HALL1") << pass_name(p);
  }
}

// LEVEL4: from the corridor the hero walks into the hall. The corridor's
// preload trigger starts the hall's entry, which streams in over frames
// while the corridor is drawn and the soldier in it looks its walk up; the
// floor's texture went with the courtyard's entry and comes back with the
// hall's.
TEST_P(OverlayRelease, APreloadedEntryStreamsInWhileTheArenaDrawnHoldsNoneOfTheOld) {
  write_fixture(4, corridor_floor_from_the_entries_and_a_preload);
  PlayScript s = start_level('5');
  s.type(PLAY_FROM, "t2").hold(PLAY_FROM + 10, "DOWN", 10).hold(160, "UP", 60);
  for (Pass p : PASSES) {
    const PlayRun r = play_pass(p, s, 230, true);
    EXPECT_EQ(runs_of(frames_between(r.level, 140, 230), "arena"), (std::vector<std::string>{"c1", "HALL1"}))
        << pass_name(p);
    const auto at = std::find_if(r.level.begin(), r.level.end(),
                                 [](const TraceFrame& f) { return f.frame() > 160 && f.num("x") >= 76.0; });
    ASSERT_NE(at, r.level.end()) << pass_name(p);
    // The floor before the hero's feet shows the doormat's grate from the
    // courtyard's entry and, once the hall's has streamed in (four pieces;
    // meanwhile it has no texture), from the hall's.
    for (const long long f : {at->frame() - 2, at->frame() + 5})
      EXPECT_GT(colours_in(int(f), 250, 400, 390, 418), 1) << pass_name(p) << " frame " << f;
  }
}

// LEVEL3 with main arenas joined directly: the hero stands in the
// courtyard, whose script runs the seventeenth of its screens (the one he
// faces, beside the doorway ahead), then walks east into D1, whose entry
// replaces the courtyard's (with the screens' textures), and on into the
// hall.
TEST_P(OverlayRelease, TheSeventeenthScreenRunsAndGoesWithItsEntry) {
  write_fixture(3, main_arenas_joined_directly_and_screens);
  PlayScript s = start_level('4');
  s.hold(180, "UP", 120);
  for (Pass p : PASSES) {
    const PlayRun r = play_pass(p, s, 330, true);
    EXPECT_EQ(runs_of(frames_between(r.level, PLAY_FROM, 330), "arena"),
              (std::vector<std::string>{"ROOM1", "D1", "HALL1"}))
        << pass_name(p);
    // Only the screen moves above the hero's legs while he stands.
    EXPECT_GT(differing(shot(data_, 150), shot(data_, 156), 150, 260), 0.002) << pass_name(p);
  }
}

// LEVEL3 with main arenas joined directly: the hero walks east into D1,
// stays a while, and walks back into the courtyard, where its soldiers
// still patrol.
TEST_P(OverlayRelease, TheSoldiersOfTheMainArenaLeftWait) {
  write_fixture(3, main_arenas_joined_directly);
  PlayScript s = start_level('4');
  s.hold(PLAY_FROM, "UP", 100).hold(260, "DOWN", 40);
  for (Pass p : PASSES) {
    const PlayRun r = play_pass(p, s, 400);
    ASSERT_FALSE(r.level.empty()) << pass_name(p);
    EXPECT_EQ(runs_of(frames_between(r.level, 150, 400), "arena"), (std::vector<std::string>{"ROOM1", "D1", "ROOM1"}))
        << pass_name(p);
    const TraceFrame last = r.level.back();
    EXPECT_TRUE(alien_in(last, "XG.0") && alien_in(last, "XG.1"))
        << pass_name(p) << "\n" << trace_near(r.level, 400, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, OverlayRelease, ::testing::Values("swgame", "d3dgame"), program_name);
