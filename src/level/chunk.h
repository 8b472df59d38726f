// Chunks: debris and particle effects that fly, bounce and expire.
#pragma once

#include "render/polygon.h"

struct Arena;
struct Chunk;

// A triangle broken off an arena or a model (corners in world space) that
// flies off with `velocity` and lives `life` frames; none when no chunk can
// be had.
Chunk* chunk_from_polygon(i32 code, const f32 a[3], const f32 b[3], const f32 c[3], const TexCoord uv[3],
                          DrawMaterialTable materials, Arena* arena, i32 priority, const f32 velocity[3], i32 life);
// Gives the chunk back to the pool.
void chunk_release(Chunk* chunk);
