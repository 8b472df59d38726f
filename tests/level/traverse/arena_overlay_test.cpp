// The overlay entry of a main arena: its parts found and checked, and the
// arena read from it once it has streamed in: geometry, bounds, materials
// and its own colours.
#include "level/traverse/arena_overlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "level/traverse/arena.h"
#include "level/traverse/arena_switch.h"
#include "level/hero/hero.h"
#include "mkdata/arena_writer.h"
#include "mkdata/sample_materials.h"
#include "mkdata/sound_writer.h"
#include "platform/sound.h"
#include "platform/voice.h"
#include "platform/window.h"
#include "shell/files/config_record.h"
#include "support/headless_fixture.h"
#include "support/sound_window.h"
#include "platform/palette.h"
#include "render/blend_table.h"
#include "render/colour_tree.h"
#include "render/overlay.h"
#include "render/palette_fx.h"
#include "shell/bytes.h"
#include "shell/data_fixture.h"
#include "shell/run/error_log.h"
#include "support/temp_dir.h"

namespace {

constexpr int EXIT_BAD_DATA = 999 & 0xFF;

// A floor of two triangles over x, y 0..8 at z 1, naming one material.
mkdata::ArenaGeometry floor_geometry() {
  mkdata::ArenaGeometry g;
  g.material_names = {"OWNTEX"};
  mkdata::BlockNode n;
  n.c = 1, n.d = -1, n.front_count = 2;
  g.nodes = {n};
  mkdata::BlockFace a, b;
  a.vertex[0] = 0, a.vertex[1] = 1, a.vertex[2] = 2;
  b.vertex[0] = 0, b.vertex[1] = 2, b.vertex[2] = 3;
  g.faces = {a, b};
  g.vertices = {{0, 0, 1}, {8, 0, 1}, {8, 8, 1}, {0, 8, 1}};
  return g;
}

const std::vector<mkdata::MaterialEntry> OWN = {mkdata::plain_material("OWNTEX", 99)};

// An entry with the given colour bytes and a sound section of two named
// entries and two sound records.
mkdata::Bytes entry(const mkdata::Bytes& colours) {
  mkdata::Bytes p = mkdata::arena_overlay_payload("ROOM1", OWN, colours, mkdata::arena_block_bytes(floor_geometry()));
  p.resize(p.size() - 12);  // the writer's empty sound section
  ByteWriter s;
  s.u32_(1), s.u32_(1), s.u32_(2);
  s.name("ANIM", 8), s.u32_(0);
  s.name("MODEL", 8), s.u32_(0);
  for (const char* n : {"HUM", "BUZZ"}) {
    s.name(n, 12), s.u16_(0), s.u16_(100), s.u32_(0), s.u32_(0);
  }
  p.insert(p.end(), s.out.begin(), s.out.end());
  return p;
}

TEST(ArenaOverlayEntry, FindsTheMaterialsColoursBlockAndSounds) {
  mkdata::Bytes p = entry({1, 2, 3, 4, 5, 6});
  ArenaOverlayEntry e;
  arena_overlay_entry(p, 2, "ROOM1", e);
  EXPECT_EQ(e.materials.data(), p.data() + 16);
  EXPECT_EQ(e.materials.size(), p.size() - 16);
  ASSERT_NE(e.colours, nullptr);
  EXPECT_EQ(e.colours, p.data() + get_u32le(p.data() + 4));
  EXPECT_EQ(e.colours[5], 6);
  EXPECT_EQ(e.block.data(), p.data() + get_u32le(p.data() + 8));
  EXPECT_EQ(e.sound_section.data(), p.data() + get_u32le(p.data()) + 4);
  EXPECT_EQ(e.named_count, 2u);
  EXPECT_EQ(e.sound_count, 2u);
  ASSERT_EQ(e.sound_records.size(), 48u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.sound_records.data()) + 24), "BUZZ");
  // Without arena colours the entry has none.
  arena_overlay_entry(p, 0, "ROOM1", e);
  EXPECT_EQ(e.colours, nullptr);
}

TEST(ArenaOverlayEntry, BrokenEntriesStopWithErrorInData) {
  struct Case {
    const char* what;
    std::function<void(mkdata::Bytes&)> spoil;
    i32 colours;
  };
  const Case cases[] = {
      {"shorter than its header", [](mkdata::Bytes& p) { p.resize(12); }, 0},
      {"colours beyond the end", [](mkdata::Bytes& p) { put_u32le(p.data() + 4, u32(p.size()) - 5); }, 2},
      {"more colours than it holds", [](mkdata::Bytes& p) { put_u32le(p.data() + 4, u32(p.size()) - 12); }, 5},
      {"block beyond the end", [](mkdata::Bytes& p) { put_u32le(p.data() + 8, u32(p.size()) + 1); }, 0},
      {"sound section beyond the end", [](mkdata::Bytes& p) { put_u32le(p.data(), 0xFFFFFFFFu); }, 0},
      {"sound section cut", [](mkdata::Bytes& p) { put_u32le(p.data(), u32(p.size()) - 14); }, 0},
      {"lying named count",
       [](mkdata::Bytes& p) { put_u32le(p.data() + get_u32le(p.data()) + 4, 0xFFFFFFF0u); },
       0},
      {"lying sound count", [](mkdata::Bytes& p) { put_u32le(p.data() + get_u32le(p.data()) + 12, 3); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mkdata::Bytes p = entry({1, 2, 3, 4, 5, 6});
    c.spoil(p);
    ArenaOverlayEntry e;
    EXPECT_EXIT(arena_overlay_entry(p, c.colours, "ROOM1", e), testing::ExitedWithCode(EXIT_BAD_DATA),
                "Error in data in ROOM1");
  }
}

class ArenaOverlayParse : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    shell.development_mode = 1;
    error_log_reset();
    colour_tree_init();
    palette_shadow = PaletteShadow{};
    std::memset(static_cast<void*>(&room_), 0, sizeof room_);
    std::strcpy(room_.name, "ROOM1");
    room_.flags = ARENA_MAIN;
    hero_damp = HeroDamp{};
    hero_damp.current_arena = &room_;
    arena_stream.overlay_arena = &room_;
    level_data = LevelData{};
    level_data.arena_colour_count = 2;
    level_data.start.blend[0] = {0, 0, 255, 256 - 256};  // weight 0: the table is the identity
    level_data.start.blend[1] = {0, 0, 255, 255};         // nearly pure red
    BlendTables = tables_;
    BlendTableCount = 4;
    std::memset(tables_, 0xEE, sizeof tables_);
    const mkdata::Bytes file = mkdata::overlay_file("LEVEL7O.MTO", {{"ROOM1", entry({10, 20, 30, 200, 0, 0})}});
    ASSERT_TRUE(data_.write("LEVEL7O.MTO", file));
    // The level's own list, searched first.
    std::strcpy(level_list_[0].name, "LEVELTEX");
    materials.main_list = level_list_;
    materials.main_count = 1;
    overlay_open("LEVEL7O.MTO", "TLEVEL.mto");
    overlay_size_buffer();
  }
  void TearDown() override {
    arena_block_free(room_.block);
    if (room_.materials) MemFree(room_.materials);
    if (room_.delta_anims) MemFree(room_.delta_anims);
    overlay_materials_free();
    materials = MaterialState{};
    overlay_close();
    arena_stream = ArenaStreamState{};
    hero_damp = HeroDamp{};
    BlendTables = nullptr;
    BlendTableCount = 0;
    colour_tree_forget();
    shell.development_mode = 0;
    DataFixture::TearDown();
  }
  // Streams the entry in, as the overlay step does, with its materials.
  void stream(const char* name) {
    overlay_select(name);
    while (overlay_stream()) {
    }
    const std::span<u8> p = overlay_payload();
    if (!p.empty()) build_overlay_materials(p.subspan(16, get_u32le(p.data() + 4) - 16), pool_level_alloc);
  }
  Arena room_{};
  u8 tables_[4 * 256];
  Material level_list_[1]{};
};

TEST_F(ArenaOverlayParse, ReadsTheArenaOnceItsEntryIsIn) {
  stream("ROOM1");
  arena_overlay_parse();
  ASSERT_NE(room_.block.vertices, nullptr);
  EXPECT_EQ(room_.block.face_count, 2);
  // Bounds of the vertices, and the script actor at their centre.
  EXPECT_EQ(room_.bounds[0], 0.0f);
  EXPECT_EQ(room_.bounds[4], 8.0f);
  EXPECT_EQ(room_.bounds[5], 1.0f);
  EXPECT_EQ(room_.script_alien.pos[0], 4.0f);
  EXPECT_EQ(room_.script_alien.pos[2], 1.0f);
  // The block's material is the entry's own.
  ASSERT_NE(room_.materials, nullptr);
  ASSERT_NE(room_.materials[0], nullptr);
  EXPECT_STREQ(room_.materials[0]->name, "OWNTEX");
  // The arena's colours go in from entry 64 and are marked to be sent.
  EXPECT_EQ(system_palette[64 * 3 + 1], 20);
  EXPECT_EQ(system_palette[65 * 3], 200);
  EXPECT_EQ(palette_shadow.entries[64][2], 10);
  EXPECT_EQ(palette_shadow.pending_start, 64);
  EXPECT_EQ(palette_shadow.pending_count, 2);
  // The level blend tables are built again over the new palette.
  EXPECT_EQ(tables_[64], 64);
  EXPECT_EQ(tables_[256 + 64], 65);  // red over the dim red: the new pure red

  // Once read, the geometry is not read again.
  const Vec3* vertices = room_.block.vertices;
  arena_overlay_parse();
  EXPECT_EQ(room_.block.vertices, vertices);
}

// The arena's textures that carry delta frames are the delta animations
// its scripts advance by name; plain colours and still textures are not,
// and looking the materials up again lists them once.
TEST_F(ArenaOverlayParse, TheArenasTexturesWithFramesAreItsDeltaAnimations) {
  mkdata::ArenaGeometry g = floor_geometry();
  g.material_names = {"OWNTEX", "WAVY", "LEVELTEX"};
  const std::vector<mkdata::MaterialEntry> own = {OWN[0], mkdata::wave_material("WAVY", 8, {64, 8}, 2)};
  overlay_close();
  const mkdata::Bytes payload = mkdata::arena_overlay_payload("ROOM1", own, {1, 2, 3, 4, 5, 6}, mkdata::arena_block_bytes(g));
  ASSERT_TRUE(data_.write("LEVEL7W.MTO", mkdata::overlay_file("LEVEL7W.MTO", {{"ROOM1", payload}})));
  overlay_open("LEVEL7W.MTO", "TLEVEL.mto");
  overlay_size_buffer();
  stream("ROOM1");
  arena_overlay_parse();
  ASSERT_EQ(room_.delta_anim_count, 1);
  EXPECT_STREQ(room_.delta_anims[0]->name, "WAVY");
  arena_resolve_materials(room_);
  EXPECT_EQ(room_.delta_anim_count, 1);
}

TEST_F(ArenaOverlayParse, AnArenaWithoutItsEntryStaysWithoutGeometry) {
  stream("HALL1");
  EXPECT_NE(error_log_count(), 0u);
  arena_overlay_parse();
  EXPECT_EQ(room_.block.vertices, nullptr);
  EXPECT_EQ(room_.bounds[3], 0.0f);
  // Without an overlay arena there is nothing to read.
  arena_stream.overlay_arena = nullptr;
  arena_overlay_parse();
  EXPECT_EQ(room_.block.vertices, nullptr);
}

// An entry whose sound section holds `count` short sounds.
mkdata::Bytes entry_with_sounds(u32 count, std::vector<mkdata::Bytes>& waves) {
  mkdata::Bytes p = mkdata::arena_overlay_payload("ROOM1", OWN, {}, mkdata::arena_block_bytes(floor_geometry()));
  p.resize(p.size() - 12);
  ByteWriter s;
  s.u32_(0), s.u32_(0), s.u32_(count);
  u32 data = 12 + count * 24;
  waves.clear();
  for (u32 i = 0; i < count; ++i) {
    waves.push_back(mkdata::wave_image({}, mkdata::pcm16_bytes(std::vector<i16>(32, i16(100 + i)))));
    s.name("AMB" + std::to_string(i), 12), s.u16_(0), s.u16_(100), s.u32_(data), s.u32_(u32(waves.back().size()));
    data += u32(waves.back().size());
  }
  for (const mkdata::Bytes& w : waves) s.bytes(w);
  p.insert(p.end(), s.out.begin(), s.out.end());
  return p;
}

class OverlaySounds : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_headless();
    shell_state_clear();
    shell.development_mode = 1;
    error_log_reset();
    config = config_defaults;
    sound_window_open();
    arena_stream = ArenaStreamState{};
  }
  void TearDown() override {
    arena_overlay_sounds_free();
    SndShutdown();
    SoundRelease();
    shell.development_mode = 0;
    config = config_defaults;
  }
  TempDir dir_{true};
  std::vector<mkdata::Bytes> waves_;
};

TEST_F(OverlaySounds, AnEntryOfUpToSixteenSoundsLoadsThemAndMoreLoadNone) {
  mkdata::Bytes p = entry_with_sounds(16, waves_);
  ArenaOverlayEntry e;
  arena_overlay_entry(p, 0, "ROOM1", e);
  EXPECT_TRUE(arena_overlay_sounds_load(e));
  for (SndSample* s : arena_stream.overlay_sounds) EXPECT_NE(s, nullptr);
  EXPECT_EQ(arena_stream.overlay_sounds[15], SndFind("AMB15"));
  arena_overlay_sounds_free();
  for (SndSample* s : arena_stream.overlay_sounds) EXPECT_EQ(s, nullptr);
  EXPECT_EQ(SndFind("AMB0"), nullptr);

  mkdata::Bytes q = entry_with_sounds(17, waves_);
  arena_overlay_entry(q, 0, "ROOM1", e);
  EXPECT_FALSE(arena_overlay_sounds_load(e));
  EXPECT_EQ(arena_stream.overlay_sounds[0], nullptr);
  EXPECT_EQ(SndFind("AMB0"), nullptr);
  std::ifstream f("debug.err");
  std::string line;
  std::getline(f, line);
  EXPECT_EQ(line, "Too many overlay sounds");
}

}  // namespace
