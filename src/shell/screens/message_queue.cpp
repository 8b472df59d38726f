#include "shell/screens/message_queue.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/run/stereo_view.h"

MessageQueue message_queue{};

namespace {

constexpr int kRow = 120;       // baseline of a single line
constexpr int kRowOffset = 15;  // two lines stand this far above and below it
constexpr f32 kZoomTime = 0.5f;

MessageQueue& q = message_queue;

int ring(int i) { return (i + MESSAGE_SLOTS) % MESSAGE_SLOTS; }
int waiting() { return ring(q.write - q.read); }

void copy_line(char* to, std::string_view from) {
  const size_t n = std::min<size_t>(from.size(), MESSAGE_LINE_CHARS);
  std::memcpy(to, from.data(), n);
  to[n] = 0;
}

// The next waiting message becomes the shown one: its text split at the
// first backslash-n (anything after a second one is dropped).
void take_next() {
  const MessageSlot& s = q.slots[size_t(q.read)];
  q.flags = s.flags;
  q.time_left = s.time;
  q.zoom = 0.0f;
  const std::string_view text = s.text;
  const size_t cut = text.find("\\n");
  copy_line(q.line1, text.substr(0, cut));
  if (cut == std::string_view::npos) {
    q.line2[0] = 0;
    q.line_count = 1;
  } else {
    const std::string_view rest = text.substr(cut + 2);
    copy_line(q.line2, rest.substr(0, rest.find("\\n")));
    q.line_count = 2;
  }
  q.read = ring(q.read + 1);
}

void draw_scaled(f32 s) {
  if (q.line_count == 1) {
    draw_text_big_centred_scaled(0, kRow, q.line1, s);
    return;
  }
  draw_text_big_centred_scaled(0, static_cast<int>(kRow - s * kRowOffset), q.line1, s);
  draw_text_big_centred_scaled(0, static_cast<int>(kRow + s * kRowOffset), q.line2, s);
}

void draw_steady() {
  if (q.line_count == 1) {
    draw_text_centred(0, kRow, q.line1);
    return;
  }
  draw_text_centred(0, kRow - kRowOffset, q.line1);
  draw_text_centred(0, kRow + kRowOffset, q.line2);
}

}  // namespace

int message_add(const char* key, int flags, float seconds) {
  const char* text = font_find_quiet(key);
  if (!text) return 0;
  if (flags & MESSAGE_URGENT) {
    // A full ring gives up its last message so that the indices never meet.
    if (waiting() == MESSAGE_SLOTS - 1) q.write = ring(q.write - 1);
    q.read = ring(q.read - 1);
    q.slots[size_t(q.read)] = {seconds, u32(flags), text};
    return 1;
  }
  if (waiting() == MESSAGE_SLOTS - 1) return 0;
  q.slots[size_t(q.write)] = {seconds, u32(flags), text};
  q.write = ring(q.write + 1);
  return 1;
}

void message_draw(int draw) {
  // The second eye's pass of the stereo view shows the line the first pass
  // showed: the message has moved on once this frame already.
  const bool advance = !stereo_second_eye();
  const f32 dt = advance ? main_clock.frame_time : 0.0f;
  // A waiting message makes the shown one run out at twice the rate.
  const f32 step = waiting() ? 2.0f * dt : dt;
  const bool zooms = q.flags & MESSAGE_ZOOM;
  if (q.time_left > 0.0f && zooms && q.zoom < kZoomTime) {
    if (draw) draw_scaled(q.zoom * 2.0f);
    q.zoom = std::min(q.zoom + dt, kZoomTime);
  } else if (q.time_left > 0.0f) {
    if (draw) draw_steady();
    q.time_left = std::max(q.time_left - step, 0.0f);
  } else if (zooms && q.zoom > 0.0f) {
    if (draw) draw_scaled(q.zoom * 2.0f);
    q.zoom = std::max(q.zoom - dt, 0.0f);
  } else if (advance && waiting()) {
    take_next();
  }
}

void message_clear() {
  q.read = q.write = 0;
  q.time_left = 0.0f;
  q.zoom = 0.0f;
}
