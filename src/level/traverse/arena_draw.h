// Drawing of an arena and the debug lines in the world.
#pragma once

#include "shell/types.h"

struct Arena;

// The colour of debug boxes (system white).
constexpr i32 WIRE_BOX_COLOUR = 7;

// Projects the arena's vertices with the camera, gathers the hero (in the
// current arena), the arena's aliens and chunks as scene objects (at most
// SCENE_OBJECTS_MAX; more stop the program in development mode, else are
// dropped) and draws them with the arena through the scene walk. An arena
// without geometry draws nothing.
void draw_arena(Arena& arena);
// Objects the last draw_arena handed to the scene walk.
i32 draw_arena_object_count();
// A line between two world points, through the camera.
void draw_world_line(const f32 a[3], const f32 b[3], i32 colour);
