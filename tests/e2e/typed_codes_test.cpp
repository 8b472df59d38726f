// The code words typed during a level, as a player types them in LEVEL3 of
// the sample data (the key 4 of the title menu with the debug keys T): gifts
// of items and weapons once a level, the groups of code words that other
// words switch on, and the word that ends the level.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "play_script.h"
#include "sample_run.h"

namespace {

class TypedCodes : public SampleRun<::testing::TestWithParam<const char*>> {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// Words typed one after another from a frame on, with the frame at which
// each has been typed whole.
class Typist {
 public:
  explicit Typist(PlayScript& s, int from) : s_(s), at_(from) {}
  int word(const std::string& w) {
    s_.type(at_, w);
    at_ += 4 * int(w.size()) + 6;  // room for letters typed twice
    return at_;
  }
  void words(std::initializer_list<const char*> list) {
    for (const char* w : list) word(w);
  }
  int at() const { return at_; }

 private:
  PlayScript& s_;
  int at_;
};

std::vector<int> numbers(const std::string& list) {
  std::vector<int> out;
  std::istringstream in(list);
  for (std::string n; std::getline(in, n, ',');)
    if (n != "-") out.push_back(std::stoi(n));
  return out;
}

int total(const std::vector<int>& v) {
  int n = 0;
  for (int x : v) n += x;
  return n;
}

}  // namespace

// (No word with a "p" is typed: P is the pause key, and the game would
// pause in the middle of the word.)
TEST_P(TypedCodes, GiftsSwitchesAndTheEndOfTheLevel) {
  PlayScript s = start_level('4');
  Typist t(s, PLAY_FROM + 4);
  // Gifts that need no group: two items and three grenades, once a level.
  const int before_gifts = t.at() - 2;
  t.words({"goodies"});
  const int items_given = t.word("rations");
  const int nade_given = t.word("lightnade");
  const int nades_given = t.word("twonades");
  t.words({"manna", "goodies"});
  const int again = t.word("twonades");
  // The gift keys switch on the kits and the weapons by name.
  t.words({"giftkeys", "kitone", "kittwo", "kitthree", "morethree", "kitfour", "kitfive", "kitsix", "kitseven",
           "kiteight"});
  const int before_weapons = t.at() - 2;
  t.words({"bonesaw", "homing", "smokenade", "heavynade"});
  const int weapons_given = t.word("glownade");
  // Switches of the drawing, the clock and the camera, each typed twice so
  // that the level goes on as it was; their groups switched on first.
  t.words({"holes", "holes", "immortal", "immortal", "clockwork", "clockwork", "movekeys", "camswing", "camswing",
           "viewkeys", "camfreeze", "camfreeze", "drawkeys", "arenadraw", "arenadraw", "sortobjects",
           "sortobjects"});
  // The warp to the hall still works after all that.
  const int warped = t.word("t5");
  const int exit_typed = t.word("exitnow");
  const PlayRun r = play(GetParam(), data_, s, exit_typed + 300);
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;

  auto at = [&r](int frame) { return trace_at(r.level, frame + 2); };
  const TraceFrame start = at(before_gifts);
  ASSERT_EQ(start.text("arena"), "ROOM1") << trace_near(r.trace, before_gifts);
  EXPECT_EQ(start.text("items"), "-");
  EXPECT_EQ(numbers(at(items_given).text("items")), (std::vector<int>{1, 3})) << trace_near(r.level, items_given);
  const int first = total(numbers(at(items_given).text("ammo")));
  const int one = total(numbers(at(nade_given).text("ammo")));
  const int three = total(numbers(at(nades_given).text("ammo")));
  EXPECT_GT(one, first);
  EXPECT_GT(three, one);
  EXPECT_EQ(at(again).text("items"), at(nades_given).text("items")) << "each gift once a level";
  EXPECT_EQ(total(numbers(at(again).text("ammo"))), three);
  EXPECT_EQ(numbers(at(before_weapons).text("items")).size(), 5u) << "the kits fill the five slots";
  EXPECT_GT(total(numbers(at(weapons_given).text("ammo"))), total(numbers(at(before_weapons).text("ammo"))));

  const TraceFrame hall = at(warped);
  EXPECT_EQ(hall.text("arena"), "HALL1") << trace_near(r.level, warped);
  EXPECT_NEAR(hall.num("x"), 130.0, 1.0);
  EXPECT_NEAR(hall.num("y"), 58.0, 1.0);
  EXPECT_GT(hall.integer("health"), 0);

  // The level ends where he stands and the game goes on to the stream.
  EXPECT_FALSE(trace_of_mode(frames_between(r.trace, exit_typed, exit_typed + 300), "stream").empty())
      << r.trace.back().mode();
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, TypedCodes, ::testing::Values("swgame", "d3dgame"), program_name);
