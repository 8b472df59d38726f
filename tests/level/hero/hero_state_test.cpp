// The hero's records: reset values, leaving the sniper view, and the PLAY
// and DAMP packets byte for byte (pointers as offsets and serials, refused
// packets leaving the records alone).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "level/saves/hero_save.h"
#include "level/hero/sniper.h"
#include "platform/sound.h"
#include "shell/bytes.h"
#include "shell/saves/save_file.h"
#include "support/temp_dir.h"

namespace {

// The packets are packed, so a field can start at any byte, such as the float at 199. These
// helpers read little-endian values from raw offsets instead of casting the buffer to a struct.
i32 at_i32(const u8* b, size_t offset) { return get_i32le(b + offset); }
f32 at_f32(const u8* b, size_t offset) { return get_f32le(b + offset); }
// The offset of the first byte that differs, -1 when none does.
int first_difference(const u8* a, const u8* b, size_t n) {
  // Returning the index rather than a bool makes a failed comparison with -1 print the offset of
  // the field that went wrong.
  for (size_t k = 0; k < n; ++k)
    if (a[k] != b[k]) return int(k);
  return -1;
}

TEST(HeroState, ResetValues) {
  // Two fields are made non-zero first, so the zeros checked below come from the reset and not
  // from the program's start.
  hero_damp.pos = {1, 2, 3};
  hero_damp.state = DAMP_RUN;
  hero_damp_reset();
  const HeroDamp& d = hero_damp;
  EXPECT_EQ(d.pos.x, 0.0f);
  EXPECT_EQ(d.state, 0);
  EXPECT_EQ(d.aliens_on, 1);
  EXPECT_EQ(d.physics_on, 1);
  EXPECT_EQ(d.collide_on, 1);
  EXPECT_EQ(d.shot_frames, 999);
  EXPECT_EQ(d.view_x, 20);
  EXPECT_EQ(d.view_prev_x, 20);
  EXPECT_EQ(d.view_y, 60);
  EXPECT_EQ(d.view_prev_y, 60);
  EXPECT_EQ(d.sprite_dy, -101);
  EXPECT_EQ(d.cam_dist, 8.0f);
  EXPECT_EQ(d.cam_height, 4.5f);
  hero_play.health = 7;
  hero_play_reset();
  EXPECT_EQ(hero_play.health, 0);
  EXPECT_EQ(hero_play.burst_left, 3);
  EXPECT_EQ(hero_play.weapon_kind, 0);
}

TEST(HeroState, ResetLeavesTheSniperViewOnlyWhenItIsOn) {
  SndSetup(0);
  // hero_damp is global while this arena is a local, so the record is reset at the end of the
  // test, before the arena goes out of scope.
  Arena arena{};
  arena.rest_pitch = -12.0f;
  hero_damp_reset();
  hero_damp.current_arena = &arena;
  hero_damp.state = DAMP_SNIPER_IN;
  hero_damp.state_prio = PRIO_ACTION;
  hero_damp.speed_fwd = 3.0f;
  hero_damp.cam_dist = 1.0f;
  hero_damp.sniper_state = 3;
  camera_block.zoom = 9.0f;
  SniperView = 0;
  // The whole record is compared through its packet, so a change to an encoded field is caught
  // without naming it. The zoom lives in camera_block, outside the packet, and needs its own
  // check.
  u8 before[HERO_DAMP_SIZE], after[HERO_DAMP_SIZE];
  hero_damp_encode(hero_damp, before);
  hero_reset();
  hero_damp_encode(hero_damp, after);
  EXPECT_EQ(first_difference(before, after, HERO_DAMP_SIZE), -1) << "the view is off: nothing changes";
  EXPECT_EQ(camera_block.zoom, 9.0f);

  // The record still holds the values set up above, so the same call now has something to undo.
  // The camera pitch comes from the current arena's rest_pitch, which is why current_arena was
  // set.
  SniperView = 1;
  hero_reset();
  EXPECT_EQ(SniperView, 0);
  EXPECT_EQ(hero_damp.state, DAMP_STILL);
  EXPECT_EQ(hero_damp.state_prio, 0);
  EXPECT_EQ(hero_damp.speed_fwd, 0.0f);
  EXPECT_EQ(hero_damp.sniper_state, 0);
  EXPECT_EQ(hero_damp.cam_dist, 8.0f);
  EXPECT_EQ(camera_block.zoom, 2.4f);
  EXPECT_EQ(camera_block.pitch, -12.0f);
  hero_damp_reset();
}

HeroPlay sample_play() {
  HeroPlay p{};
  p.health = 87;
  p.inv_timer = 60;
  // Code, count and x position differ from slot to slot, so a wrong stride or a swapped slot shows
  // up in the packet. Slot 4, for example, holds code 5, count 14 and 32 + 48 * 4 = 224.
  for (int i = 0; i < HERO_ITEM_SLOTS; ++i) p.items[i] = {i + 1, 10 + i, 1.5f, 2.5f, 0.25f, -0.5f, 32 + 48 * i, 328, 0};
  p.item_count = 3;
  p.item_selected = 2;
  p.weapon_kind = 4;
  p.weapon_wanted = 5;
  p.burst_left = 3;
  p.weapon_cooldown = 0.75f;
  p.gatling_ammo = 400;
  for (int i = 0; i < HERO_AMMO_KINDS; ++i) p.ammo[i] = 100 + i;
  p.deaths = 2;
  p.strike_used = 1;
  p.level_result = 0xE0000004;
  return p;
}

TEST(HeroSave, PlayPacketIsPackedAtItsOffsets) {
  const HeroPlay p = sample_play();
  u8 b[HERO_PLAY_SIZE];
  hero_play_encode(p, b);
  EXPECT_EQ(at_i32(b, 0), 87);
  EXPECT_EQ(at_i32(b, 4), 60);
  // Items start at byte 8 and take 36 bytes each, nine fields of 4. Five slots end at 8 + 5 * 36 =
  // 188, where the item count follows.
  EXPECT_EQ(at_i32(b, 8), 1) << "first item's code";
  EXPECT_EQ(at_i32(b, 8 + 36 + 4), 11) << "second item's count";
  EXPECT_EQ(at_f32(b, 8 + 36 * 4 + 8), 1.5f);
  EXPECT_EQ(at_i32(b, 8 + 36 * 4 + 24), 32 + 48 * 4);
  EXPECT_EQ(at_i32(b, 188), 3);
  EXPECT_EQ(at_i32(b, 192), 2);
  // The two weapon kinds and the burst count take one byte each, 196 to 198, which pushes the
  // cooldown to 199 and leaves the fields after it unaligned as well.
  EXPECT_EQ(b[196], 4);
  EXPECT_EQ(b[197], 5);
  EXPECT_EQ(b[198], 3);
  EXPECT_EQ(at_f32(b, 199), 0.75f) << "unaligned";
  EXPECT_EQ(at_i32(b, 203), 400);
  EXPECT_EQ(at_i32(b, 207), 100);
  EXPECT_EQ(at_i32(b, 223), 104);
  EXPECT_EQ(at_i32(b, 227), 2);
  EXPECT_EQ(at_i32(b, 231), 1);
  EXPECT_EQ(get_u32le(b + 235), 0xE0000004u);

  // Encoding the decoded record again compares all the bytes at once, so a field that decode
  // dropped or misplaced shows up even if no line above checks it.
  HeroPlay back{};
  ASSERT_TRUE(hero_play_decode(b, back));
  u8 again[HERO_PLAY_SIZE];
  hero_play_encode(back, again);
  EXPECT_EQ(first_difference(b, again, HERO_PLAY_SIZE), -1);
}

TEST(HeroSave, PlayPacketOutOfRangeIsRefused) {
  // The byte flag selects how the value is written. The weapon kinds are single bytes, and a
  // 4-byte write there would also damage the fields behind them.
  struct Case {
    const char* what;
    size_t offset;
    i32 value;
    bool byte;
  };
  // Each case spoils one field of a valid packet. The sample holds three items, so the codes of
  // slots 0 and 1 are in use and must be valid; slots run from 0 to 4, so a selection of 5 is one
  // too far.
  const Case cases[] = {
      {"six items", 188, 6, false},        {"a negative item count", 188, -1, false},
      {"selection past the slots", 192, 5, false}, {"weapon kind 6", 196, 6, true},
      {"wanted weapon 200", 197, 200, true},      {"health above 150", 0, 151, false},
      {"an item held with code 0", 8 + 36, 0, false}, {"an item held with code 10", 8, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    u8 b[HERO_PLAY_SIZE];
    // The packet is encoded anew for each case, so the damage of one case cannot cause the refusal
    // of the next.
    hero_play_encode(sample_play(), b);
    if (c.byte) b[c.offset] = u8(c.value);
    else put_u32le(b + c.offset, u32(c.value));
    HeroPlay out{};
    // 55 differs from the sample's health of 87, so a decode that wrote into the record before
    // refusing the packet would be noticed.
    out.health = 55;
    EXPECT_FALSE(hero_play_decode(b, out));
    EXPECT_EQ(out.health, 55) << "untouched";
  }
}

// Three arenas and two aliens on the second one's chain, numbered as a save
// numbers them.
struct SavedWorld {
  std::array<Arena, 3> arenas{};
  Alien lift{}, craft{};
  SavedWorld() {
    // The table refers to the array inside this object, so the object must outlive any lookup of
    // an arena.
    arena_table = {arenas.data(), 3};
    arenas[1].alien_chain = &lift;
    lift.next = &craft;
    // Serials run arena by arena, the script alien before the aliens on the chain: 1 for the first
    // arena, 2, 3 and 4 for the second, 5 for the third.
    arenas[0].script_alien.save_serial = 1;
    arenas[1].script_alien.save_serial = 2;
    lift.save_serial = 3;
    craft.save_serial = 4;
    arenas[2].script_alien.save_serial = 5;
  }
  // Clears the global table so that it does not point into a destroyed array in the next test.
  ~SavedWorld() { arena_table = ArenaTable{}; }
};

// Resets the global hero_damp as a side effect and returns a changed copy of it. The copy points
// into w, which must live as long as the record is used.
HeroDamp sample_damp(SavedWorld& w) {
  hero_damp_reset();
  HeroDamp d = hero_damp;
  d.pos = {10, 20, 30};
  d.heading = 135.0f;
  d.current_arena = &w.arenas[2];
  d.neighbour_arena = nullptr;
  d.platform_alien = &w.lift;
  d.control_alien = &w.craft;
  d.control_mode = CONTROL_WORD_XD;
  d.state = DAMP_CHUTE;
  d.state_prio = PRIO_AIR;
  d.vz = -8.0f;
  d.script_vars[2] = 6.5f;
  d.floor_face = &hero_default_floor;
  d.surface = nullptr;
  d.teleport_arena = HERO_TELEPORT_LEVEL_END;
  d.ambient_volume = 20000;
  // The level block and the arena slot get non-null pointers, and the ambient volume a non-zero
  // value, so that the zeros expected in the packet prove these runtime words are left out.
  d.level_block = &w;
  d.arena_slots[3] = &w;
  d.kills = 9;
  d.death_timer = 17;
  d.teleport_heading = 45.0f;
  return d;
}

TEST(HeroSave, DampPacketTurnsPointersIntoOffsetsAndSerials) {
  SavedWorld w;
  const HeroDamp d = sample_damp(w);
  // The sniper view is a global and not a field of the record, yet encode writes it at 160. It is
  // cleared again after the call so that decode has to bring it back.
  SniperView = 1;
  u8 b[HERO_DAMP_SIZE];
  hero_damp_encode(d, b);
  SniperView = 0;
  EXPECT_EQ(at_f32(b, 0), 10.0f);
  EXPECT_EQ(at_f32(b, 48), 135.0f);
  // An arena pointer is stored as its index times 1126, so arenas[2] gives 2252. No arena is
  // stored as -1 and the level end request as -2.
  EXPECT_EQ(at_i32(b, 76), 2 * 1126) << "current arena";
  EXPECT_EQ(at_i32(b, 100), 3) << "platform alien";
  EXPECT_EQ(at_i32(b, 108), 1);
  EXPECT_EQ(at_i32(b, 160), 1) << "sniper view";
  EXPECT_EQ(at_i32(b, 168), -1) << "no neighbour";
  EXPECT_EQ(at_i32(b, 176), DAMP_CHUTE);
  EXPECT_EQ(at_i32(b, 272), 999);
  EXPECT_EQ(at_i32(b, 312), -101);
  EXPECT_EQ(at_f32(b, 404), 6.5f) << "third global variable";
  EXPECT_EQ(at_f32(b, 440), 8.0f);
  EXPECT_EQ(at_i32(b, 592), 1) << "floor face set";
  EXPECT_EQ(at_i32(b, 596), 0) << "no surface";
  EXPECT_EQ(at_i32(b, 624), 4) << "control alien";
  EXPECT_EQ(get_u32le(b + 628), CONTROL_WORD_XD);
  EXPECT_EQ(at_i32(b, 660), 9);
  EXPECT_EQ(at_i32(b, 700), 17);
  EXPECT_EQ(at_i32(b, 704), -2) << "level end requested";
  EXPECT_EQ(at_f32(b, 720), 45.0f);
  for (size_t k = 276; k < 296; ++k) EXPECT_EQ(b[k], 0) << "ambient sound word at " << k;
  for (size_t k = 464; k < 532; ++k) EXPECT_EQ(b[k], 0) << "level data word at " << k;
  EXPECT_EQ(at_i32(b, 684), 0);

  // A fresh level's record: its own runtime words survive the load.
  hero_damp_reset();
  HeroDamp loaded = hero_damp;
  loaded.ambient_volume = 123;
  loaded.arena_slots[0] = &w.arenas[0];
  HeroDampLinks links{};
  // Loading takes two steps: decode checks the packet and fills the record and links, then
  // hero_damp_link completes the record from links. The pointers are checked after both.
  ASSERT_TRUE(hero_damp_decode(b, loaded, links));
  hero_damp_link(loaded, links);
  EXPECT_EQ(SniperView, 1);
  EXPECT_EQ(loaded.current_arena, &w.arenas[2]);
  EXPECT_EQ(loaded.neighbour_arena, nullptr);
  EXPECT_EQ(loaded.platform_alien, &w.lift);
  EXPECT_EQ(loaded.control_alien, &w.craft);
  EXPECT_EQ(loaded.aim_alien, nullptr);
  EXPECT_EQ(loaded.teleport_arena, HERO_TELEPORT_LEVEL_END);
  EXPECT_EQ(loaded.floor_face, &hero_default_floor);
  EXPECT_EQ(loaded.surface, nullptr);
  EXPECT_EQ(loaded.ambient_volume, 123);
  EXPECT_EQ(loaded.arena_slots[0], &w.arenas[0]);
  EXPECT_EQ(loaded.pos.z, 30.0f);
  EXPECT_EQ(loaded.state_prio, PRIO_AIR);
  // Encoding the linked record must give the same bytes, which shows that the restored pointers
  // turn back into the offsets and serials they came from.
  u8 again[HERO_DAMP_SIZE];
  hero_damp_encode(loaded, again);
  EXPECT_EQ(first_difference(b, again, HERO_DAMP_SIZE), -1);
  SniperView = 0;
}

TEST(HeroSave, DampPacketOutOfRangeIsRefused) {
  SavedWorld w;
  struct Case {
    const char* what;
    size_t offset;
    u32 value;
  };
  // A quiet NaN in IEEE single precision. It is written at offset 4, the y of the position.
  const u32 nan_bits = 0x7FC00000;
  const Case cases[] = {
      {"an unknown state", 176, 555},          {"an unknown animation state", 180, 802},
      {"a negative frame", 184, u32(-3)},       {"priority 11", 192, 11},
      {"an unknown ride mode", 628, 0x30000},   {"an unknown event view", 672, 54},
      {"a position that is not a number", 4, nan_bits}, {"hanging state 3", 128, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    u8 b[HERO_DAMP_SIZE];
    hero_damp_encode(sample_damp(w), b);
    put_u32le(b + c.offset, c.value);
    HeroDamp out{};
    out.kills = 77;
    HeroDampLinks links{};
    EXPECT_FALSE(hero_damp_decode(b, out, links));
    EXPECT_EQ(out.kills, 77) << "untouched";
  }
  // Offsets that name no arena of the table load as none; the hero's own
  // arena must be there.
  u8 b[HERO_DAMP_SIZE];
  hero_damp_encode(sample_damp(w), b);
  // 1125 is not a multiple of 1126, and 3 * 1126 is one past the last of the three arenas. Both
  // are accepted and give null.
  put_u32le(b + 168, 1125);
  put_u32le(b + 356, 3 * 1126);
  HeroDamp out{};
  HeroDampLinks links{};
  ASSERT_TRUE(hero_damp_decode(b, out, links));
  EXPECT_EQ(out.neighbour_arena, nullptr);
  EXPECT_EQ(out.unload_arena[0], nullptr);
  // The same kind of offset is refused for the hero's own arena, and so are the markers for no
  // arena and for the level end.
  for (const i32 current : {3 * 1126, -1, -2}) {
    put_u32le(b + 76, u32(current));
    EXPECT_FALSE(hero_damp_decode(b, out, links)) << current;
  }
  // The current arena is made valid again, so the refusal can come only from the -2 in the
  // neighbour's field.
  put_u32le(b + 76, 0);
  put_u32le(b + 168, u32(-2));
  EXPECT_FALSE(hero_damp_decode(b, out, links)) << "only the teleport may end the level";
}

TEST(HeroSave, PacketsGoThroughTheSaveFile) {
  TempDir dir{true};
  SavedWorld w;
  hero_play = sample_play();
  hero_damp = sample_damp(w);
  ASSERT_TRUE(save_open_write("HERO.SAV"));
  hero_save_play();
  hero_save_damp();
  save_write_packet("SEND", nullptr);
  ASSERT_TRUE(save_close_write());

  // Both records are wiped between writing and reading, so the values checked at the end must come
  // from the file.
  hero_play = HeroPlay{};
  hero_damp_reset();
  ASSERT_TRUE(save_open_read("HERO.SAV"));
  HeroDampLinks links{};
  EXPECT_EQ(hero_load_play(), 1);
  // The DAMP packet is read and decoded by hand because the test needs links for the later
  // hero_damp_link call. Linking works after the file is closed, but w must still be alive.
  u8 damp[HERO_DAMP_SIZE];
  EXPECT_TRUE(save_read_packet("DAMP", damp));
  EXPECT_TRUE(hero_damp_decode(damp, hero_damp, links));
  save_close_read();
  hero_damp_link(hero_damp, links);
  EXPECT_EQ(hero_play.gatling_ammo, 400);
  EXPECT_EQ(hero_damp.control_alien, &w.craft);
  EXPECT_EQ(hero_damp.current_arena, &w.arenas[2]);
  hero_play = HeroPlay{};
  hero_damp_reset();
}

}  // namespace
