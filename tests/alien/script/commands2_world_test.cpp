// Actions of the second opcode range on the world: the aliens and
// explosions they create, chunks, face groups, fans, the arena's counters
// and meter, level requests and the hero. Each case runs a short script on
// a fresh alien of a hand-built arena and checks the world it leaves.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "alien/script/alien_lookup.h"
#include "alien/script/interpreter.h"
#include "alien/alive_fixture.h"
#include "platform/sound.h"
#include "level/effects/chunk.h"
#include "level/effects/fan.h"
#include "render/backdrop.h"
#include "render/face_groups.h"
#include "render/material.h"
#include "render/screen_buffer.h"

namespace {

// Runs short scripts and then looks at what they changed around the alien: the arena's lists, the
// hero's record, fans, faces and a few globals. Each test passes a table of WorldCase rows to the
// fixture's check(), which builds one command file from all scripts, with a door type added and
// optional labelled data at the end, and plays the rows in order. Each row gets a new hero record
// and a new alien, and aliens and chunks are removed after it. Other arena state, fans and globals
// carry over from row to row, so rows that depend on them set them first.
struct WorldCase {
  const char* what;
  const char* script;
  std::function<void(Alien&)> set;
  std::function<void(Alien&)> check;
};

class SecondRangeWorld : public AliveTest {
 protected:
  // Pools and globals that other tests may have used are put back to a known start. This happens
  // once per test, not per row.
  void SetUp() override {
    AliveTest::SetUp();
    SndSetup(0);  // knocks stop the hero's gun sound: the layer is there, silent
    chunk_pool_init();
    fan_pool_init();
    hero_damp.teleport_arena = nullptr;
    backdrop_number = 0;
    face_break = FaceBreak{};
  }
  // Several tests hang local arrays on the arena as hot spots or faces. Those arrays are gone when
  // the test body ends, so the arena must let go of them before the base class cleans up.
  void TearDown() override {
    arena(0).hot_spots = nullptr;
    arena(0).hot_spot_count = 0;
    arena(0).block = ArenaBlock{};
    AliveTest::TearDown();
  }
  // The order of the parts matters: BODY is part 0, LOCK part 1 and HCX part 2. The door test
  // expects the part masks 0x2 and 0x4, which are bits 1 and 2.
  static std::vector<mkdata::CmiEnemyType> types_with_door() {
    std::vector<mkdata::CmiEnemyType> types = standard_types();
    types.push_back({"DOOR", model_data(boxes({box_part("BODY", {-1, -1, 0}, {1, 1, 4}, 0),
                                              box_part("LOCK", {0, 0, 0}, {1, 1, 1}, 0),
                                              box_part("HCX", {0, 0, 0}, {1, 1, 1}, 0)}))});
    return types;
  }
  // A row's script is followed by a SetVar that leaves 1 in own variable 3, which went_on() reads.
  // Labels hold the row's index, but there is no yes label here. The data text goes after all
  // scripts, where no run falls into it because each script closes with EndRun.
  void check(const std::vector<WorldCase>& cases, const std::string& data = "") {
    std::string text;
    for (size_t i = 0; i < cases.size(); ++i)
      text += "c" + std::to_string(i) + ": " + cases[i].script + "\n SetVar own.3 1\n EndRun\n";
    mkdata::CommandFileSource s;
    s.script = text + data;
    s.enemy_types = types_with_door();
    load_level(s);
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].what);
      hero_damp = HeroDamp{};
      // The hero record was just wiped, so the current arena has to be named again before the
      // alien runs.
      hero_damp.current_arena = &arena(0);
      Alien& a = spawn("XG", {0, 0, 0}, 1);
      a.resume = at("c" + std::to_string(i));
      if (cases[i].set) cases[i].set(a);
      alien_run_commands(a);
      cases[i].check(a);
      // Both arenas are emptied, so counts by type in the next row start from nothing.
      for (Alien* x : living(arena(0))) alien_free(x);
      for (Alien* x : living(arena(1))) alien_free(x);
      arena_reap_aliens(&arena(0));
      arena_reap_aliens(&arena(1));
      while (arena(0).chunks.first) chunk_release(arena(0).chunks.first);
    }
  }
  // Also tells that a command consumed exactly its operands, even when it refused to act: a wrong
  // size would keep the SetVar from being read.
  static bool went_on(const Alien& a) { return a.vars[3] == 1.0f; }
  // The living aliens of arena 0 of that type, newest first.
  std::vector<Alien*> of_type(const char* name, size_t arena_index = 0) {
    std::vector<Alien*> out;
    // The type pointer is tested before its name is compared, since an alien may have none.
    for (Alien* x : living(arena(arena_index)))
      if (x->type && std::strcmp(x->type->name, name) == 0) out.push_back(x);
    return out;
  }
  static i32 chunk_count(const Arena& r) {
    i32 n = 0;
    for (const Chunk* c = r.chunks.first; c; c = c->next) ++n;
    return n;
  }
};

// New aliens are found by type name, newest first, so index 1 is the one made by the first
// command. Commands that can't create anything must still read all their operands, which went_on()
// shows.
TEST_F(SecondRangeWorld, CreatingAliens) {
  check({
      {"at a reference point, with the next ID", "CreateEnemyAtPoint 0 \"CRATE\" 0\n CreateEnemyAtPoint 1 \"CRATE\" 0",
       nullptr,
       [this](Alien&) {
         const std::vector<Alien*> crates = of_type("CRATE");
         ASSERT_EQ(crates.size(), 2u);
         EXPECT_EQ(crates[1]->pos[2], 5.0f);  // XG's reference point 0 is (0, 0, 5)
         // Numbering starts at 0 for the crates although the running alien has ID 1, and the
         // second crate gets 1.
         EXPECT_EQ(crates[1]->id, 0);
         EXPECT_EQ(crates[0]->id, 1);
       }},
      {"reference point 9 names nothing", "CreateEnemyAtPoint 9 \"CRATE\" 0", nullptr,
       [this](Alien& a) {
         EXPECT_TRUE(of_type("CRATE").empty());
         EXPECT_TRUE(went_on(a));
         EXPECT_TRUE(logged("Reference point 9 out of range"));
       }},
      {"a box type at a point", "CreateEnemyFrom 2 5 6 7 2 2 2 \"BOX\" 0", nullptr,
       [this](Alien&) {
         const std::vector<Alien*> boxes = of_type("BOX");
         ASSERT_EQ(boxes.size(), 1u);
         // With mode 2 the three numbers are a place in the world, followed by three for the box.
         EXPECT_EQ(boxes[0]->pos[1], 6.0f);
       }},
      {"a box type at an offset turned with the alien", "CreateEnemyFrom 1 0 -3 0 2 2 2 \"BOX\" 0",
       [](Alien& a) { a.heading = 90; },
       [this](Alien&) {
         ASSERT_EQ(of_type("BOX").size(), 1u);
         // Mode 1 takes an offset in the alien's own frame. Turned by 90 degrees, (0, -3) becomes
         // (3, 0); the sine and cosine leave small errors, hence the tolerance.
         EXPECT_NEAR(of_type("BOX")[0]->pos[0], 3.0f, 1e-4f);
         EXPECT_NEAR(of_type("BOX")[0]->pos[1], 0.0f, 1e-4f);
       }},
      {"a box type where the alien stands", "CreateEnemyFrom 0 2 2 2 \"BOX\" 0", [](Alien& a) { a.pos[0] = 4; },
       [this](Alien&) {
         ASSERT_EQ(of_type("BOX").size(), 1u);
         // Mode 0 has no position operands, so the three numbers in the script are the box alone
         // and the place is the alien's own.
         EXPECT_EQ(of_type("BOX")[0]->pos[0], 4.0f);
       }},
      {"special enemies get their flags", "CreateSpecialEnemy 1 2 3 \"SW_LTN\" 0\n CreateSpecialEnemy 1 2 3 \"CRATE\" 0",
       nullptr,
       [this](Alien&) {
         ASSERT_EQ(of_type("SW_LTN").size(), 1u);
         ASSERT_EQ(of_type("CRATE").size(), 1u);
         // The whole flag word is compared, so a flag missing or added by mistake fails; both
         // types get the same word.
         EXPECT_EQ(alien_flags_word(*of_type("SW_LTN")[0]), 0x002008A6u);
         EXPECT_EQ(alien_flags_word(*of_type("CRATE")[0]), 0x002008A6u);
       }},
      {"a type the table lacks makes nothing", "CreateSpecialEnemy 1 2 3 \"NOPE\" 0", nullptr,
       [this](Alien& a) {
         // The one living alien is the one running the script.
         EXPECT_EQ(living(arena(0)).size(), 1u);
         EXPECT_TRUE(went_on(a));
         EXPECT_TRUE(logged("ENEMY name NOPE not found"));
       }},
      {"a linked partner", "CreateLinked \"CRATE\" 0", [](Alien& a) { a.pos[0] = 3; },
       [this](Alien& a) {
         ASSERT_EQ(of_type("CRATE").size(), 1u);
         Alien* c = of_type("CRATE")[0];
         // The link is made in both directions, and the partner starts at the alien's place.
         EXPECT_EQ(a.linked, c);
         EXPECT_EQ(c->linked, &a);
         EXPECT_EQ(c->pos[0], 3.0f);
       }},
      {"with a heading, the next ID or a given one",
       "CreateEnemyHeading 1 2 3 45 0x80000000 \"CRATE\" 0\n CreateEnemyHeading 1 2 3 90 7 \"CRATE\" 0", nullptr,
       [this](Alien&) {
         const std::vector<Alien*> crates = of_type("CRATE");
         ASSERT_EQ(crates.size(), 2u);
         EXPECT_EQ(crates[1]->heading, 45.0f);
         // The operand 0x80000000 asks for the next free number, here 0, while the second
         // command's 7 is used as given.
         EXPECT_EQ(crates[1]->id, 0);
         EXPECT_EQ(crates[0]->heading, 90.0f);
         EXPECT_EQ(crates[0]->id, 7);
       }},
  });
}

// The command is given twice with the same operands and must leave a single door, so a script may
// repeat it without piling doors up. An unknown arena name is logged and the script goes on.
TEST_F(SecondRangeWorld, DoorsAreMadeOnceBetweenTwoArenas) {
  check({
      {"a new door", "CreateDoor 1 2 3 90 5 \"DOOR\" \"A2\" 0\n CreateDoor 1 2 3 90 5 \"DOOR\" \"A2\" 0", nullptr,
       [this](Alien&) {
         const std::vector<Alien*> doors = of_type("DOOR");
         ASSERT_EQ(doors.size(), 1u);
         const Alien& d = *doors[0];
         EXPECT_EQ(d.heading, 90.0f);
         EXPECT_EQ(d.id, 5);
         // "A2" is the name of arena 1; the door itself stands in arena 0, where the list was
         // taken.
         EXPECT_EQ(d.behaviour.door.other_arena, &arena(1));
         EXPECT_EQ(alien_flags_word(d), 0x01108000u);
         // Bit 1 stands for the part LOCK and bit 2 for HCX, following the order of the parts in
         // the model.
         EXPECT_EQ(d.behaviour.door.lock_parts, 0x2u);
         EXPECT_EQ(d.behaviour.door.hc_parts, 0x4u);
       }},
      {"an arena no arena bears", "CreateDoor 1 2 3 90 5 \"DOOR\" \"ZZ\" 0", nullptr,
       [this](Alien& a) {
         EXPECT_TRUE(of_type("DOOR").empty());
         EXPECT_TRUE(went_on(a));
         EXPECT_TRUE(logged("arena ZZ not found"));
       }},
  });
}

// The path has two knots, at 0 and at 10, whose first coordinates are 0 and 10. A step of 4 gives
// stops at 0, 4 and 8; 12 would lie beyond the end, so three crates appear.
TEST_F(SecondRangeWorld, RowsAlongAPath) {
  const std::string path =
      "path: .u32 2\n .u32 0\n .f32 0 0 0 0 0 0 0 0 0\n .u32 10\n .f32 10 0 0 0 0 0 0 0 0\n";
  check({{"one every 4 of 10", "SpawnAlongPath path 4 \"CRATE\" 0", nullptr,
          [this](Alien&) {
            const std::vector<Alien*> crates = of_type("CRATE");
            ASSERT_EQ(crates.size(), 3u);
            // Newest first, so the last entry is the crate at the start of the path, with ID 0.
            EXPECT_EQ(crates[2]->id, 0);
            EXPECT_EQ(crates[0]->id, 2);
            EXPECT_EQ(crates[2]->pos[0], 0.0f);
            // Just the order along x is compared, as the exact place between the knots depends on
            // how the path is interpolated.
            EXPECT_GT(crates[0]->pos[0], crates[1]->pos[0]);
            EXPECT_EQ(alien_flags_word(*crates[1]), 0x002008A6u);
          }},
         {"a step of 0 never ends: nothing", "SpawnAlongPath path 0 \"CRATE\" 0", nullptr,
          [this](Alien& a) {
            // With a step of 0 the position would not advance, so the command has to refuse before
            // it starts placing aliens.
            EXPECT_TRUE(of_type("CRATE").empty());
            EXPECT_TRUE(went_on(a));
          }},
         {"no path", "SpawnAlongPath 0 4 \"CRATE\" 0", nullptr,
          [this](Alien&) { EXPECT_TRUE(of_type("CRATE").empty()); }}},
        path);
}

// An explosion is itself an alien of type EXPLODE, so it can be counted and located like the
// others. The first operand chooses how the place is given.
TEST_F(SecondRangeWorld, Explosions) {
  check({
      {"at an offset from the alien", "Explode 1 1 2 3 2", [](Alien& a) { a.pos[0] = 10; },
       [this](Alien&) {
         const std::vector<Alien*> blasts = of_type("EXPLODE");
         ASSERT_EQ(blasts.size(), 1u);
         // The offset is added to the alien's position, 10 + 1 = 11, and not used as a place in
         // the world.
         EXPECT_EQ(blasts[0]->pos[0], 11.0f);
         EXPECT_EQ(blasts[0]->pos[2], 3.0f);
       }},
      {"at a reference point", "Explode 3 1 2", nullptr,
       [this](Alien&) {
         ASSERT_EQ(of_type("EXPLODE").size(), 1u);
         EXPECT_EQ(of_type("EXPLODE")[0]->pos[0], 1.0f);  // XG's reference point 1 is (1, 0, 2)
       }},
      {"reference point 8 names nothing", "Explode 3 8 2", nullptr,
       [this](Alien& a) {
         EXPECT_TRUE(of_type("EXPLODE").empty());
         EXPECT_TRUE(went_on(a));
       }},
      {"with a blast", "ExplodeWithBlast 0 5 5 0 1 100 20 7", nullptr,
       [this](Alien& a) {
         // The blast also brings down the alien that set it off, whose
         // death blows up in an explosion of its own.
         ASSERT_EQ(of_type("EXPLODE").size(), 2u);
         EXPECT_TRUE(went_on(a));
       }},
  });
}

// The number of chunks in the arena's list is the result. In the burst rows extra_effects is
// global, so each sets it; with effects off the count is reduced and rounded down, 3 giving 1 and
// 1 giving 0.
TEST_F(SecondRangeWorld, ChunksAndBursts) {
  check({
      {"a sure shard", "SpawnChunks 250 0", nullptr, [this](Alien&) { EXPECT_EQ(chunk_count(arena(0)), 1); }},
      {"no chance of a bubble", "SpawnChunks 0 255 1 2 3", nullptr,
       [this](Alien& a) {
         // Nothing is made, yet the three extra numbers must be consumed for the script to go on.
         EXPECT_EQ(chunk_count(arena(0)), 0);
         EXPECT_TRUE(went_on(a));
       }},
      {"a burst with the effects on", "SpawnChunkBurst 3 0 0 0 100 1 0 0 1 0.5",
       [](Alien&) { shell.extra_effects = 1; }, [this](Alien&) { EXPECT_EQ(chunk_count(arena(0)), 3); }},
      {"effects off: three make one", "SpawnChunkBurst 3 0 0 0 100 1 0 0 1 0.5",
       [](Alien&) { shell.extra_effects = 0; }, [this](Alien&) { EXPECT_EQ(chunk_count(arena(0)), 1); }},
      {"effects off: one makes none", "SpawnChunkBurst 1 0 0 0 100 1 0 0 1 0.5",
       [](Alien&) { shell.extra_effects = 0; }, [this](Alien&) { EXPECT_EQ(chunk_count(arena(0)), 0); }},
  });
}

// There is one face for each group from 0 to 8, at the index of its group number, so faces[g]
// shows directly what happened to group g. A state is kept twice, as a bit in the arena's masks
// and as a flag on the face, and both have to agree.
TEST_F(SecondRangeWorld, FaceGroups) {
  std::vector<Face> faces(9);
  for (u32 g = 0; g < faces.size(); ++g) faces[g].flags = g << FACE_GROUP_SHIFT;
  // Earlier rows leave flags on the faces and bits in the masks, so both are rebuilt before each
  // row. The arena only points at the vector, which has to outlive the rows.
  const auto with_faces = [&](Alien&) {
    for (u32 g = 0; g < faces.size(); ++g) faces[g].flags = g << FACE_GROUP_SHIFT;
    arena(0).block.faces = faces.data();
    arena(0).block.face_count = i32(faces.size());
    arena(0).groups = FaceGroups{};
  };
  const auto hidden = [&](u32 g) { return (faces[g].flags & FACE_HIDDEN) != 0; };
  check({
      {"a group byte with bit 0x80 hides its group", "SetGroupStateByte 3 0x81", with_faces,
       [&](Alien&) {
         // Group bytes are numbered from 1, so group 3 is stored at index 2, while the mask uses
         // the group number itself, bit 3.
         EXPECT_EQ(arena(0).group_states[2], 0x81);
         EXPECT_TRUE(hidden(3));
         EXPECT_EQ(arena(0).groups.hide_mask, 1u << 3);
       }},
      {"group byte 0 names nothing", "SetGroupStateByte 0 0x80", with_faces,
       [&](Alien& a) {
         // Number 0 would fall before the first byte, so it is ignored, though its operands are
         // still read.
         EXPECT_EQ(arena(0).groups.hide_mask, 0u);
         EXPECT_TRUE(went_on(a));
       }},
      {"a group's material", "SetGroupMaterial 4 -7", with_faces, [&](Alien&) { EXPECT_EQ(faces[4].code, -7); }},
      {"groups near the hero get the opposite state", "SetGroupStatesNearHero 2 1 8 1 1",
       [&](Alien& a) {
         with_faces(a);
         // Group 5, where the hero stands, starts hidden in both places, so the row also sees a
         // state being taken away.
         arena(0).groups.hide_mask = 1u << 5;
         faces[5].flags |= FACE_HIDDEN;
         hero_damp.floor_face = &faces[5];
       },
       [&](Alien&) {
         // The hero is on group 5 and the distance is 2. Groups closer than 2, which are 4, 5 and
         // 6, get the opposite state; the rest of the range 1..8 is hidden, so 3 and 7 at exactly
         // 2 are already outside.
         EXPECT_EQ(arena(0).groups.hide_mask, (1u << 1) | (1u << 2) | (1u << 3) | (1u << 7) | (1u << 8));
         EXPECT_FALSE(hidden(4));
         EXPECT_FALSE(hidden(5));
         EXPECT_TRUE(hidden(7));
       }},
      {"the hero on group 0 changes nothing", "SetGroupStatesNearHero 0 0 8 1 1",
       [&](Alien& a) {
         with_faces(a);
         // Group 0 is not treated as a real group even though the range given begins at 0.
         hero_damp.floor_face = &faces[0];
       },
       [&](Alien&) { EXPECT_EQ(arena(0).groups.hide_mask | arena(0).groups.not_solid_mask, 0u); }},
      {"a group beyond the range changes nothing", "SetGroupStatesNearHero 0 1 4 1 1",
       [&](Alien& a) {
         with_faces(a);
         // The range ends at 4 and the hero is on 5, so the command leaves even groups 1 to 4
         // alone.
         hero_damp.floor_face = &faces[5];
       },
       [&](Alien&) { EXPECT_EQ(arena(0).groups.hide_mask, 0u); }},
      {"state 1 clears both masks where either is set", "SetGroupStatesNearHero 1 1 8 0 0",
       [&](Alien& a) {
         with_faces(a);
         // Group 2 starts out not solid in the mask and on its face; both have to be cleared. With
         // a distance of 1 around group 6, just group 6 itself counts as near.
         arena(0).groups.not_solid_mask = 1u << 2;
         faces[2].flags |= FACE_NOT_SOLID;
         hero_damp.floor_face = &faces[6];
       },
       [&](Alien&) {
         EXPECT_EQ(arena(0).groups.not_solid_mask, 1u << 6);  // the hero's own group took the opposite, 0
         EXPECT_EQ(arena(0).groups.hide_mask, 1u << 6);
         EXPECT_FALSE(faces[2].flags & FACE_NOT_SOLID);
       }},
      {"an aimed break sets where and which way", "BreakGroupAimed 9 1 2 3 4 5 6 0 0 1", with_faces,
       [&](Alien&) {
         // No face here belongs to group 9, so the effect to look at is the global face_break: the
         // point is 4 5 6 and the direction 0 0 1.
         EXPECT_EQ(face_break.point[2], 6.0f);
         EXPECT_EQ(face_break.direction[2], 1.0f);
       }},
      {"a plain break keeps where and which way as they stand", "BreakGroup 9 1 2 3",
       [&](Alien& a) {
         with_faces(a);
         // These values stand for what an earlier aimed break left behind.
         face_break.point[0] = 4, face_break.direction[2] = 1;
       },
       [&](Alien& a) {
         EXPECT_EQ(face_break.point[0], 4.0f);
         EXPECT_EQ(face_break.direction[2], 1.0f);
         EXPECT_TRUE(went_on(a));
       }},
      {"a break upward has no direction", "BreakGroupUp 9 1 2 3 4 5 6",
       [&](Alien& a) {
         with_faces(a);
         // The old direction has to be wiped, not merely left unused, so a nonzero one is planted
         // first.
         face_break.direction[0] = 3;
       },
       [&](Alien&) {
         EXPECT_EQ(face_break.point[0], 4.0f);
         EXPECT_EQ(face_break.direction[0], 0.0f);
       }},
  });
}

// Fans are looked up by name and arena. check() does not remove them between rows, so rows use
// names of their own, and some remove what they made.
TEST_F(SecondRangeWorld, Fans) {
  HotSpot spots[1] = {};
  spots[0].type = 7;
  spots[0].id = 4;
  const f32 box[6] = {0, 0, 0, 10, 10, 20};
  std::memcpy(spots[0].box, box, sizeof box);
  const auto with_spots = [&](Alien&) {
    arena(0).hot_spots = spots;
    arena(0).hot_spot_count = 1;
  };
  check({
      {"a fan at a hot spot", "CreateFan 4 \"UP\" 0 1 30", with_spots,
       [this](Alien&) {
         const Fan* f = fan_find("UP", &arena(0));
         ASSERT_NE(f, nullptr);
         // The fan takes the hot spot's box but starts 0.5 lower, at -0.5 instead of 0.
         EXPECT_EQ(f->box[2], -0.5f);
         EXPECT_EQ(f->kind, 1);
         EXPECT_EQ(f->strength, 30.0f);
       }},
      {"a fan in a box, strengthened, then removed",
       "CreateFanBox \"BOX\" 0 0 0 1 1 1 1 0 5\n SetFanStrength \"BOX\" 9 0\n CreateFanBox \"B2\" 0 0 0 1 1 1 1 0 5\n"
       " SetFanStrength2 \"B2\" 7 0\n RemoveFan2 \"BOX\"",
       nullptr,
       [this](Alien&) {
         // Removing "BOX" must leave "B2" in place, which shows that the name decides. The
         // strength of 7 replaces the 5 it was created with.
         EXPECT_EQ(fan_find("BOX", &arena(0)), nullptr);
         ASSERT_NE(fan_find("B2", &arena(0)), nullptr);
         EXPECT_EQ(fan_find("B2", &arena(0))->strength, 7.0f);
         fan_remove("B2", &arena(0));
       }},
      {"a fan removed by name", "CreateFanBox \"GONE\" 0 0 0 1 1 1 1 0 5\n RemoveFan \"GONE\"", nullptr,
       [this](Alien& a) {
         EXPECT_EQ(fan_find("GONE", &arena(0)), nullptr);
         EXPECT_TRUE(went_on(a));
       }},
      {"a directional fan switched off", "CreateDirectionalFan 3 \"BELT\" 2 1 0 0 0.5 0\n EnableFan 0 \"BELT\"",
       nullptr,
       [this](Alien&) {
         const Fan* f = fan_find("BELT", &arena(0));
         ASSERT_NE(f, nullptr);
         EXPECT_EQ(f->kind, FAN_DIRECTIONAL);
         EXPECT_EQ(f->id, 3u);
         // Switching off clears the flag, but the fan stays in the pool and can still be found.
         EXPECT_FALSE(f->flags & FAN_ENABLED);
         fan_remove("BELT", &arena(0));
       }},
  });
}

// The meter is a spare alien record inside the arena. ShowMeter fills its health and makes it the
// hero's target, so it is shown the way a target's health is.
TEST_F(SecondRangeWorld, ArenaCountersAndTheMeter) {
  // Gives the meter rows their start: the gun firing, counter 1 at 3, variable 2 at 25 and an
  // empty record. Counters are numbered from 1 in scripts and variables from 0, hence the indexes
  // 0 and 2.
  const auto firing = [this](Alien&) {
    hero_damp.gun_on = 1;
    arena(0).counters[0] = 3;
    arena(0).vars[2] = 25;
    arena(0).meter = Alien{};
  };
  check({
      {"a counter", "SetArenaCounter 3 -7", nullptr, [this](Alien&) { EXPECT_EQ(arena(0).counters[2], -7); }},
      {"counter 17 names nothing", "SetArenaCounter 17 1", nullptr,
       [this](Alien& a) {
         EXPECT_TRUE(went_on(a));
         EXPECT_TRUE(logged("Arena counter 17 out of range"));
       }},
      {"a meter of a counter short of full", "ShowMeter 0 1 10", firing,
       [this](Alien&) {
         EXPECT_EQ(hero_damp.target_alien, &arena(0).meter);
         EXPECT_EQ(hero_damp.target_time, 1.0f);
         EXPECT_EQ(arena(0).meter.alive, 1);
         // The meter counts down as the counter rises: 10 - 3 = 7 left of 10.
         EXPECT_EQ(arena(0).meter.health, 7);
         EXPECT_EQ(arena(0).meter.full_health, 10);
       }},
      {"a meter of a variable between hi and lo", "ShowMeter 1 2 0 100 200", firing,
       [this](Alien&) { EXPECT_EQ(arena(0).meter.health, 150); }},
      {"an empty meter shows for no time", "ShowMeter 0 1 3", firing,
       [this](Alien&) {
         // The counter has reached the full value, 3 of 3, so nothing is left and the display time
         // is 0 instead of 1.
         EXPECT_EQ(arena(0).meter.health, 0);
         EXPECT_EQ(hero_damp.target_time, 0.0f);
       }},
      {"nothing while the gun is not firing", "ShowMeter 0 1 10",
       [&](Alien& a) {
         firing(a);
         // Starts from the same values with the gun silent, so that the gun alone makes the
         // difference.
         hero_damp.gun_on = 0;
       },
       [this](Alien&) {
         EXPECT_EQ(hero_damp.target_alien, nullptr);
         EXPECT_EQ(arena(0).meter.alive, 0);
       }},
      {"a range of no width shows nothing", "ShowMeter 1 2 5 5 200", firing,
       [](Alien&) { EXPECT_EQ(hero_damp.target_alien, nullptr); }},
      {"other modes read nothing more", "ShowMeter 2", firing,
       [](Alien& a) {
         // An unknown mode has no further operands, so the script continues directly after the
         // mode.
         EXPECT_EQ(hero_damp.target_alien, nullptr);
         EXPECT_TRUE(went_on(a));
       }},
  });
}

// Most of these commands write one global or one field of the hero record. Shake and flash keep
// the larger of the old and new value, so a weak effect can't cut a strong one short.
TEST_F(SecondRangeWorld, LevelRequestsAndEffects) {
  check({
      {"event 50 ends the level", "LevelEvent 50", nullptr,
       [](Alien&) {
         // A special marker takes the place of an arena pointer, so code that follows
         // teleport_arena must test for it before using it as an arena.
         EXPECT_EQ(hero_damp.teleport_arena, HERO_TELEPORT_LEVEL_END);
       }},
      {"event 51 goes to the event views", "LevelEvent 51", [](Alien&) { hero_damp.teleport_arena = nullptr; },
       [](Alien&) { EXPECT_EQ(hero_damp.teleport_arena, nullptr); }},
      {"the camera value ends the run", "SetCameraValue 2.5", nullptr,
       [this](Alien& a) {
         EXPECT_EQ(arena(0).camera_value, 2.5f);
         // Unlike its neighbours this command stops the run at once, so the SetVar after it is not
         // reached.
         EXPECT_FALSE(went_on(a));
       }},
      {"backdrop", "SetBackdrop -1", nullptr, [](Alien&) { EXPECT_EQ(backdrop_number, -1); }},
      {"the backdrop number reaches the drawing", "SetBackdrop 1", nullptr,
       [](Alien&) {
         // Mode 1 fills the view with the empty backdrop colour.
         std::vector<u8> screen(SCREEN_PIXELS, 5);
         u8* const saved = ScreenBuffer;
         // Drawing is sent to a local buffer filled with another value. The global pointer is put
         // back before the buffer goes out of scope.
         ScreenBuffer = screen.data();
         const i32 view[2] = {SCREEN_W, SCREEN_H};
         draw_backdrop(nullptr, view);
         ScreenBuffer = saved;
         EXPECT_EQ(std::count(screen.begin(), screen.end(), EMPTY_BACKDROP_COLOUR), SCREEN_PIXELS);
         // The backdrop number is global and not reset between rows.
         backdrop_number = 0;
       }},
      {"the camera shakes", "CameraShake 2.5", [](Alien&) { hero_damp.shake = 1; },
       [](Alien&) { EXPECT_EQ(hero_damp.shake, 2.5f); }},
      {"a smaller shake leaves a larger one", "CameraShake 0.5", [](Alien&) { hero_damp.shake = 1; },
       [](Alien&) { EXPECT_EQ(hero_damp.shake, 1.0f); }},
      {"a neighbour that is no arena changes nothing", "SetNeighbour \"NOPE\"",
       [this](Alien&) { hero_damp.neighbour_arena = &arena(1); },
       [this](Alien& a) {
         // A failed lookup must not overwrite the neighbour with null; the old one stays and the
         // script goes on.
         EXPECT_EQ(hero_damp.neighbour_arena, &arena(1));
         EXPECT_TRUE(logged("arena NOPE not found"));
         EXPECT_TRUE(went_on(a));
       }},
      {"flash raises", "Flash 40", [](Alien&) { hero_damp.flash_blast = 10; },
       [](Alien&) { EXPECT_EQ(hero_damp.flash_blast, 40); }},
      {"flash never lowers", "Flash 5", [](Alien&) { hero_damp.flash_blast = 10; },
       [](Alien&) { EXPECT_EQ(hero_damp.flash_blast, 10); }},
      // Kind 1 counts heads: the figure the statistics page's head row shows.
      {"statistics kind 1 only", "AddStat 1 5\n AddStat 2 5", [](Alien&) { hero_damp.head_count = 2; },
       [](Alien&) { EXPECT_EQ(hero_damp.head_count, 7); }},
      {"a message key", "Message 2 \"NOKEY\" 3", nullptr, [](Alien& a) { EXPECT_TRUE(went_on(a)); }},
  });
}

// A texture 8 x 1 with two delta frames: frame 0 writes 0xAA and frame 1
// writes 0xBB over its first four pixels.
struct TwoFrameTexture {
  // The first 8 bytes are the picture, 4 more stay zero, and the table copied to offset 12 begins
  // with four offsets counted from its own start. The run lists are at 16 and 21, five bytes each,
  // and the data blocks at 26 and 30, four bytes each, which adds up to 34.
  TwoFrameTexture() {
    const u8 after[34] = {16, 0, 0, 0, 21, 0, 0, 0, 26, 0, 0, 0, 30, 0, 0, 0,  // run lists, data blocks
                          0, 0, 1, 0, 1,  0, 0, 1, 0, 1,                        // skip 0, one run of 4 bytes
                          0xAA, 0xAA, 0xAA, 0xAA, 0xBB, 0xBB, 0xBB, 0xBB};
    std::memcpy(bytes + 12, after, sizeof after);
    material.width = 8;
    material.height = 1;
    // The upper half of the flags holds the number of frames, 2.
    material.flags = 2u << 16;
    // This points into the object itself, so a copy would still refer to the original's bytes. The
    // test keeps one object and passes its address.
    material.pixels = bytes;
    material.image_bytes = sizeof bytes;
    std::strcpy(material.name, "WATER");
  }
  u8 bytes[8 + 4 + 34] = {};
  Material material{};
};

// The rows share one texture and must run in this order, because each continues from the frame the
// one before reached. The first writes 0xAA, the second 0xBB, and the third expects 0xBB to be
// still there.
TEST_F(SecondRangeWorld, DeltaAnimationsOfTheArena) {
  TwoFrameTexture water;
  Material* list[1] = {&water.material};
  const auto with_water = [&](Alien&) {
    arena(0).delta_anims = list;
    arena(0).delta_anim_count = 1;
  };
  check({
      {"mode 0 goes to the frame before the value", "AdvanceDeltaAnim \"WATER\" 0 2", with_water,
       [&](Alien&) {
         EXPECT_EQ(water.bytes[0], 0xAA);
         // Each frame changes the first four pixels, so the fifth keeps its 0.
         EXPECT_EQ(water.bytes[4], 0);
       }},
      {"mode 1 advances by the value a second", "AdvanceDeltaAnim \"WATER\" 1 30", with_water,
       [&](Alien&) { EXPECT_EQ(water.bytes[0], 0xBB); }},
      {"a name the arena lacks", "AdvanceDeltaAnim \"LAVA\" 1 30", with_water,
       [&](Alien& a) {
         EXPECT_EQ(water.bytes[0], 0xBB);
         EXPECT_TRUE(went_on(a));
       }},
  });
  // The list is a local array and the fixture's TearDown does not clear this pointer.
  arena(0).delta_anim_count = 0;
  arena(0).delta_anims = nullptr;
}

// The command just records a request in the hero record; he is not moved during the run. An
// unknown arena stops the script here, unlike other commands that log the name and go on.
TEST_F(SecondRangeWorld, TeleportsOfTheHero) {
  check({
      {"to an arena where he stands", "TeleportHeroBy \"A2\"", [](Alien&) { hero_at(1, 2, 3, 45); },
       [this](Alien& a) {
         EXPECT_EQ(hero_damp.teleport_arena, &arena(1));
         EXPECT_EQ(hero_damp.teleport_pos[1], 2.0f);
         EXPECT_EQ(hero_damp.teleport_heading, 45.0f);
         EXPECT_TRUE(went_on(a));
       }},
      {"an empty name: a second name and an offset", "TeleportHeroBy \"\" \"A3\" 1 2 3 90",
       [](Alien&) { hero_at(1, 2, 3, 45); },
       [this](Alien& a) {
         // Here a second name and four numbers follow. They are added to where the hero is: 1 + 1
         // = 2, 3 + 3 = 6 and a heading of 45 + 90 = 135.
         EXPECT_EQ(hero_damp.teleport_arena, &arena(2));
         EXPECT_EQ(hero_damp.teleport_pos[0], 2.0f);
         EXPECT_EQ(hero_damp.teleport_pos[2], 6.0f);
         EXPECT_EQ(hero_damp.teleport_heading, 135.0f);
         EXPECT_TRUE(went_on(a));
       }},
      {"an arena no arena bears stops the script", "TeleportHeroBy \"ZZ\"",
       [](Alien&) { hero_damp.teleport_arena = nullptr; },
       [](Alien& a) {
         EXPECT_EQ(hero_damp.teleport_arena, nullptr);
         // With resume null the alien has no script to continue on later frames.
         EXPECT_EQ(a.resume, nullptr);
         EXPECT_FALSE(went_on(a));
         EXPECT_TRUE(logged("Teleport ZZ not found"));
       }},
  });
}

// Protection holds off knock 1 but not knock 2. KnockHero takes speeds per second and stores the
// push per frame, and it respects the hero's present state and priority.
TEST_F(SecondRangeWorld, KnocksAndProtectionOfTheHero) {
  check({
      {"knock 1 during protection does nothing", "SetKnock 1", [](Alien&) { hero_damp.safe_time = 1; },
       [](Alien&) { EXPECT_EQ(hero_damp.knock, 0.0f); }},
      {"knock 1 knocks over", "SetKnock 1", nullptr, [](Alien&) { EXPECT_EQ(hero_damp.knock, 5.0f); }},
      {"knock 2 at once", "SetKnock 2", [](Alien&) { hero_damp.safe_time = 1; },
       [](Alien&) { EXPECT_EQ(hero_damp.knock, 2.0f); }},
      {"protection set, then added", "SetSafeTime 0 3\n SetSafeTime 1 2", nullptr,
       [](Alien&) { EXPECT_EQ(hero_damp.safe_time, 5.0f); }},
      {"a knock away from the alien", "KnockHero 1 30 5",
       [](Alien&) {
         hero_at(10, 0, 0);
         hero_damp.gun_on = 1;
       },
       [](Alien&) {
         // 30 a second is 1 per frame, directed from the alien at the origin to the hero on the x
         // axis. The upward speed of 5 is stored without that division.
         EXPECT_NEAR(hero_damp.push_x, 1.0f, 1e-5f);
         EXPECT_EQ(hero_damp.push_y, 0.0f);
         EXPECT_EQ(hero_damp.vz, 5.0f);
         EXPECT_EQ(hero_damp.state, 901);
         EXPECT_EQ(hero_damp.state_prio, 9);
         EXPECT_EQ(hero_damp.gun_on, 0);
       }},
      {"a knock along the alien's heading", "KnockHero 0 3 6 0", nullptr,
       [](Alien&) {
         // Mode 0 takes a push in two components and reverses them: 3 / 30 gives -0.1 and 6 / 30
         // gives -0.2 at heading 0.
         EXPECT_NEAR(hero_damp.push_x, -0.1f, 1e-5f);
         EXPECT_NEAR(hero_damp.push_y, -0.2f, 1e-5f);
       }},
      {"a hero on the alien's spot is knocked along x", "KnockHero 2 30 0", nullptr,
       [](Alien&) { EXPECT_NEAR(hero_damp.push_x, 1.0f, 1e-5f); }},
      {"no knock at priority 9", "KnockHero 1 30 5", [](Alien&) { hero_damp.state_prio = 9; },
       [](Alien&) {
         // A knock of the same priority does not replace one under way, so neither the speed nor
         // the state changes.
         EXPECT_EQ(hero_damp.vz, 0.0f);
         EXPECT_EQ(hero_damp.state, 0);
       }},
      {"no knock while hanging", "KnockHero 1 30 5", [](Alien&) { hero_damp.state = 800; },
       [](Alien&) { EXPECT_EQ(hero_damp.state, 800); }},
  });
}

// The zones are hot spots of the arena, and the hero's place decides whether the command acts. The
// arena keeps pointers to the local array until TearDown clears them.
TEST_F(SecondRangeWorld, SlideZones) {
  HotSpot spots[2] = {};
  spots[0].type = 7;
  spots[1].type = 9;
  const f32 box[6] = {0, 0, 0, 10, 10, 10};
  std::memcpy(spots[0].box, box, sizeof box);
  std::memcpy(spots[1].box, box, sizeof box);
  const auto with_spots = [&](Alien&) {
    arena(0).hot_spots = spots;
    arena(0).hot_spot_count = 2;
    // x = 10 lies exactly on the edge of the box and counts as inside; the later row uses 11 to
    // stand outside.
    hero_at(10, 5, 0);
  };
  check({
      {"in the zone with no slide under way he falls", "SlideZone 1 90 20", with_spots,
       [](Alien&) {
         EXPECT_EQ(hero_damp.slide_hit, 1);
         // One frame of falling at 128 a second for each second gives 128 / 30 = 4.27 downward.
         EXPECT_NEAR(hero_damp.vz, -128.0f / 30.0f, 1e-4f);
       }},
      {"in the zone while sliding he turns", "SlideZone 1 90 20",
       [&](Alien& a) {
         with_spots(a);
         hero_damp.slide_on = 1;
       },
       [](Alien&) {
         EXPECT_EQ(hero_damp.heading, 90.0f);
         // While a slide is under way the command turns the hero to 90 and adds no fall.
         EXPECT_EQ(hero_damp.vz, 0.0f);
       }},
      {"outside every zone nothing", "SlideZone 1 90 20",
       [&](Alien& a) {
         with_spots(a);
         hero_at(11, 5, 0);
       },
       [](Alien&) { EXPECT_EQ(hero_damp.slide_hit, 0); }},
      {"off ends the slide", "SlideZone 0", [](Alien&) { hero_damp.slide_on = 1, hero_damp.state_prio = 6; },
       [](Alien& a) {
         // Ending the slide also gives back its priority, 6 to 0, so that other states can take
         // over again.
         EXPECT_EQ(hero_damp.slide_on, 0);
         EXPECT_EQ(hero_damp.state_prio, 0);
         EXPECT_TRUE(went_on(a));
       }},
  });
}

}  // namespace
