// The sound layer with its device on the headless host: the window the
// sound device is opened for, then the layer itself.
#pragma once

#include "platform/sound.h"
#include "platform/voice.h"
#include "platform/window.h"

inline void sound_window_open() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "ZUL";
  RegisterClassA(&wc);
  platform_window = PlatformWindow{};
  platform_window.window =
      CreateWindowExA(0, "ZUL", "ZUL", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  voice_state = VoiceState{};
  SndSetup(1);
}
