// The free-fall level: its tuning and palette effects, loading and freeing,
// the intro and the fall over frames of fixed steps, the actors (missile
// hits, the launcher's salvo, power-ups), the end of the fall handing over
// to the traverse level, and broken data taking the fatal path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "alien/actors/alien_anim.h"
#include "alien/actors/alien_type.h"
#include "level/fall/fall3d_fixture.h"
#include "level/hero/inventory.h"
#include "level/effects/segment.h"
#include "platform/sound.h"
#include "render/blend_table.h"
#include "render/material.h"
#include "shell/files/bank.h"
#include "shell/bytes.h"
#include "shell/files/config_record.h"
#include "platform/window.h"
#include "shell/run/main_loop.h"
#include "shell/screens/message_queue.h"
#include "shell/input/keyboard.h"
#include "shell/run/stereo_view.h"
#include "level/traverse/camera.h"
#include "level/hero/hud.h"
#include "render/sort_list.h"
#include "alien/alien_maths.h"
#include "render/projection.h"
#include "render/vertex.h"

namespace fall_test {
namespace {

constexpr int EXIT_BAD_DATA = 999 & 0xFF;

struct TuningCase {
  i32 skill, level;
  f32 speed, spread;
  i32 salvo_size, salvo_gap, pause;
};

TEST(FallTuning, SkillAndLevelChooseTheFiveValues) {
  constexpr f32 BASE = 2000.0f / 17.0f;
  const TuningCase cases[] = {
      {0, 0, BASE, 7.5f, 2, 32, 63},
      {0, 4, BASE * 1.4f, 3.5f, 2, 28, 51},
      {1, 3, BASE * 1.6f, 3.5f, 3, 23, 42},
      {2, 2, BASE * (1.0f + 2.0f / 3.0f), 3.5f, 3, 22, 45},
      {2, 4, BASE * (1.0f + 4.0f / 3.0f), 1.5f, 4, 12, 27},
  };
  for (const TuningCase& c : cases) {
    FallTuning t{};
    fall3d_tuning_set(t, c.skill, c.level);
    SCOPED_TRACE(testing::Message() << "skill " << c.skill << " level " << c.level);
    EXPECT_NEAR(t.missile_speed, c.speed, 1e-3f);
    EXPECT_FLOAT_EQ(t.missile_spread, c.spread);
    EXPECT_EQ(t.salvo_size_base, c.salvo_size);
    EXPECT_EQ(t.salvo_gap_base, c.salvo_gap);
    EXPECT_EQ(t.launcher_pause_base, c.pause);
  }
  // Another Skill leaves the values as they were.
  FallTuning t{1.0f, 2.0f, 3, 4, 5};
  fall3d_tuning_set(t, 3, 2);
  EXPECT_EQ(t.salvo_size_base, 3);
  EXPECT_EQ(t.launcher_pause_base, 5);
  EXPECT_FLOAT_EQ(t.missile_speed, 1.0f);
}

TEST_F(FallTest, PaletteDimAndWhitenScaleByRoundedWeights) {
  u8 pal[768];
  for (int i = 0; i < 768; ++i) pal[i] = 200;
  fall3d_palette_dim(0.5f, pal);
  EXPECT_EQ(last_palette[0], 100);
  EXPECT_EQ(last_palette[767], 100);
  fall3d_palette_dim(2.0f, pal);  // clamped to 1
  EXPECT_EQ(last_palette[5], 200);
  fall3d_palette_whiten(0.5f, pal, 0);
  EXPECT_EQ(last_palette[0], 200);  // entry 0 kept
  EXPECT_EQ(last_palette[3], (200 * 128 + 128 * 255) >> 8);
  fall3d_palette_whiten(-1.0f, pal, 1);  // clamped to 0: white, entry 0 too
  EXPECT_EQ(last_palette[0], 255);
  EXPECT_EQ(last_palette[400], 255);
}

// The power-up list is counted in whole records, up to a record starting
// with a zero byte or the end of the bytes there are.
TEST(FallPickupList, CountStopsAtTheEndRecordOrTheBytes) {
  const auto list = [](std::initializer_list<const char*> names, bool closed) {
    std::vector<u8> b;
    for (const char* n : names) {
      std::vector<u8> r(FALL_PICKUP_RECORD, 0);
      std::memcpy(r.data(), n, std::strlen(n));
      b.insert(b.end(), r.begin(), r.end());
    }
    if (closed) b.resize(b.size() + FALL_PICKUP_RECORD, 0);
    return b;
  };
  const std::vector<u8> three = list({"SW_H25", "SW_GATT", "SW_HOME"}, true);
  EXPECT_EQ(fall3d_pickup_count(three.data(), three.size()), 3);
  const std::vector<u8> open = list({"SW_H25", "SW_GATT"}, false);
  EXPECT_EQ(fall3d_pickup_count(open.data(), open.size()), 2);
  EXPECT_EQ(fall3d_pickup_count(open.data(), open.size() - 1), 1);  // a cut record does not count
  EXPECT_EQ(fall3d_pickup_count(open.data(), 0), 0);
}

TEST_F(FallTest, LoadSetsUpTheLevel) {
  config.Skill = 2;
  shell.level_number = 0;
  set_depth_key_mode(2);
  fall3d_load();
  EXPECT_EQ(shell.GameMode, MODE_FREE_FALL);
  EXPECT_EQ(fall.intro_countdown, FALL_INTRO_TICKS);
  EXPECT_FLOAT_EQ(fall.fall_speed, FALL_START_SPEED);
  EXPECT_EQ(fall.tuning.launcher_pause_base, 63);
  EXPECT_EQ(fall.pickup_count, 3);
  EXPECT_FALSE(fall.dog_present);
  EXPECT_EQ(sort_list.DepthKeyMode, 0);
  // The models at their fixed entries; the launcher's built in memory.
  EXPECT_STREQ(enemy_table.entries[1].name, "VEXO");
  EXPECT_STREQ(enemy_table.entries[24].name, "EXPLODE");
  EXPECT_NE(enemy_table.entries[24].parts, nullptr);
  const AlienType& launcher = enemy_table.entries[FALL_TYPE_OBJECT];
  EXPECT_STREQ(launcher.name, "Object");
  ASSERT_EQ(launcher.part_count, 1);
  ASSERT_EQ(launcher.parts[0].vertex_count, 25);
  ASSERT_EQ(launcher.parts[0].face_count, 46);
  int per_table[5] = {};
  for (int f = 0; f < 46; ++f) {
    const i16 code = launcher.parts[0].faces[f].code;
    ASSERT_TRUE(code <= -1029 && code >= -1033) << code;
    ++per_table[-1029 - code];
    for (u16 v : launcher.parts[0].faces[f].vertex) EXPECT_LT(v, 25);
  }
  EXPECT_EQ(per_table[0], 6);
  EXPECT_EQ(per_table[1], 12);
  EXPECT_EQ(per_table[4], 4);
  // The colour tables: green blends first, then white; the special codes
  // reach them.
  EXPECT_EQ(BlendTables, fall.blend);
  EXPECT_EQ(BlendTableCount, FALL_BLEND_TABLES);
  int changed = 0;
  for (int p = 1; p < 256; ++p) changed += fall.blend[4 * 256 + p] != fall.blend[5 * 256 + p];
  EXPECT_GT(changed, 0);
  EXPECT_EQ(fall.fall_palette[0] | fall.fall_palette[1] | fall.fall_palette[2], 0);
  EXPECT_EQ(message_queue.slots[size_t(message_queue.read)].text, std::string("Steer clear of the missiles"));
  EXPECT_NE(fall.wind_channel, nullptr);
  for (int i = 0; i < 64 * 3; ++i) ASSERT_EQ(last_palette[size_t(i)], 0);  // SPACEPAL, its first 64 black
}

// Everything the fall took is given back, with actors alive at the end.
TEST_F(FallTest, ShutdownGivesEverythingBack) {
  shell.level_number = 4;
  const u32 allocs = mem_heap.stats.current_allocs;
  fall3d_load();
  EXPECT_TRUE(fall.dog_present);
  through_intro();
  fall3d_spawn_launcher();
  fall3d_launch_missile();
  fall3d_spawn_pickup(0);
  for (int i = 0; i < 20; ++i) fall3d_frame();
  EXPECT_NE(fall.dog, nullptr);
  EXPECT_GT(free_aliens(), 0);
  EXPECT_LT(free_aliens(), ALIEN_POOL_SIZE);
  fall3d_shutdown();
  EXPECT_EQ(free_aliens(), ALIEN_POOL_SIZE);
  EXPECT_EQ(fall.head, nullptr);
  EXPECT_EQ(BlendTables, nullptr);
  EXPECT_EQ(bank.payload, nullptr);
  EXPECT_EQ(SndFind("WINDLOOP"), nullptr);
  EXPECT_EQ(find_material("LEVEL5"), nullptr);
  int segments = 0;
  for (SegmentRibbon* s = segment_pool.free; s; s = s->next) ++segments;
  EXPECT_EQ(segments, SEGMENT_POOL_SIZE);
  EXPECT_EQ(mem_heap.stats.current_allocs, allocs);
  for (u8 c : last_palette) ASSERT_EQ(c, 0);
}

TEST_F(FallTest, IntroBringsTheHeroInAndStartsTheFall) {
  shell.level_number = 4;
  fall3d_load();
  for (int i = 0; i < 61; ++i) fall3d_frame();
  EXPECT_EQ(fall.head, nullptr);  // the hero comes in below 90
  fall3d_frame();
  ASSERT_NE(fall.head, nullptr);
  EXPECT_EQ(fall.head->type_index, FALL_HERO);
  const f32 e = 1.0f - (59.0f / 60.0f) * (59.0f / 60.0f);  // the ease-out at countdown 89
  EXPECT_FLOAT_EQ(fall.head->pos[0], 30.0f * e - 30.0f);
  EXPECT_FLOAT_EQ(fall.head->pos[2], -10.0f * e);
  EXPECT_EQ(fall.wind_level, (31 * 12 / 60) * 256);
  for (int i = 0; i < 29; ++i) fall3d_frame();
  EXPECT_EQ(fall.wind_level, 3072);  // from countdown 60 on
  through_intro();
  EXPECT_EQ(presents, FALL_INTRO_TICKS);
  EXPECT_FLOAT_EQ(fall.head->pos[2], 5270.0f);
  EXPECT_GE(fall.launcher_timer, 7);
  EXPECT_LE(fall.launcher_timer, 22);
  EXPECT_GE(fall.pickup_timer, 31);
  EXPECT_LE(fall.pickup_timer, 62);
  ASSERT_NE(fall.dog, nullptr);
  EXPECT_EQ(fall.head->next, fall.dog);  // the hero first, the dog after him
  EXPECT_FLOAT_EQ(fall.dog->pos[2], 5290.0f);
  EXPECT_EQ(fall.dog->anim_frame, FALL_ANIM_DOG);
}

// The fall runs its 33 seconds, the hero drawn back to the middle at the
// end; the main loop then goes on to the traverse level of the same level.
TEST_F(FallTest, FallEndsAfterItsTimeAndHandsOverToTheTraverseLevel) {
  static std::vector<std::string> parts;
  parts.clear();
  main_loop_services.pump_messages = [] {};
  main_loop_services.traverse_load = [](int) { parts.push_back("traverse " + std::to_string(shell.level_number)); };
  main_loop_services.options_enter = [](int) { parts.push_back("front end"); };
  shell.level_number = 1;
  fall3d_load();
  through_intro();
  fall.head->pos[0] = 50.0f;  // steered off to a side
  int frames = 0;
  f32 last_x = 50.0f;
  while (parts.empty() && frames < 1200) {
    ASSERT_EQ(shell.GameMode, MODE_FREE_FALL);
    hero_play.health = 100;  // a hit may not end this fall
    fall.head->pos[0] = fall.fall_time < 30.0f ? 50.0f : fall.head->pos[0];
    last_x = fall.head->pos[0];
    main_loop_pass();
    ++frames;
  }
  EXPECT_LT(std::fabs(last_x), 10.0f);  // drawn back to the middle after 30 seconds
  main_loop_services_reset();
  EXPECT_EQ(parts, std::vector<std::string>{"traverse 1"});
  EXPECT_NEAR(frames, 33 * 30 + 1, 2);
  EXPECT_EQ(free_aliens(), ALIEN_POOL_SIZE);
}

// A dead hero's fall ends once the brightness has run down; the main loop
// goes back to the front end.
TEST_F(FallTest, DeathEndsTheFallAfterTheFade) {
  static std::vector<std::string> parts;
  parts.clear();
  main_loop_services.pump_messages = [] {};
  main_loop_services.traverse_load = [](int) { parts.push_back("traverse"); };
  main_loop_services.options_enter = [](int) { parts.push_back("front end"); };
  fall3d_load();
  through_intro();
  for (int i = 0; i < 40; ++i) fall3d_frame();  // past the first second
  hero_play.health = 0;
  int frames = 0;
  while (parts.empty() && frames < 200) {
    main_loop_pass();
    ++frames;
  }
  main_loop_services_reset();
  EXPECT_EQ(parts, std::vector<std::string>{"front end"});
  EXPECT_LT(frames, 40);
}

u32 frames_of(const u8* anim) { return get_u32le(anim + 8); }

// The hero loops his falling pose a frame at a time; the dog tumbles from
// two frames back; a hit plays the hit pose once to its last frame and the
// falling pose comes back, looping.
TEST_F(FallTest, TheHeroAndTheDogPlayTheirAnimations) {
  shell.level_number = 4;
  fall3d_load();
  for (const u8* anim : {fall.anim_fall, fall.anim_hit, fall.anim_dog}) EXPECT_EQ(alien_anim_playable(anim), 1);
  through_intro();
  Alien& hero = *fall.head;
  Alien& dog = *fall.dog;
  ASSERT_EQ(hero.anim, fall.anim_fall);
  ASSERT_EQ(dog.anim_frame, FALL_ANIM_DOG);
  const i32 fall_frames = i32(frames_of(fall.anim_fall));
  const ModelPart& arm = hero.type->parts[1];
  std::vector<i16> seen;
  std::vector<f32> arm_z;
  for (int i = 0; i < 3 * 30; ++i) {
    fall3d_update_objects();
    if (seen.empty() || seen.back() != hero.anim_frame) {
      seen.push_back(hero.anim_frame);
      arm_z.push_back(arm.vertices[0][2]);
    }
  }
  ASSERT_GT(seen.size(), size_t(fall_frames));
  for (size_t i = 1; i < seen.size(); ++i)
    ASSERT_EQ(seen[i], (seen[i - 1] + 1) % fall_frames) << "one frame at a time, wrapping";
  EXPECT_NE(*std::min_element(arm_z.begin(), arm_z.end()), *std::max_element(arm_z.begin(), arm_z.end()))
      << "the arms move";
  EXPECT_GE(dog.anim_frame, 0);
  EXPECT_EQ(dog.anim_stop, -1);

  hero_play.health = 100;
  fall3d_launch_missile();
  Alien* m = hero.next;
  ASSERT_EQ(m->type_index, FALL_MISSILE);
  m->pos[0] = hero.pos[0], m->pos[1] = hero.pos[1], m->pos[2] = hero.pos[2] - 6.0f;
  m->vel[0] = m->vel[1] = 0.0f, m->vel[2] = 250.0f;
  fall3d_update_objects();
  ASSERT_EQ(hero.anim, fall.anim_hit);
  EXPECT_EQ(hero.flags[0] & FALL_FLAG_LOOP, 0);
  const i32 hit_frames = i32(frames_of(fall.anim_hit));
  i16 last = -1;
  int steps = 0;
  while (hero.anim == fall.anim_hit && steps < 300) {
    last = hero.anim_frame;
    fall3d_update_objects();
    ++steps;
  }
  EXPECT_EQ(last, hit_frames - 1) << "the hit pose plays to its last frame";
  EXPECT_LT(steps, 300);
  EXPECT_EQ(hero.anim, fall.anim_fall);
  EXPECT_NE(hero.flags[0] & FALL_FLAG_LOOP, 0);
}

struct HitCase {
  i32 skill;
  i32 least, most;
};

TEST_F(FallTest, MissileHitCostsHealthBySkillAndTurnsIntoAnExplosion) {
  for (const HitCase c : {HitCase{0, 4, 4}, HitCase{1, 4, 11}, HitCase{2, 8, 22}}) {
    SCOPED_TRACE(c.skill);
    config.Skill = c.skill;
    fall3d_load();
    through_intro();
    fall3d_frame();
    hero_play.health = 100;
    fall3d_launch_missile();
    Alien* m = fall.head->next;
    ASSERT_EQ(m->type_index, FALL_MISSILE);
    EXPECT_NE(fall_actor(m).segment, nullptr);  // its trail
    // Just below the hero, rising into him.
    m->pos[0] = fall.head->pos[0], m->pos[1] = fall.head->pos[1], m->pos[2] = fall.head->pos[2] - 6.0f;
    m->vel[0] = m->vel[1] = 0.0f, m->vel[2] = 250.0f;
    fall3d_update_objects();
    const i32 lost = 100 - hero_play.health;
    EXPECT_GE(lost, c.least);
    EXPECT_LE(lost, c.most);
    EXPECT_EQ(m->type_index, FALL_EXPLOSION);
    EXPECT_EQ(fall_actor(m).segment, nullptr);
    EXPECT_FLOAT_EQ(fall.brightness, 3.0f);
    EXPECT_EQ(fall.head->anim, fall.anim_hit);
    // The explosion plays out its frames and is gone.
    for (int i = 0; i < 20 && count_kind(FALL_EXPLOSION); ++i) fall3d_update_objects();
    EXPECT_EQ(count_kind(FALL_EXPLOSION), 0);
    fall3d_shutdown();
  }
}

// Each direction key drives the hero's velocity to its limit in its own
// direction, so he moves that way; released, the velocity brakes to rest.
TEST_F(FallTest, EachDirectionKeySteersTheHeroThatWayAndReleasingItBrakesHim) {
  fall3d_load();
  through_intro();
  constexpr f32 STEP = 200.0f / 17.0f, LIMIT = 2000.0f / 17.0f;
  struct Case {
    const char* name;
    u32 KeyFlags::*key;
    int axis;
    f32 sign;
  };
  const Case cases[] = {{"left", &KeyFlags::cmd_left, 0, -1.0f},
                        {"right", &KeyFlags::cmd_right, 0, 1.0f},
                        {"up", &KeyFlags::cmd_up, 1, 1.0f},
                        {"down", &KeyFlags::cmd_down, 1, -1.0f}};
  Alien& h = *fall.head;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.pos[0] = h.pos[1] = 0.0f;
    h.pos[c.axis] = -c.sign * 25.0f;  // room to move that way
    h.vel[0] = h.vel[1] = 0.0f;
    const f32 from = h.pos[c.axis];
    key_flags.*c.key = 1;
    fall3d_frame();
    EXPECT_NEAR(h.vel[c.axis], c.sign * STEP, 1e-4f);
    EXPECT_EQ(h.vel[1 - c.axis], 0.0f);
    for (int i = 0; i < 10; ++i) fall3d_frame();
    EXPECT_FLOAT_EQ(h.vel[c.axis], c.sign * LIMIT) << "held at the limit";
    EXPECT_GT(c.sign * (h.pos[c.axis] - from), 20.0f);
    key_flags.*c.key = 0;
    for (int i = 0; i < 11; ++i) fall3d_frame();
    EXPECT_EQ(h.vel[c.axis], 0.0f) << "braked to rest";
  }
}

// With the stereo view on, every frame is drawn once for each eye, a
// quarter unit to either side of the camera and 15 pixels apart on the
// screen; what moves on once a frame moves on once.
TEST_F(FallTest, TheStereoViewDrawsBothEyesAndStepsTheFrameOnce) {
  stereo.view = 1;
  fall3d_load();
  EXPECT_EQ(camera_follow.eye_spacing, 15.0f);
  through_intro();
  struct Pass {
    i32 eye, shift;
    f32 x;
  };
  static std::vector<Pass> passes;
  passes.clear();
  fall_services.render = [](i32 skull) {
    passes.push_back({stereo.eye, camera_follow.eye_screen_shift, camera_block.position[0]});
    fall3d_render(skull);
  };
  for (int i = 0; i < 3; ++i) fall3d_frame();  // the first message is taken up
  passes.clear();
  const i32 zoom = fall.zoom_frame, blink = hud.blink;
  const f32 message_zoom = message_queue.zoom;
  const int shown = presents;
  fall3d_frame();
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[0].eye, -1);
  EXPECT_EQ(passes[1].eye, 1);
  EXPECT_EQ(passes[0].shift, -15);
  EXPECT_EQ(passes[1].shift, 15);
  EXPECT_NEAR(passes[0].x, fall.camera[0] - 0.25f, 1e-4f);
  EXPECT_NEAR(passes[1].x, fall.camera[0] + 0.25f, 1e-4f);
  EXPECT_EQ(fall.zoom_frame, (zoom + 1) & 15);
  EXPECT_EQ(hud.blink, (blink + 1) & 31);
  EXPECT_NEAR(message_queue.zoom, message_zoom + 1.0f / 30.0f, 1e-5f);
  EXPECT_EQ(presents, shown + 1);
  EXPECT_EQ(stereo.eye, 0);
  stereo = StereoState{};
}

// A falling power-up carries the PICK marker, drawn just before its model,
// as large as its depth below the camera gives.
TEST_F(FallTest, AFallingPowerUpShowsItsMarker) {
  fall3d_load();
  through_intro();
  fall3d_spawn_pickup(0);
  Alien* p = fall.head->next;
  ASSERT_EQ(p->type_index, FALL_PICKUP);
  const BankImage pick = bank_get_image("PICK");
  EXPECT_EQ(fall_actor(p).pickup_sprite, pick.pixels);
  FallDrawList list{};
  fall3d_gather(list);
  std::vector<FallDrawItem> own;
  for (i32 i = 0; i < list.count; ++i)
    if (list.items[size_t(i)].actor == p) own.push_back(list.items[size_t(i)]);
  ASSERT_EQ(own.size(), 2u) << "the marker, then the model";
  EXPECT_FLOAT_EQ(own[0].key, p->pos[2] - 0.00001f);
  EXPECT_FLOAT_EQ(own[1].key, p->pos[2]);
  // Alone, 10 below the camera and clear of the hero, the marker is drawn
  // centred on its point, 9 x 800 / 256 = 28 pixels across.
  alien_type_free(p->type);
  p->type = nullptr;
  p->pos[0] = fall.camera[0] + 5.0f;
  p->pos[1] = fall.camera[1];
  p->pos[2] = fall.camera[2] - 10.0f;
  fall3d_camera_set();
  Vertex at{};
  project_point(matrix_of(camera_block.camera_matrix), p->pos, at);
  const i32 x = i32(at.sx), y = i32(at.sy);
  ASSERT_GT(x, 400);
  std::memset(ScreenBuffer, 0, SCREEN_PIXELS);
  fall3d_draw_actors();
  EXPECT_EQ(ScreenBuffer[y * SCREEN_PITCH + x], pick.pixels[4 * pick.width + 4]);
  EXPECT_NE(ScreenBuffer[y * SCREEN_PITCH + x + 12], 0);
  EXPECT_EQ(ScreenBuffer[y * SCREEN_PITCH + x + 16], 0);
}

// The launcher rises to the hero's depth, chases its target and, once near
// the hero, retreats and starts a salvo of missiles.
TEST_F(FallTest, LauncherNearTheHeroFiresASalvo) {
  config.Skill = 0;
  fall3d_load();
  through_intro();
  fall.launcher_timer = 0;
  fall3d_spawn_launcher();
  Alien* l = fall.head->next;
  ASSERT_EQ(l->type_index, FALL_LAUNCHER);
  EXPECT_NE(l->type, &enemy_table.entries[FALL_TYPE_OBJECT]);  // its own model to reshape
  for (int i = 0; i < 200 && fall.salvo_left == 0; ++i) {
    fall_actor(l).target[0] = fall.head->pos[0];
    fall_actor(l).target[1] = fall.head->pos[1];
    fall3d_frame();
  }
  EXPECT_GE(fall.salvo_left, 2);  // salvo size base 2, plus 0 or 1
  EXPECT_LE(fall.salvo_left, 3);
  EXPECT_LT(fall_actor(l).phase_timer, 0);
  // The head ring sits at the head; the base at the launcher's origin.
  const f32(*v)[3] = l->type->parts[0].vertices;
  EXPECT_FLOAT_EQ(v[0][2], 0.0f);
  EXPECT_NEAR(v[19][2], fall_actor(l).head[2], 1e-3f);
  // Each shot of the salvo is a missile linked in right after the hero.
  for (int i = 0; i < 300 && fall.salvo_left > 0; ++i) {
    const i32 left = fall.salvo_left;
    fall3d_frame();
    if (fall.salvo_left < left) {
      EXPECT_EQ(fall.head->next->type_index, FALL_MISSILE);
    }
  }
  EXPECT_EQ(fall.salvo_left, 0);
  EXPECT_EQ(fall.salvo_timer, 0);
  // The launcher sinks away and sets the time of the next one.
  for (int i = 0; i < 200 && count_kind(FALL_LAUNCHER); ++i) fall3d_frame();
  EXPECT_EQ(count_kind(FALL_LAUNCHER), 0);
  EXPECT_GE(fall.launcher_timer, 63);
  EXPECT_LE(fall.launcher_timer, 63 + 63);
}

// A power-up falls past the hero: caught, it is given by name and freed.
TEST_F(FallTest, PowerUpCaughtIsGiven) {
  fall3d_load();
  through_intro();
  hero_play.health = 50;
  fall.pickup_timer = 0;
  fall3d_spawn_pickup(0);  // SW_H25
  Alien* p = fall.head->next;
  ASSERT_EQ(p->type_index, FALL_PICKUP);
  EXPECT_STREQ(fall_actor(p).name, "SW_H25");
  p->pos[0] = fall.head->pos[0], p->pos[1] = fall.head->pos[1];
  for (int i = 0; i < 30 && count_kind(FALL_PICKUP); ++i) fall3d_frame();
  EXPECT_EQ(count_kind(FALL_PICKUP), 0);
  EXPECT_GT(hero_play.health, 50);  // the health power-up was given
}

TEST_F(FallTest, EmptyPoolLogsAndAsksToQuit) {
  fall3d_load();
  Alien* const free_list = alien_pool.free_list;
  alien_pool.free_list = nullptr;
  EXPECT_EQ(fall3d_actor_take(nullptr), nullptr);
  EXPECT_EQ(shell.quit_requested, 1);
  EXPECT_NE(log().find("No free aliens"), std::string::npos);
  alien_pool.free_list = free_list;
}

// Keys less than one apart compare equal and keep their gather order; the
// list stops at its 400 items.
TEST_F(FallTest, DrawListSortsByWholeKeyAndStopsWhenFull) {
  fall3d_load();
  fall.head = nullptr;
  Alien* last = nullptr;
  const f32 z[3] = {10.5f, 10.0f, 3.0f};
  for (f32 k : z) {
    Alien* a = fall3d_actor_take(last);
    a->type = &enemy_table.entries[1];
    a->pos[2] = k;
    if (!fall.head) fall.head = a;
    last = a;
  }
  FallDrawList list{};
  fall3d_gather(list);
  ASSERT_EQ(list.count, 3);
  EXPECT_FLOAT_EQ(list.items[0].key, 3.0f);
  EXPECT_FLOAT_EQ(list.items[1].key, 10.5f);
  EXPECT_FLOAT_EQ(list.items[2].key, 10.0f);
  // Each actor gives up to four items here; 150 actors would give 600.
  for (int i = 0; i < 147; ++i) {
    Alien* a = fall3d_actor_take(last);
    a->type = &enemy_table.entries[1];
    fall_actor(a).flare_count = 2;
    fall_actor(a).textured_model = 1;
    fall_actor(a).chute = &enemy_table.entries[4];
    last = a;
  }
  fall3d_gather(list);
  EXPECT_EQ(list.count, FALL_DRAW_ITEMS);
  for (Alien* a = fall.head; a; a = a->next) a->type = nullptr, fall_actor(a).chute = nullptr;
}

TEST_F(FallTest, MissingPowerUpListPlaysWithout) {
  std::vector<mkdata::NamedItem> items = mkdata::sample_fall_bank();
  std::erase_if(items, [](const mkdata::NamedItem& i) { return i.name == "FALLPU_1"; });
  ASSERT_TRUE(dir_.write("FALL3D/FALL3D.BNI", mkdata::length_prefixed(mkdata::bank_payload(items))));
  fall3d_load();
  EXPECT_NE(log().find("freefall powerup list not found"), std::string::npos);
  EXPECT_EQ(fall.pickup_count, 0);
  through_intro();
  EXPECT_EQ(fall.pickup_timer, 0);
  for (int i = 0; i < 100; ++i) fall3d_frame();
  EXPECT_EQ(count_kind(FALL_PICKUP), 0);
}

// A power-up whose name has no model of its own is drawn with the hero's.
TEST_F(FallTest, PowerUpWithoutModelUsesTheFirstEntry) {
  std::vector<mkdata::NamedItem> items = mkdata::sample_fall_bank();
  for (mkdata::NamedItem& i : items)
    if (i.name == "FALLPU_1") std::memcpy(i.bytes.data(), "NOSUCH\0", 7);
  ASSERT_TRUE(dir_.write("FALL3D/FALL3D.BNI", mkdata::length_prefixed(mkdata::bank_payload(items))));
  fall3d_load();
  through_intro();
  fall3d_spawn_pickup(0);
  EXPECT_NE(log().find("Cannot find pickup model in fall3d"), std::string::npos);
  ASSERT_EQ(fall.head->next->type_index, FALL_PICKUP);
  EXPECT_STREQ(fall.head->next->type->name, "VEXO");
}

using FallDeathTest = FallTest;

TEST_F(FallDeathTest, BrokenDataStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  platform_window.window = nullptr;  // the error page does not wait for a key
  std::vector<mkdata::NamedItem> items = mkdata::sample_fall_bank();
  // A palette entry gone: the bank's own message.
  std::vector<mkdata::NamedItem> no_palette = items;
  std::erase_if(no_palette, [](const mkdata::NamedItem& i) { return i.name == "FALLP1"; });
  ASSERT_TRUE(dir_.write("FALL3D/FALL3D.BNI", mkdata::length_prefixed(mkdata::bank_payload(no_palette))));
  EXPECT_EXIT(fall3d_load(), ::testing::ExitedWithCode(EXIT_BAD_DATA), "Error finding FALLP1");
  // A palette cut short by the end of the bank.
  std::vector<mkdata::NamedItem> short_palette = items;
  std::erase_if(short_palette, [](const mkdata::NamedItem& i) { return i.name == "SPACEPAL"; });
  short_palette.push_back({"SPACEPAL", mkdata::Bytes(700, 9)});
  ASSERT_TRUE(dir_.write("FALL3D/FALL3D.BNI", mkdata::length_prefixed(mkdata::bank_payload(short_palette))));
  EXPECT_EXIT(fall3d_load(), ::testing::ExitedWithCode(EXIT_BAD_DATA), "Error");
  // A zoom list whose shade bytes would read past the colour tables.
  std::vector<mkdata::NamedItem> bad_zoom = items;
  for (mkdata::NamedItem& i : bad_zoom)
    if (i.name == "ZOOM0003") i.bytes[4] = 200;
  ASSERT_TRUE(dir_.write("FALL3D/FALL3D.BNI", mkdata::length_prefixed(mkdata::bank_payload(bad_zoom))));
  EXPECT_EXIT(fall3d_load(), ::testing::ExitedWithCode(EXIT_BAD_DATA), "Error in data in");
}

}  // namespace
}  // namespace fall_test
