#include "shell/menus/menu.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/sound.h"
#include "render/screen_buffer.h"
#include "shell/bytes.h"
#include "shell/run/error_log.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/input/pointer.h"
#include "shell/shell_state.h"

MenuKit menu_kit{};

namespace {

constexpr u32 kRepeatFirst = 30;  // ticks from a press to its first repeat
constexpr u32 kRepeatNext = 3;    // ticks between later repeats
constexpr u32 kRepeatLimit = 100; // a deadline further ahead than this is stale
constexpr int kLineSpacing = 36;
constexpr f32 kSmall = 0.65f;
constexpr f32 kGrowTime = 5.0f;  // 1/30 seconds

// The bytes from a resource of the language file to the end of the file: the
// most a reader of the resource may look at.
std::span<const u8> resource_bytes(const char* resource) {
  const u8* p = reinterpret_cast<const u8*>(resource);
  return {p, size_t(font_table.payload + font_table.size - p)};
}

int repeat_test(u32 down, u32& deadline) {
  const u32 now = shell.total_ticks;
  const int result = down && now > deadline;
  if (!down) deadline = 0;
  else if (deadline == 0) deadline = now + kRepeatFirst;
  else if (deadline < now) deadline = now + kRepeatNext;
  else if (now + kRepeatLimit < deadline) deadline = 0;
  if (result) menu_click();
  return result;
}

}  // namespace

void menu_sounds_load() { SndLoad("SND_PUSH", resource_bytes(font_find("SND_PUSH")), 32767, 0); }

void menu_click() { SndPlaySingle(SndFind("SND_PUSH"), 1); }

int menu_select_pressed() {
  if (pointer_state.buttons == 0) menu_kit.select_latch = 1;
  if (key_flags.enter_hit || (menu_kit.select_latch && pointer_state.buttons != 0)) {
    menu_kit.select_latch = 0;
    menu_click();
    return 1;
  }
  return 0;
}

int menu_up_pressed() { return repeat_test(key_flags.up_down, menu_kit.repeat_up); }
int menu_down_pressed() { return repeat_test(key_flags.down_down, menu_kit.repeat_down); }
int menu_left_pressed() { return repeat_test(key_flags.left_down, menu_kit.repeat_left); }
int menu_right_pressed() { return repeat_test(key_flags.right_down, menu_kit.repeat_right); }

int draw_text_lines(int y, const char* text) {
  // Each piece is drawn from a copy, since the texts are shared. A piece too
  // long for the copy is far wider than the view and is cut.
  char piece[256];
  std::string_view rest = text ? text : "";
  int lines = 0;
  for (;;) {
    const size_t cut = rest.find("\\n");
    const std::string_view line = rest.substr(0, cut);
    const size_t n = std::min(line.size(), sizeof piece - 1);
    std::memcpy(piece, line.data(), n);
    piece[n] = 0;
    draw_text_centred(0, y + lines * kLineSpacing, piece);
    ++lines;
    if (cut == std::string_view::npos) return lines;
    rest.remove_prefix(cut + 2);
  }
}

f32 highlight_scale(int selected, int x, int y) {
  Highlight& h = menu_kit.highlight;
  const bool is_key = x == h.key_x && y == h.key_y;
  if (selected) {
    if (is_key) {
      h.timer += main_clock.smoothed;
    } else {
      h.previous_x = h.key_x;
      h.previous_y = h.key_y;
      h.key_x = x;
      h.key_y = y;
      h.timer = 0.0f;
    }
  }
  if (x == h.key_x && y == h.key_y) return h.timer >= kGrowTime ? 1.0f : kSmall + h.timer * 0.35f * 0.2f;
  if (x == h.previous_x && y == h.previous_y) return h.timer >= kGrowTime ? kSmall : 1.0f - h.timer * 0.35f * 0.2f;
  return kSmall;
}

void draw_item_scaled(int selected, int x, int y, const char* text) {
  draw_text_big_scaled(0, x, y, text, highlight_scale(selected, x, y));
}

void draw_item_centred_on(int selected, int x, int y, const char* text) {
  const f32 f = highlight_scale(selected, x, y);
  const f32 left = f32(x) - f32(text_width_big(text)) * f * 0.5f;
  draw_text_big_scaled(0, static_cast<int>(left), y, text, f);
}

void draw_item_centred(int selected, int y, const char* text) {
  draw_text_big_centred_scaled(0, y, text, highlight_scale(selected, -1, y));
}

void draw_arrow_cursor(int x, int y) {
  if (!menu_kit.arrow_ready) {
    // The entry holds, at byte 8, the offset of the shape from byte 4.
    const std::span<const u8> entry = resource_bytes(font_find("ARROW"));
    const u64 offset = entry.size() >= 12 ? u64(get_u32le(entry.data() + 8)) + 4 : entry.size() + 1;
    if (!range_ok(offset, RLE_SHAPE_HEAD, entry.size()) ||
        !rle_shape_from(entry.subspan(size_t(offset)), menu_kit.arrow))
      error_bad_data(font_table.file_name);
    menu_kit.arrow_ready = true;
  }
  draw_shape_at(x, y, &menu_kit.arrow);
}
