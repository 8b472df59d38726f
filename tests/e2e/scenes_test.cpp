// The scripted scenes of level 5's far arenas (tools/mkdata/sample_scenes.h)
// as a player meets them, in both programs: warped into the ship's pit, the
// orbiting camera looks up at the ship from below, follows it round the pit
// and rises behind it while only the ship, the flapper and the ship's bolts
// move; warped before the robots, a camera at a fixed place of the world
// watches the robot that raised the scene, and the marker with a pickup's
// flags moves in the one scene (91) and stands in the other (93). On a
// fixture level the ship vanishes while its scene goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixture_level.h"
#include "frame_colour.h"
#include "mkdata/sample_scenes.h"
#include "play_script.h"

namespace {

constexpr int WARP = 120, SHOT_EVERY = 5;

// The camera's eye of a traverse frame.
struct Eye {
  double x, y, z;
};
Eye eye_of(const TraceFrame& f) {
  Eye e{};
  std::sscanf(f.text("eye").c_str(), "%lf,%lf,%lf", &e.x, &e.y, &e.z);
  return e;
}

// The frames of one scene, in order.
Trace scene(const Trace& level, int mode) {
  Trace out;
  for (const TraceFrame& f : level)
    if (f.integer("event") == mode) out.push_back(f);
  return out;
}

// The headings an alien shows over the frames, each run of equal ones once.
size_t heading_runs(const Trace& frames, const std::string& key) {
  size_t runs = 0;
  double last = -1000;
  for (const TraceFrame& f : frames)
    if (const std::optional<AlienSeen> a = alien_in(f, key); a && a->heading != last) ++runs, last = a->heading;
  return runs;
}

class SceneFixture : public FixturePlay {};

// The ship raises its orbiting scene and, a while later, vanishes: no
// script ends the scene.
constexpr const char* SHIP_VANISHES_SCRIPT = R"(
xbn_vanishes:
    Wait 1
    LevelEvent 52
    Wait 2
    Vanish
)";
void ship_vanishes_in_its_scene(mkdata::SampleLevelSources& s) {
  for (mkdata::CmiEntry& e : s.commands.main_scripts)
    if (e.label == "xbn_ship") e.label = "xbn_vanishes";
  s.commands.script += SHIP_VANISHES_SCRIPT;
}

class Scenes : public SampleRun<::testing::TestWithParam<const char*>> {
 protected:
  PlayRun run(const PlayScript& s, int frames) {
    PlayRun r = play(GetParam(), data_, s, frames, {"ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=" + std::to_string(SHOT_EVERY)});
    EXPECT_EQ(r.result.exit_code, 0) << r.result.err;
    return r;
  }
};

}  // namespace

TEST_P(Scenes, TheOrbitingCameraLooksUpAtTheShipFollowsItAndRisesBehindIt) {
  PlayScript s = start_level('6');
  s.type(WARP, "t7");
  const PlayRun r = run(s, 560);
  const Trace pit = scene(r.level, 52);
  ASSERT_GT(pit.size(), 200u) << trace_near(r.level, WARP + 40);
  EXPECT_EQ(pit.front().text("arena"), "XBNPIT");
  EXPECT_TRUE(r.level.back().integer("event") == 0) << "the scene ends";

  // The frame that raised the scene shows play's camera yet. Then the
  // approach: from the fixed spot below the ship, 25 under it but no lower
  // than -2260, looking up at it.
  const Trace shown(pit.begin() + 1, pit.end());
  const Eye first = eye_of(shown.front());
  EXPECT_NEAR(first.x, 423.0, 0.01);
  EXPECT_NEAR(first.y, 85.0, 0.01);
  EXPECT_NEAR(first.z, -2260.0, 0.01);
  EXPECT_LT(shown.front().num("pitch"), -45.0) << "looking up";

  // Once the ship is 12 from that spot the camera follows it at -2258,
  // then, raised by event 55, climbs behind it toward -2246 (above the
  // ship, which flies at -2250), drawing back to 25 from it.
  bool followed = false, rose = false;
  for (const TraceFrame& f : shown) {
    const Eye e = eye_of(f);
    const std::optional<AlienSeen> ship = alien_in(f, "XBN.0");
    ASSERT_TRUE(ship) << f.frame();
    if (std::fabs(e.x - 423.0) < 0.01 && std::fabs(e.y - 85.0) < 0.01) {
      EXPECT_LT(std::hypot(ship->x - 423.0, ship->y - 85.0), 12.5) << f.frame();
      continue;
    }
    const bool rising = followed && e.z > -2257.95;
    EXPECT_LT(std::hypot(ship->x - e.x, ship->y - e.y), rising ? 27.0 : 20.0) << "behind the ship, frame " << f.frame();
    EXPECT_LE(e.z, -2246.0 + 0.01) << f.frame();
    if (std::fabs(e.z + 2258.0) < 0.05) followed = true;
    if (rising && e.z > ship->z) rose = true;
  }
  EXPECT_TRUE(followed);
  EXPECT_TRUE(rose);

  // In the scene the hero, and the soldier that turns in play, stand still;
  // the flapper turns on and the ship's bolts fly.
  EXPECT_GT(heading_runs(frames_between(r.level, WARP + 10, pit.front().frame() - 1), "XG.0"), 10u);
  EXPECT_EQ(heading_runs(pit, "XG.0"), 1u);
  EXPECT_GT(heading_runs(pit, "XM5_FLAP.0"), 100u);
  bool bolts = false;
  for (const TraceFrame& f : pit) {
    EXPECT_EQ(f.num("x"), pit.front().num("x"));
    EXPECT_EQ(f.num("y"), pit.front().num("y"));
    bolts = bolts || f.integer("alien_shots") > 0;
  }
  EXPECT_TRUE(bolts);

  // Looking up from below, the ship covers the middle of the view, where the
  // sky would show without it.
  long long below = -1;
  for (const TraceFrame& f : shown)
    if (f.frame() % SHOT_EVERY == 0 && f.frame() > pit.front().frame() + 5 && std::fabs(eye_of(f).x - 423.0) < 0.01)
      below = f.frame();
  ASSERT_GE(below, 0);
  const PngImage img = png_read_file(shot(data_, int(below)).string());
  ASSERT_TRUE(img.ok);
  long long red = 0, blue = 0;
  for (int y = 240 - 15; y < 240 + 15; ++y)
    for (int x = 320 - 15; x < 320 + 15; ++x) {
      const std::array<u8, 3> c = rgb(img, x, y);
      red += c[0], blue += c[2];
    }
  EXPECT_GT(red, blue) << "frame " << below;
}

// The watched ship's record is freed (and may be handed to another alien)
// while its scene goes on: the camera stays where it was.
TEST_P(SceneFixture, TheOrbitingCameraStaysWhenTheShipIsGone) {
  write_fixture(mkdata::SCENES_LEVEL_DIR, ship_vanishes_in_its_scene);
  PlayScript s = start_level('6');
  s.type(WARP, "t7");
  for (Pass p : PASSES) {
    const PlayRun r = play_pass(p, s, 300);
    const Trace pit = scene(r.level, 52);
    ASSERT_GT(pit.size(), 100u) << pass_name(p) << "\n" << trace_near(r.level, WARP + 40);
    const auto gone = std::find_if(pit.begin() + 1, pit.end(), [](const TraceFrame& f) { return !alien_in(f, "XBN.0"); });
    ASSERT_NE(gone, pit.end()) << pass_name(p);
    ASSERT_GT(gone - pit.begin(), 2) << pass_name(p);
    const Eye was = eye_of(*(gone - 1));
    for (auto f = gone; f != pit.end(); ++f) {
      const Eye e = eye_of(*f);
      ASSERT_LT(std::hypot(e.x - was.x, e.y - was.y, e.z - was.z), 0.01) << pass_name(p) << " frame " << f->frame();
    }
  }
}

TEST_P(Scenes, FixedCamerasWatchTheRobotThatRaisedTheirScene) {
  PlayScript s = start_level('6');
  s.type(WARP, "t8").type(WARP + 240, "t9");
  const PlayRun r = run(s, 620);
  struct Case {
    int mode;
    const char* arena;
    Eye camera;
    bool marker_moves;
  };
  const Case cases[] = {{91, "VIEWA", {-121, 3347, -350}, true}, {93, "VIEWB", {1158, 5006, 315}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const Trace frames = scene(r.level, c.mode);
    ASSERT_GT(frames.size(), 60u);
    EXPECT_EQ(frames.front().text("arena"), c.arena);
    // The camera stands where the scene puts it (from the frame after the
    // one that raised the scene) and turns to the robot as it walks.
    for (const TraceFrame& f : Trace(frames.begin() + 1, frames.end())) {
      const Eye e = eye_of(f);
      ASSERT_NEAR(e.x, c.camera.x, 0.01) << f.frame();
      ASSERT_NEAR(e.y, c.camera.y, 0.01) << f.frame();
      ASSERT_NEAR(e.z, c.camera.z, 0.01) << f.frame();
    }
    const std::optional<AlienSeen> from = alien_in(frames.front(), "XEV.0"), to = alien_in(frames.back(), "XEV.0");
    ASSERT_TRUE(from && to);
    EXPECT_GT(std::hypot(to->x - from->x, to->y - from->y), 3.0) << "the robot walks";
    EXPECT_GT(std::fabs(frames.back().num("pitch") - frames.front().num("pitch")), 0.2);
    // The marker with a pickup's flags moves only in scene 91.
    EXPECT_EQ(heading_runs(frames, "XEVM.0") > 1, c.marker_moves);
    // The scene ends and play goes on in the arena.
    const TraceFrame after = trace_at(r.level, frames.back().frame() + 1);
    EXPECT_EQ(after.integer("event"), 0);
    EXPECT_EQ(after.text("arena"), c.arena);
  }
}

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }
INSTANTIATE_TEST_SUITE_P(BothPrograms, SceneFixture, ::testing::Values("swgame", "d3dgame"), program_name);
INSTANTIATE_TEST_SUITE_P(BothPrograms, Scenes, ::testing::Values("swgame", "d3dgame"), program_name);
