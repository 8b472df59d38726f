// The stream level of the sample data: what loading sets up, the flight
// over frames of 1/30 second, wall hits, the fades, the ends (the rescue,
// death on the last level, the last level's tube end), freeing and broken
// data.
#include <gtest/gtest.h>

#include <cstring>

#include "alien/alien_maths.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/camera.h"
#include "render/projection.h"
#include "platform/sound.h"
#include "render/blend_table.h"
#include "shell/files/bank.h"
#include "shell/screens/message_queue.h"
#include "shell/run/stereo_view.h"
#include "level/hero/hud.h"
#include "level/stream/stream_fixture.h"

namespace stream_test {
namespace {

using StreamRun = StreamTest;

std::vector<u8> upper_palette() {
  for (const mkdata::NamedItem& item : mkdata::sample_stream_bank())
    if (item.name == "PAL") return item.bytes;
  return {};
}

TEST_F(StreamRun, LoadingMakesTheTubeTheHeroAndTheBonus) {
  load();
  EXPECT_EQ(shell.GameMode, MODE_STREAM);
  EXPECT_EQ(stream.first, 0);
  EXPECT_EQ(stream.end, 31);
  ASSERT_NE(stream.hero, nullptr);
  EXPECT_EQ(hero_position(), 0.75f);
  EXPECT_EQ(stream_actor(stream.hero).slot, 0);
  EXPECT_EQ(stream.hero->speed, 6.0f);
  EXPECT_EQ(stream.hero->heading, 90.0f);
  ASSERT_NE(stream.bonus, nullptr);
  EXPECT_EQ(stream_actor(stream.bonus).position, 16.0f);
  EXPECT_EQ(stream.leader, nullptr);
  EXPECT_EQ(stream.fade, 0.0f);
  EXPECT_EQ(BlendTables, stream.colour_tables);
  EXPECT_EQ(BlendTableCount, 6 * 64);
  // Colours 0-63 as they were, the rest from the bank.
  EXPECT_EQ(std::memcmp(stream.palette, system_palette, 64 * 3), 0);
  const std::vector<u8> pal = upper_palette();
  EXPECT_EQ(std::memcmp(stream.palette + 64 * 3, pal.data(), 576), 0);
  EXPECT_NE(stream.wind_channel, nullptr);
  EXPECT_NE(SndFind("HURT7"), nullptr);
  // The models in their entries; the actors wear them.
  const char* names[] = {"VEXO", "BONES", "PROFSHIP", "SWH150"};
  for (int k = 0; k < 4; ++k) {
    const AlienType& t = enemy_table.entries[size_t(1 + k)];
    EXPECT_STREQ(t.name, names[k]);
    EXPECT_NE(t.parts, nullptr) << names[k];
  }
  // Each wears its own clone of the model, which its animation moves.
  ASSERT_NE(stream.hero->type, nullptr);
  EXPECT_NE(stream.hero->type, &enemy_table.entries[1]);
  EXPECT_STREQ(stream.hero->type->name, "VEXO");
  ASSERT_NE(stream.bonus->type, nullptr);
  EXPECT_NE(stream.bonus->type, &enemy_table.entries[4]);
  EXPECT_STREQ(stream.bonus->type->name, "SWH150");
}

TEST_F(StreamRun, TheLastLevelBringsTheLeaderInsteadOfTheBonus) {
  shell.level_number = 4;
  load();
  EXPECT_EQ(stream.last_stream, 1);
  EXPECT_EQ(stream.bonus, nullptr);
  ASSERT_NE(stream.leader, nullptr);
  EXPECT_EQ(stream_actor(stream.leader).position, 5.0f);
  EXPECT_STREQ(enemy_table.entries[4].name, "GUNTA");
  ASSERT_NE(stream.leader->type, nullptr);
  EXPECT_STREQ(stream.leader->type->name, "GUNTA");
  EXPECT_EQ(stream.leader->anim, stream.anim_prize);
}

TEST_F(StreamRun, FreeingGivesEverythingBack) {
  const u64 blocks_before = mem_heap.stats.current_allocs;
  load();
  for (int i = 0; i < 40; ++i) frame();
  stream_free();
  EXPECT_EQ(mem_heap.stats.current_allocs, blocks_before);
  EXPECT_EQ(mem_pool.level_top, mem_pool.level_base);
  EXPECT_EQ(bank.payload, nullptr);
  EXPECT_EQ(BlendTables, nullptr);
  EXPECT_EQ(SndFind("WIND"), nullptr);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(enemy_table.entries[size_t(k)].parts, nullptr);
  int free_records = 0;
  for (Alien* a = alien_pool.free_list; a; a = a->next) ++free_records;
  EXPECT_EQ(free_records, ALIEN_POOL_SIZE);
  // And it loads again from the same start.
  game_srand(12345);
  load();
  EXPECT_EQ(stream.end, 31);
  EXPECT_EQ(hero_position(), 0.75f);
}

TEST_F(StreamRun, TheCurrentCarriesTheHeroSixSegmentsASecond) {
  DrawFrameFlag = 1;
  load();
  for (int i = 0; i < 31; ++i) ASSERT_EQ(frame(), 0);
  EXPECT_NEAR(hero_position(), 0.75f + 31.0f * 6.0f / 30.0f, 1e-3f);
  EXPECT_EQ(stream.first, 6);
  EXPECT_EQ(stream.end, 37);
  EXPECT_EQ(stream.frame_counter, 31);
  EXPECT_EQ(stream_actor(stream.hero).slot, 6);
  // The hero stays inside the tube and the camera behind him looks ahead.
  f32 axis[3];
  stream_axis_point(hero_position(), axis);
  f32 d = 0.0f;
  for (int i = 0; i < 3; ++i) d += (stream.hero->pos[i] - axis[i]) * (stream.hero->pos[i] - axis[i]);
  EXPECT_LT(d, 20.0f * 20.0f);
  // The camera looks at the axis two segments ahead of him: it sits at the
  // view's centre.
  f32 target[3];
  stream_axis_point(hero_position() + 2.0f, target);
  Vertex v{};
  project_point(matrix_of(camera_block.camera_matrix), target, v);
  EXPECT_GT(v.z, 0.0f);
  EXPECT_NEAR(v.sx, 300.0f, 1.0f);
  EXPECT_NEAR(v.sy, 180.0f, 1.0f);
  // The hero is seen ahead of the eye.
  project_point(matrix_of(camera_block.camera_matrix), stream.hero->pos, v);
  EXPECT_GT(v.z, 0.0f);
}

TEST_F(StreamRun, TheViewFadesInFromWhiteOverASecond) {
  load();
  palettes.clear();
  frame();
  ASSERT_EQ(palettes.size(), 1u);
  const f32 fade = 1.0f / 30.0f;
  const u8 c = stream.palette[100 * 3];
  EXPECT_EQ(palettes[0][100 * 3], u8(i32(f32(c) * fade + (1.0f - fade) * 255.0f)));
  for (int i = 1; i < 30; ++i) frame();
  EXPECT_EQ(stream.fade, 1.0f);
  // Fully shown: the bank's colours, colours 0-63 black.
  const std::vector<u8>& shown = palettes.back();
  for (int i = 0; i < 64 * 3; ++i) EXPECT_EQ(shown[size_t(i)], 0) << i;
  EXPECT_EQ(std::memcmp(shown.data() + 64 * 3, stream.palette + 64 * 3, 576), 0);
  const size_t sent = palettes.size();
  frame();
  EXPECT_EQ(palettes.size(), sent);  // nothing more to send
}

// Pushes the hero well outside the tube; the next frame finds the wall.
void push_out() { stream_actor(stream.hero).offset[0] = 60.0f; }

TEST_F(StreamRun, AWallHitCostsHealthBySkillAndSlowsTheHero) {
  struct Case {
    i32 skill;
    i32 least, most;
  };
  for (const Case c : {Case{0, 2, 2}, Case{1, 2, 3}, Case{2, 4, 6}}) {
    config.Skill = c.skill;
    game_srand(12345);
    load();
    hero_play.health = 100;
    for (int i = 0; i < 30; ++i) frame();  // up to speed and fully shown
    hero_play.health = 100;
    push_out();
    frame();
    const i32 loss = 100 - hero_play.health;
    EXPECT_GE(loss, c.least) << c.skill;
    EXPECT_LE(loss, c.most) << c.skill;
    EXPECT_NEAR(stream.hero->speed, 5.4f, 1e-4f) << c.skill;
    EXPECT_LT(stream_actor(stream.hero).offset[0], 60.0f) << c.skill;
    EXPECT_GT(stream.hero->heading, 90.0f) << c.skill;  // turned back towards the inside
    stream_free();
  }
}

TEST_F(StreamRun, HitsSlowTheHeroNoLowerThanFourAndAHalf) {
  load();
  for (int i = 0; i < 10; ++i) {
    hero_play.health = 100;
    push_out();
    frame();
  }
  EXPECT_EQ(stream.hero->speed, 4.5f);
}

TEST_F(StreamRun, HealthStopsAtOneAndTheDogRescuesTheHero) {
  config.Skill = 2;
  load();
  hero_play.health = 3;
  push_out();
  frame();
  EXPECT_EQ(hero_play.health, 1);
  EXPECT_EQ(stream.end_flag, 0u);
  frame();
  ASSERT_NE(stream.dog, nullptr);
  EXPECT_EQ(stream.rescue, 1);
  EXPECT_EQ(stream.hero->flags[0] & AF0_ANIM_LOOP, 0);
  // Out of control now: more pushes cost nothing.
  push_out();
  frame();
  EXPECT_EQ(hero_play.health, 1);
  // The rescue runs to frame 80 at 30 a second from -2, then a second's fade.
  const int n = frames_to_end(400);
  EXPECT_GT(n, 100);
  EXPECT_LT(n, 125);
  EXPECT_EQ(stream.end_flag, 1u);
  // Levels 0-3 end in white.
  for (u8 v : palettes.back()) ASSERT_EQ(v, 255);
}

TEST_F(StreamRun, HealthOfOneOnEntryStartsTheRescueAtOnce) {
  hero_play.health = 1;
  load();
  frame();
  EXPECT_NE(stream.dog, nullptr);
  EXPECT_EQ(stream.rescue, 1);
}

TEST_F(StreamRun, DeathOnTheLastLevelFadesThroughRedToBlack) {
  shell.level_number = 4;
  config.Skill = 2;
  load();
  for (int i = 0; i < 30; ++i) frame();
  hero_play.health = 2;
  push_out();
  frame();
  EXPECT_EQ(hero_play.health, 0);
  EXPECT_EQ(stream.end_flag, 1u);
  EXPECT_EQ(stream.dog, nullptr);
  // The first second reddens the view: red up, green and blue as they are.
  frame();
  const std::vector<u8>& red = palettes.back();
  const int i = 100 * 3;
  EXPECT_GT(red[i], stream.palette[i]);
  EXPECT_EQ(red[i + 1], stream.palette[i + 1]);
  const int n = frames_to_end(200);
  EXPECT_GE(n, 57);
  EXPECT_LE(n, 61);
  for (u8 v : palettes.back()) ASSERT_EQ(v, 0);
}

TEST_F(StreamRun, TheLastLevelEndsWhereItsTubeEnds) {
  shell.level_number = 4;
  DrawFrameFlag = 0;
  load();
  hero_play.health = 30000;
  const int n = frames_to_end(2000);
  ASSERT_GT(n, 0);
  EXPECT_EQ(stream.end, STREAM_LAST_SEGMENT + 1);
  EXPECT_GT(stream.first, STREAM_RESCUE_SEGMENT);
  EXPECT_NE(stream.planet, nullptr);
  EXPECT_EQ(stream.dog, nullptr);
  for (u8 v : palettes.back()) ASSERT_EQ(v, 0);
}

TEST_F(StreamRun, TheBonusRestoresHealthTo150) {
  load();
  hero_play.health = 40;
  ASSERT_NE(stream.bonus, nullptr);
  // Out of reach it only travels on.
  frame();
  EXPECT_NE(stream.bonus, nullptr);
  EXPECT_EQ(hero_play.health, 40);
  // Within reach it is taken.
  Alien* bonus = stream.bonus;
  stream_actor_rehome(bonus, 1);
  stream_actor(bonus).position = hero_position() + 0.2f;
  frame();
  EXPECT_EQ(stream.bonus, nullptr);
  EXPECT_EQ(hero_play.health, 150);
}

TEST_F(StreamRun, BrokenDataTakesTheFatalPath) {
  struct Case {
    const char* name;
    mkdata::Bytes bytes;
    const char* message;
  };
  const Case cases[] = {
      {"BG", {}, "Error finding BG"},
      {"PAL", mkdata::Bytes(100, 7), "Error in data in"},
      {"BG", mkdata::Bytes{10, 0, 10, 0, 1, 2, 3}, "Error in data in"},
      {"LIGHT", {}, "Error finding LIGHT"},
      {"LIGHT", mkdata::bank_image_item(32, 32, mkdata::Bytes(32 * 32, 5)), "Error in data in"},
      {"VEXO", mkdata::Bytes{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}, "Error in data in"},
      {"GUNTA", {1, 2}, "Error in data in"},
      {"FL_WAVE", {}, "Error finding FL_WAVE"},
      {"BONESANIM", {1, 2}, "Error in data in"},
  };
  for (const Case& c : cases) {
    shell.level_number = std::string(c.name) == "GUNTA" ? 4 : 1;
    write_bank_with(c.name, c.bytes);
    EXPECT_EXIT(stream_load(), ::testing::ExitedWithCode(999 & 0xFF), c.message) << c.name;
  }
  ASSERT_TRUE(dir_.write("STREAM/STREAM.BNI", mkdata::Bytes{1, 2}));
  EXPECT_EXIT(stream_load(), ::testing::ExitedWithCode(999 & 0xFF), "") << "short bank";
}

}  // namespace
}  // namespace stream_test

namespace stream_test {
namespace {

// A light is a 64 x 64 picture, whatever size its entry gives.
TEST_F(StreamRun, LightsAreSixtyFourPixelsSquare) {
  write_bank_with("LIGHT", mkdata::bank_image_item(128, 128, mkdata::Bytes(128 * 128, 5)));
  load();
  EXPECT_EQ(stream.light_image.width, 64);
  EXPECT_EQ(stream.light_image.height, 64);
  EXPECT_EQ(stream.light_image.pixel_count, 64 * 64);
}

// The message line runs on frames that are not drawn as on those that are.
TEST_F(StreamRun, MessagesMoveOnInFramesThatAreNotDrawn) {
  language_load({{"STR_T1", "Ride the stream"}});
  load();
  ASSERT_EQ(message_add("STR_T1", 0, 2.0f), 1);
  DrawFrameFlag = 1;
  frame();  // the message is taken up
  ASSERT_FLOAT_EQ(message_queue.time_left, 2.0f);
  DrawFrameFlag = 0;
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_NEAR(message_queue.time_left, 2.0f - 3.0f / 30.0f, 1e-5f);
  DrawFrameFlag = 1;
}

// With the stereo view on each frame is drawn for both eyes: the camera is
// left on the right eye, a quarter unit right of the one-eyed camera, the
// backdrop is moved by the eye's shift, and the HUD and the message line
// move on once a frame.
TEST_F(StreamRun, TheStereoViewDrawsBothEyesAndStepsTheFrameOnce) {
  DrawFrameFlag = 1;
  language_load({{"STR_T1", "Ride the stream"}});
  auto run = [this] {
    game_srand(12345);
    load();
    message_add("STR_T1", 1, 3.0f);
    for (int i = 0; i < 3; ++i) frame();
    CameraBlock c = camera_block;
    stream_free();
    return c;
  };
  const CameraBlock mono = run();
  stereo.view = 1;
  game_srand(12345);
  load();
  EXPECT_EQ(camera_follow.eye_spacing, 12.0f);
  const i32 blink = hud.blink;
  message_add("STR_T1", 1, 3.0f);
  for (int i = 0; i < 3; ++i) frame();
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(camera_block.position[k], mono.position[k] + 0.25f * mono.listener_matrix[k], 1e-3f) << k;
  EXPECT_EQ(hud.blink, (blink + 3) & 31);
  EXPECT_NEAR(message_queue.zoom, 2.0f / 30.0f, 1e-5f) << "taken up, then two steps";
  EXPECT_EQ(stereo.eye, 0);
  // The right eye's backdrop: the one-eyed picture moved 12 columns on.
  stereo.eye = 0;
  stream_draw_backdrop();
  const std::vector<u8> plain(ScreenBuffer, ScreenBuffer + SCREEN_PITCH);
  stereo.eye = 1;
  camera_follow.eye_screen_shift = 12;
  stream_draw_backdrop();
  for (int x = 0; x < 600; ++x) ASSERT_EQ(ScreenBuffer[x], plain[size_t((x + 12) % 600)]) << x;
  stereo = StereoState{};
}

// The view of the backdrop alone, then with the tube and its actors.
TEST_F(StreamRun, TheTubeCoversTheBackdropAndTheHeroShowsInIt) {
  DrawFrameFlag = 1;
  load();
  for (int i = 0; i < 10; ++i) frame();
  const size_t bytes = size_t(SCREEN_PITCH) * 360;
  stream_draw_backdrop();
  const std::vector<u8> sky(ScreenBuffer, ScreenBuffer + bytes);
  stream_draw_tube();
  const std::vector<u8> tube(ScreenBuffer, ScreenBuffer + bytes);
  size_t covered = 0;
  for (size_t i = 0; i < bytes; ++i) covered += sky[i] != tube[i];
  EXPECT_GT(covered, bytes / 2);
  // Without his model the hero leaves a hole in the picture.
  AlienType* type = stream.hero->type;
  stream.hero->type = nullptr;
  stream_draw_backdrop();
  stream_draw_tube();
  stream.hero->type = type;
  size_t hero = 0;
  for (size_t i = 0; i < bytes; ++i) hero += ScreenBuffer[i] != tube[i];
  EXPECT_GT(hero, 100u);
}

}  // namespace
}  // namespace stream_test
