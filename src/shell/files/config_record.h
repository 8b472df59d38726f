// All persistent settings, in one record, with a defaults record of the same
// layout. The configuration file reads into it and writes the fields that
// differ from the defaults.
#pragma once

#include "shell/types.h"

struct ConfigRecord {
  char cddata[128];
  char hddata[128];
  i32 hduse;
  i32 SoundIDX;
  u32 SoundID;
  i32 SoundIRQ;
  i32 SoundDMA;
  u32 SoundPort;
  i32 SoundFX;     // percent
  i32 SoundMusic;  // percent
  i32 JoyOn;
  i32 JoyMinX, JoyCenX, JoyMaxX;
  i32 JoyMinY, JoyCenY, JoyMaxY;
  i32 JoyMinZ, JoyCenZ, JoyMaxZ;
  i32 JoyType;
  char JoyWAxesMap[7];
  char JoyDAxesMap[7];
  char JoyWButtMap[5];
  char JoyDButtMap[5];
  i32 JoyWButtMapA[12];  // A..L
  i32 JoyDButtMapA[12];  // A..L
  char MouseWButtMap[5];
  char MouseDButtMap[5];
  i32 MouseWButtMapA[4];  // A..D
  i32 MouseDButtMapA[4];  // A..D
  char MouseWAxesMap[4];
  char MouseDAxesMap[4];
  f32 MouseWXScale, MouseWYScale, MouseWZScale;
  f32 MouseDXScale, MouseDYScale, MouseDZScale;
  // The key block (29 words, restored whole by config_reset_keys).
  i32 KeyLeft, KeyRight, KeyUp, KeyDown, KeyJump, KeySide, KeyFire, KeySniper, KeyTurbo, KeySturbo, KeyLookUp,
      KeyLookDown, KeyZoomIn, KeyZoomOut;
  i32 KeyNumbers[10];  // ten words without a key name
  i32 KeyItemNext, KeyItemPrev, KeyItemUse, KeySideL, KeySideR;
  i32 MouseOn;
  i32 MouseYReversed;
  i32 Skill;
  i32 Brightness;  // 0..7
  i32 ForcePCorrect;
  i32 config_changed;  // no key: set by the option screens
  i32 D3DOptions;
  i32 S3DOn;
  i32 S3DDoppler;
  i32 S3DFallOff;
};

constexpr int CONFIG_KEY_BLOCK_WORDS = 29;
// Brightness runs over 0..BRIGHTNESS_LEVELS - 1.
constexpr int BRIGHTNESS_LEVELS = 8;

extern ConfigRecord config;
extern const ConfigRecord config_defaults;

// The 29 words of the key block, starting at KeyLeft.
i32* config_key_block(ConfigRecord& record);
const i32* config_key_block(const ConfigRecord& record);
