#include "sys/input_script.h"

#include <gtest/gtest.h>

#include "sys/dik.h"

TEST(InputScript, ReadsEachKindOfLine) {
  auto s = input_script_parse(
      "# a comment line\n"
      "0 key ESCAPE down\n"
      "3 key UP up   # a comment behind an event\n"
      "3 key 0x1C down\n"
      "4 mouse -5 7 3\n"
      "4 mouse 0 0 0 -120\n"
      "\n"
      "5 joy -32768 0 32767 513\n"
      "6 joy 1 2 3 4 5 -6 7\n"
      "7 joy 0 0 0 -9 5 ff\n"
      "9 quit\n");
  ASSERT_TRUE(s.errors.empty());
  ASSERT_EQ(s.events.size(), 9u);
  const auto& e = s.events;
  EXPECT_EQ(e[0].frame, 0u);
  EXPECT_EQ(e[0].event.kind, HostEventKind::key);
  EXPECT_EQ(e[0].event.dik, DIK_ESCAPE);
  EXPECT_TRUE(e[0].event.down);
  EXPECT_EQ(e[1].event.dik, DIK_UP);  // an extended key: 0xC8
  EXPECT_FALSE(e[1].event.down);
  EXPECT_EQ(e[2].event.dik, DIK_RETURN);
  EXPECT_EQ(e[3].event.kind, HostEventKind::mouse);
  EXPECT_EQ(e[3].event.dx, -5);
  EXPECT_EQ(e[3].event.dy, 7);
  EXPECT_EQ(e[3].event.buttons, 3u);
  EXPECT_EQ(e[3].event.dz, 0);
  EXPECT_EQ(e[4].event.kind, HostEventKind::mouse);
  EXPECT_EQ(e[4].event.dz, -120);  // the wheel
  EXPECT_EQ(e[5].event.kind, HostEventKind::joystick);
  EXPECT_EQ(e[5].event.axes[0], -32768);
  EXPECT_EQ(e[5].event.axes[2], 32767);
  EXPECT_EQ(e[5].axis_count, 3);
  EXPECT_EQ(e[5].event.buttons, 513u);
  EXPECT_EQ(e[5].axis_count, 3);
  EXPECT_EQ(e[6].axis_count, 6);
  EXPECT_EQ(e[6].event.axes[5], -6);
  EXPECT_EQ(e[6].event.buttons, 7u);
  EXPECT_FALSE(e[6].force_feedback);
  EXPECT_EQ(e[7].axis_count, 4);  // "ff" is no axis
  EXPECT_EQ(e[7].event.axes[3], -9);
  EXPECT_EQ(e[7].event.buttons, 5u);
  EXPECT_TRUE(e[7].force_feedback);
  EXPECT_EQ(e[8].event.kind, HostEventKind::quit);
  EXPECT_EQ(e[8].frame, 9u);
}

TEST(InputScript, BadLinesAreSkippedWithTheirLineNumber) {
  const char* bad[] = {
      "x key A down",      // frame not a number
      "1",                 // no event
      "1 key NOPE down",   // unknown key
      "1 key A sideways",  // neither down nor up
      "1 key A",           // missing word
      "1 mouse 1 2",       // missing buttons
      "1 mouse a 2 0",     // not a number
      "1 mouse 1 2 0 x",   // the wheel not a number
      "1 mouse 1 2 0 3 4", // too many values
      "1 joy 0 0 40000 0", // axis out of range
      "1 joy 0 0 0",       // too few axes
      "1 joy 0 0 0 0 0 0 0 0",  // too many axes
      "1 joy 0 0 0 ff",    // ff in place of the buttons
      "1 quit now",        // extra word
      "1 dance",           // unknown event
      "-1 quit",           // negative frame
  };
  for (const char* line : bad) {
    auto s = input_script_parse(std::string("2 quit\n") + line + "\n");
    EXPECT_EQ(s.events.size(), 1u) << line;
    ASSERT_EQ(s.errors.size(), 1u) << line;
    EXPECT_EQ(s.errors[0].rfind("line 2: ", 0), 0u) << s.errors[0];
  }
}

TEST(InputScript, EventsAreOrderedByFrameKeepingLineOrderWithinAFrame) {
  auto s = input_script_parse("5 key B down\n1 key A down\n5 key C down\n1 key D down\n");
  ASSERT_EQ(s.events.size(), 4u);
  const u8 order[] = {DIK_A, DIK_D, DIK_B, DIK_C};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.events[i].event.dik, order[i]);
}

TEST(DikNames, NamesAndNumbers) {
  struct Case {
    const char* name;
    int dik;
  } cases[] = {
      {"ESCAPE", 0x01}, {"DIK_ESCAPE", 0x01}, {"1", 0x02}, {"0", 0x0B}, {"RETURN", 0x1C}, {"F12", 0x58},
      {"NUMPADENTER", 0x9C}, {"RCONTROL", 0x9D}, {"UP", 0xC8}, {"DELETE", 0xD3}, {"30", 30}, {"0xC8", 0xC8},
      {"255", 255}, {"256", -1}, {"escape", -1}, {"", -1}, {"0x", -1}, {"12a", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(dik_from_name(c.name), c.dik) << c.name;
  EXPECT_STREQ(dik_name(0xC8), "UP");
  EXPECT_EQ(dik_name(0x7E), nullptr);
}

// Keys are numbered by where they sit, never by the letter they carry: the
// key right of Tab is Q on every layout (A on a French one), and the same
// configured key number follows it.
TEST(DikNames, KeyboardPositionsGiveTheKeyNumbersOfTheSameKeys) {
  struct Case {
    int position;
    int dik;
  } cases[] = {
      {4, DIK_A},         {20, DIK_Q},        {29, DIK_Z},          {30, DIK_1},           {39, DIK_0},
      {40, DIK_RETURN},   {41, DIK_ESCAPE},   {44, DIK_SPACE},      {49, DIK_BACKSLASH},   {50, DIK_BACKSLASH},
      {57, DIK_CAPITAL},  {58, DIK_F1},       {69, DIK_F12},        {70, DIK_SYSRQ},       {72, DIK_PAUSE},
      {79, DIK_RIGHT},    {82, DIK_UP},       {83, DIK_NUMLOCK},    {88, DIK_NUMPADENTER}, {89, DIK_NUMPAD1},
      {98, DIK_NUMPAD0},  {100, DIK_OEM_102}, {224, DIK_LCONTROL},  {228, DIK_RCONTROL},   {230, DIK_RMENU},
      {0, 0},             {3, 0},             {102, 0},             {232, 0},              {-1, 0},
      {512, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(dik_from_scancode(c.position), c.dik) << "position " << c.position;

  // Apart from the two positions of the key beside Enter, no two positions
  // share a key number, and every named key number is reachable.
  int seen[256] = {};
  for (int p = 0; p < 256; ++p)
    if (int dik = dik_from_scancode(p)) ++seen[dik];
  for (int dik = 1; dik < 256; ++dik) {
    if (!dik_name(dik)) continue;
    EXPECT_EQ(seen[dik], dik == DIK_BACKSLASH ? 2 : 1) << dik_name(dik);
  }
}
