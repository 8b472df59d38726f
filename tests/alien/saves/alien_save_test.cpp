// The saved form of an Alien: 814 bytes in the record's field order, its
// pointers as command-file offsets, arena offsets and serial numbers; and
// what a load makes of packets that point nowhere.
#include "alien/saves/alien_save.h"

#include <array>
#include <cstring>

#include "alien/alien_fixture.h"
#include "shell/bytes.h"

namespace {

using Packet = std::array<u8, ALIEN_SAVE_SIZE>;

// Each test works on one buffer that holds a small command file followed by 256 bytes of overlay
// area. The labels of the script supply the addresses, and `context_` names the ranges and records
// by which the save code turns pointers into numbers and back.
class AlienSaveTest : public AlienTest {
 protected:
  void SetUp() override {
    AlienTest::SetUp();
    load_script(
        "code: EndRun\n"
        "path: .u32 0\n"
        "hit: .name \"HIT\"\n"
        "die: .name \"DIE\"\n"
        "loop: .name \"LOOP\"\n"
        "prefix: .name \"PREFIX\"\n"
        "walk: .u32 0\n"  // an ovl operand: its slot, then its name
        " .name \"WALK\"\n");
    // The overlay area lies above the command file, as in the memory pool.
    image_size_ = image_.size();
    // Growing the buffer can move it, so the command file is set again and every span is taken
    // only after this line. The command file keeps its old length; the added bytes belong to the
    // overlay area alone.
    image_.resize(image_size_ + 256);
    command_file_set({image_.data(), image_size_}, "TEST.CMI");
    overlay_area_ = {image_.data() + image_size_, 256};
    // Offsets run on from the image into the overlay area: byte 40 of the area is saved as
    // `image_size_ + 40`.
    context_ = SaveRefs{{image_.data(), image_size_}, overlay_area_, {arenas_.data(), arenas_.size()},
                                &fixed_floor_, fixed_normal_};
  }
  const char* text(const char* label) const { return reinterpret_cast<const char*>(at(label)); }

  // A record with every field set to something of its own.
  Alien& full_alien() {
    // The Alien lives in the second arena, so its arena is saved as 1 * 1126, an offset into the
    // arena table.
    Alien& a = *alien_alloc(&arena(1));
    a.type_index = 0x1234;
    a.role = 2;
    a.health = -77;
    // The type pointer is set so that the tests can see it dropped: the packet holds 0 at 12, and
    // a load gives null.
    a.type = &enemy_table.entries[3];
    for (int k = 0; k < 3; ++k) {
      a.pos[k] = 1.5f + f32(k);
      a.matrix[4 * k] = 10.0f + f32(k);
      a.lines[1].line_to[k] = 100.0f + f32(k);
    }
    a.height_offset = -2.25f;
    a.view_matrix[0] = 9.0f;
    a.view_matrix[11] = 8.0f;
    a.anim_frame = -3;
    a.path = at("path");
    a.resume = at("code");
    a.death_script = at("code") + 0;
    a.anim = overlay_area_.data() + 40;  // animation records lie in the overlay area
    a.anim_stop = ANIM_PLAYED_OUT;
    a.state = 0xBEEF;
    a.motion_mode = 15;
    // Pointers to other Aliens become serial numbers. This one is 5: A1 takes 1 and 2, A2 takes 3
    // and 4, and the script record of A3 comes next.
    a.follow = &arena(2).script_alien;
    a.anim_sound = text("hit");
    a.id = 0x4321;
    alien_set_flags_word(a, 0x00000102);
    a.hit_sound = text("hit");
    a.death_sound = text("die");
    a.loop_sound = text("loop");
    a.chunks[3] = reinterpret_cast<Chunk*>(&a);  // any pointer: never saved
    // Four single bytes lie side by side from 540: 04, FC (-4), FD and an unset 00, which read as
    // one little-endian word give 0x00FDFC04.
    a.mark_part = 4;
    a.state_byte = -4;
    a.hit_part = 0xFD;
    a.wait = 0.5f;
    a.wait_resume = at("code");
    a.vars[3] = -1.0f;
    a.flag_word = 0x80000001;
    a.gosub_depth = 2;
    a.gosub_return[1] = at("code");
    a.gosub_resume[0] = at("path");
    a.gosub_count[4] = 600;
    // This allocation adds an Alien to A1 and so shifts the serials after it; it must come before
    // `alien_serials_assign`.
    a.attach_to = alien_alloc(&arena(0));
    a.full_health = 65535;
    a.floor = &fixed_floor_;
    a.linked = a.attach_to;
    a.arena_request = &arena(2);
    a.hit_scale = 1.25f;
    a.part_blown = 0x0F0F0F0F;
    a.line_flag = 0xFF;
    // Every word differs from the others, so a swapped or shifted word shows. The eleven words
    // fill 770 to 813, the end of the packet.
    for (int w = 0; w < 11; ++w) a.behaviour.plain.word[w] = 0x01010101u * u32(w + 1);
    return a;
  }
  // References to other Aliens are written as their current serials, so a test that has any calls
  // `alien_serials_assign` first.
  Packet write(const Alien& a) const {
    Packet p{};
    alien_save_write(a, context_, p);
    return p;
  }

  size_t image_size_ = 0;
  std::span<u8> overlay_area_;
  Face fixed_floor_{};
  f32 fixed_normal_[3] = {0, 0, 1};
  SaveRefs context_{};
};

TEST_F(AlienSaveTest, FieldsLieAtTheirPlaces) {
  Alien& a = full_alien();
  alien_serials_assign();
  const Packet p = write(a);
  const u32 code = offset("code");
  struct Case {
    size_t at;
    int bytes;
    u32 value;
    const char* field;
  } cases[] = {
      {0, 4, 0, "chain link"},
      {4, 2, 0x1234, "type_index"},
      {6, 1, 1, "alive"},
      {7, 1, 2, "role"},
      {8, 4, u32(-77), "health"},
      {12, 4, 0, "type"},
      {16, 4, 0x3FC00000, "pos x"},
      {92, 4, 0xC0100000, "height_offset"},
      {96, 4, 1 * 1126, "arena"},
      {124, 4, 4, "serial word"},  // A1's script and alien, A2's script, then this one
      {168, 4, 0x41000000, "last view term"},
      {172, 4, 0x41200000, "matrix"},
      {228, 2, 0xFFFD, "anim_frame"},
      {236, 4, offset("path"), "path"},
      {264, 4, code, "resume"},
      {268, 4, 0xFFFFFFFF, "command script (none)"},
      {272, 4, code, "death_script"},
      {276, 4, u32(image_size_ + 40), "anim"},
      {280, 2, 0xFF00, "anim_stop"},
      {284, 2, 0xBEEF, "state"},
      {286, 1, 15, "motion_mode"},
      {312, 4, 5, "follow"},
      {320, 4, offset("hit"), "anim_sound"},
      {326, 2, 0x4321, "id"},
      {328, 4, 0x00000102, "flags"},
      {340, 4, offset("die"), "death_sound"},
      {344, 4, 0, "sound"},
      {348, 4, offset("loop"), "loop sound"},
      {364, 4, 0, "chunk"},
      {540, 4, 0x00FDFC04, "mark_part, state_byte, hit_part, hit_effect"},
      {556, 4, 0x3F000000, "wait"},
      {560, 4, code, "wait_resume"},
      {576, 4, 0xBF800000, "vars[3]"},
      {580, 4, 0x80000001, "flag_word"},
      {584, 4, 2, "gosub_depth"},
      {592, 4, code, "gosub_return[1]"},
      {604, 4, offset("path"), "gosub_resume[0]"},
      {628, 2, 600, "gosub_count[4]"},
      {632, 4, 2, "attach_to"},
      {674, 2, 65535, "full_health"},
      {688, 4, 1, "floor"},
      {692, 4, 0, "floor_normal"},
      {696, 4, 2, "linked"},
      {700, 4, 2 * 1126, "arena_request"},
      {704, 4, 0x3FA00000, "hit_scale"},
      {716, 4, 0x0F0F0F0F, "part_blown"},
      {721, 1, 0xFF, "line_flag"},
      {766, 4, 0x42CC0000, "the last line point"},
      {770, 4, 0x01010101, "behaviour word 1"},
      {810, 4, 0x0B0B0B0B, "behaviour word 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Values are compared unsigned at the width of the field, so negative ones appear in two's
    // complement: an `anim_frame` of -3 is 0xFFFD in two bytes.
    const u32 v = c.bytes == 1 ? p[c.at] : c.bytes == 2 ? get_u16le(&p[c.at]) : get_u32le(&p[c.at]);
    EXPECT_EQ(v, c.value);
  }
}

TEST_F(AlienSaveTest, ARecordReadBackWritesTheSameBytes) {
  Alien& a = full_alien();
  alien_serials_assign();
  const Packet p = write(a);
  // Allocated after the serials were given out, so the serial 4 expected at 124 in the final
  // comparison has to come from the packet.
  Alien* into = alien_alloc(&arena(1));
  // The packet holds 0 for the chain link. The read must leave the live link alone, or the arena
  // would lose the Aliens behind this one.
  Alien* const link = into->next;
  AlienSaveLinks links{};
  ASSERT_TRUE(alien_save_read(p, *into, context_, links));
  // Loading takes two steps: the read fills the record and `links`, and this call then settles the
  // references to other Aliens, which is why `follow` and `linked` are checked only afterwards.
  alien_save_link(*into, links);
  EXPECT_EQ(into->next, link);
  EXPECT_EQ(into->type, nullptr);
  EXPECT_EQ(into->chunks[3], nullptr);
  EXPECT_EQ(into->arena, &arena(1));
  EXPECT_EQ(into->follow, &arena(2).script_alien);
  EXPECT_EQ(into->linked, a.linked);
  EXPECT_EQ(into->anim, a.anim);
  EXPECT_EQ(into->floor, &fixed_floor_);
  EXPECT_STREQ(into->loop_sound, "LOOP");
  EXPECT_EQ(write(*into), p);
}

// The flags decide how the eleven behaviour words are read, so the same place in the packet holds
// a plain number for one behaviour and an offset or a serial for another.
TEST_F(AlienSaveTest, BehaviourWordsKeepTheAddressesOfTheirBehaviour) {
  Alien& a = *alien_alloc(&arena(0));
  Alien& chute = *alien_alloc(&arena(0));
  alien_serials_assign();
  // A null pointer saved as a command-file offset is all ones, since 0 is itself an offset.
  // Serials use 0 for none.
  const u32 none = 0xFFFFFFFF;
  struct Case {
    const char* what;
    u32 flags;
    // Half-word fields share a word: `part_hp[0]` of -1 fills the low half of word 4 (0x0000FFFF),
    // and `part_value[7]` of 0x1234 the high half of word 11 (0x12340000).
    std::array<u32, 11> words;  // what the packet holds
  } cases[] = {
      {"door", 0x00100000, {2 * 1126, offset("code"), none, 0x41A00000, 8, none, none, offset("die"), none, 0, 6}},
      {"pickup", 0x00200000, {0, 0, 9, 0, chute.save_serial, 0, 0, 0, 0, 0, 0}},
      {"weak points", 0x00002000, {offset("prefix"), 3, 0, 0x0000FFFF, 0, 0, 0, 0, 0, 0, 0x12340000}},
      {"the dropper's point belongs to another record", 0x40000000, {0, 0x40000000, 7, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The behaviours overlay one another in the same storage, so the words of the previous case
    // must be cleared before the next one sets its fields.
    std::memset(static_cast<void*>(&a.behaviour), 0, sizeof a.behaviour);
    alien_set_flags_word(a, c.flags);
    switch (c.flags) {
      case 0x00100000: {
        DoorBehaviour& d = a.behaviour.door;
        d.other_arena = &arena(2);
        d.open_anim = at("code");
        d.door_radius = 20.0f;
        d.door_word = 8;
        d.closed_sound = text("die");
        d.hc_parts = 6;
        break;
      }
      case 0x00200000:
        a.behaviour.pickup.item_code = 9;
        a.behaviour.pickup.chute = &chute;
        break;
      case 0x00002000:
        a.behaviour.weak.weak_prefix = text("prefix");
        a.behaviour.weak.weak_prefix_len = 3;
        a.behaviour.weak.part_hp[0] = -1;
        a.behaviour.weak.part_value[7] = 0x1234;
        break;
      default:
        // This points into the record of another Alien, which has no form in the packet, so word 1
        // is expected to be 0.
        a.behaviour.dropper.special_stage = chute.pos;
        a.behaviour.dropper.behaviour_timer = 2.0f;
        a.behaviour.dropper.word3_11[0] = 7;
    }
    const Packet p = write(a);
    for (size_t w = 0; w < 11; ++w) EXPECT_EQ(get_u32le(&p[770 + 4 * w]), c.words[w]) << "word " << w + 1;
    Alien back{};
    AlienSaveLinks links{};
    ASSERT_TRUE(alien_save_read(p, back, context_, links));
    alien_save_link(back, links);
    EXPECT_EQ(write(back), p);
  }
  // The dropper was the last case, so its pointer is still in place here: writing 0 to the packet
  // must not clear it in the live Alien.
  EXPECT_EQ(a.behaviour.dropper.special_stage, chute.pos);
}

// Arenas are numbered in turn, each with its script record before its chain. An arena without
// Aliens still uses one number, here 4. Serial 0 finds nothing, nor does 7, one past the last.
TEST_F(AlienSaveTest, SerialsNumberScriptRecordsThenChains) {
  Alien* a1 = alien_alloc(&arena(0));
  Alien* a2 = alien_alloc(&arena(0));
  Alien* c1 = alien_alloc(&arena(2));
  alien_serials_assign();
  EXPECT_EQ(arena(0).script_alien.save_serial, 1u);
  EXPECT_EQ(a2->save_serial, 2u);  // the chain is newest first
  EXPECT_EQ(a1->save_serial, 3u);
  EXPECT_EQ(arena(1).script_alien.save_serial, 4u);
  EXPECT_EQ(arena(2).script_alien.save_serial, 5u);
  EXPECT_EQ(c1->save_serial, 6u);
  EXPECT_EQ(alien_find_serial(6), c1);
  EXPECT_EQ(alien_find_serial(4), &arena(1).script_alien);
  EXPECT_EQ(alien_find_serial(0), nullptr);
  EXPECT_EQ(alien_find_serial(7), nullptr);
}

// An animation of the overlay entry lies in memory that a load fills
// anew: one an ovl operand named is saved as that operand and comes back
// waiting by its name; a door's animations are their operands. An address
// in the overlay area, as another program's save holds it, gives no door
// animation.
TEST_F(AlienSaveTest, OverlayAnimationsAreSavedByTheOperandsThatNameThem) {
  Alien& a = *alien_alloc(&arena(0));
  alien_serials_assign();
  a.anim = overlay_area_.data() + 40;
  // The label `walk` marks the four-byte slot and the name follows it, so the name is at + 4 while
  // the packet holds the offset of the slot itself.
  a.anim_name = text("walk") + 4;
  alien_set_flags_word(a, 0x00100000);
  a.behaviour.door.open_anim = at("walk");
  Packet p = write(a);
  // With `anim_name` set, the operand takes the place of the address: without it the same `anim`
  // would be saved as `image_size_ + 40`.
  EXPECT_EQ(get_u32le(&p[276]), offset("walk"));
  EXPECT_EQ(get_u32le(&p[774]), offset("walk"));
  Alien back{};
  AlienSaveLinks links{};
  ASSERT_TRUE(alien_save_read(p, back, context_, links));
  EXPECT_EQ(back.anim, nullptr);
  EXPECT_STREQ(back.anim_name, "WALK");
  EXPECT_EQ(back.behaviour.door.open_anim, at("walk"));
  EXPECT_EQ(write(back), p);

  // Byte 774 is behaviour word 2, the door's `open_anim`. `back` still holds the operand from the
  // first read, so the null below shows that the second read replaced it.
  put_u32le(&p[774], u32(image_size_ + 40));
  ASSERT_TRUE(alien_save_read(p, back, context_, links));
  EXPECT_EQ(back.behaviour.door.open_anim, nullptr);
}

// A bad pointer does not fail the load: the read still returns true and the field becomes null, or
// 0 for the gosub depth. Valid arena offsets here are 0, 1126 and 2252, so 3378 and 1127 are both
// refused.
TEST_F(AlienSaveTest, PointersThatLeadNowhereLoadAsNone) {
  Packet p{};
  struct Word {
    size_t at;
    u32 value;
  } words[] = {
      {96, 1126 * 3},           // one arena past the table
      {700, 1126 + 1},          // not on a record of the table
      {236, 0x7FFFFFF0},        // past the image and the overlay area
      {264, u32(-5)},
      {336, u32(image_size_ - 1)},  // a name whose zero is not in the image
      {584, 9},                 // a gosub depth the stack does not have
      {688, 0x12345678},        // any other non-zero floor is the fixed one
  };
  for (const Word& w : words) put_u32le(&p[w.at], w.value);
  // A zero in the last byte would make a valid empty name there. With 'X' the name runs on into
  // the overlay area, whose first byte is zero, so the search for the end has to stop at the end
  // of the image.
  image_[image_size_ - 1] = 'X';
  Alien a{};
  AlienSaveLinks links{};
  EXPECT_TRUE(alien_save_read(p, a, context_, links));
  EXPECT_EQ(a.arena, nullptr);
  EXPECT_EQ(a.arena_request, nullptr);
  EXPECT_EQ(a.path, nullptr);
  EXPECT_EQ(a.resume, nullptr);
  EXPECT_EQ(a.hit_sound, nullptr);
  EXPECT_EQ(a.gosub_depth, 0);
  EXPECT_EQ(a.floor, &fixed_floor_);
}

}  // namespace
