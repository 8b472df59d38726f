// The code words as a player types them in a level of the sample data (the
// title menu's level keys with the debug keys T), every word of the game's
// table, each read back from the trace by what it does: the switches and
// key groups it turns, the items, weapons and health it gives, the warps of
// the level shortcuts, and the ends of the level, of the game and of the
// program. The words are the game's own (its table is read here), and none
// holds a key that acts in play, so none is cut short by a pause or a turn.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "play_script.h"
#include "sample_run.h"
#include "shell/input/typed_codes.h"

namespace {

struct Typed;
using Check = std::function<void(const PlayRun& r, const Typed& t)>;

// A word typed, or (group CODE_GROUPS) other letters, with the frames of
// the trace lines just before its first key and just after its last.
struct Typed {
  TypedCodeGroup group;
  int entry;
  std::string text;
  long long before, after;
  Check check;
};

// A play: its script, built key by key, and what each word typed in it
// should have done.
class Plan {
 public:
  explicit Plan(int from) : at_(from) { script.tap(5, "SPACE"); }  // past the start-up sequence
  // A level started from the title menu by its key; it takes keys once it
  // has loaded and seen the keys let go.
  Plan& level(char key) {
    script.tap(at_, std::string(1, key));
    at_ += PLAY_FROM - 60;
    return *this;
  }
  Plan& word(TypedCodeGroup group, int entry, Check check) {
    const char* w = typed_code_word(group, entry);
    return letters(group, entry, w ? w : "", std::move(check));
  }
  Plan& raw(const std::string& text, Check check) { return letters(CODE_GROUPS, 0, text, std::move(check)); }
  Plan& hold(const std::string& key, int frames) {
    script.hold(at_, key, frames);
    at_ += frames + 2;
    return *this;
  }
  Plan& tap(const std::string& key) {
    script.tap(at_, key);
    at_ += 10;
    return *this;
  }
  Plan& wait(int frames) {
    at_ += frames;
    return *this;
  }
  int at() const { return at_; }

  PlayScript script;
  std::vector<Typed> typed;

 private:
  Plan& letters(TypedCodeGroup group, int entry, const std::string& text, Check check) {
    const int first = at_;
    script.type(first, text);
    int frames = 0;
    for (size_t i = 0; i < text.size(); ++i) frames += (i && text[i] == text[i - 1]) ? 4 : 2;
    typed.push_back({group, entry, text, first - 1, first + frames + 2, std::move(check)});
    at_ = first + frames + 8;
    return *this;
  }
  int at_;
};

// The count carried of an item code (its slots' counts added; the gatling's
// slot counts its rounds), and the rounds of a special weapon.
long long carried(const TraceFrame& f, int code) {
  std::istringstream codes(f.text("items")), counts(f.text("item_counts"));
  long long n = 0;
  for (std::string c, k; std::getline(codes, c, ',') && std::getline(counts, k, ',');)
    if (c != "-" && std::stoi(c) == code) n += std::stoll(k);
  return n;
}
long long rounds(const TraceFrame& f, int kind) {
  std::istringstream in(f.text("ammo"));
  std::string n;
  for (int i = 0; std::getline(in, n, ','); ++i)
    if (i == kind - 1) return std::stoll(n);
  return -1;
}

TraceFrame before(const PlayRun& r, const Typed& t) { return trace_at(r.trace, t.before); }
TraceFrame after(const PlayRun& r, const Typed& t) { return trace_at(r.trace, t.after); }

// The checks, one for each kind of effect.
Check gives_item(int code, long long count) {
  return [=](const PlayRun& r, const Typed& t) {
    EXPECT_EQ(carried(after(r, t), code) - carried(before(r, t), code), count) << "item " << code;
  };
}
Check gives_rounds(std::vector<std::pair<int, long long>> kinds) {
  return [=](const PlayRun& r, const Typed& t) {
    for (auto [kind, n] : kinds) EXPECT_EQ(rounds(after(r, t), kind) - rounds(before(r, t), kind), n) << "weapon " << kind;
  };
}
Check gives_nothing() {
  return [](const PlayRun& r, const Typed& t) {
    for (const char* key : {"items", "item_counts", "ammo"}) EXPECT_EQ(after(r, t).text(key), before(r, t).text(key)) << key;
  };
}
Check switches(char letter, bool on) {
  return [=](const PlayRun& r, const Typed& t) {
    EXPECT_EQ(before(r, t).text("switches").find(letter) != std::string::npos, !on) << before(r, t).text("switches");
    EXPECT_EQ(after(r, t).text("switches").find(letter) != std::string::npos, on) << after(r, t).text("switches");
  };
}
Check timing(const char* mask, Check also = nullptr) {
  return [=](const PlayRun& r, const Typed& t) {
    EXPECT_EQ(after(r, t).text("timing"), mask);
    if (also) also(r, t);
  };
}
Check in_arena(const char* arena, double x, double y) {
  return [=](const PlayRun& r, const Typed& t) {
    const TraceFrame f = after(r, t);
    EXPECT_EQ(f.text("arena"), arena) << trace_near(r.trace, t.after);
    EXPECT_NEAR(f.num("x"), x, 1.0);
    EXPECT_NEAR(f.num("y"), y, 1.0);
  };
}
// The level shortcut warps to the hall only in its own level and from the
// first arena; in any other the hero stays where he is.
Check to_the_hall() { return in_arena("HALL1", 130.0, 58.0); }
Check stays() {
  return [](const PlayRun& r, const Typed& t) {
    EXPECT_EQ(after(r, t).text("arena"), before(r, t).text("arena"));
    EXPECT_EQ(after(r, t).text("x"), before(r, t).text("x"));
  };
}
Check heals() {
  return [](const PlayRun& r, const Typed& t) {
    EXPECT_LT(before(r, t).integer("health"), 100) << "hurt by the gunner first";
    EXPECT_EQ(after(r, t).integer("health"), 100);
  };
}
Check kills() {
  return [](const PlayRun& r, const Typed& t) { EXPECT_EQ(after(r, t).integer("health"), 0); };
}
// Within `frames` of the word the game is in `mode`.
Check goes_on_to(const char* mode, int frames) {
  return [=](const PlayRun& r, const Typed& t) {
    const Trace next = frames_between(r.trace, t.after, t.after + frames);
    EXPECT_FALSE(trace_of_mode(next, mode).empty()) << "no " << mode << "; last " << next.back().mode();
  };
}
Check ends_the_program() {
  return [](const PlayRun& r, const Typed& t) {
    EXPECT_LT(r.trace.back().frame(), t.after + 60) << "the program ends soon after the word";
  };
}

// LEVEL3 (level 2): the other levels' shortcuts do nothing here, its own
// warps to the hall; the gifts, once a level; the key groups and the
// switches, each typed twice so the level goes on as it was; the gift group's
// kits and weapons; the warp keys off and on again, read by the warp "t1";
// and the word that ends the level, after which the game goes on to the stream.
Plan level3_plan() {
  Plan p(60);
  p.level('4');
  for (int shortcut : {13, 12, 10, 14, 11}) p.word(CODES_B, shortcut, stays());
  p.word(CODES_B, 9, to_the_hall());
  p.word(CODES_B, 6, gives_item(1, 1)).word(CODES_B, 5, gives_item(3, 1)).word(CODES_B, 4, gives_item(6, 200));
  p.word(CODES_B, 7, gives_rounds({{4, 8}})).word(CODES_B, 8, gives_rounds({{2, 3}, {3, 3}}));
  p.word(CODES_B, 6, gives_nothing()).word(CODES_B, 8, gives_nothing());
  p.word(CODES_A, 1, switches('V', true)).word(CODES_A, 2, switches('M', true));
  p.word(CODES_A, 3, switches('L', true)).word(CODES_A, 3, switches('L', false));
  p.word(CODES_A, 4, timing("ffffffff", switches('D', true)));
  p.word(CODES_A, 5, switches('T', false)).raw("t1", stays());
  p.word(CODES_A, 5, switches('T', true)).raw("t1", in_arena("ROOM1", 8.0, 20.0));
  p.word(CODES_A, 6, switches('G', true));
  p.word(CODES_B, 2, timing("fffffffb")).word(CODES_B, 2, timing("ffffffff"));
  p.word(CODES_C, 7, gives_item(5, 3)).word(CODES_C, 9, gives_item(6, 200)).word(CODES_C, 3, gives_item(7, 1));
  p.word(CODES_C, 8, gives_rounds({{5, 1}})).word(CODES_C, 10, gives_rounds({{1, 8}}));
  p.word(CODES_C, 11, gives_rounds({{2, 3}})).word(CODES_C, 12, gives_rounds({{3, 3}}));
  p.word(CODES_C, 13, gives_rounds({{4, 8}}));
  const struct {
    TypedCodeGroup group;
    int entry;
    char letter;
    bool on;
  } toggles[] = {{CODES_C, 16, 'e', false}, {CODES_C, 17, 'n', true}, {CODES_D, 1, 'w', true},
                 {CODES_E, 1, 'f', true},   {CODES_F, 1, 'a', true},  {CODES_F, 2, 'o', false},
                 {CODES_F, 3, 's', false}};
  for (const auto& s : toggles) p.word(s.group, s.entry, switches(s.letter, s.on)).word(s.group, s.entry, switches(s.letter, !s.on));
  p.word(CODES_C, 15, goes_on_to("stream", 300)).wait(300);
  return p;
}

// One level after another: LEVEL6 (level 1), where the gunner hurts the
// hero before the health gift, the kits fill the five slots, the shortcut
// warps and the last word kills him; LEVEL7 (level 0), whose kit gives five
// seals before the shortcut and the end of the game; LEVEL4, LEVEL8 and
// LEVEL5 (levels 3, 4 and 5), each left through its shortcut, the first two
// by Esc and Y, the last by the word that ends the program.
Plan levels_plan() {
  Plan p(60);
  p.level('7').word(CODES_A, 6, switches('G', true)).hold("UP", 20).wait(40);
  p.word(CODES_B, 3, heals());
  p.word(CODES_C, 1, gives_item(1, 1)).word(CODES_C, 2, gives_item(2, 1)).word(CODES_C, 5, gives_item(3, 1));
  p.word(CODES_C, 6, gives_item(3, 1)).word(CODES_C, 4, gives_item(4, 1));
  p.word(CODES_B, 12, to_the_hall()).word(CODES_B, 16, kills()).wait(130);
  p.level('8').word(CODES_C, 14, gives_item(8, 5)).word(CODES_B, 13, to_the_hall());
  p.word(CODES_B, 1, goes_on_to("movie", 20)).wait(80);
  for (auto [key, shortcut] : {std::pair{'5', 10}, std::pair{'9', 14}})
    p.level(key).word(CODES_B, shortcut, to_the_hall()).tap("ESCAPE").tap("Y").wait(40);
  p.level('6').word(CODES_B, 11, to_the_hall()).word(CODES_B, 15, ends_the_program());
  return p;
}

class TypedCodes : public SampleRun<::testing::TestWithParam<const char*>> {
 protected:
  void play_plan(const Plan& p) {
    const PlayRun r = play(GetParam(), data_, p.script, p.at() + 200);
    ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
    for (const Typed& t : p.typed) {
      SCOPED_TRACE("\"" + t.text + "\" typed at frame " + std::to_string(t.before + 1));
      ASSERT_EQ(before(r, t).mode(), "traverse") << trace_near(r.trace, t.before);
      t.check(r, t);
    }
  }
};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

}  // namespace

// Between them the two plays type every word of every group.
TEST(TypedCodeWords, ThePlaysTypeEveryWordOfTheTable) {
  std::set<std::pair<int, int>> typed;
  for (const Plan& p : {level3_plan(), levels_plan()})
    for (const Typed& t : p.typed)
      if (t.group != CODE_GROUPS) typed.insert({t.group, t.entry});
  for (int g = 0; g < CODE_GROUPS; ++g)
    for (int e = 1; typed_code_word(TypedCodeGroup(g), e); ++e)
      EXPECT_TRUE(typed.count({g, e})) << "group " << char('A' + g) << " entry " << e << " is never typed";
}

TEST_P(TypedCodes, GiftsSwitchesShortcutAndTheEndOfALevel) { play_plan(level3_plan()); }

TEST_P(TypedCodes, EachLevelsShortcutHealthAndTheWaysOut) { play_plan(levels_plan()); }

INSTANTIATE_TEST_SUITE_P(BothPrograms, TypedCodes, ::testing::Values("swgame", "d3dgame"), program_name);
