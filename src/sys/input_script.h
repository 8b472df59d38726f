// The headless host's input script: one event a line, each behind the number
// of presented frames after which it arrives.
//   FRAME key NAME down|up      NAME: a key name without DIK_, or a number
//   FRAME mouse DX DY BUTTONS   relative motion and the buttons held
//   FRAME joy X Y Z BUTTONS     stick position (-32768..32767) and buttons;
//   FRAME joy X Y Z RX RY RZ BUTTONS   with up to three more axes (axes not
//                               given rest at 0)
//   FRAME joy ... BUTTONS ff    the same from a joystick that reports
//                               force feedback
//   FRAME quit                  the window's close button
// '#' starts a comment; blank lines are skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sys/host.h"

struct ScriptEvent {
  u64 frame;
  HostEvent event;
  int axis_count;  // joystick axes the line gives
  bool force_feedback;  // a joy line ending in "ff"
};

struct InputScript {
  std::vector<ScriptEvent> events;  // in frame order; lines of one frame keep their order
  std::vector<std::string> errors;  // "line N: ..." for each line that was skipped
};

InputScript input_script_parse(std::string_view text);
