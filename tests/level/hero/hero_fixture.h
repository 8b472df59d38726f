// The hero in a hand-built arena: a level clock at the nominal rate, an
// empty control record and the hero's records at their reset values.
#pragma once

#include <gtest/gtest.h>

#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/traverse/geometry_fixture.h"
#include "level/hero/hero.h"
#include "level/hero/hero_control.h"
#include "level/level_samples.h"
#include "level/hero/sniper.h"
#include "platform/sound.h"
#include "shell/files/config_record.h"
#include "shell/input/controls.h"
#include "shell/run/frame_clock.h"
#include "shell/shell_state.h"

class HeroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sound layer as start-up leaves it without a device, unless the
    // test has opened one.
    if (!(sound_block.SndFlags & SNDFLAGS_INITIALISED)) SndSetup(0);
    config = config_defaults;
    config.Skill = 1;
    shell.nodie = 0;
    clock(1, 1.0f);
    control_record = ControlRecord{};
    hero_request = HeroRequest{};
    camera_block = CameraBlock{};
    level_samples = LevelSamples{};
    SniperView = 0;
    hero_play = HeroPlay{};
    hero_play.health = 100;
    hero_damp_reset();
    hero_damp.state = DAMP_STILL;
    arena_ = Arena{};
  }
  void TearDown() override {
    hero_damp_reset();
    hero_play = HeroPlay{};
    control_record = ControlRecord{};
    SniperView = 0;
    config = config_defaults;
  }
  // A frame of `steps` whole steps and the given frame factor.
  static void clock(i32 steps, f32 factor) {
    main_clock.steps = steps;
    main_clock.smoothed = factor;
    main_clock.frame_time = factor / 30.0f;
  }
  // Puts the hero into the arena of this geometry, standing at (x, y, z).
  void enter(TestGeometry& g, f32 x, f32 y, f32 z) {
    geometry_ = &g;
    arena_.block = g.block();
    arena_.bounds[2] = 0.0f;
    hero_damp.current_arena = &arena_;
    hero_damp.pos = hero_damp.prev_pos = {x, y, z};
    hero_damp.ground_flags = GROUND_ON;
  }
  TestGeometry* geometry_ = nullptr;
  Arena arena_{};
};
