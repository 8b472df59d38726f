// Puts the platform stand-in and the headless host back to a fresh state.
#pragma once

#include <string_view>

#include "sys/ddraw.h"
#include "sys/dinput.h"
#include "sys/dsound.h"
#include "sys/host.h"
#include "sys/host_headless.h"
#include "sys/win32_state.h"

inline void reset_headless(const HeadlessConfig& config = {}, std::string_view script = {}) {
  host_use(headless_host);
  headless_setup(config, script);
  win32_reset();
  ddraw_reset();
  dsound_reset();
  dinput_reset();
  host_input_reset();
  host_faults_clear();
}
