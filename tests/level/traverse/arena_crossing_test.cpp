// Moving between arenas: which connection a step crosses, and what the show
// and preload triggers do with the neighbour.
#include "level/traverse/arena_switch.h"
#include "level/hero/hero.h"
#include "level/traverse/level_fixture.h"

namespace {

using Box = std::array<f32, 6>;

// Builds small levels with hot spots in their first arena, then checks which arena a step leads to
// or leaves as neighbour. The crossing tests pass a step from p to q to arena_crossing and compare
// the result with an entry of arena_table. The trigger test puts the step into hero_damp, since
// arena_neighbour_triggers takes no arguments and updates that global in place. The digit test at
// the end needs no level.
class ArenaCrossingTest : public LevelTest {
 protected:
  void TearDown() override {
    // The trigger test leaves hero_damp pointing into arena_table, so it is cleared before the
    // level is taken down.
    hero_damp = HeroDamp{};
    LevelTest::TearDown();
  }
  // Arena 0 with the one hot spot, and arena 1 beyond it.
  Arena& with_hot_spot(u32 type, u32 kind, Box box) {
    build(level_of({{"A", 0, {hot_box(type, CONNECT_ID_BASE, kind, box)}}, {"B", 0, {}}}));
    Arena& a = arena_table.arenas[0];
    a.hot_spots[0].id = 1;  // as connect_check leaves a paired connection
    return a;
  }
};

// A start on the plane counts (kind 0 from x = 4 to 3) but an end on it does not (kind 1 from x =
// 3 to 4). The straddling row has both ends outside y 0..10 yet meets x = 4 at y 5, so checking
// the end points alone would miss it.
TEST_F(ArenaCrossingTest, EachKindIsCrossedOnlyByAStepThroughItsFace) {
  constexpr Box X_PLANE = {4, 0, 0, 4, 10, 8};     // x = 4 for y 0..10, z up to 8
  constexpr Box Y_PLANE = {0, 4, 0, 10, 4, 8};     // y = 4
  constexpr Box FLOOR = {0, 0, 10, 10, 10, 10};    // the plane z = 9.5
  // The side is the sign of x - y: (4, 6) gives -2 and (6, 4) gives 2.
  constexpr Box DIAGONAL = {0, 0, 0, 10, 10, 8};   // the line x = y
  const struct {
    const char* what;
    u32 kind;
    Box box;
    std::array<f32, 3> p, q;
    bool crossed;
  } cases[] = {
      {"kind 0 from 5 to 3", 0, X_PLANE, {5, 5, 1}, {3, 5, 1}, true},
      {"kind 0 short of the plane", 0, X_PLANE, {5, 5, 1}, {4.5f, 5, 1}, false},
      {"kind 0 starting on the plane", 0, X_PLANE, {4, 5, 1}, {3, 5, 1}, true},
      {"kind 0 along the plane", 0, X_PLANE, {4, 2, 1}, {4, 8, 1}, false},
      {"kind 0 the wrong way", 0, X_PLANE, {3, 5, 1}, {5, 5, 1}, false},
      {"kind 0 whose y straddles the box", 0, X_PLANE, {5, -1, 1}, {3, 11, 1}, true},
      {"kind 0 beside the box", 0, X_PLANE, {5, 12, 1}, {3, 12, 1}, false},
      {"kind 0 just within 5 below the box", 0, X_PLANE, {5, 5, -4.5f}, {3, 5, -4.5f}, true},
      {"kind 0 more than 5 below the box", 0, X_PLANE, {5, 5, -6}, {3, 5, -6}, false},
      {"kind 1 from 3 to 5", 1, X_PLANE, {3, 5, 1}, {5, 5, 1}, true},
      {"kind 1 ending on the plane", 1, X_PLANE, {3, 5, 1}, {4, 5, 1}, false},
      {"kind 2 down through y", 2, Y_PLANE, {5, 5, 1}, {5, 3, 1}, true},
      {"kind 2 the wrong way", 2, Y_PLANE, {5, 3, 1}, {5, 5, 1}, false},
      {"kind 3 up through y", 3, Y_PLANE, {5, 3, 1}, {5, 5, 1}, true},
      {"kind 6 down through the floor", 6, FLOOR, {5, 5, 10}, {5, 5, 9}, true},
      {"kind 6 above the floor's plane", 6, FLOOR, {5, 5, 11}, {5, 5, 9.6f}, false},
      {"kind 7 up through the floor", 7, FLOOR, {5, 5, 9}, {5, 5, 10}, true},
      {"kind 5 to the positive side", 5, DIAGONAL, {4, 6, 1}, {6, 4, 1}, true},
      {"kind 5 on the negative side", 5, DIAGONAL, {6, 4, 1}, {4, 6, 1}, false},
      {"kind 4 to the negative side", 4, DIAGONAL, {6, 4, 1}, {4, 6, 1}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Arena& a = with_hot_spot(HOT_SPOT_CONNECT, c.kind, c.box);
    EXPECT_EQ(arena_crossing(&a, c.p.data(), c.q.data()), c.crossed ? &arena_table.arenas[1] : nullptr);
  }
}

// All three hot spots share one box and kind, so the step meets each of them and the type and list
// order decide.
TEST_F(ArenaCrossingTest, OnlyConnectionsCountAndTheFirstCrossedWins) {
  build(level_of({{"A", 0,
                   {hot_box(HOT_SPOT_SHOW, 1, 0, {4, 0, 0, 4, 10, 8}),
                    hot_box(HOT_SPOT_CONNECT, CONNECT_ID_BASE, 0, {4, 0, 0, 4, 10, 8}),
                    hot_box(HOT_SPOT_CONNECT, CONNECT_ID_BASE + 1, 0, {4, 0, 0, 4, 10, 8})}},
                  {"B", 0, {}},
                  {"C", 0, {}}}));
  Arena& a = arena_table.arenas[0];
  // The ids run against the list order: the first connection leads to arena 2, so picking the
  // lowest id, or the show spot's 1, would fail.
  a.hot_spots[1].id = 2;
  a.hot_spots[2].id = 1;
  const f32 p[3] = {5, 5, 1}, q[3] = {3, 5, 1};
  EXPECT_EQ(arena_crossing(&a, p, q), &arena_table.arenas[2]);
  a.hot_spots[1].type = HOT_SPOT_DISABLED;
  EXPECT_EQ(arena_crossing(&a, p, q), &arena_table.arenas[1]);
  EXPECT_EQ(arena_crossing(nullptr, p, q), nullptr);
}

TEST_F(ArenaCrossingTest, TriggersHideTheNeighbourAndAPreloadOfTheNeighbourDoesNothing) {
  constexpr Box ZONE = {0, 0, 0, 2, 2, 8};
  const struct {
    const char* what;
    u32 type;
    i32 id;
    std::array<f32, 3> from;
    bool neighbour_kept;
    i32 visible;
  } cases[] = {
      {"a show trigger of -1 hides it", HOT_SPOT_SHOW, HOT_SPOT_HIDE, {3, 1, 0}, false, 0},
      {"a preload trigger of -1 hides it", HOT_SPOT_PRELOAD, HOT_SPOT_HIDE, {3, 1, 0}, false, 0},
      {"a preload trigger naming it does nothing", HOT_SPOT_PRELOAD, 1, {3, 1, 0}, true, 1},
      {"a trigger the step misses does nothing", HOT_SPOT_SHOW, HOT_SPOT_HIDE, {3, 5, 0}, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    build(level_of({{"A", 0, {hot_box(c.type, c.id, 0, ZONE)}}, {"B", 0, {}}}));
    hero_damp.current_arena = &arena_table.arenas[0];
    hero_damp.neighbour_arena = &arena_table.arenas[1];
    hero_damp.neighbour_visible = 1;
    hero_damp.prev_pos = {c.from[0], c.from[1], c.from[2]};
    // The step runs from x 3 to x 1 at a fixed y: at y 1 it ends inside the zone, at y 5 it passes
    // beside it.
    hero_damp.pos = {1, c.from[1], 0};
    arena_neighbour_triggers();
    EXPECT_EQ(hero_damp.neighbour_arena, c.neighbour_kept ? &arena_table.arenas[1] : nullptr);
    EXPECT_EQ(hero_damp.neighbour_visible, c.visible);
  }
}

// The limit itself belongs to the lower side: '3' becomes '1' at y 4000 but stays '3' at 4000.5,
// and '8' becomes '7' at 18100.
TEST(MeatArenas, TheHerosYChoosesTheLinkArenasDigit) {
  const struct {
    char c;
    f32 y;
    char wanted;
  } cases[] = {{'3', 4000.0f, '1'}, {'3', 4000.5f, '3'}, {'4', 7664.0f, '3'}, {'4', 7700.0f, '4'},
               {'8', 18100.0f, '7'}, {'8', 18100.5f, '8'}, {'5', 0.0f, '5'}};
  for (const auto& c : cases) EXPECT_EQ(meat_wanted_digit(c.c, c.y), c.wanted) << c.c << " at " << c.y;
}

}  // namespace
