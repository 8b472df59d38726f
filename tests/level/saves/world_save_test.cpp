// A snapshot of the running sample level inside a save: what a load gives
// back (hero, camera, play state, arenas, aliens, fans, bullets), and saves
// whose world does not fit the level (command file size, camera packet
// size, counts beyond the pools, references to nothing, floats that are no
// number).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "alien/actors/alien_type.h"
#include "alien/script/command_file.h"
#include "level/hero/bullet.h"
#include "level/effects/fan.h"
#include "level/saves/world_save.h"
#include "render/backdrop.h"
#include "shell/bytes.h"
#include "shell/files/data_paths.h"
#include "shell/files/font_table.h"
#include "shell/saves/save_file.h"
#include "shell/saves/save_game.h"
#include "shell/input/typed_codes.h"
#include "level/traverse/traverse_fixture.h"

namespace traverse_test {
namespace {

// The tests save the running sample level, change the save where a case calls for it, load it
// again and check the return value, the log and the globals. In the cases with a damaged or
// altered save, save_game writes BASE.SAV, read_packets turns it into a list of packets, the test
// edits their bytes by offset, write_packets stores them under another name and
// load_reporting_to_log loads that. The level, hero, camera, bullets and save_file are globals, so
// the fixture resets the save state after each test, and a case that ends without a level loads
// one again.
struct Packet {
  std::string id;
  mkdata::Bytes payload;
};

// An alien as the comparison sees it: where it is and where its script is.
struct AlienView {
  f32 pos[3];
  i32 health;
  u16 type_index;
  u8 alive;
  u16 state;
  i32 resume;  // offset in the command file
  f32 vars[ALIEN_VARS];
  i32 follow;  // index of the followed alien on the same chain, -1 none
  bool operator==(const AlienView&) const = default;
};

// Script positions and names are compared as offsets, since an address says nothing once the
// command file has been loaded again. A pointer 12 bytes into the image gives 12, and null gives
// -1, which no place inside the image can give.
i32 image_offset_of(const u8* p) { return p ? i32(p - command_file.image) : -1; }

// The views come out in chain order, so comparing two of these lists also checks that the load
// keeps the number and order of the aliens.
std::vector<AlienView> aliens_of(const Arena& arena) {
  std::vector<const Alien*> chain;
  // The whole chain is gathered first because an alien may follow one that stands later in it.
  for (const Alien* a = arena.alien_chain; a; a = a->next) chain.push_back(a);
  std::vector<AlienView> out;
  for (const Alien* a : chain) {
    AlienView v{};
    std::memcpy(v.pos, a->pos, sizeof v.pos);
    v.health = a->health;
    v.type_index = a->type_index;
    v.alive = a->alive;
    v.state = a->state;
    v.resume = image_offset_of(a->resume);
    std::memcpy(v.vars, a->vars, sizeof v.vars);
    // This stays -1 both for an alien that follows nobody and for one whose target is not on this
    // arena's chain.
    v.follow = -1;
    for (size_t k = 0; k < chain.size(); ++k)
      if (a->follow == chain[k]) v.follow = i32(k);
    out.push_back(v);
  }
  return out;
}

class WorldSave : public TraverseTest {
 protected:
  void SetUp() override {
    TraverseTest::SetUp();
    // The folder has to exist before a test writes its first save.
    std::filesystem::create_directories(std::filesystem::path(dir_.path()) / "SAVES");
    // The level's files are in place already.
    save_game_services.copy_level_files = [](int) {};
    save_game_services.message_screen = [](std::string_view text) { calls.push_back("message " + std::string(text)); };
    hero_play.health = 100;
    traverse_load(0);
    // The tests change the first alien of ROOM1 without a further check. A fatal failure here in
    // SetUp keeps the test body from running at all.
    ASSERT_NE(arena_named("ROOM1").alien_chain, nullptr);
    thumb_.fill(3);
  }
  void TearDown() override {
    save_close();
    save_game_services_reset();
    // Clears the key, step and failure mark that read_packets or a refused load left behind, so
    // that the next test starts with a fresh state.
    save_file = SaveFileState{};
    TraverseTest::TearDown();
  }

  // A name inside the command file image, as the scripts give fans theirs.
  static const char* image_name() {
    // Looks for a zero byte that follows a byte of at least 'A', then walks back to the start of
    // that run. With the bytes 5, 'R', 'O', 'O', 'M', 0 it stops at i = 5 and walks s from 4 down
    // to 1, giving "ROOM". A digit is below 'A', so a name that ends in one is passed over. The
    // result points into the image and is no copy, which is what lets a fan's name be compared as
    // an offset.
    for (u32 i = 1; i < command_file.size; ++i)
      if (command_file.image[i] == 0 && command_file.image[i - 1] >= 'A') {
        u32 s = i - 1;
        while (s > 0 && command_file.image[s - 1] >= 'A') --s;
        return reinterpret_cast<const char*>(command_file.image + s);
      }
    return nullptr;
  }

  // Puts something of every kind into the running level: moved and hurt
  // aliens, script state in the arena, a box fan and a conveyor, a shot in
  // flight at an alien, play-state words.
  void stir_the_level() {
    Arena& room = arena_named("ROOM1");
    Alien* first = room.alien_chain;
    first->pos[0] += 3.5f;
    first->health = 17;
    first->vars[2] = 6.25f;
    // Without a second alien the follow link stays as it was.
    if (first->next) first->follow = first->next;
    // Some of the values set here are not part of the save: the counters, group states, meter and
    // camera value. They are made nonzero so that the test can tell a rebuilt arena from one that
    // was left alone.
    room.counters[3] = -7;
    room.vars[1] = 2.5f;
    room.flag_word = 0x40;
    room.group_states[2] = 5;
    room.groups.hide_mask = 0x10;
    room.groups.hits[4] = 9;
    room.camera_value = 3.0f;
    room.meter.alive = 1;
    room.meter.health = 40;
    room.meter.full_health = 80;
    const char* name = image_name();
    // An ASSERT in a helper leaves only the helper. The test goes on, but it is already marked as
    // failed.
    ASSERT_NE(name, nullptr);
    const f32 box[6] = {1, 2, 3, 11, 12, 13};
    ASSERT_NE(fan_create_at(name, &room, 1, box, 3, 5.0f), nullptr);
    const f32 dir[3] = {0, 3, 4};
    ASSERT_NE(fan_create_directional(7, name, 2.0f, dir, 1.0f, 0.5f, &room), nullptr);
    // The newest fan stands at the head of the chain, so this is the directional one and the box
    // fan is fans->next.
    room.fans->u_offset = 12.0f;

    // Slot 0 is left free on purpose: a load that packed the shots together would put this one in
    // the wrong slot.
    Bullet& b = bullets[1];
    b = Bullet{};
    b.state = BULLET_FLYING;
    b.kind = WEAPON_HOMING;
    b.arena = &room;
    b.pos[0] = 10.0f;
    b.pos[1] = 20.0f;
    b.pos[2] = 5.0f;
    b.life = 50;
    b.speed = 30.0f;
    b.behaviour = bullet_fly_homing;
    // A pointer to an alien, which the load must turn into a pointer to the same alien in the
    // rebuilt chain.
    b.target = first;
    bullet_restore_types(b);

    hero_damp.pos.x += 2.0f;
    hero_damp.heading = 123.0f;
    hero_play.health = 61;
    hero_play.ammo[1] = 4;
    camera_block.pitch = 11.0f;
    camera_block.position[2] = 77.0f;
    shell.level_timers[0] = 512.0f;
    shell.total_ticks = 4321;
    debug_switches.camera_freeze = 1;
    backdrop_number = 1;  // the backdrop mode: black fill
  }

  std::string path(const char* name) { return save_dir_path(name); }

  // The packets of a save, unscrambled.
  std::vector<Packet> read_packets(const std::string& file) {
    std::vector<Packet> out;
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(save_open_read(file), 1);
    u8 key[2];
    EXPECT_EQ(save_read_packet("SAVE", key), 1);
    // The key pair that was read is not passed on: the payloads gathered below are unscrambled, so
    // it would no longer describe them.
    out.push_back({"SAVE", {0, 0}});
    // Must be set before the next read, as the packets after this one are unscrambled with the key
    // and step.
    save_file.key = key[0];
    save_file.step = key[1];
    for (;;) {
      u8 head[8];
      save_get_bytes(8, head);
      // A packet starts with eight bytes: a four-letter id and the payload's length, low byte
      // first.
      Packet p{std::string(reinterpret_cast<char*>(head), 4), mkdata::Bytes(get_u32le(head + 4))};
      save_get_bytes(p.payload.size(), p.payload.data());
      // Checked only after the payload has been read, so a packet that the file cuts short is not
      // added.
      if (save_file.read_failed) break;
      out.push_back(p);
      // The end packet is added before the loop stops, so a rewritten save still has it.
      if (p.id == "SEND") break;
    }
    save_close_read();
    return out;
  }
  // Writes the packets back as a plain (unscrambled) save.
  void write_packets(const std::string& file, const std::vector<Packet>& packets) {
    ASSERT_EQ(save_open_write(file), 1);
    for (const Packet& p : packets) {
      u8 head[8];
      std::memcpy(head, p.id.data(), 4);
      // The length comes from the payload as it is now, so a test may resize a packet and its head
      // still agrees.
      put_u32le(head + 4, u32(p.payload.size()));
      save_put_bytes(8, head);
      save_put_bytes(p.payload.size(), p.payload.data());
    }
    ASSERT_EQ(save_close_write(), 1);
  }
  // Counts n down only at packets with the right id, since the right side of the && is not reached
  // for others. With n = 1 the first match turns it to 0 and the second is returned. If there is
  // none, the test fails and the first packet is returned just to have a valid reference, so the
  // list must not be empty.
  static Packet& nth(std::vector<Packet>& packets, const char* id, int n = 0) {
    for (Packet& p : packets)
      if (p.id == id && n-- == 0) return p;
    ADD_FAILURE() << "no packet " << id;
    return packets.front();
  }
  // The saved snapshot with one change made to its packets.
  void save_changed(const char* name, void (*change)(std::vector<Packet>&)) {
    // The change is a plain function pointer, so a lambda passed for it can't capture; it can use
    // only globals and statics.
    ASSERT_EQ(save_game(path("BASE.SAV"), thumb_, 0), 1);
    std::vector<Packet> packets = read_packets(path("BASE.SAV"));
    change(packets);
    write_packets(path(name), packets);
  }
  // Loads with reports going to the log: the error page needs the view, so
  // it is put aside once the level is built again.
  int load_reporting_to_log(const char* name) {
    if (arena_table.arenas) traverse_free();
    static u8* view;
    view = ScreenBuffer;
    // The level is built with the screen buffer in place, and only then is the buffer taken away,
    // so whatever the load reports after that goes to the log.
    save_game_services.traverse_load = [](int flags) {
      traverse_load(flags);
      ScreenBuffer = nullptr;
    };
    const int loaded = load_game(path(name));
    // Put back whether the load worked or not, together with the usual load service, since later
    // loads and frames use both.
    ScreenBuffer = view;
    save_game_services.traverse_load = traverse_load;
    return loaded;
  }

  std::array<u8, THUMB_SIZE> thumb_{};
};

TEST_F(WorldSave, ASnapshotLoadsBackTheRunningLevel) {
  // A few frames first, so that the scripts have moved on from the state a fresh load would give.
  for (int i = 0; i < 3; ++i) traverse_frame();
  stir_the_level();
  Arena& room = arena_named("ROOM1");
  // Copies, because the level is freed and the hero cleared before the comparison.
  const HeroDamp hero = hero_damp;
  const HeroPlay play = hero_play;
  const CameraBlock camera = camera_block;
  const Arena room_before = room;
  std::vector<std::vector<AlienView>> aliens;
  for (i32 i = 0; i < arena_table.count; ++i) aliens.push_back(aliens_of(arena_table.arenas[i]));
  const i32 fan_kind[2] = {room.fans->kind, room.fans->next->kind};
  const f32 fan_u_offset = room.fans->u_offset;
  const f32 fan_strength = room.fans->next->strength;
  const i32 name_at = image_offset_of(reinterpret_cast<const u8*>(room.fans->name));
  const Bullet shot = bullets[1];

  ASSERT_EQ(save_game(path("SNAP.SAV"), thumb_, 0), 1);
  traverse_free();
  // The mode, hero and backdrop are set to other values, so the checks below can pass only if the
  // load itself restores them.
  shell.GameMode = MODE_FRONT_END;
  hero_damp = HeroDamp{};
  BackdropMode = 0;

  ASSERT_EQ(load_game(path("SNAP.SAV")), 1);
  EXPECT_EQ(shell.GameMode, MODE_TRAVERSE);
  EXPECT_EQ(shell.level_number, SAMPLE_LEVEL);
  EXPECT_EQ(shell.level_timers[0], 512.0f);
  EXPECT_EQ(shell.total_ticks, 4321u);
  EXPECT_EQ(BackdropMode, 1);
  EXPECT_EQ(debug_switches.camera_freeze, 1);

  EXPECT_EQ(hero_damp.pos.x, hero.pos.x);
  EXPECT_EQ(hero_damp.heading, 123.0f);
  EXPECT_EQ(hero_damp.current_arena, &room);
  EXPECT_EQ(hero_play.health, play.health);
  EXPECT_EQ(hero_play.ammo[1], 4);
  EXPECT_EQ(camera_block.pitch, camera.pitch);
  EXPECT_EQ(camera_block.position[2], 77.0f);
  EXPECT_EQ(std::memcmp(camera_block.camera_matrix, camera.camera_matrix, sizeof camera.camera_matrix), 0);
  EXPECT_EQ(camera_block.projection_factor[0], 1.0f);  // a 200-byte camera packet

  EXPECT_EQ(room.vars[1], 2.5f);
  EXPECT_EQ(room.flag_word, 0x40u);
  EXPECT_EQ(room.groups.hide_mask, 0x10u);
  EXPECT_EQ(room.groups.hits[4], 9);
  EXPECT_EQ(room.flags, room_before.flags);
  // The arena record carries no counters, group state bytes, meter or
  // camera value: they are the rebuilt level's.
  EXPECT_EQ(room.counters[3], 0);
  // It was 5 when the level was saved, so 0 shows that neither the save nor the old arena supplied
  // it.
  EXPECT_EQ(room.group_states[2], 0);
  EXPECT_EQ(room.camera_value, 0.0f);
  EXPECT_EQ(room.meter.health, 0);
  EXPECT_EQ(image_offset_of(room.script_alien.resume), image_offset_of(room_before.script_alien.resume));
  EXPECT_EQ(room.script_alien.type, &enemy_table.entries[0]);
  EXPECT_EQ(room.script_alien.arena, &room);
  for (i32 i = 0; i < arena_table.count; ++i)
    EXPECT_EQ(aliens_of(arena_table.arenas[i]), aliens[size_t(i)]) << arena_table.arenas[i].name;

  ASSERT_NE(room.fans, nullptr);
  ASSERT_NE(room.fans->next, nullptr);
  // Exactly two fans: the load adds none to those that were saved.
  EXPECT_EQ(room.fans->next->next, nullptr);
  EXPECT_EQ(room.fans->kind, fan_kind[0]);
  EXPECT_EQ(room.fans->next->kind, fan_kind[1]);
  EXPECT_EQ(room.fans->u_offset, fan_u_offset);
  EXPECT_EQ(room.fans->next->strength, fan_strength);
  EXPECT_EQ(room.fans->next->box[5], 13.0f);
  EXPECT_EQ(room.fans->owner, &room);
  EXPECT_EQ(image_offset_of(reinterpret_cast<const u8*>(room.fans->name)), name_at);

  EXPECT_EQ(bullets[0].state, BULLET_FREE);
  EXPECT_EQ(bullets[1].state, BULLET_FLYING);
  EXPECT_EQ(bullets[1].pos[1], shot.pos[1]);
  EXPECT_EQ(bullets[1].behaviour, bullet_fly_homing);
  EXPECT_EQ(bullets[1].arena, &room);
  // The shot was aimed at the first alien of the chain, and must be aimed at the first alien of
  // the new one.
  EXPECT_EQ(bullets[1].target, room.alien_chain);
  EXPECT_NE(bullets[1].type, nullptr);

  // The level plays on from there.
  for (int i = 0; i < 3; ++i) traverse_frame();
  EXPECT_EQ(shell.GameMode, MODE_TRAVERSE);
}

TEST_F(WorldSave, ALevelWhoseCommandFileDiffersRefusesTheSnapshot) {
  // The first four bytes of MORE hold the size of the command file the save was made with. Four
  // bytes more is enough for a refusal.
  save_changed("OLD.SAV",
               [](std::vector<Packet>& p) { put_u32le(nth(p, "MORE").payload.data(), command_file.size + 4); });
  EXPECT_EQ(load_reporting_to_log("OLD.SAV"), 0);
  EXPECT_NE(log().find("Mismatch Version on Save File"), std::string::npos);
  EXPECT_EQ(arena_table.arenas, nullptr);  // the half-built level is gone
}

TEST_F(WorldSave, TheCameraPacketMayCarryTheProjectionFactors) {
  struct Case {
    const char* what;
    size_t size;
    f32 factor;        // projection factor x after the load
    bool reported;
  };
  const Case cases[] = {
      {"as written", CAMERA_PACKET_SIZE, 1.0f, false},
      {"with the factors", CAMERA_PACKET_SIZE_FULL, 0.25f, false},
      {"cut short", 100, -1.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    camera_block.pitch = 9.0f;
    ASSERT_EQ(save_game(path("BASE.SAV"), thumb_, 0), 1);
    std::vector<Packet> packets = read_packets(path("BASE.SAV"));
    mkdata::Bytes& came = nth(packets, "CAME").payload;
    ASSERT_EQ(came.size(), CAMERA_PACKET_SIZE);
    // Grown to the full size first, so that the factors have room, and cut to the size of the case
    // afterwards. At 200 bytes they fall away again and the load gives 1.0 instead of 0.25; at 100
    // bytes part of the camera itself is missing.
    came.resize(CAMERA_PACKET_SIZE_FULL);
    put_f32le(came.data() + 200, 0.25f);
    put_f32le(came.data() + 204, 0.5f);
    put_f32le(came.data() + 208, 1.0f);
    came.resize(c.size);
    write_packets(path("CAM.SAV"), packets);
    error_log_reset();
    // A camera packet of the wrong size is reported, but the load still succeeds.
    ASSERT_EQ(load_reporting_to_log("CAM.SAV"), 1);
    // A negative factor marks the case whose camera values are not checked.
    if (c.factor >= 0.0f) {
      EXPECT_EQ(camera_block.projection_factor[0], c.factor);
      EXPECT_EQ(camera_block.pitch, 9.0f);
    }
    EXPECT_EQ(log().find("SAVE CORRUPT: CAMERA size want 200, found 100") != std::string::npos, c.reported);
  }
}

TEST_F(WorldSave, CountsBeyondThePoolsFailTheLoad) {
  struct Case {
    const char* what;
    size_t at;
    i32 count;
    const char* logged;
  };
  const Case cases[] = {
      {"aliens", AREN_ALIEN_COUNT_AT, ALIEN_POOL_SIZE + 1, "Error creating aliens from save file"},
      {"negative aliens", AREN_ALIEN_COUNT_AT, -1, "Error creating aliens from save file"},
      {"fans", AREN_FAN_COUNT_AT, FAN_POOL_SIZE + 1, "Error creating fans from save file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Static, so that the lambda can reach the case without capturing it.
    static const Case* current;
    current = &c;
    save_changed("MANY.SAV", [](std::vector<Packet>& p) {
      // A count of -1 is stored as 0xFFFFFFFF. It must be refused just like one that is too large,
      // and not pass a check against the upper limit alone.
      put_u32le(nth(p, "AREN").payload.data() + current->at, u32(current->count));
    });
    error_log_reset();
    EXPECT_EQ(load_reporting_to_log("MANY.SAV"), 0);
    EXPECT_NE(log().find(c.logged), std::string::npos);
    EXPECT_EQ(arena_table.arenas, nullptr);
    // The refused load left no level, and the next case needs a running one to save.
    traverse_load(0);
  }
}

TEST_F(WorldSave, ReferencesToNothingFailTheLoad) {
  // Gives the save a followed alien, fans and a shot with a target, so that the packets edited
  // below exist and hold real references.
  stir_the_level();
  struct Case {
    const char* what;
    const char* id;
    size_t at;
    u32 value;
  };
  const Case cases[] = {
      {"untouched", nullptr, 0, 0},
      {"tracked alien", "MORE", 32, 9999},
      {"alien followed", "ALIE", 312, 9999},
      {"alien's arena", "ALIE", 96, 5 * ARENA_SAVE_SIZE},
      {"hero's platform alien", "DAMP", 100, 9999},
      {"hero's arena", "DAMP", 76, 9999},
      {"shot's target", "BULL", 216, 9999},
      {"fan's owner", "FAND", 4, u32(-5)},
      {"fan's name", "FAND", 8, 0x7FFFFFF0},
      {"arena hit script", "AREN", 140, 0x7FFFFFF0},
  };
  ASSERT_EQ(save_game(path("BASE.SAV"), thumb_, 0), 1);
  const std::vector<Packet> base = read_packets(path("BASE.SAV"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Packet> packets = base;
    // The case without an id goes through the same reading and writing unchanged and must load.
    // This shows that the other refusals come from the edited value and not from the rewriting.
    if (c.id) {
      // The bullets are saved slot by slot, free ones too, so the second BULL packet is the shot
      // in slot 1.
      Packet& p = nth(packets, c.id, std::string(c.id) == "BULL" ? 1 : 0);
      put_u32le(p.payload.data() + c.at, c.value);
    }
    write_packets(path("BAD.SAV"), packets);
    error_log_reset();
    EXPECT_EQ(load_reporting_to_log("BAD.SAV"), c.id ? 0 : 1);
    EXPECT_EQ(log().find("SAVE CORRUPT: ") != std::string::npos, c.id != nullptr) << log();
    EXPECT_EQ(arena_table.arenas == nullptr, c.id != nullptr);
    if (!arena_table.arenas) traverse_load(0);
  }
}

// Floats that are no number, and a camera zoom or projection factor the
// projection would divide by or scale with to nothing: the load is refused
// and nothing of the half-read level stays.
TEST_F(WorldSave, FloatsThatAreNoNumberFailTheLoad) {
  stir_the_level();
  struct Case {
    const char* what;
    const char* id;
    int nth;
    size_t at;
    f32 value;
    // False for a value that makes the load fail without a "SAVE CORRUPT" line in the log.
    bool reported;
  };
  const f32 nan = std::nanf("");
  const f32 inf = std::numeric_limits<f32>::infinity();
  const Case cases[] = {
      {"camera zoom of 0", "CAME", 0, 48, 0.0f, true},
      {"camera position not a number", "CAME", 0, 4, nan, true},
      {"camera projection factor of 0", "CAME", 0, 200, 0.0f, true},
      {"level timer infinite", "MORE", 0, 8, inf, true},
      {"hero's platform top not a number", "DAMP", 0, 92, nan, true},
      {"carried item's x infinite", "PLAY", 0, 16, -inf, false},
      {"arena variable not a number", "AREN", 0, 76, nan, true},
      {"alien position infinite", "ALIE", 0, 20, inf, true},
      {"fan strength not a number", "FAND", 0, 24, nan, true},
      {"shot heading not a number", "BULL", 1, 4, nan, true},
  };
  ASSERT_EQ(save_game(path("BASE.SAV"), thumb_, 0), 1);
  const std::vector<Packet> base = read_packets(path("BASE.SAV"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Packet> packets = base;
    mkdata::Bytes& payload = nth(packets, c.id, c.nth).payload;
    // An offset of 200 or more lies beyond the camera packet as it is written, so the packet has
    // to grow before the value can be put there.
    if (std::string(c.id) == "CAME" && c.at >= CAMERA_PACKET_SIZE) {
      payload.resize(CAMERA_PACKET_SIZE_FULL);
      // The added bytes start as zero, and a factor of 0 is itself refused. Setting them all to
      // 1.0 leaves the one written next as the only bad value.
      for (size_t k = CAMERA_PACKET_SIZE; k < CAMERA_PACKET_SIZE_FULL; k += 4) put_f32le(payload.data() + k, 1.0f);
    }
    put_f32le(payload.data() + c.at, c.value);
    write_packets(path("BAD.SAV"), packets);
    error_log_reset();
    EXPECT_EQ(load_reporting_to_log("BAD.SAV"), 0);
    EXPECT_EQ(log().find("SAVE CORRUPT: ") != std::string::npos, c.reported) << log();
    EXPECT_EQ(arena_table.arenas, nullptr);
    if (!arena_table.arenas) traverse_load(0);
  }
}

}  // namespace
}  // namespace traverse_test
