// Room level/effects: debris chunks, segments, fans, blasts, impact effects and shape sequences.
//
// Chunks: the short-lived pieces that fly about a traverse level (shards,
// broken-off triangles, fragments of aliens and model parts, animated
// sprites and segment ribbons). They come from a fixed pool of 96; each live
// chunk belongs to one arena and lies in that arena's chunk list, kept in
// ascending order of (priority, life), which the frame loop moves and the
// scene walk draws. Every chunk has a move routine and a draw routine,
// chosen by the routine that sets it up. When the pool is empty a new chunk
// may take the place of a less important one of the same arena.
#pragma once

#include <array>

#include "level/traverse/arena.h"
#include "render/matrix.h"
#include "render/model.h"
#include "render/polygon.h"
#include "render/scene_walk.h"

struct Alien;
struct SegmentRibbon;

constexpr int CHUNK_POOL_SIZE = 96;
constexpr int CHUNK_FACES_MAX = 4;
constexpr int CHUNK_CORNERS_MAX = 4;

// Chunk flag bits.
enum : u32 {
  CHUNK_SPLASH = 1u << 0,       // splashes when it hits something
  CHUNK_OWNS_MEMORY = 1u << 1,  // `memory` is freed with the chunk
  CHUNK_OWNS_RIBBON = 1u << 2,  // `segment.ribbon` goes back to the segment pool with the chunk
  CHUNK_SHOOTS = 1u << 3,       // fires a shot at the hero when its life ends
};

// An animated sprite: frame f at pixels + f x frame_size.
struct ChunkSprite {
  const u8* pixels;
  i32 width, height;
  i32 frame_size;   // width x height
  i32 frame_count;  // at least 1, and no more than the picture holds
};

// Shards and broken-off triangles: up to four faces over up to four corners.
struct ChunkShape {
  i32 face_count;
  i32 corner_count;
  u8 colour_base;     // flat colour a + trunc(b x shade) of faces lit toward the viewer
  i32 colour_range;   // b: negative darkens the faces turned toward the viewer
  std::array<Face, CHUNK_FACES_MAX> faces;
  f32 normals[CHUNK_FACES_MAX][3];  // unit face normals, chunk space
  f32 corners[CHUNK_CORNERS_MAX][3];
  DrawMaterialTable materials;  // of a two-face chunk: its model's table
};

struct ChunkSpriteKind {
  ChunkSprite picture;
  f32 size;
  f32 frame_rate;  // frames per tick
  Alien* alien;    // slime: the Alien it sits on and two of its reference points
  i32 ref_a, ref_b;
  i32 emission;    // slime: falls at every animation cycle
  i32 timer;       // slime: ticks of the burst running
  f32 drift[3];
};

struct ChunkModel {
  ModelPart* part;
  DrawMaterialTable materials;
};

struct ChunkSegment {
  SegmentRibbon* ribbon;
  Alien* target;
  f32 angle;         // of the outward spiral, degrees
  f32 base_heading;  // degrees
  f32 origin[3];     // the spiral's start point
};

struct Chunk {
  Chunk* next;
  Chunk* prev;
  ChunkList* list;  // the list it lies in; none while free or in a list of its own
  Arena* owner;
  i32 (*move)(Chunk& chunk);          // 0 while alive, non-zero when finished
  void (*draw)(SceneObject& object);  // the object's model is the chunk
  Matrix34 matrix;  // rotation rows with the position as the fourth column
  Matrix33 spin;    // applied to the rotation every step
  f32 box[6];       // minimum x, y, z, maximum x, y, z around the chunk's origin
  ChunkShape shape;
  ChunkSpriteKind sprite;
  ChunkModel model;
  ChunkSegment segment;
  u32 flags;
  f32 velocity[3];
  i32 life;  // ticks
  i32 priority;
  i32 trail_countdown, trail_interval;
  Arena* pending;  // the arena it is to move into, or none
  void* memory;    // freed with the chunk (CHUNK_OWNS_MEMORY)
  u8 live;
};

// The pictures chunks are drawn with, fetched by name at level load.
struct ChunkSprites {
  Material* wmibtex;  // the texture of segment ribbons
  ChunkSprite trail, sl_big, sl_med, sl_sma, sb_med, sb_sma, bubb, bubb_pop;
};

struct ChunkState {
  std::array<Chunk, CHUNK_POOL_SIZE> pool;
  Chunk* free;
  Chunk* moving;  // cannot be stolen during its own move
  ChunkSprites sprites;
};

extern ChunkState chunk_state;

// The chunk's position: the fourth column of its matrix.
inline void chunk_position(const Chunk& c, f32 p[3]) { p[0] = c.matrix.m[3], p[1] = c.matrix.m[7], p[2] = c.matrix.m[11]; }
inline void chunk_set_position(Chunk& c, const f32 p[3]) {
  c.matrix.m[3] = p[0], c.matrix.m[7] = p[1], c.matrix.m[11] = p[2];
}

// Makes the pool and fetches the sprites ("Error finding %s" when one is
// missing from the level's materials).
void chunks_init();
// The pool alone: every record free, in pool order.
void chunk_pool_init();
// Nothing: the pool goes with the level.
void chunks_free();
// A chunk with the priority, flags clear and nothing pending; none when the
// pool is empty and the anchor's arena holds no chunk of lower priority to
// take the place of. With no anchor the chunk lies in no list; with an
// anchor that has no arena it goes to the front of the anchor's list,
// otherwise to the back of the arena's list.
Chunk* chunk_alloc(ChunkList* anchor, i32 priority);
// Gives back its ribbon and memory block, unlinks it and frees it.
void chunk_release(Chunk* chunk);
// One frame of every chunk of the arena: moves them, hands the ones that
// crossed into the current or neighbour arena over to it, releases those
// that finished or left the shown arenas, and restores the list's order.
void chunks_update(Arena& arena);
// The plane the step from the chunk's position to `target` hits in the
// owner, current or shown neighbour arena, or none; notes the arena the
// chunk moves into.
const BspNode* chunk_collide(Chunk& chunk, const f32 target[3]);

// Move routines.
i32 chunk_move_bounce(Chunk& chunk);
i32 chunk_move_trail(Chunk& chunk);
i32 chunk_move_bubble(Chunk& chunk);
i32 chunk_move_sl(Chunk& chunk);
i32 chunk_move_segment(Chunk& chunk);
i32 chunk_move_segment_hunt(Chunk& chunk);

// Draw routines.
void chunk_draw_faces(SceneObject& object);
void chunk_draw_sprite(SceneObject& object);
void chunk_draw_model(SceneObject& object);
void chunk_draw_segment(SceneObject& object);

// Set-ups of the kinds.
void chunk_init_shard(Chunk& chunk, const f32 pos[3], f32 size, i32 colour_a, i32 colour_b);
// A triangle broken off an arena or a model (corners in world space) that
// flies off with `velocity` and lives `life` ticks; none when no chunk can
// be had.
Chunk* chunk_from_polygon(i32 code, const f32 a[3], const f32 b[3], const f32 c[3], const TexCoord uv[3],
                          DrawMaterialTable materials, Arena* arena, i32 priority, const f32 velocity[3], i32 life);
// A fragment drawn as a model part with its model's materials, placed by
// the matrix.
void chunk_init_model_debris(Chunk& chunk, ModelPart* part, DrawMaterialTable materials, const Matrix34& matrix);
// A fragment of a destroyed Alien: a model part (of its type or of its
// debris type) drawn with those materials, placed by the Alien's matrix 2.0
// higher, flying off with the Alien's velocity.
void chunk_init_alien_debris(Chunk& chunk, Alien* alien, ModelPart* part, DrawMaterialTable materials);
Chunk* chunk_spawn_bubble(const f32 pos[3], Arena* arena);
// A slime sprite on the Alien's reference point `ref_a` that sprays small
// drops toward its reference point `ref_b` in bursts.
Chunk* chunk_spawn_sl(Alien* alien, i32 ref_a, i32 ref_b, Arena* arena);
Chunk* chunk_spawn_sl_small(const f32 pos[3], const f32 velocity[3], f32 size, Arena* arena);
// A trail sprite in the list of the chunk being moved.
Chunk* chunk_spawn_trail(const f32 pos[3]);
// A splash where the chunk hit: a splash sprite and up to 8 shards.
void chunk_spawn_splash(Chunk& chunk);
// A ribbon of the Alien's named part that spirals out from the Alien, then
// hunts the aliens about it.
Chunk* chunk_spawn_segment(Alien* alien, const char* part_name, Arena* arena);
// A copy of a segment chunk with a ribbon of its own; none when no chunk or
// ribbon can be had.
Chunk* chunk_copy_segment(Chunk& chunk);
