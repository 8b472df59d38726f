// Level 6's lift (tools/mkdata/sample_lift.h), reached by the warp to point
// 8: the hero walks north onto the car waiting in its well, which carries
// him up to the ledge, lets him go there and, once he has walked off onto
// the ledge (and taken the homing shells lying there), goes down again
// without him.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "play_script.h"

namespace {

class Lift : public ProgramPlay {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

constexpr int WALK_OFF = 270, FRAMES = 400;

// The car stands on its well's floor, 1 below the floor round it, and its
// deck is 1 thick.
constexpr double CAR_LOW = -1, CAR_HIGH = 19, DECK = 1;

// The car's height, from its trace value "x,y,z,heading,health,mask".
double car_z(const TraceFrame& f) {
  const std::optional<AlienSeen> car = alien_in(f, "ZLIFT.0");
  return car ? car->z : -100.0;
}

}  // namespace

TEST_P(Lift, TheCarCarriesTheHeroUpToTheLedgeAndGoesDownWithoutHim) {
  PlayScript s = start_level('7');
  s.type(PLAY_FROM + 2, "t8").hold(125, "UP", 30).hold(WALK_OFF, "UP", 20);
  const PlayRun r = run(s, FRAMES);

  // On the deck: from the step onto it the hero stands at the car's middle
  // on its deck, on the ground all the way, while the car waits a second
  // and rises 20 in two.
  long long boarded = -1, risen = -1;
  for (const TraceFrame& f : frames_between(r.level, 125, WALK_OFF - 1)) {
    ASSERT_EQ(f.text("arena"), "ZLIFT1") << trace_near(r.level, f.frame());
    if (boarded < 0 && f.num("y") == 126.0) boarded = f.frame();
    if (boarded < 0) continue;
    ASSERT_EQ(f.num("x"), 920.0) << f.frame();
    ASSERT_EQ(f.num("y"), 126.0) << f.frame();
    ASSERT_NEAR(f.num("z"), car_z(f) + DECK, 0.01) << "carried, at " << f.frame();
    ASSERT_EQ(f.integer("air"), 0) << f.frame();
    if (risen < 0 && car_z(f) == CAR_HIGH) risen = f.frame();
  }
  ASSERT_GT(boarded, 0) << trace_near(r.level, 160);
  EXPECT_EQ(car_z(trace_at(r.level, boarded + 25)), CAR_LOW) << "waiting a second";
  ASSERT_GT(risen, boarded + 75);
  EXPECT_LT(risen, boarded + 100);

  // Let go at the top, he walks north off the deck onto the ledge and takes
  // the shells.
  const TraceFrame ledge = trace_at(r.level, WALK_OFF + 30);
  EXPECT_GT(ledge.num("y"), 131.0) << trace_near(r.level, WALK_OFF + 20);
  EXPECT_EQ(ledge.num("z"), 20.0);
  EXPECT_EQ(ledge.text("ammo"), "8,0,0,0,0");
  EXPECT_EQ(ledge.integer("aliens"), trace_at(r.level, WALK_OFF).integer("aliens") - 1);

  // Three seconds after it stopped, the car goes down and he stays.
  EXPECT_EQ(car_z(trace_at(r.level, risen + 85)), CAR_HIGH);
  const TraceFrame last = r.level.back();
  EXPECT_EQ(car_z(last), CAR_LOW);
  EXPECT_EQ(last.num("z"), 20.0);
  EXPECT_EQ(last.integer("air"), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Lift, ::testing::Values("swgame", "d3dgame"), program_name);
