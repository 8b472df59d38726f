/*
 * Builds the default settings and starts the live record as a copy of them. The defaults must stay
 * defined above the live record, since objects in one file are initialised in order. Fields that
 * make_defaults does not set are zero, which leaves both data directories as empty strings.
 */
#include "shell/files/config_record.h"

#include <cstddef>
#include <cstring>

namespace {

ConfigRecord make_defaults() {
  ConfigRecord c{};
  c.hduse = 2;
  c.SoundIDX = -1;
  c.SoundID = 0xFFFFFFFF;
  c.SoundIRQ = -1;
  c.SoundDMA = -1;
  c.SoundPort = 0xFFFFFFFF;
  c.SoundFX = 70;
  c.SoundMusic = 100;
  c.JoyMinX = c.JoyMinY = c.JoyMinZ = 0;
  c.JoyCenX = c.JoyCenY = c.JoyCenZ = 400;
  c.JoyMaxX = c.JoyMaxY = c.JoyMaxZ = 800;
  // Copies the terminator too and checks no length, so each literal must fit its field: "KABJ"
  // takes all 5 bytes of JoyWButtMap.
  auto copy = [](char* dst, const char* src) {
    while ((*dst++ = *src++)) {
    }
  };
  copy(c.JoyWAxesMap, "AB");
  copy(c.JoyDAxesMap, "AB");
  copy(c.JoyWButtMap, "KABJ");
  copy(c.JoyDButtMap, "KABJ");
  const i32 joy_buttons[4] = {260, 1, 2, 512};
  // Only entries A to D get a value; the other eight of each map stay 0.
  for (int i = 0; i < 4; ++i) c.JoyWButtMapA[i] = c.JoyDButtMapA[i] = joy_buttons[i];
  copy(c.MouseWButtMap, "ACB");
  copy(c.MouseDButtMap, "ACB");
  const i32 mouse_buttons[4] = {1, 4, 2, 0};
  for (int i = 0; i < 4; ++i) c.MouseWButtMapA[i] = c.MouseDButtMapA[i] = mouse_buttons[i];
  copy(c.MouseWAxesMap, "ABG");
  copy(c.MouseDAxesMap, "ABG");
  c.MouseWXScale = c.MouseWYScale = c.MouseDXScale = c.MouseDYScale = 16.0f;
  c.MouseWZScale = c.MouseDZScale = 50.0f;
  // The values follow the declaration order from KeyLeft to KeySideR: 14 named keys, the ten
  // KeyNumbers (2 to 11), then the last five.
  const i32 keys[CONFIG_KEY_BLOCK_WORDS] = {105, 106, 103, 108, 56, 45, 29, 57, 42, 58, 30, 44, 30, 44, 2,
                                            3,   4,   5,   6,   7,  8,  9,  10, 11, 27, 26, 28, 51, 52};
  std::memcpy(config_key_block(c), keys, sizeof keys);
  c.MouseOn = 1;
  c.Skill = 1;
  return c;
}

static_assert(offsetof(ConfigRecord, KeySideR) - offsetof(ConfigRecord, KeyLeft) == (CONFIG_KEY_BLOCK_WORDS - 1) * 4,
              "the key block is 29 consecutive words");

}  // namespace

i32* config_key_block(ConfigRecord& record) { return &record.KeyLeft; }
const i32* config_key_block(const ConfigRecord& record) { return &record.KeyLeft; }

const ConfigRecord config_defaults = make_defaults();
ConfigRecord config = config_defaults;
