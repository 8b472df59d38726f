#include "shell/screens/message_queue.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/menu_fixture.h"

using namespace front_end_test;

namespace {

class MessageQueueTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    message_queue = MessageQueue{};
    main_clock.frame_time = 0.125f;
  }
  // Steps the queue frame by frame and notes what each frame drew: the first
  // letter of the shown text, or "-" when nothing was drawn.
  static std::string run(int frames) {
    std::string drawn;
    for (int i = 0; i < frames; ++i) {
      clear_screen();
      message_draw(1);
      drawn += count_in_rows(5, 0, SCREEN_H - 1) > 0 ? message_queue.line1[0] : '-';
    }
    return drawn;
  }
};

}  // namespace

TEST_F(MessageQueueTest, AZoomingMessageGrowsStaysAndShrinks) {
  ASSERT_EQ(message_add("MSG_A", MESSAGE_ZOOM, 0.25f), 1);
  message_draw(1);  // becomes the shown message
  EXPECT_EQ(message_queue.line_count, 1);
  // Zoom in over 0.5 s (drawn at 0, 0.25, 0.5, 0.75 of full size), 0.25 s
  // steady, zoom out over 0.5 s (drawn at 1.0 .. 0.25), then gone.
  struct Frame {
    f32 zoom_after;
    f32 time_after;
    bool drawn;
  };
  const Frame frames[] = {{0.125f, 0.25f, false}, {0.25f, 0.25f, true}, {0.375f, 0.25f, true},
                          {0.5f, 0.25f, true},    {0.5f, 0.125f, true}, {0.5f, 0.0f, true},
                          {0.375f, 0.0f, true},   {0.25f, 0.0f, true},  {0.125f, 0.0f, true},
                          {0.0f, 0.0f, true},     {0.0f, 0.0f, false}};
  int n = 0;
  for (const Frame& f : frames) {
    clear_screen();
    message_draw(1);
    EXPECT_NEAR(message_queue.zoom, f.zoom_after, 1e-5f) << "frame " << n;
    EXPECT_NEAR(message_queue.time_left, f.time_after, 1e-5f) << "frame " << n;
    EXPECT_EQ(count_in_rows(5, 0, SCREEN_H - 1) > 0, f.drawn) << "frame " << n;
    ++n;
  }
}

TEST_F(MessageQueueTest, OneLineSitsAtRow120AndTwoLinesAt105And135) {
  message_add("MSG_A", 0, 1.0f);
  message_add("TWO", 0, 1.0f);
  // While the second waits, the first runs out at twice the rate: 1.0 s in
  // 4 frames of 0.125 s; the second then lasts its full 8 frames.
  EXPECT_EQ(run(15), "-AAAA-UUUUUUUU-");
  EXPECT_STREQ(message_queue.line2, "Lower") << "text after a second break is dropped";

  message_add("MSG_A", 0, 1.0f);
  message_add("TWO", 0, 1.0f);
  run(2);
  EXPECT_EQ(at(300, 118), 5);  // "A": rows 116..121
  EXPECT_EQ(count_in_rows(5, 0, 115), 0);
  EXPECT_EQ(count_in_rows(5, 122, SCREEN_H - 1), 0);
  clear_screen();
  message_draw(0);
  EXPECT_EQ(count_in_rows(5, 0, SCREEN_H - 1), 0) << "a frame that is not drawn draws nothing";
  run(4);
  EXPECT_EQ(message_queue.line_count, 2);
  EXPECT_GT(count_in_rows(5, 100, 106), 0);
  EXPECT_GT(count_in_rows(5, 130, 136), 0);
  EXPECT_EQ(count_in_rows(5, 107, 129), 0);
}

TEST_F(MessageQueueTest, AnUrgentMessageWaitsForTheShownOneAndGoesFirst) {
  message_add("MSG_A", MESSAGE_ZOOM, 0.25f);
  message_draw(0);
  message_add("MSG_B", 0, 0.25f);
  message_add("MSG_C", MESSAGE_URGENT, 0.25f);
  // A: 4 frames in (the first too small to show), 1 steady (0.25 s at the
  // doubled rate), 4 out; then C, then B.
  EXPECT_EQ(run(15), "-AAAAAAAA-C-BB-");
}

TEST_F(MessageQueueTest, AFullRingRefusesANewMessageButMakesRoomForAnUrgentOne) {
  EXPECT_EQ(message_add("MSG_A", 0, 0.125f), 1);
  EXPECT_EQ(message_add("MSG_B", 0, 0.125f), 1);
  EXPECT_EQ(message_add("MSG_C", 0, 0.125f), 1);
  EXPECT_EQ(message_add("MSG_D", 0, 0.125f), 0) << "three wait already";
  EXPECT_EQ(message_add("MSG_E", MESSAGE_URGENT, 0.125f), 1);
  // E goes first and C, the last in line, gives way.
  EXPECT_EQ(run(9), "-E-A-B---");
  EXPECT_EQ(message_add("NOSUCH", 0, 1.0f), 0);
  EXPECT_EQ(run(2), "--");
}

TEST_F(MessageQueueTest, LongLinesAreCutAndClearingEndsEverything) {
  message_add("LONG", 0, 1.0f);
  message_add("MSG_B", 0, 1.0f);
  message_draw(1);
  EXPECT_EQ(std::string(message_queue.line1), std::string("0123456789012345678901234567890123456789").substr(0, 35));
  message_clear();
  EXPECT_EQ(run(3), "---");
}
