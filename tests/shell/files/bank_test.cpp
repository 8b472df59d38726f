/*
 * Loads small banks written to a temporary data directory and checks how their items are found,
 * read and refused. The fixture writes a bank file and loads it, which sets the bank that the find
 * and get calls then share until bank_forget. Damage to the bank's table stops the load itself,
 * while an item with bad contents is refused when a getter reads it.
 */
#include "shell/files/bank.h"

#include <gtest/gtest.h>

#include "shell/data_fixture.h"

namespace {

class BankTest : public DataFixture {
 protected:
  // The bank goes first, because the base class then frees the pool that the loaders use.
  void TearDown() override {
    bank_forget();
    DataFixture::TearDown();
  }
  void load(const std::vector<mkdata::NamedItem>& items) {
    write_prefixed("MISC/OPTIONS.BNI", mkdata::bank_payload(items));
    bank_load("MISC\\OPTIONS.BNI");
  }
};

const mkdata::Bytes kImage = mkdata::bank_image_item(2, 3, mkdata::Bytes{1, 2, 3, 4, 5, 6});

}  // namespace

TEST_F(BankTest, FindsItemsByExactName) {
  load({{"INTRO1A", {10, 11}},
        {"TWELVECHARSX", {12}},  // fills its field: no terminator
        {"INTRO1A", {20}},
        {"PIC", kImage},
        {"SONG", mkdata::bank_payload_item(mkdata::Bytes{7, 8}, 99)}});
  ASSERT_NE(bank_find("INTRO1A"), nullptr);
  EXPECT_EQ(bank_find("INTRO1A")[0], 10);  // the first of equal names
  EXPECT_EQ(bank_find("intro1a"), nullptr);
  EXPECT_EQ(bank_find("INTRO1"), nullptr);
  EXPECT_EQ(bank_find("TWELVECHARSX")[0], 12);
  EXPECT_EQ(bank_find("TWELVECHARSXY"), nullptr);
  // Both sides are pointers, so this checks that the two calls give the same address, not just
  // equal bytes.
  EXPECT_EQ(bank_get("TWELVECHARSX"), bank_find("TWELVECHARSX"));

  BankImage img = bank_get_image("PIC");
  EXPECT_EQ(img.width, 2);
  EXPECT_EQ(img.height, 3);
  EXPECT_EQ(img.pixel_count, 6);
  EXPECT_EQ(img.pixels[5], 6);

  std::span<const u8> song = bank_get_payload("SONG");
  // The span covers the two payload bytes alone and leaves out the rest of the item.
  ASSERT_EQ(song.size(), 2u);
  EXPECT_EQ(song[0], 7);
  EXPECT_EQ(bank_get_payload_b("SONG").data(), song.data());
  EXPECT_EQ(bank_get_item("PIC").data(), bank_find("PIC"));

  bank_forget();
  EXPECT_EQ(bank_find("INTRO1A"), nullptr);
}

TEST_F(BankTest, MissingNamesAreFatalButForTheOptionalPictures) {
  load({});
  EXPECT_EQ(bank_find("INTRO1A"), nullptr);
  // An exit status keeps the low eight bits, so 999 arrives as 999 - 3 x 256 = 231. EXPECT_EXIT
  // runs its statement in a child process, which leaves this test's bank as it was.
  EXPECT_EXIT(bank_get("INTRO1A"), testing::ExitedWithCode(999 & 0xFF), "Error finding INTRO1A");
  EXPECT_EXIT(bank_get_image("ZULOPT"), testing::ExitedWithCode(999 & 0xFF), "Error finding ZULOPT");
  EXPECT_EXIT(bank_get_payload("MAINSONG"), testing::ExitedWithCode(999 & 0xFF), "Error finding MAINSONG");
  // The optional pictures' entry point finds nothing instead, with or
  // without a bank.
  EXPECT_TRUE(bank_get_payload_b("K_IDLE").empty());
  bank_forget();
  EXPECT_TRUE(bank_get_payload_b("K_IDLE").empty());
  EXPECT_EXIT(bank_get("INTRO1A"), testing::ExitedWithCode(999 & 0xFF), "Error finding INTRO1A");
}

TEST_F(BankTest, LyingBanksAreRefused) {
  mkdata::Bytes good = mkdata::bank_payload({{"PIC", kImage}, {"W", {1, 2}}});
  // Overwrites four bytes in a copy of the good bank. Offset 0 is the item count; 4 + 12 skips the
  // count and the first 12-byte name to reach that item's offset.
  auto with = [&](size_t at, u32 value) {
    mkdata::Bytes b = good;
    put_u32le(b.data() + at, value);
    return b;
  };
  struct Case {
    const char* what;
    mkdata::Bytes payload;
  } cases[] = {
      {"negative count", with(0, 0xFFFFFFFF)},
      {"entries past the end", with(0, 1000)},
      {"offset past the end", with(4 + 12, u32(good.size() + 1))},
      {"too short for a count", mkdata::Bytes{1, 0}},
  };
  for (const Case& c : cases) {
    write_prefixed("BAD.BNI", c.payload);
    EXPECT_EXIT(bank_load("BAD.BNI"), testing::ExitedWithCode(999 & 0xFF), "Error in data in BAD.BNI") << c.what;
  }

  // Items that do not fit are refused by the getters that read them.
  load({{"PIC", mkdata::bank_image_item(100, 100, mkdata::Bytes{1})}, {"W", {1, 2}}});
  // The picture claims 100 x 100 = 10000 pixels but holds one. In the pattern, the dot after MISC
  // matches any character, including the path's backslash.
  EXPECT_EXIT(bank_get_image("PIC"), testing::ExitedWithCode(999 & 0xFF), "Error in data in MISC.OPTIONS.BNI");
  // The two bytes of W are too few for an image or for a payload, although the bank around them
  // loads.
  EXPECT_EXIT(bank_get_image("W"), testing::ExitedWithCode(999 & 0xFF), "Error in data in MISC.OPTIONS.BNI");
  EXPECT_EXIT(bank_get_payload("W"), testing::ExitedWithCode(999 & 0xFF), "Error in data in MISC.OPTIONS.BNI");
}
