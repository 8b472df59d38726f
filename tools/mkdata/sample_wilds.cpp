// The wilds of the sample data's level 3 and the aliens that live there:
// dice, an alarm and its listener, a soldier whose head flies off and
// fires, walkers that fall off the world, an animation waiter, floor tiles
// that give way, a crawler drawn to a spinning tooth, targets for a nuke
// and a spawner that fills the alien pool.
#include "mkdata/sample_wilds.h"

#include <array>
#include <cmath>

#include "level/traverse/level_data.h"
#include "mkdata/anim_writer.h"
#include "mkdata/sample_commands.h"
#include "mkdata/sample_materials.h"
#include "mkdata/sample_yard.h"
#include "mkdata/textures.h"
#include "render/scene_walk.h"

namespace mkdata {

namespace {

// These names tie the tables together: the arena is built under its name, its index is looked up
// by it, and its script keys begin with it and "$", as in "ZWILD$ZDICE_0".
constexpr const char* WILD = "ZWILD";
constexpr const char* THROW = "ZTHROW";
constexpr const char* SPORES = "ZSPORE";
// zthrow_keeper's CreateDoor writes this name out as a literal, so a change here has to be made in
// the script text too.
constexpr const char* CLOSET = "cz2";
constexpr i32 PASSAGE = CONNECT_ID_BASE + 9;  // ZTHROW's north doorway into the closet
// Low corner, then high corner: x 580 to 588, z 0 to 10, flat at y 40. The hole in the wall, both
// passage spots and the closet's open side have to agree with it.
constexpr std::array<f32, 6> DOORWAY{580, 40, 0, 588, 40, 10};
constexpr f32 CHASM_Y = -16;         // south of y 0 the wild's floor ends: the world falls away
constexpr f32 PIT_X0 = 418, PIT_X1 = 430, PIT_Y0 = 44, PIT_Y1 = 56, PIT_DEPTH = 3;
constexpr f32 PIT_LIP = 0.05f;  // the pit's sides stop short of the floor, so that feet pass over their tops
// The tiles carry face groups 1 to TILES, and zwild_arena names group numbers as plain figures, so
// a new count needs the script changed as well.
constexpr int TILES = 3;
// Frames run from 0 to 11. zanim waits for frame 4 and holds at 6, so a much shorter animation
// would leave those waits without their frame.
constexpr int WAVE_FRAMES = 12;

// The entry labels are bound to aliens by string in add_sample_wilds_commands, so a label renamed
// here must be renamed there. Names after @ are animations that sample_wilds_named supplies. In
// zspawn the count is tested before ten spores are sown: with own.0 starting at 0, passes run at
// 0, 10 and so on to 410, which is 42 passes and 420 spores.
constexpr const char* WILDS_SCRIPT = R"(
; The wild's own script: the floor tile under the hero gives way (hidden and
; no longer solid), the others stand.
zwild_arena:
    SetResume
    SetGroupStatesNearHero 1 1 3 0 0
    EndRun

; A soldier beyond the pit: shot (its health falls), its head flies off,
; and coming down the head fires a bolt at the hero.
zblow:
    SetHealth 200
    SetResume
    IfHealth lt 200 goto zblow_hit
    EndRun
zblow_hit:
    BlowOff 1 1 "XG1_HEAD"
    End

; A bolt fired at the hero stings him when it touches him.
zwild_bolt:
    SetResume
    IfTouchingHero goto zwild_bolt_hit
    EndRun
zwild_bolt_hit:
    HurtHero 3
    Vanish
zwild_bolt_init:
    SetSpeed 25
    SetBehaviourValue 3
    EndRun

; The sentry turns from south until it sees the hero, and sounds the alarm.
zalarm_init:
    SetHeading 270
    EndRun
zalarm:
    SetResume
    Turn 45
    IfSeesHero 100 20 goto zalarm_seen
    EndRun
zalarm_seen:
    StartAlert
    End

; The listener waits for the alarm, then walks toward the pit.
zlisten:
    Gravity 1
    SetCollide 1
    SetTopSpeed 10
    SetAccel 30
    SetDecel 30
    SetResume
    IfAlert goto zlisten_go
    EndRun
zlisten_go:
    MoveTo 420 22 0
    End

; The dice turns to a heading drawn from three every second, hops in a
; random direction now and then, and about once a second loses a point of
; health.
zdice:
    Gravity 1
    SetCollide 1
    SetGravity 40
    SetHealth 100
    SetResume
    IfTimer 1 gosub zdice_turn
    IfChancePerSecond 1 gosub zdice_hurt
    IfOnFloor gosub zdice_floor
    EndRun
zdice_turn:
    WeightedGoto 2 1 zdice_left 1 zdice_right
zdice_left:
    RandomGosub 2 zdice_h0 zdice_h1
    Return
zdice_right:
    RandomGoto 2 zdice_h1 zdice_h2
zdice_h0:
    SetHeading 0
    Return
zdice_h1:
    SetHeading 120
    Return
zdice_h2:
    SetHeading 240
    Return

; The aimer turns to the hero, its aim scattered (it is a poor shot).
zaim:
    SetResume
    TurnToAimPoint 180 40 0 0 0
    IfTimer 1 gosub zaim_snap
    EndRun
zaim_snap:
    AimAtTargetScatter 40
    Return
zdice_hurt:
    Damage -1
    Return
zdice_floor:
    IfChance 3 gosub zdice_hop
    Return
zdice_hop:
    RandomKick 6 12
    Return

; The walkers walk south off the floor's edge; the second comes back.
zfall_init:
    Gravity 1
    SetCollide 1
    SetGravity 40
    SetTopSpeed 8
    SetAccel 30
    SetDecel 30
    EndRun
zfall_gone:
    Wait 2
    MoveTo 458 -14 0
    End
zfall_back:
    SetDeathScript zfall_returned
    Wait 2
    MoveTo 468 -14 0
    End
zfall_returned:
    SetPosition 468 24 0
    SetHealth 30
    End

; The animation waiter raises its gun: it turns at the animation's fifth
; frame, once it has played out, and, played again and held at its sixth
; frame, there.
zanim:
    Wait 1
    PlayAnim @ZWAVE
    WaitAnimFrame 4
    SetHeading 90
    WaitAnimFrame -2
    SetHeading 180
    PlayAnim @ZWAVE
    SetAnimHold 6
    WaitAnimFrame -1
    SetHeading 270
    End

; The crawler looks for a spinning tooth every second and crawls to it.
zseek:
    Gravity 1
    SetCollide 1
    SetTopSpeed 6
    SetAccel 30
    SetDecel 30
    SetResume
    IfTimer 1 gosub zseek_look
    EndRun
zseek_look:
    IfSeesSecondSpecial gosub zseek_go
    Return
zseek_go:
    ApproachSecondSpecial 4
    Return

; The keeper makes the closet's door, locked: only a nuke's blast breaks the
; lock; unlocked it opens for a hero within 45 of it.
zthrow_keeper:
    CreateDoor 584 39.5 0 90 0 "ZDOOR" "cz2" zthrow_door
    End
zthrow_door:
    SetHealth 65000            ; no blast breaks the door itself
    SetDoorAnims @ZDOPEN @ZDSHUT
    SetDoorSounds "" "" "" ""
    SetDoorRadius 45
    SetDoorOptions 0x50
    End

; The targets in the middle of the throwing ground stand.
znuked:
    SetHealth 60
    End

; The spawner sows spores, ten a frame, until it has sown 420.
zspawn:
    Wait 1
    SetResume
    IfVar own.0 ge 420 goto zspawn_done
    FireBullet 0 0 "SPORE" zspore
    FireBullet 0 0 "SPORE" zspore
    FireBullet 0 0 "SPORE" zspore
    FireBullet 0 0 "SPORE" zspore
    FireBullet 0 0 "SPORE" zspore
    FireBullet 0 0 "SPORE" zspore
    FireBullet 0 0 "SPORE" zspore
    FireBullet 0 0 "SPORE" zspore
    FireBullet 0 0 "SPORE" zspore
    FireBullet 0 0 "SPORE" zspore
    AddVar own.0 10
    EndRun
zspawn_done:
    End
; A spore lies unseen where it was sown for a minute (no target: the arena
; draws it not, so hundreds of them never crowd the view's list).
zspore:
    SetTargetable 0
    SetSpeed 0
    SetBehaviourValue 60
    End
)";

// Builds the shell shared by the open arenas: a floor texture of the arena's own and brick walls
// 16 high. The outline runs west, north, east, south, and a door names its wall by that order from
// 0. The floor is left to the caller, since the wild needs gaps in its own.
SampleArena walled(const char* name, f32 x0, f32 y0, f32 x1, f32 y1, u32 seed, Ramp ramp,
                   const std::vector<RoomBuilder::Door>& doors = {}) {
  SampleArena a{name, {}, {}, true};
  // The material is the arena's name with "F" added, such as "ZWILDF"; the callers ask for it by
  // the same sum of strings when they lay the floor.
  a.own_materials = {texture_material(std::string(name) + "F", 2, 64, 64, texture_panels(64, 64, ramp, seed))};
  RoomBuilder& r = a.room;
  r.walls({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, 0, 16, r.material("BRICK1"), doors);
  return a;
}

// The walls enclose y -16 to 64 but the floor begins at y 0, which leaves a strip 16 deep with
// nothing underfoot. The walkers' goals at y -14 lie in that strip.
SampleArena wild() {
  SampleArena a = walled(WILD, 400, CHASM_Y, 480, 64, 301, RAMP_RUST);
  RoomBuilder& r = a.room;
  const i16 ground = r.material(std::string(WILD) + "F"), tile = r.material("STRIPE1"), stone = r.material("BRICK1");
  // The floor round the pit, up to the edge at y 0.
  r.floor(400, 0, 480, PIT_Y0, 0, ground);
  // With the piece before it, this leaves the band y 44 to 56 open; the next two fill that band
  // west of x 418 and east of x 430, so the hole is exactly the pit's 12 x 12.
  r.floor(400, PIT_Y1, 480, 64, 0, ground);
  r.floor(400, PIT_Y0, PIT_X0, PIT_Y1, 0, ground);
  r.floor(PIT_X1, PIT_Y0, 480, PIT_Y1, 0, ground);
  // The pit: its bottom and sides, and the tiles over it.
  r.floor(PIT_X0, PIT_Y0, PIT_X1, PIT_Y1, -PIT_DEPTH, stone);
  // The sides go round in the same order as the outline in walled: west, north, east, south. They
  // rise from -3 to -0.05.
  r.wall(PIT_X0, PIT_Y0, PIT_X0, PIT_Y1, -PIT_DEPTH, -PIT_LIP, stone);
  r.wall(PIT_X0, PIT_Y1, PIT_X1, PIT_Y1, -PIT_DEPTH, -PIT_LIP, stone);
  r.wall(PIT_X1, PIT_Y1, PIT_X1, PIT_Y0, -PIT_DEPTH, -PIT_LIP, stone);
  r.wall(PIT_X1, PIT_Y0, PIT_X0, PIT_Y0, -PIT_DEPTH, -PIT_LIP, stone);
  // 12 / 3 makes tiles 4 wide: 418 to 422, 422 to 426 and 426 to 430. Their groups count from 1,
  // so a tile's group bits are never 0 and the script can address each one apart.
  const f32 w = (PIT_X1 - PIT_X0) / TILES;
  for (int k = 0; k < TILES; ++k)
    r.floor(PIT_X0 + w * f32(k), PIT_Y0, PIT_X0 + w * f32(k + 1), PIT_Y1, 0, tile, u32(k + 1) << FACE_GROUP_SHIFT);
  return a;
}

// The arenas of this level share one coordinate space, so their x ranges are kept apart: the wild
// has 400 to 480, this one 500 to 700, the spore field 720 to 780.
SampleArena throwing_ground() {
  // The doorway into the closet in the north wall (the outline's second).
  SampleArena a = walled(THROW, 500, 0, 700, 40, 302, RAMP_METAL, {{1, DOORWAY[0] - 500, DOORWAY[3] - 500, 10}});
  // A door's span is measured along its wall, not in level coordinates: 580 - 500 = 80 to 588 -
  // 500 = 88. The 500 is this arena's west edge and has to move with it.
  a.room.floor(500, 0, 700, 40, 0, a.room.material(std::string(THROW) + "F"));
  return a;
}

// The closet adjoins the throwing ground: its south side at y 40 is the doorway's plane, and its
// width of 8 is the doorway's. It takes shared materials and so has none of its own.
SampleArena closet() {
  SampleArena a{CLOSET, {}, {}, false};
  RoomBuilder& c = a.room;
  const i16 plate = c.material("PANEL1"), stripes = c.material("STRIPE1");
  c.closet(580, 40, 588, 48, 10, plate, stripes, 3);  // open to the south
  return a;
}

SampleArena spore_field() {
  SampleArena a = walled(SPORES, 720, 0, 780, 40, 303, RAMP_SLIME);
  a.room.floor(720, 0, 780, 40, 0, a.room.material(std::string(SPORES) + "F"));
  return a;
}

// The id becomes the number at the end of the main script's key: type "ZFALL" with id 1 runs the
// script listed for "ZWILD$ZFALL_1". Two spots of one type in an arena therefore need different
// ids to behave differently.
LevelHotSpot placed(i32 id, std::array<f32, 3> at, const char* type) {
  return {HOT_SPOT_GEN, id, 0, {at[0], at[1], at[2], 0, 0, 0}, type};
}
// Pick-ups lie at floor height with id 0; their scripts are keyed by type alone, without a number.
LevelHotSpot item(f32 x, f32 y, const char* type) { return {HOT_SPOT_PICK, 0, 0, {x, y, 0, 0, 0, 0}, type}; }

// The eye reaches x 1.5 while the base ends at 1.2, so the model shows which way it is turned as
// the alarm script swings it round.
ModelSource sentry() {
  return box_model({"PANEL2", "STRIPE1"}, {box_part("BASE", {-1.2f, -1.2f, 0}, {1.2f, 1.2f, 2}, 0),
                                           box_part("EYE", {0, -0.5f, 2}, {1.5f, 0.5f, 3}, 1)});
}

ModelSource crawler() {
  return box_model({"GRATE1", "STRIPE1"}, {box_part("SHELL", {-1.5f, -1, 0}, {1.5f, 1, 1.2f}, 0),
                                           box_part("FEELER", {1.5f, -0.2f, 0.8f}, {2.5f, 0.2f, 1.0f}, 1)});
}

// The soldier raises its gun: the gun turns up about its back end.
AnimSource gun_raise() {
  // The callback is asked for a part's matrix at frame k: three rows of four, the fourth number of
  // a row being the shift. Parts other than the gun get the identity and stay still. "GUN" must
  // match the part's name in sample_soldier, or nothing moves.
  return posed_anim(sample_soldier(), WAVE_FRAMES, 0.25f, [](const std::string& part, int k) -> Matrix12 {
    if (part != "GUN") return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    // Half a sine wave: 0 degrees at frame 0, about 54.6 at frame 4, about 59.4 at frames 5 and 6,
    // and back to 0 at frame 11. Dividing by WAVE_FRAMES - 1 is what brings the last frame back to
    // rest; 57.29… turns degrees into radians.
    const f64 angle = 60.0 * std::sin(3.14159265358979 * k / (WAVE_FRAMES - 1)) / 57.29577951308232;
    const f32 c = f32(std::cos(angle)), s = f32(std::sin(angle));
    // A turn about the y axis through (0.8, 3.7) of the x-z plane, in 1/128 units.
    constexpr f32 PX = 0.8f, PZ = 3.7f;
    // The shifts keep the pivot still: at (PX, PZ) the x row gives c*PX - s*PZ + PX - c*PX + s*PZ
    // = PX, and the z row likewise gives PZ. A point one unit ahead of the pivot in x ends s
    // higher, so a positive angle raises the muzzle.
    return {c, 0, -s, 128 * (PX - c * PX + s * PZ), 0, 1, 0, 0, s, 0, c, 128 * (PZ - s * PX - c * PZ)};
  });
}

// A thrown seal or bone lands: a short settling with no pose of its own.
AnimSource landing() {
  // Just a length and a rate, with no part given any movement.
  AnimSource a;
  a.rate = 0.5f;
  a.frames = 8;
  return a;
}

}  // namespace

void add_sample_wilds_arenas(int level_dir, std::vector<SampleArena>& arenas) {
  if (level_dir != WILDS_LEVEL_DIR) return;
  arenas.push_back(wild());
  arenas.push_back(throwing_ground());
  arenas.push_back(closet());
  arenas.push_back(spore_field());
}

// Needs the arenas of add_sample_wilds_arenas to be in the level already, since spots and warps
// store arena indices. If one of the four is not found, the level is left untouched rather than
// half furnished.
void add_sample_wilds_spots(int level_dir, LevelFile& level) {
  if (level_dir != WILDS_LEVEL_DIR) return;
  const i32 wild_i = level_arena_index(level, WILD), throw_i = level_arena_index(level, THROW), spores_i = level_arena_index(level, SPORES);
  const i32 closet_i = level_arena_index(level, CLOSET);
  if (wild_i < 0 || throw_i < 0 || spores_i < 0 || closet_i < 0) return;
  // This replaces the arena's list of spots. The second ZFALL starts at (468, 24), the same place
  // to which zfall_returned puts it back after its fall, so the two should be changed together.
  level.arenas[size_t(wild_i)].hot_spots = {
      placed(0, {450, 50, 0}, "ZBLOW"),  placed(0, {404, 8, 0}, "ZALARM"), placed(0, {440, 10, 0}, "ZLISTEN"),
      placed(0, {450, 30, 0}, "ZDICE"),  placed(0, {458, 14, 0}, "ZFALL"), placed(1, {468, 24, 0}, "ZFALL"),
      placed(0, {410, 24, 0}, "ZANIM"),  placed(0, {470, 40, 0}, "ZAIM"),
  };
  // The two ZNUKED stand at y 6 and 34, either side of the doorway's x range. The passage spot
  // here and the closet's share one id and one box and differ in kind, 3 going north and 2 coming
  // back.
  level.arenas[size_t(throw_i)].hot_spots = {
      item(634, 20, "SW_INTER"),        item(630, 20, "SW_SEAL"),         item(626, 20, "SW_SBONE"),
      item(622, 20, "SW_KEY"),          placed(0, {510, 34, 0}, "ZSEEK"), placed(0, {592, 6, 0}, "ZNUKED"),
      placed(1, {592, 34, 0}, "ZNUKED"), placed(0, {590, 36, 0}, "ZK"),
      {HOT_SPOT_CONNECT, PASSAGE, 3, DOORWAY, {}},
  };
  // Northward (+y) passages are of kind 3, southward of kind 2.
  level.arenas[size_t(closet_i)].hot_spots = {{HOT_SPOT_CONNECT, PASSAGE, 2, DOORWAY, {}},
                                              {HOT_SPOT_SHOW, throw_i, 0, {580, 40, 0, 588, 44, 10}, {}}};
  level.arenas[size_t(spores_i)].hot_spots = {placed(0, {760, 20, 0}, "ZSPAWN")};
  // The arrival points look at what is to be tried: 12 short of the pit's west edge, then just
  // east of the row of items facing west, then west of the spawner.
  level.warps.push_back({8, wild_i, {406, 50, 0}, 0});
  level.warps.push_back({9, throw_i, {640, 20, 0}, 180});
  level.warps.push_back({0, spores_i, {724, 20, 0}, 0});
}

// Adds to the level's command file in three steps: script text, models by type name, then the keys
// that bind a placed alien to a label. The text is appended to what the source holds, so its
// labels must not clash with others there.
void add_sample_wilds_commands(int level_dir, CommandFileSource& source) {
  if (level_dir != WILDS_LEVEL_DIR) return;
  source.script += WILDS_SCRIPT;
  const ModelSource soldier = sample_soldier();
  // Six types share the soldier's model; what sets them apart is the script bound to each name
  // below.
  for (const char* name : {"ZBLOW", "ZLISTEN", "ZFALL", "ZANIM", "ZNUKED", "ZAIM"}) source.enemy_types.push_back({name, model_data(soldier)});
  source.enemy_types.push_back({"ZALARM", model_data(sentry())});
  source.enemy_types.push_back({"ZDICE", model_data(box_model({"PANEL2"}, {box_part("CUBE", {-1, -1, 0}, {1, 1, 2}, 0)}))});
  source.enemy_types.push_back({"ZSEEK", model_data(crawler())});
  // The extra point lies at z 3.5, half a unit above the pod's top, so it is clear of the box.
  source.enemy_types.push_back({"ZSPAWN", model_data(box_model({"GRATE1"}, {box_part("POD", {-1.5f, -1.5f, 0}, {1.5f, 1.5f, 3}, 0)},
                                                               {{0, 0, 3.5f}}))});
  // The type name is the string the spawner's FireBullet lines give. The cube is centred on its
  // origin instead of standing on z 0 like the aliens' models.
  source.enemy_types.push_back({"SPORE", model_data(box_model({"WMIBTEX"}, {box_part("SPORE", {-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f}, 0)}))});

  // Main script keys name a single placed alien by type and id, while init keys name the type. So
  // both walkers run zfall_init, then part ways as ZFALL_0 and ZFALL_1. BOLT has no number because
  // no hot spot places it.
  const std::string w = std::string(WILD) + "$", t = std::string(THROW) + "$", s = std::string(SPORES) + "$";
  source.main_scripts.push_back({w + "ZBLOW_0", "zblow"});
  source.main_scripts.push_back({w + "BOLT", "zwild_bolt"});
  source.main_scripts.push_back({w + "ZALARM_0", "zalarm"});
  source.main_scripts.push_back({w + "ZLISTEN_0", "zlisten"});
  source.main_scripts.push_back({w + "ZDICE_0", "zdice"});
  source.main_scripts.push_back({w + "ZFALL_0", "zfall_gone"});
  source.main_scripts.push_back({w + "ZFALL_1", "zfall_back"});
  source.main_scripts.push_back({w + "ZANIM_0", "zanim"});
  source.main_scripts.push_back({w + "ZAIM_0", "zaim"});
  source.init_scripts.push_back({w + "BOLT", "zwild_bolt_init"});
  source.init_scripts.push_back({w + "ZALARM", "zalarm_init"});
  source.init_scripts.push_back({w + "ZFALL", "zfall_init"});
  // WILDS_SCRIPT defines no "pickup" label, so the source's other script text has to provide it.
  for (const char* name : {"SW_INTER", "SW_SEAL", "SW_SBONE", "SW_KEY"}) source.main_scripts.push_back({t + name, "pickup"});
  source.main_scripts.push_back({t + "ZSEEK_0", "zseek"});
  source.main_scripts.push_back({t + "ZK_0", "zthrow_keeper"});
  for (const char* n : {"ZNUKED_0", "ZNUKED_1"}) source.main_scripts.push_back({t + n, "znuked"});
  source.main_scripts.push_back({s + "ZSPAWN_0", "zspawn"});
  // The last field is the arena's own script. The wild has one, to work its floor tiles; the other
  // three leave it empty.
  source.records.push_back({WILD, "", "", "zwild_arena"});
  source.records.push_back({THROW, "", "", ""});
  source.records.push_back({SPORES, "", "", ""});
  source.records.push_back({CLOSET, "", "", ""});
}

// Gives an arena the animations its scripts call by name, such as ZWAVE for zanim. An arena that
// is neither the wild nor the throwing ground gets an empty set.
OverlayNamed sample_wilds_named(const std::string& arena) {
  OverlayNamed named;
  if (arena == WILD) named.anims.push_back({"ZWAVE", anim_data(gun_raise())});
  if (arena == THROW) {
    // The yard's door animations serve the closet's door too.
    named = sample_yard_named();
    // This has to follow the assignment above, which replaces the whole set and would drop
    // anything added earlier.
    named.anims.push_back({"XMT_LAND", anim_data(landing())});
  }
  return named;
}

}  // namespace mkdata
