// Pickups, rides, the gunner, the mine, the target and the exit of the
// sample levels.
#include "mkdata/sample_play.h"

#include <algorithm>
#include <cstdio>

#include "level/traverse/level_data.h"
#include "mkdata/sample_events.h"
#include "mkdata/sample_materials.h"

namespace mkdata {

namespace {

// A box the scripts' slide zones look for.
constexpr u32 HOT_SPOT_SLIDE_ZONE = 9;

using Box = std::array<f32, 3>;

// A box part drawn in a plain colour instead of a texture: a face code
// below 0 names a palette colour, which the drawers fill the face with.
// The metal ramp's middle grey, a shade lighter on top and darker below
// and on two sides, so that the box keeps its shape.
ModelPartSource plain_part(std::string name, Box lo, Box hi) {
  constexpr int GREY = RAMP_METAL.base + 12;
  // box_part's faces come in pairs: top, bottom, south, east, north, west.
  constexpr int SHADE[6] = {5, -8, -3, 0, -3, 0};
  ModelPartSource p = box_part(std::move(name), lo, hi, 0);
  // Halving the index gives both faces of a side one shade: faces 0 and 1 take SHADE[0] and get
  // -(base + 17), faces 2 and 3 take SHADE[1] and get -(base + 4). SHADE has six entries, so the
  // box must not have more than twelve faces, and the sum must stay above 0 for its negative to
  // mean a colour.
  for (size_t i = 0; i < p.faces.size(); ++i) p.faces[i].code = i16(-(GREY + SHADE[i / 2]));
  return p;
}

// A part of a model: a box with the texture it is drawn in, or none for
// the plain grey of plain_part.
struct PartBox {
  const char* name;
  Box lo, hi;
  const char* texture;
};
constexpr const char* PLAIN = nullptr;

// Parts keep the order of the boxes, and materials the order in which textures first turn up. For
// SW_HOME, STRIPE1 gets slot 0 and PANEL1 slot 1; for SW_KEY both boxes name STRIPE1 and share
// slot 0.
ModelSource parts_model(std::initializer_list<PartBox> boxes, std::vector<std::array<f32, 3>> refs = {}) {
  ModelSource m = box_model({}, {}, std::move(refs));
  for (const PartBox& b : boxes) {
    // A plain box adds no material, so it does not shift the slots of the textured ones. The test
    // comes first because a null name cannot be searched for.
    if (!b.texture) {
      m.parts.push_back(plain_part(b.name, b.lo, b.hi));
      continue;
    }
    const auto found = std::find(m.materials.begin(), m.materials.end(), b.texture);
    if (found == m.materials.end()) m.materials.push_back(b.texture);
    // Searched again because push_back may have invalidated `found`. By now the texture is in the
    // list, so the difference is a valid index.
    const auto code = i16(std::find(m.materials.begin(), m.materials.end(), b.texture) - m.materials.begin());
    m.parts.push_back(box_part(b.name, b.lo, b.hi, code));
  }
  return m;
}

// A pickup floats a little above the floor and turns where it lies.
ModelSource pickup(const char* texture, Box half) {
  // `half` is half the size along each axis. The box is centred in x and y but stands on z 0.6: a
  // half height of 0.4 gives z 0.6 to 1.4, one of 0.8 gives 0.6 to 2.2, so a bigger pickup grows
  // upwards and keeps its gap to the floor.
  return parts_model({{"BODY", {-half[0], -half[1], 0.6f}, {half[0], half[1], 0.6f + 2 * half[2]}, texture}});
}

// Two boxes: a body and a mark on it.
ModelSource pickup2(const char* body, const char* mark, Box lo1, Box hi1, Box lo2, Box hi2) {
  return parts_model({{"BODY", lo1, hi1, body}, {"MARK", lo2, hi2, mark}});
}

// The special weapons' rounds: pickups, the shots in flight and the rounds
// shown beside the scope.
std::vector<CmiEnemyType> weapon_types() {
  // The hot spots in sample_play_spots and the keys in sample_play_main_scripts repeat these names
  // as strings, so a renamed type must be renamed there too. SW_SHOT has no entry in either.
  return {
      {"SW_SHOT", model_data(pickup(PLAIN, {0.5f, 0.15f, 0.15f}))},
      {"SW_HOME", model_data(pickup2("STRIPE1", "PANEL1", {-1.0f, -0.25f, 0.75f}, {1.0f, 0.25f, 1.25f},
                                     {-1.0f, -0.6f, 0.9f}, {-0.6f, 0.6f, 1.1f}))},
      {"SW_SGREN", model_data(pickup("PANEL2", {0.4f, 0.4f, 0.4f}))},
      {"SW_HGREN", model_data(pickup2("PANEL2", "STRIPE1", {-0.4f, -0.4f, 0.6f}, {0.4f, 0.4f, 1.4f},
                                      {-0.1f, -0.7f, 0.9f}, {0.1f, 0.7f, 1.1f}))},
      {"SW_LGREN", model_data(pickup2("PANEL2", "PANEL1", {-0.5f, -0.3f, 0.7f}, {0.5f, 0.3f, 1.3f},
                                      {-0.3f, -0.5f, 0.7f}, {0.3f, 0.5f, 1.3f}))},
      {"SW_BONES", model_data(pickup2("PANEL1", PLAIN, {-0.5f, -0.3f, 0.6f}, {0.5f, 0.3f, 2.0f},
                                      {0.3f, -0.05f, 2.0f}, {0.4f, 0.05f, 3.0f}))},
  };
}

// The items of the inventory that the special weapons' models do not
// already give (SW_DUMMY, SW_INTER and SW_THUMP are theirs).
std::vector<CmiEnemyType> item_types() {
  return {
      {"SW_TWIST", model_data(pickup2("WMIBTEX", "STRIPE1", {-0.5f, -0.2f, 0.6f}, {0.5f, 0.2f, 1.0f},
                                      {-0.2f, -0.5f, 1.0f}, {0.2f, 0.5f, 1.4f}))},
      {"SW_HBOMB", model_data(pickup2("BRICK1", "STRIPE1", {-0.5f, -0.5f, 0.6f}, {0.5f, 0.5f, 1.6f},
                                      {-0.1f, -0.1f, 1.6f}, {0.1f, 0.1f, 2.0f}))},
      {"SW_GATT", model_data(pickup2(PLAIN, "PANEL2", {-1.2f, -0.2f, 1.0f}, {1.2f, 0.2f, 1.4f},
                                     {-0.9f, -0.15f, 0.6f}, {-0.5f, 0.15f, 1.0f}))},
      {"SW_KEY", model_data(pickup2("STRIPE1", "STRIPE1", {-0.8f, -0.1f, 1.0f}, {0.6f, 0.1f, 1.2f},
                                    {0.6f, -0.4f, 0.8f}, {1.0f, 0.4f, 1.4f}))},
      {"SW_SEAL", model_data(pickup2("WAVE1", PLAIN, {-0.8f, -0.4f, 0.6f}, {0.8f, 0.4f, 1.2f},
                                     {0.6f, -0.3f, 1.2f}, {1.0f, 0.3f, 1.6f}))},
      {"SW_SBONE", model_data(pickup2(PLAIN, PLAIN, {-0.8f, -0.1f, 0.9f}, {0.8f, 0.1f, 1.1f},
                                      {0.8f, -0.3f, 0.8f}, {1.0f, 0.3f, 1.2f}))},
  };
}

// Health (apples of four sizes), the cow that the lightning calls down,
// and a flake of bone.
std::vector<CmiEnemyType> bonus_types() {
  return {
      {"SW_H25", model_data(pickup("BRICK1", {0.4f, 0.4f, 0.4f}))},
      {"SW_H50", model_data(pickup("BRICK1", {0.6f, 0.6f, 0.6f}))},
      {"SW_H100", model_data(pickup("BRICK1", {0.8f, 0.8f, 0.8f}))},
      {"SW_H01", model_data(pickup("BRICK1", {0.2f, 0.2f, 0.2f}))},
      {"SW_LTN", model_data(pickup2("STRIPE1", "STRIPE1", {-0.2f, -0.2f, 1.2f}, {0.4f, 0.2f, 2.0f},
                                    {-0.4f, -0.2f, 0.6f}, {0.2f, 0.2f, 1.4f}))},
      {"COW", model_data(parts_model({{"BODY", {-1.5f, -0.7f, 1.2f}, {1.5f, 0.7f, 2.6f}, "PANEL1"},
                                      {"HEAD", {1.5f, -0.4f, 2.0f}, {2.3f, 0.4f, 2.8f}, PLAIN},
                                      {"LEGS", {-1.2f, -0.5f, 0.0f}, {1.2f, 0.5f, 1.2f}, PLAIN}}))},
      {"BONEFLC", model_data(pickup(PLAIN, {0.3f, 0.1f, 0.1f}))},
  };
}

// The XD craft, the snowboard, the gunner, the mine, the practice target
// and the exit pad.
std::vector<CmiEnemyType> world_types() {
  // Here the textures are numbered by hand: the last argument of box_part is an index into the
  // list given first, so XD's CANOPY with 1 is drawn in GRATE1. XGUN's gun ends at x 2.4, and its
  // reference point lies at x 2.6, just in front of the muzzle at the gun's middle height of 4.
  return {
      {"XD", model_data(box_model({"PANEL2", "GRATE1"},
                              {box_part("BODY", {-2.0f, -1.2f, 0.4f}, {2.0f, 1.2f, 1.4f}, 0),
                               box_part("CANOPY", {-0.8f, -0.8f, 1.4f}, {0.8f, 0.8f, 2.2f}, 1)}))},
      {"XSNOWB", model_data(box_model({"STRIPE1"}, {box_part("BOARD", {-1.6f, -0.4f, 0.0f}, {1.6f, 0.4f, 0.2f}, 0)}))},
      {"XGUN", model_data(parts_model({{"BASE", {-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 2.0f}, "BRICK1"},
                                       {"BODY", {-0.8f, -0.8f, 2.0f}, {0.8f, 0.8f, 5.5f}, "PANEL2"},
                                       {"GUN", {0.8f, -0.2f, 3.8f}, {2.4f, 0.2f, 4.2f}, PLAIN}},
                                      {{2.6f, 0.0f, 4.0f}}))},
      {"MINE", model_data(box_model({"STRIPE1"}, {box_part("PLATE", {-0.8f, -0.8f, 0.0f}, {0.8f, 0.8f, 0.25f}, 0)}))},
      {"TARGET", model_data(box_model({"PANEL1", "STRIPE1"},
                                  {box_part("POST", {-0.2f, -0.2f, 0.0f}, {0.2f, 0.2f, 3.0f}, 0),
                                   box_part("BOARD", {-0.1f, -1.5f, 3.0f}, {0.1f, 1.5f, 6.0f}, 1)}))},
      {"EXIT", model_data(box_model({"WAVE1"}, {box_part("PAD", {-2.0f, -2.0f, 0.0f}, {2.0f, 2.0f, 0.1f}, 0)}))},
      // The strike craft's bomb: a finned drum.
      {"XBN_BOMB", model_data(pickup2("STRIPE1", PLAIN, {-0.3f, -0.3f, 0.0f}, {0.3f, 0.3f, 1.2f},
                                      {-0.5f, -0.05f, 1.0f}, {0.5f, 0.05f, 1.4f}))},
  };
}

// The snowboard's course: from where it waits, south of the hero's start,
// east along ROOM1's south side, the way the level goes.
constexpr f32 BOARD_FROM_X = 8.0f, BOARD_TO_X = 56.0f, BOARD_Y = 2.5f;

// Some numbers here repeat values kept in the C++ code. The strike craft's stand, 40 20, is also
// its hot spot and the first key of strike_path, and appears in both strike_init and
// strike_landed. The board's box begins at x 52, 4 short of BOARD_TO_X, so the hero is dropped
// before the course ends. The gunner starts to aim on 60 60 but gives up on the wider 70 90, so a
// hero at the edge does not make it switch to and fro.
constexpr const char* PLAY_SCRIPT = R"(
; A pickup turns where it lies until the hero takes it.
pickup:
    SetResume
    IfTakenByHero goto pickup_taken
    EndRun
pickup_taken:
    Vanish

; The running extra health stands on the hall's floor: when it runs from
; the hero its gravity comes on, and the floor and walls must hold it.
runner_init:
    SetCollide 1
    EndRun

; The exit pad: the hero's touch ends the level. Nothing the hero throws or
; fires takes its health, so no level is left without its way out.
exit_init:
    SetHealth 65000
    EndRun
exit_pad:
    SetResume
    IfTouchingHero goto exit_reached
    EndRun
exit_reached:
    LevelEvent 1
    End

; A ride waits for the hero to mount it (its init script makes it
; controllable). Once he is off again it waits until he has stepped clear.
; The XD craft takes the hits meant for its driver.
xd_init:
    SetFlags 0x2000000
    SetHealth 1000
    EndRun
board_init:
    SetFlags 0x2000000
    SetHeading 0
    EndRun
; The strike craft stands on its wheels, its wings at the hero's height. It
; takes the hits meant for its pilot: whatever its health falls below
; 10000 is passed on to him.
strike_init:
    SetFlags 0x2000000
    SetHealth 10000
    SetPosition 40 20 1.5
    EndRun

; The XD craft runs for six seconds, then its engine dies and throws the
; hero off.
xd:
    SetResume
    IfControlAlien goto xd_driven
    EndRun
xd_driven:
    Wait 6
    ClearFlags 0x2000000
xd_parked:
    SetResume
    IfStateTimer 3 goto xd_ready
    EndRun
xd_ready:
    SetResume
    IfTouchingHero goto xd_parked
    SetFlags 0x2000000
    RandomGoto 1 xd

; The strike craft lifts off with the hero, circles over the courtyard for
; five seconds (its view closes after two) and sets him down by the west
; pillars, then goes back to its stand.
strike:
    SetResume
    IfControlAlien goto strike_flown
    EndRun
strike_flown:
    FollowPath strike_path 0 1 0 0 0 0 0
strike_flying:
    SetResume
    IfNoPath goto strike_landed
    EndRun
strike_landed:
    ClearFlags 0x2000000
    SetPosition 40 20 1.5
    SetHeading 0
strike_parked:
    SetResume
    IfStateTimer 3 goto strike_ready
    EndRun
strike_ready:
    SetResume
    IfTouchingHero goto strike_parked
    SetFlags 0x2000000
    RandomGoto 1 strike

; The snowboard waits at the start of its course and carries the hero along
; it, saying what it is as he mounts; at the course's end (or after four
; seconds) it drops him, and three seconds later it is back at the start.
board:
    FollowPath board_path 0 0 0 0 0 0 0
    SetPathStop 0
board_waiting:
    SetResume
    IfControlAlien goto board_ridden
    EndRun
board_ridden:
    Message 1 "RIDE_SB" 3
    SetResume
    IfInBox 52 0 -10 64 12 20 goto board_done
    IfStateTimer 4 goto board_done
    EndRun
board_done:
    ClearFlags 0x2000000
    Wait 3
    StopMoving
    SetFlags 0x2000000
    RandomGoto 1 board

; The gunner turns to a hero it sees and fires a bolt every two seconds.
gunner_init:
    SetHealth 8
    SetHeading 180
    EndRun
gunner:
    SetResume
    IfSeesHero 60 60 goto gunner_aim
    EndRun
gunner_aim:
    SetResume
    FaceTarget
    IfNotSeesHero 70 90 goto gunner
    IfTimer 2 gosub gunner_fire
    EndRun
gunner_fire:
    FireBullet 0 0 "BOLT" bolt
    Return

; A bolt flies straight for two and a half seconds; it stings the hero it
; touches.
bolt:
    SetSpeed 40
    SetBehaviourValue 2.5
    SetResume
    IfTouchingHero goto bolt_hit
    EndRun
bolt_hit:
    HurtHero 2
    Vanish

; The mine goes off under the hero: nobody lives through it.
mine:
    SetResume
    IfTouchingHero goto mine_blown
    EndRun
mine_blown:
    HurtHero 250
    SetHealth 0

; LEVEL8's courtyard: the upper part of its ramp is a slide zone that sends
; the hero sliding back down it, west, and a band on the floor west of its
; foot ends a slide that reaches it; otherwise as every courtyard.
room_slide_arena:
    SetResume
    SlideZone 1 180 4
    IfHeroInBox 14 30 -1 22 36 3 gosub room_slide_stop
    AddVarTimed arena.0 1
    IfVar arena.0 ge 10 gosub room_slide_flag
    EndRun
room_slide_stop:
    SlideZone 0
    Return
room_slide_flag:
    SetBit global 0
    Return

; The practice target takes two sniper shots.
target_init:
    SetHealth 16
    SetHeading 180
    EndRun
)";

// The directories of the levels the game plays (the level numbers 0 to 5
// and the title menu's level keys).
constexpr int FIRST_PLAYED = 3, LAST_PLAYED = 8;

// The arenas' placements, by level.
LevelHotSpot placed(u32 type, i32 id, f32 x, f32 y, f32 z, const char* name) {
  return {type, id, 0, {x, y, z, 0, 0, 0}, name};
}
// y and z are fixed, so a pickup off the line, such as SW_H150 at y 24, has to go through
// `placed`.
LevelHotSpot pick(f32 x, const char* name) { return placed(HOT_SPOT_PICK, 0, x, 20, 0, name); }
LevelHotSpot gen(f32 x, f32 y, f32 z, const char* name) { return placed(HOT_SPOT_GEN, 0, x, y, z, name); }

// Pickups along the hero's line (y 20) from x, `step` apart.
void row(std::vector<LevelHotSpot>& spots, f32 x, std::initializer_list<const char*> names, f32 step = 4) {
  // `x` is a copy that moves on after each name: five names from 12 at the default step land at
  // 12, 16, 20, 24 and 28, and five from 86 at step 3 land at 86, 89, 92, 95 and 98.
  for (const char* name : names) {
    spots.push_back(pick(x, name));
    x += step;
  }
}

}  // namespace

// After the count each key takes ten values, its time and three vectors, so the six keys of
// strike_path make 61. The keys are written as given and not sorted, so the caller must list them
// in order of time. With no keys the text is the label and a count of 0.
std::string path_text(const char* label, const std::vector<PathKey>& keys) {
  std::string text = std::string(label) + ":\n    .u32 " + std::to_string(keys.size()) + "\n";
  const size_t n = keys.size();
  for (size_t k = 0; k < n; ++k) {
    // The neighbours are clamped to the list, so the first key is its own `before` and the last
    // its own `after`. A lone key is both and gets a zero tangent.
    const auto& before = keys[k == 0 ? 0 : k - 1].pos;
    const auto& after = keys[k + 1 == n ? k : k + 1].pos;
    // An inner key takes half the way between its neighbours; an end has one neighbour, so the way
    // to it counts in full. In strike_path key 0 gets (46 - 40, 0, 8 - 1.5) = (6, 0, 6.5), and key
    // 1 gets half of (52 - 40, 28 - 20, 12 - 1.5), which is (6, 4, 5.25). The keys' times do not
    // enter into it.
    const f32 scale = (k == 0 || k + 1 == n) ? 1.0f : 0.5f;
    char line[256];
    const f32 tx = (after[0] - before[0]) * scale, ty = (after[1] - before[1]) * scale,
              tz = (after[2] - before[2]) * scale;
    // The same tangent fills both slots of the key, so the curve arrives and leaves in one
    // direction, without a corner. %g keeps six significant digits.
    std::snprintf(line, sizeof line, "    .u32 %d\n    .f32 %g %g %g  %g %g %g  %g %g %g\n", keys[k].time,
                  keys[k].pos[0], keys[k].pos[1], keys[k].pos[2], tx, ty, tz, tx, ty, tz);
    text += line;
  }
  return text;
}

std::vector<CmiEnemyType> sample_play_types() {
  std::vector<CmiEnemyType> types;
  // The list holds pointers to functions of one signature, so a further group is added by its name
  // alone. Each call returns a fresh vector that lives until the inner loop ends, which is why its
  // elements can be moved out.
  for (auto* group : {weapon_types, item_types, bonus_types, world_types})
    for (CmiEnemyType& t : group()) types.push_back(std::move(t));
  return types;
}

// A path's label has to begin on a line of its own, hence the newline that closes the comment
// before it. The board's course uses the constants that also place its hot spot, so the two start
// together. The strike craft's last key is (26, 30, 1.5) and not its stand, to which strike_landed
// returns it with SetPosition.
std::string sample_play_script() {
  return std::string(PLAY_SCRIPT) + "\n; The snowboard's course and the strike craft's flight.\n" +
         path_text("board_path", {{0, {BOARD_FROM_X, BOARD_Y, 0}}, {48, {BOARD_TO_X, BOARD_Y, 0}}}) +
         path_text("strike_path", {{0, {40, 20, 1.5f}},
                                   {30, {46, 20, 8}},
                                   {60, {52, 28, 12}},
                                   {90, {44, 34, 12}},
                                   {120, {34, 32, 6}},
                                   {150, {26, 30, 1.5f}}});
}

std::vector<CmiEntry> sample_play_main_scripts() {
  // A key is the arena, a dollar sign, the type and a placement number; the value is a label in
  // PLAY_SCRIPT. The table does not depend on the level, so it also lists aliens that a given
  // level does not place.
  std::vector<CmiEntry> entries = {{"HALL1$EXIT_0", "exit_pad"}, {"ROOM1$XD_0", "xd"},
                                   {"ROOM1$XSNOWB_0", "board"},  {"ROOM1$X_STRIKE_0", "strike"},
                                   {"ROOM1$XGUN_0", "gunner"},   {"ROOM1$MINE_0", "mine"}};
  // The pickups are entered without a number and share one script, as `pickup` names nothing that
  // belongs to a single kind. A new kind needs its name here to be given that script.
  for (const char* name : {"SW_HOME", "SW_SGREN", "SW_HGREN", "SW_LGREN", "SW_BONES", "SW_DUMMY", "SW_INTER",
                           "SW_TWIST", "SW_THUMP", "SW_HBOMB", "SW_GATT", "SW_KEY", "SW_SEAL", "SW_SBONE", "SW_H25",
                           "SW_H50", "SW_H100", "SW_H01", "SW_LTN", "BONEFLC"})
    entries.push_back({std::string("ROOM1$") + name, "pickup"});
  entries.push_back({"HALL1$SW_H150", "pickup"});
  return entries;
}

std::vector<CmiEntry> sample_play_init_scripts() {
  // Init entries name the type without a number. TARGET appears here but not among the main
  // scripts, as it has nothing to do after its setup; MINE is the reverse.
  return {{"HALL1$EXIT", "exit_init"},
          {"ROOM1$XD", "xd_init"},
          {"ROOM1$XSNOWB", "board_init"},
          {"ROOM1$X_STRIKE", "strike_init"},
          {"ROOM1$XGUN", "gunner_init"},
          {"ROOM1$TARGET", "target_init"},
          {"HALL1$SW_H150", "runner_init"}};
}

// This changes records already in the list, so it must run after they are added; with no ROOM1
// record it does nothing. The script name is replaced, not added to, which is why room_slide_arena
// has to set the courtyard's timed flag itself.
void sample_play_records(int level_dir, std::vector<CmiRecord>& records) {
  if (level_dir != 8) return;
  for (CmiRecord& r : records)
    if (r.key == "ROOM1") r.script = "room_slide_arena";
}

std::vector<LevelWarp> sample_play_warps(int level_dir, i32 room, i32 hall) {
  if (level_dir < FIRST_PLAYED || level_dir > LAST_PLAYED) return {};
  // The last number is the heading in degrees, 0 being east and 90 north. Point 5 at (130, 58)
  // looks north at the pad's middle at y 66; the pad's near edge is at y 64, so the hero arrives 6
  // short of ending the level.
  return {{4, room, {26, 33, 0}, 0}, {5, hall, {130, 58, 0}, 90}, {6, room, {57, 33, 0}, 180}};
}

std::vector<LevelHotSpot> sample_play_spots(int level_dir, const std::string& arena) {
  std::vector<LevelHotSpot> spots;
  if (level_dir < FIRST_PLAYED || level_dir > LAST_PLAYED) return spots;
  if (arena == "ROOM1") {
    // Behind a hero walking back west the corridor is hidden again.
    spots.push_back({HOT_SPOT_SHOW, HOT_SPOT_HIDE, 0, {22, 0, 0, 26, 40, 16}, {}});
    // Levels 3 to 5 fall to `default` and keep just the band pushed above.
    switch (level_dir) {
      case 6:
        row(spots, 12, {"SW_H25", "SW_H50", "SW_H100", "SW_H01", "SW_LTN"});
        spots.push_back(gen(40, 20, 0, "XD"));
        spots.push_back(gen(58, 20, 0, "XGUN"));
        // The mine is 5 west of the start and reaches 0.8 to each side, up to x 3.8, so a hero who
        // walks east from x 8 does not touch it.
        spots.push_back(gen(3, 20, 0, "MINE"));
        break;
      case 7:
        row(spots, 12, {"SW_HOME", "SW_SGREN", "SW_HGREN", "SW_LGREN", "SW_BONES"});
        spots.push_back(gen(BOARD_FROM_X, BOARD_Y, 0, "XSNOWB"));
        spots.push_back(gen(44, 20, 0, "TARGET"));
        break;
      case 8:
        row(spots, 12, {"SW_DUMMY", "SW_INTER", "SW_TWIST", "SW_THUMP", "SW_HBOMB"});
        // The spot is at z 0; strike_init then sets the whole position again, at height 1.5.
        spots.push_back(gen(40, 20, 0, "X_STRIKE"));
        // The upper part of the ramp (x 30..42, y 30..36) is a slide zone
        // for feet on it (the strike craft flies over it higher).
        spots.push_back({HOT_SPOT_SLIDE_ZONE, 0, 0, {34, 30, 0, 42, 36, 4.5f}, {}});
        break;
      default: break;
    }
  } else if (arena == "HALL1") {
    // The last level ends in its finale instead (sample_events.h).
    if (level_dir != SAMPLE_EVENT_LEVEL_DIR) spots.push_back(gen(130, 66, 0, "EXIT"));
    if (level_dir == 6) spots.push_back(placed(HOT_SPOT_PICK, 0, 112, 24, 0, "SW_H150"));
    if (level_dir == 7) row(spots, 86, {"SW_GATT", "SW_KEY", "SW_SEAL", "SW_SBONE", "BONEFLC"}, 3);
  }
  return spots;
}

}  // namespace mkdata
