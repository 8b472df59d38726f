// The air strike: living aliens in the closed room of the motion tests,
// with the craft types (X_STRIKB with cockpit parts, X_STRIKD), the strike
// plane X_STRIKE with three bomb parts and its bomb X_TOOTH; the weapon's
// craft animation in the level bank and the scripted one in an overlay
// entry, both four frames long with the eye 10, 20, 30, 40 behind the
// craft's middle and the target 100 ahead of it. The cut-scene's calls out
// of level play are recorded, and each presented frame keeps the camera.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "alien/motion/motion_fixture.h"
#include "level/events/airstrike.h"
#include "level/hero/sniper.h"
#include "mkdata/anim_writer.h"
#include "mkdata/writers.h"
#include "render/overlay.h"
#include "render/palette_fx.h"
#include "render/projection.h"
#include "render/screen_buffer.h"
#include "render/span_fill.h"
#include "shell/files/bank.h"
#include "shell/bytes.h"
#include "shell/input/keyboard.h"
#include "shell/memory/mem_pool.h"
#include "shell/run/stereo_view.h"

// One presented frame of the cut-scene.
struct StrikeShot {
  CameraBlock camera;
  i32 black;        // the screen-is-black flag
  u32 part_hidden;  // of the craft
};

inline std::vector<std::string> strike_calls;
inline std::vector<StrikeShot> strike_shots;
// Keys of each pass of the sequence's loop, by pass (1 = first): 'P' the
// pause key, 'E' Esc.
inline std::string strike_keys;
inline int strike_pass = 0;
inline Arena* strike_arena = nullptr;

class AirstrikeTest : public MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    mkdata::CommandFileSource s;
    std::vector<mkdata::CmiEnemyType> types = standard_types();
    types.push_back({"X_STRIKB", model_data(boxes({box_part("HULL", {-4, -1, 0}, {4, 1, 2}, 0),
                                                   box_part("CANOPY", {0, -1, 2}, {2, 1, 3}, 0),
                                                   box_part("AWING", {-1, -6, 1}, {1, 6, 1.5f}, 0)}))});
    types.push_back({"X_STRIKD", model_data(boxes({box_part("HULL", {-4, -1, 0}, {4, 1, 2}, 0)}))});
    types.push_back({"X_STRIKE", model_data(boxes({box_part("HULL", {-4, -1, 0}, {4, 1, 2}, 0),
                                                   box_part("BOMB_0", {-3, -1, -1}, {-1, 1, 0}, 0),
                                                   box_part("BOMB_1", {-1, -1, -1}, {1, 1, 0}, 0),
                                                   box_part("BOMB_2", {1, -1, -1}, {3, 1, 0}, 0)}))});
    types.push_back({"X_TOOTH", model_data(boxes({box_part("TOOTH", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, 0)}))});
    s.enemy_types = types;
    s.script = "nothing:\n    EndRun\n";
    load_level(s);
    build_room(false);
    strike_arena = &arena(0);

    shell.pool_size_kb = 2048;
    pool_init();
    screen_buffer_init();
    clear_screen();
    SelectSpanFillers(0);
    set_projector(0);
    palette_services.set = [](int, int, const u8*) {};
    palette_services.store = [](int, int, const u8*) {};
    palette_services.read = [](u8* out) { std::memset(out, 0, 768); };
    palette_services.wait_vblank = [] {};
    palette_services.display_clear = [] {};
    palette_services.clock_step = [] {};

    strike_calls.clear();
    strike_shots.clear();
    strike_keys.clear();
    strike_pass = 0;
    AirstrikeServices& a = airstrike_services;
    a.pump_messages = [] {};
    a.mouse_update = [] {
      key_flags = KeyFlags{};
      const char key = strike_pass < i32(strike_keys.size()) ? strike_keys[size_t(strike_pass)] : ' ';
      ++strike_pass;
      key_flags.p_hit = key == 'P';
      key_flags.esc_hit = key == 'E';
    };
    a.display_clear = [] { strike_calls.push_back("display_clear"); };
    a.SndPauseEffects = [] { strike_calls.push_back("SndPauseEffects"); };
    a.SndResumeAll = [] { strike_calls.push_back("SndResumeAll"); };
    a.pause_overlay = [] { strike_calls.push_back("pause_overlay"); };
    a.pause_overlay_end = [] { strike_calls.push_back("pause_overlay_end"); };
    a.screenshot = [] { strike_calls.push_back("screenshot"); };
    a.present_frame = [] {
      strike_calls.push_back("present");
      const Alien* craft = strike_arena->alien_chain;
      strike_shots.push_back({camera_block, hero_damp.fade_in_pending, craft ? craft->part_hidden : 0});
    };
    a.present_fullscreen = [](const u8* image) {
      strike_calls.push_back(image == SniperFrameBuffer ? "present_fullscreen scope" : "present_fullscreen");
    };
    a.frame_clock_step = [] { strike_calls.push_back("clock"); };

    hero_play = HeroPlay{};
    shell.GameMode = MODE_TRAVERSE;
    shell.pause_enabled = 1;
    shell.paused = 0;
    SniperView = 1;
    SniperFrameBuffer = scope_.data();
    hero_damp.sniper_state = SNIPER_STEADY;
    stereo.view = 0;

    bank_payload_ = mkdata::bank_payload({{"X_STRIKB", craft_anim()}});
    bank_use(bank_payload_, "TRAVSPRT.BNI");
    traverse.sprites = TraverseSprites{};
    traverse.sprites.x_strikb = bank_find("X_STRIKB");
    overlay_payload_ = overlay_with("X_STRIKD", craft_anim());
    overlay = OverlayState{};
    overlay.buffer = overlay_payload_.data();
    overlay.write_pos = overlay_payload_.data() + overlay_payload_.size();
    overlay.entry = "ROOM1";
  }
  void TearDown() override {
    overlay = OverlayState{};
    bank_forget();
    traverse.sprites = TraverseSprites{};
    SniperView = 0;
    SniperFrameBuffer = nullptr;
    hero_play = HeroPlay{};
    airstrike_services_reset();
    palette_services_reset();
    screen_buffer_release();
    pool_free();
    MotionTest::TearDown();
  }

  // Four frames: the eye 10 more behind the craft's middle each frame, the
  // target 100 ahead, both on the craft's axis.
  static mkdata::Bytes craft_anim() {
    mkdata::AnimSource anim;
    anim.rate = 1;
    anim.frames = 4;
    anim.refs = {{{-10, 0, 0}, {-20, 0, 0}, {-30, 0, 0}, {-40, 0, 0}},
                 {{100, 0, 0}, {100, 0, 0}, {100, 0, 0}, {100, 0, 0}}};
    return mkdata::anim_data(anim);
  }
  // An overlay entry payload whose directory names one animation.
  static mkdata::Bytes overlay_with(const char* name, const mkdata::Bytes& anim) {
    ByteWriter w;
    w.u32_(8);  // the directory starts at 12
    w.zeros(8);
    w.u32_(1);  // animations
    w.u32_(0);  // models
    w.u32_(0);
    w.name(name, 8);
    w.u32_(24);
    w.bytes(anim);
    return w.out;
  }
  static i32 count(const std::string& call) {
    i32 n = 0;
    for (const std::string& c : strike_calls) n += c == call;
    return n;
  }

  std::vector<u8> scope_ = std::vector<u8>(640 * 480, 7);
  mkdata::Bytes bank_payload_, overlay_payload_;
};
