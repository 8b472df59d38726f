// Creation of aliens: defaults and the init script, the creation routines
// of the commands, the explosion effect, spawning from an arena's hot spots
// and the scratch runner of hit scripts.
#include "alien/actors/alien_create.h"

#include <cmath>

#include "alien/alive_fixture.h"
#include "alien/actors/alien_pool.h"

namespace {

class CreateTest : public AliveTest {
 protected:
  // The init script of XG in A1 sets a variable, names a resume point of its
  // own and counts its runs; each main script counts its own runs.
  void SetUp() override {
    AliveTest::SetUp();
    mkdata::CommandFileSource s;
    // Script keys are built from arena and type, and a main script for a generated alien also
    // carries the alien's id. Only A1 has keys here, so an XG in A2 gets no init script and an XG
    // with id 4 gets no main script; two tests below rely on those gaps.
    s.init_scripts = {{"A1$XG", "xg_init"}};
    s.main_scripts = {{"A1$XG_3", "xg_main"}, {"A1$CRATE", "crate_main"}, {"A1$SW_DUMMY", "crate_main"}};
    s.script = R"(
xg_init:
    SetVar own.0 5
    SetResume
    AddVar own.1 1
    EndRun
xg_main:
    AddVar own.2 1
    EndRun
crate_main:
    AddVar own.3 1
    EndRun
scratch:
    AddVar arena.0 1
    EndRun
)";
    load_level(s);
  }
  // Fills just the first three numbers of the box, which stand for the spot's place; the rest
  // stays zero from the value initialisation.
  static HotSpot spot(u32 type, i32 id, std::array<f32, 3> at) {
    HotSpot h{};
    h.type = type;
    h.id = id;
    for (int k = 0; k < 3; ++k) h.box[k] = at[size_t(k)];
    return h;
  }
  // The arena gets a bare pointer into spots_, so the list must live in the fixture and not in the
  // caller's temporary. Each call replaces the storage, which is why pointer and count are set
  // again together.
  void place_hot_spots(std::vector<HotSpot> spots) {
    spots_ = std::move(spots);
    arena(0).hot_spots = spots_.data();
    arena(0).hot_spot_count = i32(spots_.size());
  }
  std::vector<HotSpot> spots_;
};

TEST_F(CreateTest, ANewAlienHasItsDefaultsAndRanItsInitScriptOnce) {
  // The place has three different coordinates and the id is not 0, so a swapped axis or a dropped
  // id shows up in the checks below.
  Alien& a = spawn("XG", {1, 2, 3}, 3, 0, at("xg_main"));
  EXPECT_EQ(a.health, 10);
  EXPECT_EQ(a.top_speed, 50.0f);
  EXPECT_EQ(a.accel, 10.0f);
  EXPECT_EQ(a.decel, 15.0f);
  EXPECT_EQ(a.drag, 64.0f);
  EXPECT_EQ(a.gravity, 32.0f);
  EXPECT_EQ(a.anim_speed, 30.0f);
  EXPECT_EQ(a.scale, 1.0f);
  EXPECT_EQ(a.path_speed, 1.0f);
  EXPECT_EQ(a.hit_scale, 1.0f);
  EXPECT_EQ(a.blast_reach_max, 1000.0f);
  // Posed where it stands: the matrix carries it there.
  EXPECT_EQ(a.matrix[0], 1.0f);
  // The matrix is laid out in rows of four with the translation in the last column: element 3
  // holds x = 1 and element 11 holds z = 3.
  EXPECT_EQ(a.matrix[3], 1.0f);
  EXPECT_EQ(a.matrix[11], 3.0f);
  // An XG is 5 high with its origin at its feet, so at z = 3 its top lies at 8.
  EXPECT_EQ(a.bounds_max[2], 3.0f + 5.0f);
  EXPECT_EQ(a.vars[0], 5.0f);
  // AddVar stands after SetResume in xg_init, so another run from that resume point would raise
  // own.1 to 2 while own.0 stayed at 5.
  EXPECT_EQ(a.vars[1], 1.0f) << "the init script ran once";
  EXPECT_EQ(a.resume, at("xg_main")) << "the init script's own resume point is not kept";
  EXPECT_EQ(a.state, ALIEN_STATE_SPAWNED);
  EXPECT_EQ(a.id, 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(a.start_pos[k], a.pos[k]);
  // Each living alien works on its own copy of the type, so a change to the copy leaves the table
  // entry that later spawns start from as it was.
  EXPECT_NE(a.type, &enemy_table.entries[size_t(type_of("XG"))]) << "its own clone";
}

TEST_F(CreateTest, AnAlienMadeWithoutAnInitScriptHasNoScript) {
  Alien* a = enemy_spawn(&arena(1), 0, 0, 0, 0, type_of("XG"), nullptr, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->resume, nullptr);
  EXPECT_EQ(a->vars[0], 0.0f) << "A2 has no init script for XG";
}

TEST_F(CreateTest, APresetSpawnGetsTheDoorDefaults) {
  Alien* a = enemy_spawn(&arena(0), 0, 0, 0, 1, type_of("CRATE"), nullptr, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->behaviour.door.door_radius, 20.0f);
  // 8 is the closed bit alone: the door starts shut, with neither the lock bit nor the bit for
  // showing its state.
  EXPECT_EQ(a->behaviour.door.door_word, 8u);
  EXPECT_EQ(a->behaviour.door.open_anim, nullptr);
  EXPECT_EQ(a->behaviour.door.closing_sound, nullptr);
}

TEST_F(CreateTest, ATypeThatCannotBeHadMakesNoAlien) {
  // XF is in the table but has no model to load, and no overlay entry is in use that could supply
  // one.
  EXPECT_EQ(enemy_spawn(&arena(0), 0, 0, 0, 0, type_of("XF"), nullptr, 0), nullptr);
  EXPECT_TRUE(logged("Failed to resolve overlay alien XF"));
  // The table size is the first index past the end and -1 the last one before the start, so both
  // edges of the range check are tried.
  EXPECT_EQ(enemy_spawn(&arena(0), 0, 0, 0, 0, ENEMY_TABLE_SIZE, nullptr, 0), nullptr);
  EXPECT_EQ(enemy_spawn(&arena(0), 0, 0, 0, 0, -1, nullptr, 0), nullptr);
  // A freed record stays on its arena's chain until the reaper unlinks it, so the chain can be
  // expected empty only after this call.
  arena_reap_aliens(&arena(0));
  EXPECT_EQ(arena(0).alien_chain, nullptr) << "the record went back";
}

TEST_F(CreateTest, ABoxTypeAlienKeepsItsSizeAndName) {
  Alien* a = enemy_create(&arena(0), 1, 2, 3, 4, 5, 6, "SPRITENAMETOOLONG", at("crate_main"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->type_index, ALIEN_NO_TYPE);
  EXPECT_EQ(a->id, ALIEN_NO_ID);
  EXPECT_EQ(a->state, ALIEN_STATE_SPAWNED);
  EXPECT_EQ(a->resume, at("crate_main"));
  // The type name holds 8 characters and the box name 11, so the 17 letters given are cut at a
  // different place in each.
  EXPECT_STREQ(a->type->name, "SPRITENA");
  EXPECT_STREQ(a->behaviour.box.box_type_name, "SPRITENAMET");
  EXPECT_EQ(a->behaviour.box.box_size[0], 4.0f);
  EXPECT_EQ(a->behaviour.box.box_size[2], 6.0f);
  // The box is centred on its position: half of the height 5 is added to y = 2, giving 4.5.
  EXPECT_EQ(a->bounds_max[1], 2.0f + 2.5f);
}

TEST_F(CreateTest, AnExplosionFacesTheCameraAndPlaysItsAnimationOnce) {
  camera_block.position[0] = 10.0f;  // level with it, 3 below the camera's look point
  const f32 point[3] = {0, 0, 0};
  explosion_spawn(&arena(0), point, 2.5f);
  // New aliens go to the head of the chain, so the head is the explosion just made.
  Alien* e = arena(0).alien_chain;
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type, &enemy_table.entries[0]);
  EXPECT_EQ(e->type_index, 0);
  EXPECT_EQ(e->heading, 0.0f);
  // The camera is 10 away along x and the look point 3 above, so the tilt is atan(3/10), about
  // 16.7 degrees; the long factor turns radians into degrees.
  EXPECT_NEAR(e->pitch, std::atan2(3.0, 10.0) * 57.29577951308232, 1e-4);
  EXPECT_EQ(e->scale, 2.5f);
  EXPECT_EQ(e->health, 0);
  EXPECT_TRUE(e->flags[0] & AF0_INERT);
  // -1 means that no frame has been shown yet, so the animation begins at its first frame on the
  // next update.
  EXPECT_EQ(e->anim_frame, -1);

  camera_block.position[0] = 4.0f;  // near: it stands upright
  explosion_spawn(&arena(0), point, 1.0f);
  EXPECT_EQ(arena(0).alien_chain->pitch, 0.0f);
}

TEST_F(CreateTest, EachPlacementIsSpawnedOnceWhileItsAlienLives) {
  const i32 xg = type_of("XG"), crate = type_of("CRATE");
  // A generator packs two numbers into its id, the type in the upper 16 bits and the alien's id in
  // the lower 16, while a pickup's id is the bare type index. The fan and the disabled spot must
  // make nothing, so four spots give two aliens.
  place_hot_spots({spot(HOT_SPOT_GEN, (xg << 16) | 3, {10, 20, 0}), spot(HOT_SPOT_FAN, 1, {0, 0, 0}),
                   spot(HOT_SPOT_PICK, crate, {4, 5, 6}), spot(HOT_SPOT_DISABLED, 0, {0, 0, 0})});
  arena_spawn_aliens(&arena(0));
  EXPECT_TRUE(arena(0).flags & ARENA_SPAWNED);
  std::vector<Alien*> made = living(arena(0));
  ASSERT_EQ(made.size(), 2u);
  Alien& pickup = *made[0];  // newest first
  Alien& soldier = *made[1];
  EXPECT_EQ(soldier.type_index, xg);
  EXPECT_EQ(soldier.id, 3);
  EXPECT_EQ(soldier.state, ALIEN_STATE_SPAWNED);
  EXPECT_EQ(soldier.resume, at("xg_main")) << "A1$XG_3";
  EXPECT_EQ(soldier.vars[0], 5.0f) << "its init script ran";
  EXPECT_EQ(pickup.type_index, crate);
  EXPECT_EQ(pickup.resume, at("crate_main")) << "A1$CRATE";
  EXPECT_EQ(pickup.health, 1);
  // The flag words are compared whole, not bit by bit, so an extra flag would fail here too.
  EXPECT_EQ(pickup.flags[0], AF0_NO_BANKING | AF0_INERT);
  EXPECT_EQ(pickup.flags[1], AF1_BULLET);
  EXPECT_EQ(pickup.flags[2], AF2_PICKUP);
  EXPECT_EQ(pickup.pos[2], 6.0f);

  // The soldier walked away from its spot: its placement still counts.
  soldier.pos[0] = 50.0f;
  // If placements were matched by where the alien stands now, the spot would look empty and this
  // call would make a third alien.
  arena_spawn_aliens(&arena(0));
  EXPECT_EQ(living(arena(0)).size(), 2u);

  // The pickup was taken: only it comes back.
  alien_free(&pickup);
  // The reap must come before the next spawn. It puts the record at the head of the free list, so
  // the new crate may take the very memory that pickup refers to; from here on the test reads the
  // list again and leaves that reference alone.
  arena_reap_aliens(&arena(0));
  arena_spawn_aliens(&arena(0));
  made = living(arena(0));
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->type_index, crate);
  EXPECT_EQ(made[1], &soldier);
}

TEST_F(CreateTest, AGeneratorOfAnotherIdOrSpotIsAnotherPlacement) {
  const i32 xg = type_of("XG");
  place_hot_spots({spot(HOT_SPOT_GEN, (xg << 16) | 3, {10, 20, 0})});
  arena_spawn_aliens(&arena(0));
  // The first spot repeats the living alien and adds nothing. The second differs in id alone and
  // the third by 0.5 in z alone, so each is a placement of its own and three aliens live at the
  // end.
  place_hot_spots({spot(HOT_SPOT_GEN, (xg << 16) | 3, {10, 20, 0}), spot(HOT_SPOT_GEN, (xg << 16) | 4, {10, 20, 0}),
                   spot(HOT_SPOT_GEN, (xg << 16) | 3, {10, 20, 0.5f})});
  arena_spawn_aliens(&arena(0));
  const std::vector<Alien*> made = living(arena(0));
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[1]->id, 4);
  EXPECT_EQ(made[1]->resume, nullptr) << "no script under A1$XG_4";
}

TEST_F(CreateTest, ADecoyPickupHidesItsDecoyPart) {
  place_hot_spots({spot(HOT_SPOT_PICK, type_of("SW_DUMMY"), {0, 0, 0})});
  arena_spawn_aliens(&arena(0));
  ASSERT_NE(arena(0).alien_chain, nullptr);
  // Bit k of the mask hides part k, so 0b10 hides the second part and leaves the first one shown.
  EXPECT_EQ(arena(0).alien_chain->part_hidden, 0b10u);
}

TEST_F(CreateTest, APlacementOfABrokenTypeIsSkipped) {
  // The upper half of the first id is all ones, which is -1 when read as signed and 65535 as
  // unsigned, with alien id 0. Neither that nor 9999 names a type, and the spawner must pass over
  // both without making an alien.
  place_hot_spots({spot(HOT_SPOT_GEN, i32(0xFFFF0000u), {0, 0, 0}), spot(HOT_SPOT_PICK, 9999, {0, 0, 0})});
  arena_spawn_aliens(&arena(0));
  EXPECT_EQ(arena(0).alien_chain, nullptr);
}

TEST_F(CreateTest, APlacementWithoutAModelTakesTheExplosionType) {
  place_hot_spots({spot(HOT_SPOT_GEN, (type_of("XF") << 16) | 0, {0, 0, 0})});
  arena_spawn_aliens(&arena(0));
  ASSERT_NE(arena(0).alien_chain, nullptr);
  EXPECT_EQ(arena(0).alien_chain->type, &enemy_table.entries[0]);
  // A direct enemy_spawn of XF returns null, but a placement still gets an alien. It borrows the
  // model of entry 0 and keeps the index of the type it was placed as.
  EXPECT_EQ(arena(0).alien_chain->type_index, type_of("XF"));
}

TEST_F(CreateTest, HitScriptsRunOnTheScratchAlien) {
  run_commands_scratch(offset("scratch"), &arena(1), 3);
  run_commands_scratch(offset("scratch"), &arena(1), 3);
  // Each call starts from the given offset again, so two calls add 2. The variable belongs to the
  // arena passed in, which shows that the scratch alien was tied to it before the script ran.
  EXPECT_EQ(arena(1).vars[0], 2.0f);
  EXPECT_EQ(alien_pool.scratch.state_byte, 3);
  EXPECT_EQ(alien_pool.scratch.type, &enemy_table.entries[0]);
  EXPECT_EQ(alien_pool.scratch.arena, &arena(1));
  // Offsets outside the file run nothing.
  run_commands_scratch(0, &arena(1), 0);
  // The image size is the first offset past the last byte, so this checks that the upper bound
  // itself is refused.
  run_commands_scratch(u32(image_.size()), &arena(1), 0);
  EXPECT_EQ(arena(1).vars[0], 2.0f);
}

}  // namespace
