/*
 * Exercises the vertex stack as a strict last-in, first-out store: blocks come off one shared
 * array, go back from the top, or are dropped in bulk by returning to a mark. A refused call must
 * leave the stack as it was and report through the error log, which the tests read back as text.
 * The stack and DrawFrameFlag are globals, so the fixture resets both before and after each test.
 */
#include "render/vertex_stack.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "raster_support.h"
#include "shell/run/frame_clock.h"

using namespace raster_test;

namespace {

class VertexStackTest : public LoggedTest {
 protected:
  void SetUp() override {
    LoggedTest::SetUp();
    vertex_stack_reset();
    DrawFrameFlag = 1;
  }
  void TearDown() override {
    vertex_stack_reset();
    DrawFrameFlag = 1;
    LoggedTest::TearDown();
  }
};

TEST_F(VertexStackTest, TakesTheWholeStackAndNotOneMore) {
  Vertex* a = vertex_stack_alloc(96);
  Vertex* b = vertex_stack_alloc(VERTEX_STACK_SIZE - 96);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b, a + 96);
  EXPECT_EQ(shell.quit_requested, 0);
  EXPECT_EQ(vertex_stack_alloc(1), nullptr);
  EXPECT_EQ(shell.quit_requested, 1);
  EXPECT_EQ(vertex_stack.used, VERTEX_STACK_SIZE);
  EXPECT_NE(log().find("Too many vertices requested: 1 req, 4096 in use"), std::string::npos);
  EXPECT_EQ(log().find("Guess what?"), std::string::npos);
  // The same refusal logs an extra line once this flag is 0; the check above shows it absent at 1.
  DrawFrameFlag = 0;
  EXPECT_EQ(vertex_stack_alloc(5), nullptr);
  EXPECT_NE(log().find("Too many vertices requested: 5 req, 4096 in use\nGuess what?"), std::string::npos);
  // A negative count must not free room: the two releases below still end at exactly 0.
  EXPECT_EQ(vertex_stack_alloc(-1), nullptr);
  vertex_stack_release(b, VERTEX_STACK_SIZE - 96);
  vertex_stack_release(a, 96);
  EXPECT_EQ(vertex_stack.used, 0);
}

// The address one record below the stack (never dereferenced).
Vertex* below_first() {
  // Goes through integers because forming a pointer before an array's start is undefined
  // behaviour.
  return reinterpret_cast<Vertex*>(reinterpret_cast<std::intptr_t>(vertex_stack.records.data()) -
                                   static_cast<std::intptr_t>(sizeof(Vertex)));
}

TEST_F(VertexStackTest, ReleasesOnlyTheLastBlock) {
  Vertex* a = vertex_stack_alloc(10);
  Vertex* b = vertex_stack_alloc(5);
  struct Case {
    Vertex* p;
    i32 n;
    const char* message;
  };
  // The count must equal the distance to the top: b is 5 records below it, so 4 is too few and 6
  // too many.
  const Case wrong[] = {
      {a, 10, "Vertices released in wrong order or not enough vertices released"},
      {b, 4, "Vertices released in wrong order or not enough vertices released"},
      {b, 6, "Too many vertices released for this pointer"},
      // The right distance from the top, but reaching below the first record.
      {below_first(), 16, "Too many vertices released for this pointer"},
  };
  for (const Case& c : wrong) {
    error_log_reset();
    vertex_stack_release(c.p, c.n);
    EXPECT_EQ(vertex_stack.used, 15);
    EXPECT_EQ(vertex_stack.top, b + 5);
    EXPECT_EQ(log(), std::string(c.message) + "\n");
  }
  vertex_stack_release(b, 5);
  EXPECT_EQ(vertex_stack.top, b);
  EXPECT_EQ(vertex_stack.used, 10);
}

TEST_F(VertexStackTest, MarksNestEightDeep) {
  for (int depth = 0; depth < VERTEX_MARK_DEPTH; ++depth) {
    vertex_stack_mark();
    vertex_stack_alloc(3);
  }
  EXPECT_EQ(vertex_stack.used, 24);
  // The ninth mark is refused and not stored, so the next return lands on the eighth, at 7 x 3 =
  // 21.
  vertex_stack_mark();
  EXPECT_EQ(log(), "No more vertex stack space\n");
  vertex_stack_to_mark();
  EXPECT_EQ(vertex_stack.used, 21);
  for (int depth = 1; depth < VERTEX_MARK_DEPTH; ++depth) vertex_stack_to_mark();
  EXPECT_EQ(vertex_stack.used, 0);
  EXPECT_EQ(vertex_stack.top, vertex_stack.records.data());
  vertex_stack_to_mark();
  EXPECT_EQ(log(), "No more vertex stack space\ncannot pop from vertex stack\n");
}

}  // namespace
