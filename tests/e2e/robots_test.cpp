// The robots of level 4's hall (tools/mkdata/sample_aliens.h) as a player
// meets them, in both programs: the hero warps into the hall (code t3) and
// stands while they answer the byte code's commands. Each test reads what
// they do from the state trace (each alien under its type name and number,
// with its position, heading and health).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "fixture_level.h"
#include "frame_colour.h"
#include "golden_frames.h"
#include "mkdata/material_writer.h"
#include "mkdata/sample_materials.h"
#include "play_script.h"
#include "save_edit.h"

namespace fs = std::filesystem;

namespace {

constexpr int WARP = 110, SAVE = 230, LOAD = 290, FIRE = 400, WALK = 440, FRAMES = 600;


// The floor at the bottom left of the view, left of the hero.
struct Box {
  int x0, y0, x1, y1;  // captured-frame pixels, ends excluded
};
constexpr Box FLOOR{40, 380, 200, 410};

std::array<double, 3> mean_colour(const PngImage& img, Box box) {
  std::array<double, 3> sum{};
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      const std::array<u8, 3> c = rgb(img, x, y);
      for (int k = 0; k < 3; ++k) sum[size_t(k)] += c[size_t(k)];
    }
  for (double& c : sum) c /= double((box.x1 - box.x0) * (box.y1 - box.y0));
  return sum;
}

int count_of_type(const TraceFrame& f, const std::string& type) {
  int n = 0;
  for (const auto& [key, value] : f.values)
    if (key.rfind(type + ".", 0) == 0) ++n;
  return n;
}

// The difference of two headings, -180..180.
double heading_diff(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

class HallRobots : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir_ = e2e_dir(std::string("robots_") + GetParam());
    ASSERT_TRUE(make_sample_data(dir_));
    PlayScript s;
    s.tap(5, "SPACE").tap(60, "5").type(WARP, "t3");
    // F2 and the name A: Enter with the cursor in the first cell does
    // nothing, End and Enter write A.SAV; F3 and Enter load it.
    s.tap(SAVE, "F2").tap(SAVE + 10, "A").tap(SAVE + 15, "HOME").tap(SAVE + 20, "RETURN");
    s.tap(SAVE + 25, "END").tap(SAVE + 30, "RETURN").tap(LOAD - 15, "F3").tap(LOAD, "RETURN");
    s.hold(FIRE, "LCONTROL", 30).hold(WALK, "UP", 100);
    // In development mode: the streaming bar shows while the hall streams
    // in, and debug.err says what a robot found wrong.
    run_ = play(GetParam(), dir_ / "data", s, FRAMES, {"zul_development=1", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=100"});
    ASSERT_EQ(run_.result.exit_code, 0) << run_.result.err;
    if (fs::exists(dir_ / "data" / "debug.err")) log_ = read_text(dir_ / "data" / "debug.err");
    for (int frame : {100, 500}) shots_.push_back(png_read_file(shot(dir_ / "data", frame).string()));
    // The frames in the hall, from the warp on.
    for (const TraceFrame& f : run_.level)
      if (f.frame() > WARP && f.text("arena") == "HALL1") hall_.push_back(f);
    ASSERT_GT(hall_.size(), 300u);
    packets_ = save_packets(dir_ / "data" / "SAVES" / "A.SAV");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The quiz robot runs the flow commands (bits, indexed, weighted and
  // random gosubs, chances, the arena counters) and the conditions on
  // itself, the hero and the arena; every answer right, it shows health 77
  // (99 for one wrong).
  void quiz() const {
    const std::optional<AlienSeen> quiz = alien_in(hall_.back(), "XQ.0");
    ASSERT_TRUE(quiz) << trace_near(hall_, hall_.back().frame(), 0);
    EXPECT_EQ(quiz->health, 77) << log_;
    EXPECT_NEAR(quiz->heading, 90.0, 0.01);
  }

  // The mover is pushed every half second a different way (backwards,
  // toward a far point, by its thrust, at random, sideways) and never
  // leaves its limit box.
  void mover() const {
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    int seen = 0;
    for (const TraceFrame& f : hall_) {
      const std::optional<AlienSeen> m = alien_in(f, "XQ.1");
      if (!m) continue;
      ++seen;
      EXPECT_TRUE(m->x >= 88.0 - 1e-3 && m->x <= 98.0 + 1e-3 && m->y >= 11.0 - 1e-3 && m->y <= 17.0 + 1e-3)
          << "out of its box at " << f.frame() << ": " << m->x << "," << m->y;
      x0 = std::min(x0, m->x), x1 = std::max(x1, m->x), y0 = std::min(y0, m->y), y1 = std::max(y1, m->y);
    }
    EXPECT_GT(seen, 300);
    EXPECT_GT((x1 - x0) + (y1 - y0), 3.0) << "it is pushed about";
  }

  // The spawner makes shells at points, at offsets, with a heading, at its
  // arm, as a special alien, one linked to it, and a box alien (a box in
  // the grate's material, under that name); each bursts three seconds
  // later and is gone.
  void spawner() const {
    int most = 0, frames = 0;
    long long first = -1, last = -1;
    bool box = false;
    for (const TraceFrame& f : hall_) {
      const int n = count_of_type(f, "XQS");
      box = box || count_of_type(f, "GRATE1") > 0;
      if (n && first < 0) first = f.frame();
      if (n) last = f.frame(), ++frames;
      most = std::max(most, n);
    }
    // The special one is flagged as shots are: the trace leaves it out.
    EXPECT_EQ(most, 5) << trace_near(hall_, first + 5, 0);
    EXPECT_TRUE(box) << "the box alien";
    ASSERT_GE(first, 0);
    // Frames of play, the ones played again after the load among them.
    EXPECT_NEAR(double(frames), 90.0, 15.0) << "three seconds";
    EXPECT_LT(last, hall_.back().frame()) << "all gone";
  }

  // The chain: three links stand on the robot's head, each a quarter turned
  // from the one below, and turn with it; let go, they fall to the floor.
  void chain() const {
    int chained = 0;
    for (const TraceFrame& f : hall_) {
      // Chained: the first link on the robot's head (once let go, the
      // links fall).
      const std::optional<AlienSeen> leader = alien_in(f, "XQ.3"), first = alien_in(f, "XQC.0");
      if (!leader || !first || std::fabs(first->z - leader->z - 3.0) > 0.01) continue;
      ++chained;
      for (int k = 0; k < 3; ++k) {
        const std::optional<AlienSeen> link = alien_in(f, "XQC." + std::to_string(k));
        ASSERT_TRUE(link) << f.frame();
        EXPECT_NEAR(link->z, leader->z + 3.0 + 1.5 * k, 0.05) << k << " at " << f.frame();
        EXPECT_NEAR(std::hypot(link->x - leader->x, link->y - leader->y), 0.0, 0.05) << k << " at " << f.frame();
        // The links may follow the robot's turn (30 degrees a second) a frame late.
        EXPECT_NEAR(heading_diff(link->heading, leader->heading + 90.0 * k), 0.0, 1.5) << k << " at " << f.frame();
      }
    }
    EXPECT_GT(chained, 60) << "chained for a while";
    int after_load = 0;
    for (const TraceFrame& f : frames_between(hall_, LOAD, FRAMES))
      if (const std::optional<AlienSeen> top = alien_in(f, "XQC.2"); top && top->z >= 5.9) ++after_load;
    EXPECT_GT(after_load, 0) << "still chained once loaded";
    for (int k = 0; k < 3; ++k) {
      const std::optional<AlienSeen> link = alien_in(hall_.back(), "XQC." + std::to_string(k));
      ASSERT_TRUE(link);
      EXPECT_NEAR(link->z, 0.0, 0.1) << k << " on the floor";
    }
  }

  // The fan keeper's gust across the long arm (y 53..58) lifts the hero
  // who walks into it from the warp point (136, 60) toward the pillar.
  void fans() const {
    double top = 0;
    for (const TraceFrame& f : frames_between(hall_, WALK, FRAMES))
      if (f.num("y") < 58.5) top = std::max(top, f.num("z"));
    EXPECT_GT(top, 1.0) << trace_near(hall_, WALK + 30, 10);
    EXPECT_EQ(trace_at(hall_, WALK - 1).num("z"), 0.0) << "outside the gust he stands on the floor";
  }

  // The gun's third hit on the pillar ahead (face group 1) breaks it: the
  // hero walks on through where it stood (x 134..138, y 48..52).
  void pillar() const {
    const TraceFrame before = trace_at(hall_, FIRE - 1);
    EXPECT_NEAR(before.num("x"), 136.0, 0.5);
    EXPECT_NEAR(before.num("heading"), 270.0, 0.5) << "facing the pillar";
    double least = 1e9;
    for (const TraceFrame& f : frames_between(hall_, WALK, FRAMES)) least = std::min(least, f.num("y"));
    EXPECT_LT(least, 46.0) << trace_near(hall_, FRAMES - 5, 4);
  }

  // The save taken among them holds the hall's two fans (the lift was
  // taken away before), and play goes on from it: the loaded level is in
  // the hall again with the robots where they were.
  void save() const {
    ASSERT_FALSE(packets_.empty()) << "A.SAV written";
    const long long fans = std::count_if(packets_.begin(), packets_.end(), [](const SavePacket& p) { return p.id == "FAND"; });
    EXPECT_EQ(fans, 2);
    const long long shots = std::count_if(packets_.begin(), packets_.end(), [](const SavePacket& p) { return p.id == "BULL"; });
    EXPECT_EQ(shots, 3) << "the three shots";
    const TraceFrame saved = trace_at(run_.trace, SAVE - 1);
    const Trace after = frames_between(hall_, LOAD, FRAMES);
    ASSERT_FALSE(after.empty());
    const TraceFrame& loaded = after.front();
    for (const char* key : {"x", "y", "z", "heading", "XQ.0", "XQ.3", "XQC.1"})
      EXPECT_FALSE(loaded.text(key).empty()) << key;
    EXPECT_NEAR(loaded.num("x"), saved.num("x"), 0.01);
    EXPECT_NEAR(loaded.num("y"), saved.num("y"), 0.01);
  }

  // The level's arenas bring their own colours from palette entry 64 on:
  // the courtyard (frame 100, before the warp) the level palette's metal
  // ramp, the hall (frame 500) a brassy cast of it (more red, less blue).
  // The floor before the hero shows them in both programs: grey in the
  // courtyard, brass in the hall. Only swgame's 8-bit frames carry the
  // palette itself.
  void colours() const {
    ASSERT_EQ(shots_.size(), 2u);
    for (const PngImage& img : shots_) ASSERT_TRUE(img.ok) << img.error;
    EXPECT_EQ(trace_at(run_.level, 100).text("arena"), "ROOM1");
    EXPECT_EQ(trace_at(run_.level, 500).text("arena"), "HALL1");
    const std::array<double, 3> court = mean_colour(shots_[0], FLOOR), hall = mean_colour(shots_[1], FLOOR);
    EXPECT_LT(court[0] - court[2], 20.0) << "grey: " << court[0] << "," << court[1] << "," << court[2];
    EXPECT_GT(hall[0] - hall[2], 40.0) << "brass: " << hall[0] << "," << hall[1] << "," << hall[2];
    if (shots_[0].palette.size() != 768) return;
    for (int i = 64; i < 88; ++i) {
      const u8* room = &shots_[0].palette[size_t(3 * i)];
      const u8* hall = &shots_[1].palette[size_t(3 * i)];
      EXPECT_TRUE(hall[0] >= room[0] && hall[2] <= room[2] && (hall[0] > room[0] || hall[2] < room[2]))
          << "brass " << i << ": " << int(room[0]) << "," << int(room[1]) << "," << int(room[2]) << " in the courtyard, "
          << int(hall[0]) << "," << int(hall[1]) << "," << int(hall[2]) << " in the hall";
    }
  }

  fs::path dir_;
  std::vector<PngImage> shots_;
  PlayRun run_;
  std::vector<SavePacket> packets_;
  std::string log_;
  Trace hall_;
};

std::string test_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// The colour of the fixture's sprites: the lightest water blue, which the
// hall shows nowhere else.
constexpr u8 SPRITE_COLOUR = u8(mkdata::RAMP_WATER.base + mkdata::RAMP_WATER.shades - 1);

// An image set of `frames` images `side` texels square, every texel of the
// colour.
mkdata::MaterialEntry sprite_set(const std::string& name, int frames, int side, u8 colour) {
  const std::vector<u8> image(size_t(side * side), colour);
  mkdata::MaterialEntry e = mkdata::texture_material(name, mkdata::FRAMED | 1, u16(side), u16(side), image);
  e.texture.frames = u16(frames);
  for (int f = 1; f < frames; ++f) e.texture.after.insert(e.texture.after.end(), image.begin(), image.end());
  return e;
}

// LEVEL4 whose spawner makes box aliens from image sets of the hall's
// overlay entry: one box in each of sixteen sets, then every two seconds a
// box in the set HSPRITE, drawn in SPRITE_COLOUR.
void sprites_of_the_hall(mkdata::SampleLevelSources& s) {
  std::string fillers;
  for (mkdata::SampleArena& a : s.arenas) {
    if (a.name != "HALL1") continue;
    for (int k = 1; k <= 16; ++k) {
      char name[16];
      std::snprintf(name, sizeof name, "HSFILL%02d", k);
      a.own_materials.push_back(sprite_set(name, 2, 4, u8(mkdata::RAMP_SLIME.base + 8)));
      fillers += std::string("    CreateEnemyFrom 0 2 2 2 \"") + name + "\" xqs_life\n";
    }
    a.own_materials.push_back(sprite_set("HSPRITE", 4, 16, SPRITE_COLOUR));
  }
  s.commands.script += "\nhall_sprites:\n    Wait 1\n" + fillers + R"(    Wait 0.5
    SetResume
    IfTimer 2 gosub hall_sprite
    EndRun
hall_sprite:
    CreateEnemyFrom 0 2 2 2 "HSPRITE" xqs_life
    Return
)";
  int spawners = 0;
  for (mkdata::CmiEntry& e : s.commands.main_scripts)
    if (e.label == "xq_spawner") e.label = "hall_sprites", ++spawners;
  EXPECT_EQ(spawners, 1);
}

// Pixels of a frame near the sprites' colour (d3dgame's 16-bit view keeps
// it to a few levels).
int sprite_pixels(const PngImage& img) {
  const mkdata::Palette palette = mkdata::sample_level_palette();
  const int want[3] = {palette[3 * SPRITE_COLOUR], palette[3 * SPRITE_COLOUR + 1], palette[3 * SPRITE_COLOUR + 2]};
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const std::array<u8, 3> c = rgb(img, x, y);
      bool near = true;
      for (int k = 0; k < 3; ++k) near = near && std::abs(int(c[k]) - want[k]) <= 8;
      n += near;
    }
  return n;
}

using HallSprites = FixturePlay;

}  // namespace

// LEVEL4 warped into the hall (code t3): the boxes of the hall's sprite sets
// show in both programs, the seventeenth set among them; the hero warps
// out into the courtyard (t4), whose entry replaces the hall's, and back,
// and the next box shows again.
TEST_P(HallSprites, BoxesInTheHallEntrysImageSetsAreDrawn) {
  constexpr int LEAVE = 330, BACK = 370, PLAYED = 520, EVERY = 5;
  write_fixture(4, sprites_of_the_hall);
  PlayScript s;
  s.tap(5, "SPACE").tap(60, "5").type(WARP, "t3").type(LEAVE, "t4").type(BACK, "t3");
  for (Pass p : PASSES) {
    SCOPED_TRACE(pass_name(p));
    const PlayRun r = play_pass(p, s, PLAYED, true, {"ZUL_SHOT_EVERY=" + std::to_string(EVERY)});
    // The frames at which a box in HSPRITE first lives in the hall, before
    // the hero leaves and after he is back.
    for (const auto& [from, to] : {std::pair{WARP, LEAVE}, std::pair{BACK, PLAYED}}) {
      long long first = -1;
      for (const TraceFrame& f : frames_between(r.level, from, to))
        if (first < 0 && f.text("arena") == "HALL1" && count_of_type(f, "HSPRITE") > 0) first = f.frame();
      ASSERT_GE(first, 0) << "no box between frames " << from << " and " << to;
      const long long before = (first - 1) / EVERY * EVERY, during = (first + 9) / EVERY * EVERY;
      ASSERT_GT(count_of_type(trace_at(r.level, during), "HSPRITE"), 0) << trace_near(r.level, during, 0);
      const PngImage without = png_read_file(shot(data_, int(before)).string());
      const PngImage with = png_read_file(shot(data_, int(during)).string());
      ASSERT_TRUE(without.ok && with.ok) << before << ", " << during;
      EXPECT_GT(sprite_pixels(with) - sprite_pixels(without), 20) << "frame " << during;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, HallSprites, ::testing::Values("swgame", "d3dgame"), test_name);

// One run: the hero stands in the hall while the robots work, saves the
// game among them and loads it at once, shoots the pillar ahead of him down
// and walks through the fan keeper's gust and past where the pillar stood.
TEST_P(HallRobots, AnswerTheCommandsOfTheCatalogue) {
  {
    SCOPED_TRACE("quiz");
    quiz();
  }
  {
    SCOPED_TRACE("mover");
    mover();
  }
  {
    SCOPED_TRACE("spawner");
    spawner();
  }
  {
    SCOPED_TRACE("chain");
    chain();
  }
  {
    SCOPED_TRACE("fans");
    fans();
  }
  {
    SCOPED_TRACE("pillar");
    pillar();
  }
  {
    SCOPED_TRACE("save");
    save();
  }
  {
    SCOPED_TRACE("colours");
    colours();
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, HallRobots, ::testing::Values("swgame", "d3dgame"), test_name);

namespace {

// The hall again: the hero walks from the warp point up the hall and turns
// to stand facing its far end by frame 175, the spawner and its shells
// ahead of him.
constexpr int STANDS = 180, SEEN = 290;
// Where the box alien shows (its bars the brightest pixels there), and
// where the spawner's own explosion bursts.
constexpr Box BOX_SEEN{350, 245, 380, 275}, BURST{350, 212, 410, 262};

int bright(const PngImage& img, Box box) {
  int n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      const std::array<u8, 3> c = rgb(img, x, y);
      n += c[0] + c[1] + c[2] > 450;
    }
  return n;
}

int differing(const PngImage& a, const PngImage& b, Box box) {
  int n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) n += rgb(a, x, y) != rgb(b, x, y);
  return n;
}

class SpawnerInView : public SampleRun<::testing::TestWithParam<const char*>> {
 protected:
  PngImage frame(int n) const {
    PngImage img = png_read_file(shot(data_, n).string());
    EXPECT_TRUE(img.ok) << n << ": " << img.error;
    return img;
  }
};

}  // namespace

// The box alien the spawner makes is a sprite of the grate's texture, which
// has no frames of its own: it is drawn as one, its bars showing while it
// lives. The shells and then the spawner burst, each in the explosion's
// fireball, whose frames follow one another while it burns.
TEST_P(SpawnerInView, TheBoxAndTheExplosionsFramesAreDrawn) {
  PlayScript s;
  s.tap(5, "SPACE").tap(60, "5").type(WARP, "t3");
  s.hold(125, "RIGHT", 4).hold(132, "UP", 28).hold(166, "LEFT", 5);
  const PlayRun r = play(GetParam(), data_, s, SEEN + 1, {"zul_development=1", "ZUL_SHOTS=shots"});
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  const TraceFrame stood = trace_at(r.level, STANDS);
  ASSERT_EQ(stood.text("arena"), "HALL1");
  EXPECT_EQ(stood.text("x") + "," + stood.text("y"), trace_at(r.level, SEEN).text("x") + "," + trace_at(r.level, SEEN).text("y"))
      << "he stands";
  int box_frames = 0;
  for (int n = STANDS; n <= SEEN; n += 5) {
    if (count_of_type(trace_at(r.level, n), "GRATE1") == 0) continue;
    ++box_frames;
    EXPECT_GT(bright(frame(n), BOX_SEEN), 4) << "the box's bars at " << n;
  }
  EXPECT_GT(box_frames, 5);
  EXPECT_EQ(bright(frame(250), BOX_SEEN), 0) << "gone with the box";
  // The spawner's fireball: the burst's square changes from frame to frame
  // while it burns, and stays as it is before and after.
  int changed = 0;
  PngImage last = frame(250);
  for (int n = 251; n <= SEEN; ++n) {
    const PngImage next = frame(n);
    changed += differing(last, next, BURST) > 200;
    last = next;
  }
  EXPECT_GE(changed, 6);
  EXPECT_LE(changed, 10);
  const std::string log = read_text(data_ / "debug.err");
  EXPECT_EQ(log.find("Explosion texture not found"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, SpawnerInView, ::testing::Values("swgame", "d3dgame"), test_name);
