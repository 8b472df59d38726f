// The 8-bit view every picture of the software build is drawn into:
// 600 x 360 colour indices, row pitch 600, with a guard row above (colour
// 115) and below (colour 101).
#pragma once

#include "shell/types.h"

constexpr int SCREEN_W = 600;
constexpr int SCREEN_H = 360;
constexpr int SCREEN_PITCH = 600;

// First visible pixel; null before screen_buffer_init.
extern u8* ScreenBuffer;

void screen_buffer_init();
void screen_buffer_release();
void clear_screen();     // all visible pixels to colour 0
void clear_screen_16();  // all visible pixels to colour 16
