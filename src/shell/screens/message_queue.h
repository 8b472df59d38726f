// The on-screen messages of the level parts: short texts (level titles,
// pickups, warnings) shown one after another over the 3D view, each for its
// own time, optionally zooming in and out. Each part empties the queue when
// it starts and steps it once a frame.
#pragma once

#include <array>

#include "shell/types.h"

// Message flags.
enum : u32 {
  MESSAGE_ZOOM = 1,    // zooms in and out
  MESSAGE_URGENT = 2,  // goes in front of the waiting messages
};

constexpr int MESSAGE_SLOTS = 4;
// A line of the shown message holds this many characters; longer ones are cut.
constexpr int MESSAGE_LINE_CHARS = 35;

struct MessageSlot {
  f32 time;  // seconds
  u32 flags;
  const char* text;  // in the language file
};

struct MessageQueue {
  // A ring of waiting messages: empty when the two indices are equal, so at
  // most three wait.
  std::array<MessageSlot, MESSAGE_SLOTS> slots;
  i32 read;
  i32 write;
  // The message shown.
  u32 flags;
  i32 line_count;  // 1 or 2
  char line1[MESSAGE_LINE_CHARS + 1];
  char line2[MESSAGE_LINE_CHARS + 1];
  f32 time_left;  // seconds
  f32 zoom;       // seconds, 0..0.5
};

extern MessageQueue message_queue;

// Queues the text with that key for `seconds`. 1 when queued; 0 when the key
// has no text, or when three messages wait already and this one is not
// urgent. An urgent message with three waiting pushes out the one that would
// have been shown last.
int message_add(const char* key, int flags, float seconds);
// One frame of the shown message; drawn only when `draw` is set (the frame's
// DrawFrameFlag), advanced either way.
void message_draw(int draw);
// Empties the queue and ends the shown message.
void message_clear();
