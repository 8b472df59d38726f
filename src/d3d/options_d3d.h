// The Direct3D configuration screen of d3dgame (overlay state 14, opened
// from the options menu): the option bits the device allows, the largest
// texture side, and an animated features test of seven parts.
#pragma once

#include "level/traverse/camera.h"
#include "render/material.h"
#include "render/vertex.h"
#include "shell/types.h"

constexpr int D3D_OPTIONS_ROWS = 9;
constexpr int D3D_TEST_POINTS = 512;
constexpr int D3D_TEST_PARTS = 7;
constexpr u8 MENU_D3D_OPTIONS = 14;

struct D3DOptionsScreen {
  i32 row;     // selected row, 0..8
  i32 test;    // features test shown, 1..7; 0 while it is not running
  f32 timer;   // seconds of the test part shown
  f32 phase;   // degrees; kept from one run of the test to the next
  u8 step;     // animation step, one more every 10 phase degrees
  f32 up[3];   // the test camera's up vector, carried from frame to frame
  Material test_material;
  u8* test_picture;  // 256 x 128 checkerboard
  CameraBlock saved_camera;
  u8 saved_tints[4][4];
  Vertex points[D3D_TEST_POINTS];
};

extern D3DOptionsScreen d3d_options;

void d3d_options_enter();
// One frame of the screen (or of the features test while it runs).
void d3d_options_menu();
void d3d_options_row(int row, int not_available, int selected, const char* value);
void d3d_options_leave();
void d3d_test_texture_load();
void d3d_test_texture_free();
void d3d_features_test();
// The tint {blue, green, red, level} of a phase byte of the test.
void d3d_test_tint(u8 phase_byte, u8* tint);
