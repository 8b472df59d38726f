// The scene of the command tests: the standard types, a room as arena 0
// (a floor 0..10 x 0..10 with walls 20 high at x = 10 and y = 10; arena 1
// open), the hero standing outside of it, and one scripted Alien ("me")
// that runs the script from its label "main".
#pragma once

#include <string>

#include "alien/actors/alien_pose.h"
#include "alien/alive_fixture.h"
#include "level/traverse/geometry_fixture.h"
#include "shell/input/keyboard.h"

class CommandTest : public AliveTest {
 protected:
  void SetUp() override {
    AliveTest::SetUp();
    room_ = TestGeometry{};
    room_.plane({0, 0, 1}, 0, TestGeometry::quad({0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}));
    room_.plane({-1, 0, 0}, 10, TestGeometry::quad({10, 0, 0}, {10, 10, 0}, {10, 10, 20}, {10, 0, 20}));
    room_.plane({0, -1, 0}, 10, TestGeometry::quad({0, 10, 0}, {0, 10, 20}, {10, 10, 20}, {10, 10, 0}));
    hero_at(50, 50, 0);
    key_flags = KeyFlags{};
  }
  void TearDown() override {
    for (size_t i = 0; i < 3; ++i) arena(i).block = ArenaBlock{};
    AliveTest::TearDown();
  }
  // A clean scene for the next case of a table.
  void fresh() {
    TearDown();
    SetUp();
  }
  // Loads the script and makes the scripted Alien: of that type, posed at
  // the point, with its script at "main".
  Alien& script(const std::string& text, const char* type = "XG", std::array<f32, 3> at = {2, 2, 1}) {
    load_level_script(text);
    arena(0).block = room_.block();
    Alien& a = spawn(type, at);
    a.flags[0] |= AF0_NO_BANKING;
    alien_pose(a);
    a.resume = this->at("main");
    me_ = &a;
    return a;
  }
  void run(int times = 1) {
    for (int i = 0; i < times; ++i) alien_run_commands(*me_);
  }
  Alien& me() { return *me_; }

  TestGeometry room_;
  Alien* me_ = nullptr;
};

// A path along x through keys every 10 time units at x = 0, 10, 20, 30
// with tangents of one span, so the point at time t is (t, 0, 0).
inline mkdata::Bytes line_path() {
  ByteWriter w;
  w.u32_(4);
  for (int k = 0; k < 4; ++k) {
    w.i32_(10 * k);
    for (f32 v : {10.0f * f32(k), 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f}) w.f32_(v);
  }
  return w.out;
}

// The tail of a condition's test script: the true branch sets own.0.
inline const char* const BRANCHES = " goto yes\n EndRun\nyes: SetVar own.0 1\n EndRun\n";
