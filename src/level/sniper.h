// The sniper view.
#pragma once

#include "shell/types.h"

extern i32 SniperView;
// The 640x480 scope picture shown full screen while the view is on.
extern u8* SniperFrameBuffer;
// The sniper picture while the traverse level shows the sniper view, else
// null (the screenshot then takes the view alone).
u8* sniper_frame_buffer();

// One frame of the hero's control while the sniper view is up.
void sniper_control();
