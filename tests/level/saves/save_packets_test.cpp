// The packets of a snapshot laid out by hand from the records' byte tables,
// in the running sample level: each is read by the game's reader and checked
// field by field, and the writer, given the state that was read, gives the
// same bytes back.
#include <gtest/gtest.h>

#include <vector>

#include "alien/saves/alien_save.h"
#include "alien/actors/alien_type.h"
#include "alien/script/command_file.h"
#include "level/hero/bullet.h"
#include "level/effects/fan.h"
#include "level/saves/hero_save.h"
#include "level/hero/sniper.h"
#include "level/saves/world_save.h"
#include "render/backdrop.h"
#include "shell/bytes.h"
#include "shell/input/typed_codes.h"
#include "level/traverse/traverse_fixture.h"

namespace traverse_test {
namespace {

// A packet built from its table: each value put at its offset, the rest 0.
struct Layout {
  // Offsets that no test sets stay 0, so the byte comparison also checks that the writer puts 0 in
  // them.
  std::vector<u8> bytes;
  explicit Layout(size_t size) : bytes(size, 0) {}
  // Gives the place of a field after checking that it fits. The check does not stop the test, so
  // the offset is pulled back to keep the write inside the packet: in 200 bytes, four bytes asked
  // for at 198 fail the check and land at 196.
  u8* at(size_t offset, size_t width) {
    EXPECT_LE(offset + width, bytes.size()) << "offset " << offset;
    return bytes.data() + std::min(offset, bytes.size() - width);
  }
  // The setters return the layout so that a packet can be written as one chain. The underscore
  // keeps their names apart from the types u8, i32 and f32, which the class itself uses.
  Layout& u8_(size_t offset, u8 v) {
    *at(offset, 1) = v;
    return *this;
  }
  Layout& u16_(size_t offset, u16 v) {
    put_u16le(at(offset, 2), v);
    return *this;
  }
  // The cast keeps the bit pattern, so -1, the usual mark for no reference in these packets,
  // becomes four bytes of 0xFF.
  Layout& i32_(size_t offset, i32 v) {
    put_u32le(at(offset, 4), u32(v));
    return *this;
  }
  // The value goes in byte by byte through the little-endian helper, so the offset need not be a
  // multiple of 4; the PLAY packet has a float at 199.
  Layout& f32_(size_t offset, f32 v) {
    put_f32le(at(offset, 4), v);
    return *this;
  }
  // Lays the values one after another, four bytes apart: {1, 2, 3} from offset 32 fills 32, 36 and
  // 40.
  Layout& floats(size_t offset, std::initializer_list<f32> v) {
    for (f32 f : v) f32_(offset, f), offset += 4;
    return *this;
  }
  // Copies the letters without their closing zero. The zero fill supplies it as long as the text
  // is shorter than its field and nothing is set right behind it.
  Layout& text(size_t offset, const char* s) {
    std::memcpy(at(offset, std::strlen(s)), s, std::strlen(s));
    return *this;
  }
  // A view of the bytes with the fixed length that the readers take, not a copy: the layout must
  // outlive it.
  template <size_t N>
  std::span<const u8, N> packet() const {
    EXPECT_EQ(bytes.size(), N);
    return std::span<const u8, N>(bytes.data(), N);
  }
};

// The offset of the first byte where the writer differs, -1 when none.
template <size_t N>
int first_difference(const Layout& want, const std::array<u8, N>& got) {
  // Returns the offset rather than a yes or no, so a failed test prints where to look in the byte
  // table. N comes from the writer's array, and the layout must hold at least that many bytes.
  for (size_t k = 0; k < N; ++k)
    if (want.bytes[k] != got[k]) return int(k);
  return -1;
}

// Runs the sample level and keeps what the packets refer to. The layout tests share one path: a
// packet is built by hand, read into a record, checked by field, then written from that record and
// compared with the bytes it came from. References are stored as numbers: arenas and script
// addresses as offsets, aliens as serials.
class SavePackets : public TraverseTest {
 protected:
  void SetUp() override {
    TraverseTest::SetUp();
    hero_play.health = 100;
    traverse_load(0);
    room_ = &arena_named("ROOM1");
    // Several tests take the first alien of this arena as their tracked alien, platform or target,
    // so an empty chain must stop them here.
    ASSERT_NE(room_->alien_chain, nullptr);
    // Packets name aliens by serial, so the numbers must be given out after the level has made its
    // aliens and before a test builds a packet.
    alien_serials_assign();
    context_ = save_refs_now(&hero_default_floor, hero_default_surface);
  }
  // A saved arena reference is the byte offset of its record in a table of saved arenas: the first
  // is 0, the second ARENA_SAVE_SIZE. As 0 is a real arena, none has to be written as -1.
  i32 arena_offset(const Arena& a) const { return arena_index(a) * i32(ARENA_SAVE_SIZE); }
  // Script addresses and names are saved as offsets from the start of the command file image. A
  // null pointer gives -1, since 0 is the offset of the first byte.
  static i32 offset_in_image(const void* p) { return p ? i32(static_cast<const u8*>(p) - command_file.image) : -1; }
  // A zero-terminated name inside the command file image.
  static i32 name_in_image() {
    // Looks for the first zero that follows a byte of at least 'A', then walks back to the start
    // of that run. With the bytes 0, D, O, O, R, 0 it stops at i = 5, steps s from 4 back to 1 and
    // returns 1. A name ending in a digit is passed over, because digits sort below 'A'. Starting
    // at 1 keeps i - 1 inside the image.
    for (u32 i = 1; i < command_file.size; ++i)
      if (command_file.image[i] == 0 && command_file.image[i - 1] >= 'A') {
        u32 s = i - 1;
        while (s > 0 && command_file.image[s - 1] >= 'A') --s;
        return i32(s);
      }
    ADD_FAILURE() << "no name in the command file";
    return -1;
  }
  Arena* room_ = nullptr;
  // The references that the arena and alien readers and writers need to turn saved numbers into
  // pointers and back.
  SaveRefs context_{};
};

// The packet is read into plain words first and put into the running game by a second call. The
// backdrop mode stands in it twice, at 28 and at 40, and both must come back from the one
// variable.
TEST_F(SavePackets, MoreHoldsThePlayStateWordByWord) {
  Alien* tracked = room_->alien_chain;
  Layout more(MORE_PACKET_SIZE);
  more.i32_(0, i32(command_file.size))
      .floats(4, {640.5f, 2.0f, -1.0f})
      .i32_(16, 3)
      .i32_(20, 1234)
      .i32_(24, 98765)
      .i32_(28, -1)  // the backdrop mode: draw nothing
      .i32_(32, i32(tracked->save_serial))
      .i32_(36, 1)
      .i32_(40, -1)  // the backdrop mode again
      .i32_(44, 6)   // the hero's red flash
      .i32_(48, 31); // frames since his last special shot

  // Kept from before the restore, to show that the hero's two words stay as they were although the
  // packet carries 6 and 31 for them.
  const i32 flash = hero_damp.flash_red, shot_frames = hero_damp.shot_frames;
  const MoreWords m = more_packet_read(more.packet<MORE_PACKET_SIZE>());
  EXPECT_EQ(m.command_file_size, command_file.size);
  EXPECT_EQ(m.tracked_alien, tracked->save_serial);
  more_words_restore(m);
  EXPECT_EQ(hero_damp.flash_red, flash) << "DAMP brings the hero's words back";
  EXPECT_EQ(hero_damp.shot_frames, shot_frames);
  EXPECT_EQ(shell.level_timers[0], 640.5f);
  EXPECT_EQ(shell.level_timers[1], 2.0f);
  EXPECT_EQ(shell.level_timers[2], -1.0f);
  EXPECT_EQ(shell.level_substate, 3);
  EXPECT_EQ(shell.frame_count, 1234u);
  EXPECT_EQ(shell.total_ticks, 98765u);
  EXPECT_EQ(BackdropMode, -1);
  EXPECT_EQ(debug_switches.camera_freeze, 1);

  // The restore leaves the hero's two words alone, so they are set by hand to the packet's values,
  // together with the tracked alien. Otherwise the writer, which collects the present state, would
  // give other bytes back.
  alien_pool.tracked_alien = tracked;
  hero_damp.flash_red = 6;
  hero_damp.shot_frames = 31;
  std::array<u8, MORE_PACKET_SIZE> out{};
  more_packet_write(more_words_now(), out);
  EXPECT_EQ(first_difference(more, out), -1);
}

TEST_F(SavePackets, CameHoldsTheCameraBlockWithoutItsFactors) {
  Layout came(CAMERA_PACKET_SIZE);
  // Both matrices have twelve floats, and just the first and last are set: 88 + 11 * 4 = 132 and
  // 136 + 11 * 4 = 180. A matrix read one term too short or too long would miss the last value.
  came.floats(0, {1, 2, 3})         // position
      .floats(12, {0, 1, 0})        // forward
      .floats(24, {0, 0, 1})        // up
      .floats(36, {5, 45, -7.5f})   // roll, backdrop heading, pitch
      .floats(48, {2.4f, 0.5f, -5, 2.4f})
      .i32_(64, 600)
      .i32_(68, 360)
      .i32_(72, 300)
      .i32_(76, 180)
      .i32_(80, 0)
      .i32_(84, 0)
      .f32_(88, 11.0f)    // camera matrix, first term
      .f32_(132, 12.0f)   // ... last term
      .f32_(136, 21.0f)   // listener matrix
      .f32_(180, 22.0f)
      .floats(184, {30, 0.5f, 0.866f})
      .i32_(196, 1);
  // A value the reader must replace: without it, the check for 1.0 below could pass on a factor
  // that was never touched.
  camera_block.projection_factor[0] = 7.0f;
  EXPECT_TRUE(camera_packet_read(came.bytes, camera_block));
  const CameraBlock& c = camera_block;
  EXPECT_EQ(c.position[2], 3.0f);
  EXPECT_EQ(c.forward[1], 1.0f);
  EXPECT_EQ(c.up[2], 1.0f);
  EXPECT_EQ(c.roll, 5.0f);
  EXPECT_EQ(c.backdrop_heading, 45.0f);
  EXPECT_EQ(c.pitch, -7.5f);
  EXPECT_EQ(c.zoom, 2.4f);
  EXPECT_EQ(c.third_view_word, 0.5f);
  EXPECT_EQ(c.roll_offset, -5.0f);
  EXPECT_EQ(c.viewport_centre_y, 180);
  EXPECT_EQ(c.camera_matrix[0], 11.0f);
  EXPECT_EQ(c.camera_matrix[11], 12.0f);
  EXPECT_EQ(c.listener_matrix[0], 21.0f);
  EXPECT_EQ(c.listener_matrix[11], 22.0f);
  EXPECT_EQ(c.view_pitch_cosine, 0.866f);
  EXPECT_EQ(c.jump_flag, 1u);
  EXPECT_EQ(c.projection_factor[0], 1.0f) << "a packet of 200 bytes has no factors";

  std::array<u8, CAMERA_PACKET_SIZE> out{};
  camera_packet_write(camera_block, out);
  EXPECT_EQ(first_difference(came, out), -1);
}

// The arena already exists from the level load, and the packet is laid over it. Two things are
// checked: the saved fields arrive, and the fields the packet does not bring back keep their
// values.
TEST_F(SavePackets, ArenLaysOnlyTheListedFieldsOverTheRebuiltArena) {
  Arena& a = *room_;
  const i32 self = arena_offset(a);
  // A real address from this arena's own script, used below both as the place to resume and as a
  // group's handler, so that the offset surely lies in the image.
  const i32 resume = offset_in_image(a.script_alien.resume);
  // What the record holds that a load leaves to the rebuilt level.
  a.counters[0] = 5;
  a.group_states[1] = 7;
  a.camera_value = 2.5f;
  a.meter.health = 44;
  // Copied before the read, so the packet carries the box of the loaded level at 1094.
  const f32 bounds[6] = {a.bounds[0], a.bounds[1], a.bounds[2], a.bounds[3], a.bounds[4], a.bounds[5]};

  // The tables for the groups have sixteen entries: flags from 108 and kinds from 124 at one byte,
  // handlers from 140 and hit counts from 204 at four. Group 4 is index 3, so its entries are at
  // 111, 127, 152 and 216.
  Layout aren(ARENA_SAVE_SIZE);
  // The name and the counts are taken from the arena itself, so the written bytes can match
  // whether or not the reader lays them over the arena.
  aren.text(0, a.name)
      .i32_(8, a.block.vertex_count)
      .i32_(12, a.block.face_count)
      .i32_(16, a.block.node_count)
      .i32_(20, a.block.material_count)
      .i32_(48, i32([&] {
              int n = 0;
              // Follows the chain to its null end: an arena with three aliens puts 3 at offset 48.
              for (const Alien* x = a.alien_chain; x; x = x->next) ++n;
              return n;
            }()))
      .i32_(52, a.hot_spot_count)
      .i32_(64, 0)  // no fans
      .i32_(68, ARENA_MAIN | ARENA_AMBIENT | ARENA_SPAWNED)
      .floats(72, {1.5f, -2, 0, 8})
      .i32_(88, 0x8001)
      .u8_(108 + 3, 0x80)  // group 4 flashes when hit
      .u8_(124 + 3, 0x06)  // ... by these kinds
      .i32_(140 + 3 * 4, resume)  // ... and runs this script
      .i32_(204 + 3 * 4, 12)      // hits so far
      .i32_(268, 0x10)            // hide mask
      .i32_(272, 0x20)            // not-solid mask
      .i32_(276, 0x40);           // pending mask
  // The script record, in the alien's form.
  const size_t s = AREN_SCRIPT_AT;
  // The offsets behind s are those of an alien packet: the resume address is at s + 264 here and
  // at 264 for the door below. Empty references must be set to -1 one by one, because the zero
  // fill would mean the start of the image. The alien being followed is a serial instead, where 0
  // means nobody.
  aren.u8_(s + 6, 1)                    // alive
      .i32_(s + 8, 10)                  // health
      .floats(s + 16, {100, 200, 30})   // pos
      .i32_(s + 96, self)               // its arena
      .i32_(s + 124, 1)                 // serial
      .floats(s + 172, {1, 0, 0, 0})    // matrix rows
      .i32_(s + 236, -1)                // no path
      .i32_(s + 264, resume)            // resume
      .i32_(s + 268, -1)
      .i32_(s + 272, -1)
      .i32_(s + 276, -1)
      .i32_(s + 312, 0)                 // follows nobody
      .i32_(s + 320, -1)
      .i32_(s + 336, -1)
      .i32_(s + 340, -1)
      .i32_(s + 348, -1)
      .i32_(s + 560, -1)
      .floats(s + 564, {0, 3, 0, 0})    // its second script variable
      .i32_(s + 584, 1);                // gosub depth
  // Eight script addresses from s + 588 to s + 616, all empty.
  for (size_t k = 0; k < 8; ++k) aren.i32_(s + 588 + 4 * k, -1);
  aren.i32_(s + 700, -1);
  // These floats are not on multiples of 4. The box ends at 1117, and the four bytes between it
  // and the resting pitch at 1122 stay 0.
  aren.floats(1094, {bounds[0], bounds[1], bounds[2], bounds[3], bounds[4], bounds[5]}).f32_(1122, -12.0f);

  AlienSaveLinks links{};
  ASSERT_TRUE(arena_packet_read(aren.packet<ARENA_SAVE_SIZE>(), a, context_, links));
  EXPECT_EQ(a.flags, ARENA_MAIN | ARENA_AMBIENT | ARENA_SPAWNED);
  EXPECT_EQ(a.vars[0], 1.5f);
  EXPECT_EQ(a.vars[3], 8.0f);
  EXPECT_EQ(a.flag_word, 0x8001u);
  EXPECT_EQ(a.groups.flags[3], 0x80);
  EXPECT_EQ(a.groups.handler_kind[3], 0x06);
  EXPECT_EQ(a.groups.handler[3], u32(resume));
  EXPECT_EQ(a.groups.hits[3], 12);
  EXPECT_EQ(a.groups.hide_mask, 0x10u);
  EXPECT_EQ(a.groups.not_solid_mask, 0x20u);
  EXPECT_EQ(a.groups.pending_mask, 0x40u);
  EXPECT_EQ(a.rest_pitch, -12.0f);
  EXPECT_EQ(a.script_alien.pos[1], 200.0f);
  EXPECT_EQ(offset_in_image(a.script_alien.resume), resume);
  EXPECT_EQ(a.script_alien.vars[1], 3.0f);
  EXPECT_EQ(a.script_alien.gosub_depth, 1);
  EXPECT_EQ(a.script_alien.arena, &a);
  // The type index at s + 4 was left 0, which gives the first entry of the enemy table.
  EXPECT_EQ(a.script_alien.type, &enemy_table.entries[0]);
  // These four were set before the read; zeros here would mean that the reader had overwritten
  // them.
  EXPECT_EQ(a.counters[0], 5);
  EXPECT_EQ(a.group_states[1], 7);
  EXPECT_EQ(a.camera_value, 2.5f);
  EXPECT_EQ(a.meter.health, 44);

  std::array<u8, ARENA_SAVE_SIZE> out{};
  arena_packet_write(a, context_, out);
  EXPECT_EQ(first_difference(aren, out), -1);
}

TEST_F(SavePackets, AlieOfADoorHoldsItsArenaAnimationsAndSounds) {
  // A record fresh from the pool, as a load takes them.
  Alien& door = *alien_alloc(room_);
  // The door was taken from the pool after the set-up had numbered the aliens, so they are
  // numbered again before its serial goes into the packet.
  alien_serials_assign();
  // Takes the second arena when the room is the first, and the first otherwise, so the door's two
  // arenas differ and a mix-up of them shows. The table must hold at least two.
  Arena& other = arena_table.arenas[arena_index(*room_) == 0 ? 1 : 0];
  // One valid address and one valid name serve for several fields. Empty fields stand between
  // them, so a read that is one word off meets -1 where a reference is expected.
  const i32 code = offset_in_image(room_->script_alien.resume);
  const i32 name = name_in_image();
  Layout alie(ALIEN_SAVE_SIZE);
  alie.u16_(4, 3)  // type index
      .u8_(6, 1)
      .i32_(8, 250)
      .floats(16, {4, 5, 6})
      .i32_(96, arena_offset(*room_))
      .i32_(124, i32(door.save_serial))
      .i32_(236, -1)
      .i32_(264, code)
      .i32_(268, -1)
      .i32_(272, code)
      .i32_(276, -1)
      .u16_(284, 9)  // state
      .i32_(312, 0)
      .i32_(320, -1)
      .u8_(330, 0x10)  // a door
      .i32_(336, name)
      .i32_(340, -1)
      .i32_(348, -1)
      .i32_(560, -1);
  // Index 5 is offset 588 + 20 = 608, which is checked below as the second gosub return address.
  for (size_t k = 0; k < 8; ++k) alie.i32_(588 + 4 * k, k == 5 ? code : -1);
  // From 770 on come the door's own fields, which are read into the door part of the alien's
  // behaviour.
  alie.i32_(700, -1)
      .i32_(770, arena_offset(other))  // the door's other arena
      .i32_(774, code)                 // opening animation
      .i32_(778, -1)
      .f32_(782, 20.0f)
      .i32_(786, 8)
      .i32_(790, name)  // sounds
      .i32_(794, -1)
      .i32_(798, -1)
      .i32_(802, name);

  // Remembered because the door is already in its arena's chain: a read that changed the link
  // would cut off the aliens behind it.
  Alien* const next = door.next;
  AlienSaveLinks links{};
  ASSERT_TRUE(alien_save_read(alie.packet<ALIEN_SAVE_SIZE>(), door, context_, links));
  // Loading an alien takes two calls: the reader fills the record and the links, and this one then
  // joins the links to it.
  alien_save_link(door, links);
  EXPECT_EQ(door.next, next) << "the chain link stays";
  EXPECT_EQ(door.type_index, 3);
  EXPECT_EQ(door.health, 250);
  EXPECT_EQ(door.pos[2], 6.0f);
  EXPECT_EQ(door.arena, room_);
  EXPECT_EQ(door.state, 9);
  EXPECT_EQ(offset_in_image(door.resume), code);
  EXPECT_EQ(offset_in_image(door.death_script), code);
  EXPECT_EQ(offset_in_image(door.hit_sound), name);
  EXPECT_EQ(offset_in_image(door.gosub_resume[1]), code);
  EXPECT_EQ(door.behaviour.door.other_arena, &other);
  EXPECT_EQ(offset_in_image(door.behaviour.door.open_anim), code);
  // An offset of -1 comes back as a null pointer, and the round trip below needs null to become -1
  // again.
  EXPECT_EQ(door.behaviour.door.close_anim, nullptr);
  EXPECT_EQ(door.behaviour.door.door_radius, 20.0f);
  EXPECT_EQ(offset_in_image(door.behaviour.door.open_sound), name);
  EXPECT_EQ(offset_in_image(door.behaviour.door.closing_sound), name);

  std::array<u8, ALIEN_SAVE_SIZE> out{};
  alien_save_write(door, context_, out);
  EXPECT_EQ(first_difference(alie, out), -1);
}

TEST_F(SavePackets, FandHoldsABoxFanAndAConveyor) {
  const i32 name = name_in_image();
  // For a box fan the bytes from 32 to 55 are the six floats of its box, so box[5] is at 32 + 5 *
  // 4 = 52.
  Layout box(FAN_PACKET_SIZE);
  box.i32_(4, arena_offset(*room_))
      .i32_(8, name)
      .i32_(12, 7)    // id
      .i32_(16, 1)    // uniform
      .i32_(20, 3)    // kind
      .f32_(24, 5.0f)
      .i32_(28, -1)   // flags
      .floats(32, {1, 2, 3, 11, 12, 13})
      .floats(64, {9.0f, 0.5f});  // target, rate
  // For a directional fan the same bytes mean something else: three floats of direction, then the
  // two rates at 44 and 48, and the offsets at 56 and 60. Target and rate stay at 64 and 68 for
  // both forms, so the kind at 20 decides how the middle is read.
  Layout conveyor(FAN_PACKET_SIZE);
  conveyor.i32_(4, arena_offset(*room_))
      .i32_(8, name)
      .i32_(12, 4)     // face group
      .i32_(20, FAN_DIRECTIONAL)
      .f32_(24, 2.0f)
      .i32_(28, -2)
      .floats(32, {0, 0.6f, 0.8f, 0.25f, -0.5f})  // direction, u and v rates
      .floats(56, {12, -3, 2, 0});               // u and v offsets, target, rate

  for (const Layout* l : {&box, &conveyor}) {
    Fan& f = *fan_alloc(room_);
    // The allocation has already put the fan into the arena's chain, and the read must leave that
    // link alone.
    Fan* const next = f.next;
    ASSERT_TRUE(fan_packet_read(l->packet<FAN_PACKET_SIZE>(), f, *room_));
    EXPECT_EQ(f.next, next);
    EXPECT_EQ(f.owner, room_);
    EXPECT_EQ(offset_in_image(f.name), name);
    std::array<u8, FAN_PACKET_SIZE> out{};
    fan_packet_write(f, out);
    EXPECT_EQ(first_difference(*l, out), -1);
  }
  // A new fan goes to the head of the chain, so the conveyor, allocated last, is first and the box
  // fan follows it.
  const Fan& c = *room_->fans;
  const Fan& b = *c.next;
  EXPECT_EQ(b.id, 7u);
  EXPECT_EQ(b.uniform, 1u);
  EXPECT_EQ(b.kind, 3);
  EXPECT_EQ(b.box[5], 13.0f);
  EXPECT_EQ(b.target, 9.0f);
  EXPECT_EQ(b.rate, 0.5f);
  EXPECT_EQ(c.kind, FAN_DIRECTIONAL);
  EXPECT_EQ(c.flags, u32(-2));
  EXPECT_EQ(c.direction[2], 0.8f);
  EXPECT_EQ(c.u_rate, 0.25f);
  EXPECT_EQ(c.v_rate, -0.5f);
  EXPECT_EQ(c.u_offset, 12.0f);
  EXPECT_EQ(c.target, 2.0f);
}

// Arenas are stored as offsets and aliens as serials. The same alien is used for the platform and
// the target, so both words must lead to one pointer.
TEST_F(SavePackets, DampHoldsTheHeroWithArenasAndAliensConverted) {
  Alien& lift = *room_->alien_chain;
  Layout damp(HERO_DAMP_SIZE);
  damp.floats(0, {10, 20, 30})
      .floats(12, {9, 19, 29})
      .f32_(48, 135.0f)
      .i32_(76, arena_offset(*room_))   // current arena
      .i32_(88, 1)
      .i32_(100, i32(lift.save_serial))  // platform alien
      .i32_(108, 1)
      .i32_(112, 1)
      .i32_(116, 1)
      .f32_(124, -8.0f)
      .i32_(168, -1)  // no neighbour
      .i32_(176, DAMP_RUN)
      .i32_(180, DAMP_RUN)
      .i32_(192, 2)
      .i32_(196, 1)
      .i32_(236, 20)
      .i32_(240, 20)
      .i32_(244, 60)
      .i32_(248, 60)
      .i32_(272, 999)
      .i32_(296, hero_damp.ambient_fade)  // the record's own, not a pointer
      .i32_(308, -1)
      .i32_(312, -101)
      .i32_(356, -1)
      .i32_(360, -1)
      .i32_(368, -1)
      .text(372, "AMB1")
      .floats(396, {0, 6.5f, 0, 0})  // the global script variables
      .i32_(412, 0x20000004)         // the global script flags
      .i32_(432, 30)                 // red flash
      .floats(440, {8.0f, 4.5f})
      .i32_(452, 0)
      .i32_(592, 1)                  // standing on a face
      .i32_(596, 1)                  // ... with its surface
      .i32_(636, 44)                 // gun shots
      .i32_(688, 0x5)                // code gifts
      .f32_(692, 1.0f)
      .i32_(696, i32(lift.save_serial))  // target alien
      .i32_(704, -1);
  // Decoding needs the second call as well: the alien pointers are checked after the links have
  // been joined to the hero.
  HeroDampLinks links{};
  ASSERT_TRUE(hero_damp_decode(damp.packet<HERO_DAMP_SIZE>(), hero_damp, links));
  hero_damp_link(hero_damp, links);
  const HeroDamp& d = hero_damp;
  EXPECT_EQ(d.prev_pos.z, 29.0f);
  EXPECT_EQ(d.heading, 135.0f);
  EXPECT_EQ(d.current_arena, room_);
  EXPECT_EQ(d.neighbour_arena, nullptr);
  EXPECT_EQ(d.platform_alien, &lift);
  EXPECT_EQ(d.vz, -8.0f);
  EXPECT_EQ(d.state, DAMP_RUN);
  EXPECT_EQ(d.view_prev_y, 60);
  EXPECT_EQ(d.shot_frames, 999);
  EXPECT_EQ(d.sprite_dy, -101);
  EXPECT_STREQ(d.ambient_name[0], "AMB1");
  EXPECT_EQ(d.script_vars[1], 6.5f);
  EXPECT_EQ(d.script_flags, 0x20000004u);
  EXPECT_EQ(d.flash_red, 30);
  EXPECT_EQ(d.cam_height, 4.5f);
  // The words at 592 and 596 hold 1, not addresses: they say that there is a face and a surface,
  // and the reader puts the default ones in their place.
  EXPECT_EQ(d.floor_face, &hero_default_floor);
  EXPECT_EQ(d.surface, hero_default_surface);
  EXPECT_EQ(d.shots, 44);
  EXPECT_EQ(d.code_gifts, 5u);
  EXPECT_EQ(d.target_alien, &lift);
  EXPECT_EQ(d.teleport_arena, nullptr);

  std::array<u8, HERO_DAMP_SIZE> out{};
  hero_damp_encode(hero_damp, out);
  EXPECT_EQ(first_difference(damp, out), -1);
}

// Tries the one word at 704 with different values. Two cases do not return what was read: the
// all-ones form of the level end is written back as -2, and 5, which is no multiple of the arena
// size, becomes no arena and is written as -1.
TEST_F(SavePackets, DampTeleportArenaWord) {
  const Arena* const level_end = HERO_TELEPORT_LEVEL_END;
  struct Case {
    const char* what;
    i32 word;
    const Arena* arena;
    i32 written;  // what the writer gives back for it
  };
  const Case cases[] = {
      {"none", -1, nullptr, -1},
      {"the first arena", 0, &arena_table.arenas[0], 0},
      {"the second arena", i32(ARENA_SAVE_SIZE), &arena_table.arenas[1], i32(ARENA_SAVE_SIZE)},
      {"the level end as written here", -2, level_end, -2},
      {"the level end as all ones less a table address", i32(0xFF7A0000), level_end, -2},
      {"not on a record of the table", 5, nullptr, -1},
  };
  // The running hero gives a valid packet to start from, so the word at 704 is all that differs
  // between the cases.
  std::array<u8, HERO_DAMP_SIZE> packet{};
  hero_damp_encode(hero_damp, packet);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_u32le(&packet[704], u32(c.word));
    HeroDampLinks links{};
    // A copy, so the running hero stays unchanged and a case cannot inherit the arena of the one
    // before. The arena is checked without the linking call, since decoding alone resolves it.
    HeroDamp d = hero_damp;
    ASSERT_TRUE(hero_damp_decode(packet, d, links));
    EXPECT_EQ(d.teleport_arena, c.arena);
    std::array<u8, HERO_DAMP_SIZE> out{};
    hero_damp_encode(d, out);
    EXPECT_EQ(get_i32le(&out[704]), c.written);
  }
}

TEST_F(SavePackets, PlayIsTheHeroPlayRecordPacked) {
  Layout play(HERO_PLAY_SIZE);
  // The record is packed without gaps. An item takes nine words, 36 bytes, so five items run from
  // 8 to 187 and the count follows at 188. Three single bytes from 196 then push the later fields
  // off multiples of 4. Ammunition of kind n is at 207 + 4 * (n - 1): kind 5 is at 223 and is read
  // as ammo[4].
  play.i32_(0, 87)   // health
      .i32_(4, 60)   // inventory timer
      .i32_(8, 5)    // item 1: code, count, x, y, vx, vy, home x, home y, spare
      .i32_(12, 2)
      .floats(16, {1.5f, 2.5f, 0, -1})
      .i32_(32, 100)
      .i32_(36, 420)
      .i32_(8 + 36, 9)  // item 2's code
      .i32_(188, 2)     // item count
      .i32_(192, 1)     // selected
      .u8_(196, 4)      // weapon kind, wanted, burst left
      .u8_(197, 5)
      .u8_(198, 3)
      .f32_(199, 0.75f)  // cool-down, unaligned
      .i32_(203, 400)    // gatling ammunition
      .i32_(207, 11)     // ammunition of kind 1
      .i32_(223, 15)     // ... of kind 5
      .i32_(227, 2)      // deaths
      .i32_(231, 1)      // strike used
      .i32_(235, i32(0xE0000004));
  // Decoded into a record of its own, so the running game's play record is not touched.
  HeroPlay p{};
  ASSERT_TRUE(hero_play_decode(play.packet<HERO_PLAY_SIZE>(), p));
  EXPECT_EQ(p.health, 87);
  EXPECT_EQ(p.inv_timer, 60);
  EXPECT_EQ(p.items[0].code, 5);
  EXPECT_EQ(p.items[0].count, 2);
  EXPECT_EQ(p.items[0].vy, -1.0f);
  EXPECT_EQ(p.items[0].home_y, 420);
  EXPECT_EQ(p.items[1].code, 9);
  EXPECT_EQ(p.item_count, 2);
  EXPECT_EQ(p.item_selected, 1);
  EXPECT_EQ(p.weapon_kind, 4);
  EXPECT_EQ(p.weapon_wanted, 5);
  EXPECT_EQ(p.burst_left, 3);
  EXPECT_EQ(p.weapon_cooldown, 0.75f);
  EXPECT_EQ(p.gatling_ammo, 400);
  EXPECT_EQ(p.ammo[0], 11);
  EXPECT_EQ(p.ammo[4], 15);
  EXPECT_EQ(p.deaths, 2);
  EXPECT_EQ(p.strike_used, 1);
  EXPECT_EQ(p.level_result, 0xE0000004u);

  std::array<u8, HERO_PLAY_SIZE> out{};
  hero_play_encode(p, out);
  EXPECT_EQ(first_difference(play, out), -1);
}

TEST_F(SavePackets, BullHoldsAShotWithItsArenaTargetAndBehaviourConverted) {
  Alien& target = *room_->alien_chain;
  // The packet aims at the target's first part, so the alien needs a type with at least one part
  // for the reader to point to.
  ASSERT_NE(target.type, nullptr);
  ASSERT_GT(target.type->part_count, 0);
  Layout bull(BULLET_PACKET_SIZE);
  // Whether a part is aimed at has its own word at 220, because the index 0 at 224 is a real part.
  // The flight behaviour is a number too: 1 at 212 must come back as the homing function. Both
  // matrices have just their first term set, at 68 and at 116.
  bull.i32_(0, BULLET_FLYING)
      .floats(4, {90, -5, 360})  // heading, pitch, spin
      .i32_(16, 200)             // life
      .i32_(20, 30)              // linger
      .i32_(24, arena_offset(*room_))
      .floats(32, {10, 20, 5})
      .i32_(44, 100)  // screen box
      .i32_(56, 140)
      .floats(60, {3, 9})        // depth range
      .f32_(68, 1.0f)            // view matrix
      .f32_(116, 1.0f)           // matrix
      .floats(164, {9, 19, 4, 11, 21, 6})
      .f32_(188, 10.0f)          // camera distance
      .floats(192, {0, 10, 5})   // eye
      .f32_(204, 2.0f)           // zoom
      .i32_(208, WEAPON_HOMING)
      .i32_(212, 1)              // homing flight
      .i32_(216, i32(target.save_serial))
      .i32_(220, 1)              // aimed at a part ...
      .i32_(224, 0)              // ... its first
      .floats(228, {400, 15, 0, 0})
      .i32_(244, 0)
      .u8_(248, 0);
  Bullet b{};
  // There is no linking call for a shot: arena, target and part are resolved during the read, so
  // the target must already be in the level with its serial.
  ASSERT_EQ(bullet_packet_read(bull.packet<BULLET_PACKET_SIZE>(), b), 1);
  EXPECT_EQ(b.state, BULLET_FLYING);
  EXPECT_EQ(b.spin, 360.0f);
  EXPECT_EQ(b.life, 200);
  EXPECT_EQ(b.arena, room_);
  EXPECT_EQ(b.pos[2], 5.0f);
  EXPECT_EQ(b.screen_box[3], 140);
  EXPECT_EQ(b.bounds[5], 6.0f);
  EXPECT_EQ(b.cam_eye[1], 10.0f);
  EXPECT_EQ(b.kind, WEAPON_HOMING);
  EXPECT_EQ(b.behaviour, bullet_fly_homing);
  EXPECT_EQ(b.target, &target);
  EXPECT_EQ(b.target_part, &target.type->parts[0]);
  EXPECT_EQ(b.speed, 400.0f);
  EXPECT_EQ(b.turn_rate, 15.0f);
  EXPECT_NE(b.type, nullptr) << "the model comes from the kind";

  std::array<u8, BULLET_PACKET_SIZE> out{};
  bullet_packet_write(b, out);
  // The pointers to target, part and behaviour must turn back into the serial, the index and the
  // number they were read from.
  EXPECT_EQ(first_difference(bull, out), -1);
}

}  // namespace
}  // namespace traverse_test
