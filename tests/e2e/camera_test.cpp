// The follow camera and the hero's feet as a player meets them: swgame and
// d3dgame on the sample levels, judged by the state trace (`eye`,
// `eye_arena`, `eye_gap`, `hero_seen`). Backing into a wall, turning in a
// corner and walking through the doorways, the eye stays in the open,
// behind and above the hero and never ahead of him, and the hero stays in
// view; the feet stay on the floors, and no crossing leaves him airborne.
// A seeded random walk of every sample level holds the camera to the same.
//
// The sample levels share one layout (tools/mkdata/sample_arenas.h): the
// courtyard ROOM1, the corridor c1 and the hall HALL1.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "play_script.h"
#include "sample_run.h"

namespace {

struct Box3 {
  double x0, y0, z0, x1, y1, z1;
  bool holds(double x, double y, double z, double grow) const {
    return x > x0 - grow && x < x1 + grow && y > y0 - grow && y < y1 + grow && z > z0 - grow && z < z1 + grow;
  }
};

// The open rooms (the courtyard's walls 16 high, the corridor 10, the
// hall's ceiling 14) and the solid things standing in them.
constexpr Box3 ROOMS[] = {{0, 0, 0, 64, 40, 16},   {64, 17, 0, 84, 23, 10},  {84, 10, 0, 148, 30, 14},
                          {124, 30, 0, 148, 70, 14}, {60, 17, 0, 88, 23, 10}};
constexpr Box3 SOLIDS[] = {{14, 10, 0, 18, 14, 16},   {14, 26, 0, 18, 30, 16},    {42, 28, 0, 52, 38, 4},
                           {100, 18, 0, 104, 22, 14}, {134, 48, 0, 138, 52, 14}, {140, 12, 0, 146, 18, 3}};

// The eye lies `margin` inside the open rooms, clear of pillars, blocks and
// the ramp (x 30..42, y 30..36, rising from 0 to 4).
bool eye_in_the_open(double x, double y, double z, double margin = 0.1) {
  bool inside = false;
  for (const Box3& r : ROOMS) inside = inside || r.holds(x, y, z, -margin);
  if (!inside) return false;
  for (const Box3& s : SOLIDS)
    if (s.holds(x, y, z, margin)) return false;
  const bool over_ramp = x > 30 - margin && x < 42 + margin && y > 30 - margin && y < 36 + margin;
  return !(over_ramp && z < (x - 30) / 3 + margin);
}

std::array<double, 3> eye_of(const TraceFrame& f) {
  std::array<double, 3> e{};
  std::istringstream in(f.text("eye"));
  char comma;
  in >> e[0] >> comma >> e[1] >> comma >> e[2];
  return e;
}

// Frames in which the follow camera shows the hero: play on foot or on a
// craft he can be seen on, not the scope, a scene, the strike's flight or
// the lift at the level's end.
bool follow_view(const TraceFrame& f) {
  return f.integer("sniper") == 0 && f.integer("event") == 0 && f.integer("strike") == 0 &&
         f.text("ride") != "X_STRIKE" && f.integer("state") < 1000;
}

// What every frame of the follow camera must show: the eye in the open,
// behind the hero's head (not ahead of him) and above his feet (looking up
// brings it down to under one unit above them), far enough from his head
// that he does not fill the view, and the hero in view.
void expect_a_sound_eye(const Trace& level, const std::string& what) {
  int seen = 0;
  double last_x = 0, last_y = 0;
  for (size_t i = 0; i < level.size(); ++i) {
    const TraceFrame& f = level[i];
    // A warp typed with the debug keys moves the hero after the frame's
    // camera: the eye follows him in the next frame.
    const bool warped = i > 0 && std::hypot(f.num("x") - last_x, f.num("y") - last_y) > 3.0;
    last_x = f.num("x"), last_y = f.num("y");
    if (!follow_view(f) || warped) continue;
    ++seen;
    const auto e = eye_of(f);
    const double x = f.num("x"), y = f.num("y"), z = f.num("z");
    const double h = f.num("heading") * M_PI / 180.0;
    const double ahead = (e[0] - x) * std::cos(h) + (e[1] - y) * std::sin(h);
    ASSERT_TRUE(eye_in_the_open(e[0], e[1], e[2])) << what << ": the eye in a wall\n" << trace_near(level, f.frame(), 1);
    ASSERT_LE(ahead, 0.05) << what << ": the eye ahead of the hero\n" << trace_near(level, f.frame(), 1);
    ASSERT_GT(e[2], z + 0.5) << what << ": the eye at his feet\n" << trace_near(level, f.frame(), 1);
    ASSERT_GE(f.num("eye_gap"), 1.4) << what << ": the eye at the hero's head\n" << trace_near(level, f.frame(), 1);
    ASSERT_EQ(f.integer("hero_seen"), 1) << what << ": the hero out of view\n" << trace_near(level, f.frame(), 1);
  }
  EXPECT_GT(seen, 0) << what;
}

using CameraPlay = ProgramPlay;

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

}  // namespace

// LEVEL3: from the start (8, 20) facing east the hero backs into the
// courtyard's west wall and stays against it, looks up and down there,
// turns, then backs and turns into the south-west corner. The eye climbs
// over him as the wall leaves no room behind, looking up too (which wants
// the eye low behind him): in the open, behind and above, the hero in view.
TEST_P(CameraPlay, BackingIntoAWallAndTurningInACornerKeepTheEyeInTheOpen) {
  PlayScript s = start_level('4');
  s.hold(110, "DOWN", 90).hold(160, "A", 40).hold(205, "Z", 25);
  s.hold(240, "LEFT", 20).hold(270, "DOWN", 60).hold(340, "RIGHT", 30).hold(340, "DOWN", 60);
  const PlayRun r = run(s, 420);
  const Trace play = frames_between(r.level, PLAY_FROM, 420);
  ASSERT_FALSE(play.empty());

  // He does reach the wall: there the wanted eye (8 behind him) would be
  // far outside the courtyard.
  const long long at_wall = [&] {
    for (const TraceFrame& f : play)
      if (f.num("x") < 0.7) return f.frame();
    return -1LL;
  }();
  ASSERT_GE(at_wall, 0) << trace_near(play, 190, 5);
  const TraceFrame w = trace_at(play, at_wall + 20);
  EXPECT_LT(w.num("x"), 0.7);
  EXPECT_GT(eye_of(w)[2], w.num("z") + 4.5 + 1.0) << "the eye climbed over the hero\n" << trace_near(play, at_wall + 20);
  EXPECT_EQ(trace_at(play, 190).integer("state"), 804) << "looking up";
  expect_a_sound_eye(play, "backing into the wall");
}

// LEVEL3: walking east from the start through the corridor into the hall,
// then back. Just past each doorway the eye stays behind the hero in the
// arena he left, which is drawn beside his own; it never enters a wall of
// either, and the hero stays in view.
TEST_P(CameraPlay, ThroughADoorwayTheEyeLooksOnFromTheArenaBehind) {
  PlayScript s = start_level('4');
  s.hold(110, "UP", 150);
  const PlayRun r = run(s, 270);
  const Trace play = frames_between(r.level, PLAY_FROM, 270);
  expect_a_sound_eye(play, "through the doorways");

  int in_corridor = 0, in_room = 0;
  for (const TraceFrame& f : play) {
    const double x = f.num("x");
    if (f.text("arena") == "HALL1" && x > 85.0 && x < 90.0) {
      ++in_corridor;
      EXPECT_EQ(f.text("eye_arena"), "c1") << trace_near(play, f.frame(), 0);
    }
    if (f.text("arena") == "c1" && x > 65.0 && x < 70.0) {
      ++in_room;
      EXPECT_EQ(f.text("eye_arena"), "ROOM1") << trace_near(play, f.frame(), 0);
    }
  }
  EXPECT_GT(in_corridor, 2) << trace_near(play, 200, 20);
  EXPECT_GT(in_room, 2);
}

// LEVEL3: a jump from the start and the walk through both doorways and
// back. On the flat floors the feet are at z 0 on every frame he stands,
// after the landing too, and no crossing leaves him in the air.
TEST_P(CameraPlay, TheFeetStayOnTheFloorAndNoCrossingLeavesTheHeroAirborne) {
  PlayScript s = start_level('4');
  s.tap(112, "LMENU").hold(160, "UP", 150).hold(320, "DOWN", 140);
  const PlayRun r = run(s, 470);
  const Trace play = frames_between(r.level, PLAY_FROM, 470);
  ASSERT_FALSE(play.empty());

  const long long landed = [&] {
    bool up = false;
    for (const TraceFrame& f : play) {
      up = up || f.integer("air") == 1;
      if (up && f.integer("air") == 0) return f.frame();
    }
    return -1LL;
  }();
  ASSERT_GE(landed, 0) << "the jump";
  ASSERT_LT(landed, 160) << trace_near(play, 140, 10);
  const std::vector<std::string> walked = runs_of(frames_between(play, 160, 470), "arena");
  EXPECT_EQ(walked, (std::vector<std::string>{"ROOM1", "c1", "HALL1", "c1", "ROOM1"}));
  for (const TraceFrame& f : frames_between(play, landed, 470)) {
    EXPECT_EQ(f.integer("air"), 0) << trace_near(play, f.frame(), 2);
    EXPECT_EQ(f.text("z"), "0.00") << trace_near(play, f.frame(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, CameraPlay, ::testing::Values("swgame", "d3dgame"), program_name);

// Every sample level, walked at random from its start: keys held for a
// second or less, turns, backing into walls, looking up and down, warps
// into the corridor, the hall and the courtyard's ramp. No frame of the
// follow camera shows the eye in a wall, ahead of the hero or at his head,
// or loses him from view.
class CameraRandomWalk : public SampleRun<::testing::TestWithParam<char>> {};

TEST_P(CameraRandomWalk, NoFrameShowsTheEyeInAWallOrTheHeroHidden) {
  const char key = GetParam();
  std::mt19937 random(1000u + unsigned(key));
  const char* moves[][2] = {{"UP", ""},     {"DOWN", ""},    {"LEFT", ""},       {"RIGHT", ""},
                            {"UP", "LEFT"}, {"UP", "RIGHT"}, {"DOWN", "LEFT"},   {"DOWN", "RIGHT"},
                            {"DOWN", ""},   {"DOWN", "LEFT"}, {"A", ""},         {"Z", ""}};
  const char* warps[] = {"t2", "t3", "t4", "t6"};
  PlayScript s = start_level(key);
  int frame = PLAY_FROM;
  const int end = 560;
  while (frame < end - 40) {
    if (random() % 6 == 0) {
      s.type(frame, warps[random() % 4]);
      frame += 8;
      continue;
    }
    const auto& m = moves[random() % std::size(moves)];
    const int hold = 8 + int(random() % 30);
    s.hold(frame, m[0], hold);
    if (m[1][0]) s.hold(frame, m[1], hold);
    frame += hold + 2;
  }
  const PlayRun r = play("swgame", data_, s, end);
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  expect_a_sound_eye(frames_between(r.level, PLAY_FROM, end), std::string("LEVEL") + char(key - 1));
}

INSTANTIATE_TEST_SUITE_P(EverySampleLevel, CameraRandomWalk, ::testing::Values('4', '5', '6', '7', '8', '9'),
                         [](const ::testing::TestParamInfo<char>& info) {
                           return std::string("LEVEL") + char(info.param - 1);
                         });
