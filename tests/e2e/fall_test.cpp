// The free fall as a player meets it: a new game from the title menu, the
// briefing skipped, then the fall of level 1 on the sample data set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame_colour.h"
#include "golden_frames.h"
#include "play_script.h"
#include "sample_run.h"
#include "trace_read.h"

namespace fs = std::filesystem;

namespace {

// Space skips the start-up sequence, Return picks "New game"; Esc types
// the briefing out whole, a second Esc ends it and the free fall begins.
constexpr const char* NEW_GAME =
    "5 key SPACE down\n6 key SPACE up\n19 key RETURN down\n20 key RETURN up\n"
    "60 key ESCAPE down\n61 key ESCAPE up\n70 key ESCAPE down\n71 key ESCAPE up\n";

struct Counts {
  int inside = 0, outside = 0, green = 0;
};

// Lit pixels inside and outside the 600 x 360 view at (20, 60), and the
// strongly green ones inside it (the launcher).
Counts count_pixels(const PngImage& img) {
  Counts n;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const u8* p = &img.pixels[(size_t(y) * 640 + size_t(x)) * 3];
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      const bool in_view = x >= 20 && x < 620 && y >= 60 && y < 420;
      (in_view ? n.inside : n.outside) += 1;
      if (in_view && p[1] > p[0] + 40 && p[1] > p[2] + 40) ++n.green;
    }
  return n;
}

// Bright orange pixels inside the view: the explosion's fireball.
int fireball_pixels(const PngImage& img) {
  int n = 0;
  for (int y = 60; y < 420; ++y)
    for (int x = 20; x < 620; ++x) {
      const auto [r, g, b] = rgb(img, x, y);
      if (r > 150 && g > 70 && b < 60 && r > g) ++n;
    }
  return n;
}

}  // namespace

TEST(Fall, D3dgameShowsTheGroundAndTheLauncherInItsSixteenBitView) {
  const fs::path dir = e2e_dir("d3d_fall");
  ASSERT_TRUE(make_sample_data(dir));
  const fs::path data = dir / "data";
  write_script(data, NEW_GAME);
  RunResult r = run_program(d3dgame_path(), data, {"-dev"},
                            {"ZUL_INPUT=input.txt", "ZUL_FRAMES=300", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=150"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
  const PngImage img = png_read_file(shot(data, 300).string());
  ASSERT_TRUE(img.ok) << img.error;
  ASSERT_EQ(img.pixels.size(), size_t(640 * 480 * 3));
  const Counts n = count_pixels(img);
  EXPECT_GT(n.inside, 600 * 360 * 9 / 10);
  EXPECT_EQ(n.outside, 0);
  EXPECT_GT(n.green, 2000);
  EXPECT_EQ(read_text(data / "debug.err").find("Error"), std::string::npos);
  fs::remove_all(dir);
}

namespace {

// The fall proper: its frames once the intro has placed the hero deep in
// the shaft.
Trace fall_play(const Trace& trace) {
  Trace out;
  for (const TraceFrame& f : trace_of_mode(trace, "fall"))
    if (f.num("z") > 1000.0) out.push_back(f);
  return out;
}

// The frames a key is held to move the hero `distance` along an axis and
// come to rest: each held frame the velocity grows by 200/17 up to 2000/17,
// each frame after it falls by as much, and each frame moves him by it for
// 1/30 second.
int hold_for(double distance) {
  constexpr double STEP = 200.0 / 17.0, LIMIT = 2000.0 / 17.0, DT = 1.0 / 30.0;
  int best = 0;
  double best_error = std::fabs(distance);
  for (int n = 1; n < 400; ++n) {
    double v = 0.0, moved = 0.0;
    for (int k = 0; k < n; ++k) moved += (v = std::min(v + STEP, LIMIT)) * DT;
    while (v > 0.0) moved += (v = std::max(v - STEP, 0.0)) * DT;
    if (std::fabs(distance - moved) < best_error) best = n, best_error = std::fabs(distance - moved);
  }
  return best;
}

struct FallCase {
  const char* program;
  int skill;
  int least, most;  // the health a missile hit costs
};

void PrintTo(const FallCase& c, std::ostream* os) { *os << c.program << " at Skill " << c.skill; }

class FallPlay : public SampleRun<::testing::TestWithParam<FallCase>> {
 protected:
  void SetUp() override {
    SampleRun::SetUp();
    if (HasFatalFailure()) return;
    // The Skill setting joins the sample data's configuration.
    const std::string cfg = read_text(data_ / "ZUL.CFG") + "Skill = " + std::to_string(GetParam().skill) + "\n";
    mkdata::write_file((data_ / "ZUL.CFG").string(), {reinterpret_cast<const u8*>(cfg.data()), cfg.size()});
  }
  Trace run(const std::string& script, int frames, std::vector<std::string> env = {}) {
    write_script(data_, script);
    env.insert(env.end(), {"ZUL_INPUT=input.txt", "ZUL_FRAMES=" + std::to_string(frames), "ZUL_TRACE=trace.txt"});
    RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam().program, data_, {}, env, 300);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return read_trace(data_ / "trace.txt");
  }
};

}  // namespace

// Left, right, up and down each drive the hero their way; a missile hit
// costs the health the Skill setting says and shows its fireball; and steered under a falling
// power-up the hero catches it as it rises past him on its parachute.
TEST_P(FallPlay, TheHeroSteersEveryWayTakesHitsBySkillAndCatchesAPowerUp) {
  // Late in the fall each key is held in turn for four frames.
  const char* keys[4] = {"LEFT", "RIGHT", "UP", "DOWN"};
  const double way[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
  const Trace intro = fall_play(run(NEW_GAME, 400));
  ASSERT_FALSE(intro.empty());
  const long long start = intro.front().frame();
  const long long late = start + 26 * 30;
  std::string script = NEW_GAME;
  for (int k = 0; k < 4; ++k) {
    const long long at = late + 8 * k;
    script += std::to_string(at) + " key " + keys[k] + " down\n" + std::to_string(at + 4) + " key " + keys[k] + " up\n";
  }
  const Trace still = fall_play(run(script, int(late + 40)));
  ASSERT_GT(still.size(), 26u * 30u);
  EXPECT_FALSE(still.back().has("dogz")) << "the dog keeps out of the first fall";
  for (int k = 0; k < 4; ++k) {
    const TraceFrame f = trace_at(still, late + 8 * k + 3);
    ASSERT_TRUE(f.has("vx")) << keys[k];
    EXPECT_GT(way[k][0] * f.num("vx") + way[k][1] * f.num("vy"), 40.0) << keys[k];
    const TraceFrame before = trace_at(still, late + 8 * k - 1), after = trace_at(still, late + 8 * k + 4);
    EXPECT_GT(way[k][0] * (after.num("x") - before.num("x")) + way[k][1] * (after.num("y") - before.num("y")), 2.0)
        << keys[k];
  }
  // The hero kept still until then: each missile hit cost what the Skill
  // says.
  int hits = 0;
  long long first_hit = 0;
  for (size_t i = 1; i < still.size() && still[i].frame() < late; ++i) {
    const long long lost = still[i - 1].integer("health") - still[i].integer("health");
    if (lost <= 0) continue;
    if (++hits == 1) first_hit = still[i].frame();
    EXPECT_GE(lost, GetParam().least) << "frame " << still[i].frame();
    EXPECT_LE(lost, GetParam().most) << "frame " << still[i].frame();
  }
  EXPECT_GT(hits, 0) << "the missiles find a hero who keeps still";

  // The hit's fireball swells over the hero: six frames on, its orange
  // covers thousands of pixels of the view (the fall shows a few dozen
  // otherwise).
  if (first_hit > 0) {
    const int at = int(first_hit + 6);
    run(NEW_GAME, at, {"ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=" + std::to_string(at)});
    const PngImage img = png_read_file(shot(data_, at).string());
    ASSERT_TRUE(img.ok) << img.error;
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 480);
    EXPECT_GT(fireball_pixels(img), 2000) << "frame " << at;
  }

  // Where the first power-up falls; the same fall once more with the hero
  // steered under it as soon as it is there.
  const auto first = std::find_if(still.begin(), still.end(), [](const TraceFrame& f) { return f.integer("pickups") > 0; });
  ASSERT_NE(first, still.end());
  const long long spawned = first->frame();
  const double dx = first->num("pux") - first->num("x"), dy = first->num("puy") - first->num("y");
  const std::string items = first->text("items"), ammo = first->text("ammo");
  std::string steer = NEW_GAME;
  const char* x_key = dx < 0 ? "LEFT" : "RIGHT";
  const char* y_key = dy < 0 ? "DOWN" : "UP";
  const int nx = hold_for(std::fabs(dx)), ny = hold_for(std::fabs(dy));
  // A key that goes up in frame u was held through frame u.
  if (nx > 0)
    steer += std::to_string(spawned + 1) + " key " + x_key + " down\n" + std::to_string(spawned + nx) + " key " +
             x_key + " up\n";
  if (ny > 0)
    steer += std::to_string(spawned + 1) + " key " + y_key + " down\n" + std::to_string(spawned + ny) + " key " +
             y_key + " up\n";
  const Trace steered = fall_play(run(steer, int(late)));
  const auto caught = std::find_if(steered.begin(), steered.end(), [items, ammo](const TraceFrame& f) {
    return f.text("items") != items || f.text("ammo") != ammo;
  });
  ASSERT_NE(caught, steered.end()) << "power-up at " << first->num("pux") << ", " << first->num("puy");
  EXPECT_NEAR(caught->num("x"), first->num("pux"), 4.0);
  EXPECT_NEAR(caught->num("y"), first->num("puy"), 4.0);
}

// The later levels' falls (the title menu's debug key F starts level 4's)
// have the dog: it starts above the hero and, falling faster, is well
// below him eight seconds on.
class FallDog : public ProgramPlay {};

TEST_P(FallDog, OnLevelFourTheDogFallsPastTheHero) {
  PlayScript s;
  s.tap(5, "SPACE").tap(60, "F");
  const PlayRun r = run(s, 500);
  const Trace fall = trace_of_mode(r.trace, "fall");
  const auto first = std::find_if(fall.begin(), fall.end(), [](const TraceFrame& f) { return f.has("dogz"); });
  ASSERT_NE(first, fall.end()) << "no dog in the fall";
  EXPECT_GT(first->num("dogz"), first->num("z") + 10.0) << "above the hero";
  const TraceFrame later = trace_at(fall, first->frame() + 240);
  ASSERT_TRUE(later.has("dogz")) << trace_near(fall, first->frame() + 240, 0);
  EXPECT_LT(later.num("dogz"), later.num("z") - 30.0) << "past him";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, FallDog, ::testing::Values("swgame", "d3dgame"),
                         [](const auto& info) { return std::string(info.param); });

INSTANTIATE_TEST_SUITE_P(BothPrograms, FallPlay,
                         ::testing::Values(FallCase{"swgame", 0, 4, 4}, FallCase{"d3dgame", 2, 8, 22}),
                         [](const auto& info) { return std::string(info.param.program); });
