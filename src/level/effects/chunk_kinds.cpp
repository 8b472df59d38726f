// The kinds of chunk: their set-up routines and the sprites they take.
#include <algorithm>
#include <cmath>

#include "level/effects/chunk.h"
#include "render/material.h"
#include "shell/run/error_log.h"
#include "shell/random.h"

namespace {

constexpr i32 PRIORITY_SMALL = 5;  // bubbles and small slime
constexpr i32 PRIORITY_EFFECT = 0;  // trails and splashes never take another's place
constexpr f32 SPRITE_REACH = 0.5f;  // the box of a sprite chunk around its position
constexpr int SPLASH_SHARDS = 8;
constexpr i32 SPLASH_FRAME = 64;    // the splash takes the trail picture as 64 x 64 frames
constexpr i32 SPLASH_FRAMES = 12;

// A fresh random number centred on 0: -16384..16383.
f32 r() { return f32(game_rand() - 16384); }

// A random spin: three angles of (rand - 16834) x 0.000854 degrees.
void random_spin(Chunk& c, f32 factor) {
  f32 a[3];
  for (f32& x : a) x = f32(game_rand() - 16834) * 0.000854f * factor;
  Matrix34 m;
  matrix_from_angles(a[0], a[1], a[2], 1.0f, 0, 0, 0, m);
  // Matrix34 rows are four wide, so the loop leaves out column 3, the position, and the spin stays
  // a plain 3 x 3 rotation.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) c.spin.m[row * 3 + col] = m.m[row * 4 + col];
}

// Unturned at the position.
void place(Chunk& c, const f32 pos[3]) {
  c.matrix = Matrix34{{1, 0, 0, pos[0], 0, 1, 0, pos[1], 0, 0, 1, pos[2]}};
}

// The unit normal of a face that faces out of its chunk.
void chunk_face_normal(const f32 a[3], const f32 b[3], const f32 c[3], f32 out[3]) {
  // The cross product is (c - a) x (b - a), so the normal points towards a viewer who sees a, b, c
  // run clockwise: (0,0,0), (1,0,0), (0,1,0) give (0,0,-1). A face without area gets a zero normal
  // instead of a division by zero.
  const f32 u[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const f32 v[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const f32 n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const f32 len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (int i = 0; i < 3; ++i) out[i] = len > 0 ? n[i] / len : 0.0f;
}

// The corners must be filled in first, since the normal is worked out from them at once.
void set_face(ChunkShape& s, i32 k, u16 a, u16 b, u16 c) {
  s.faces[size_t(k)].vertex[0] = a, s.faces[size_t(k)].vertex[1] = b, s.faces[size_t(k)].vertex[2] = c;
  chunk_face_normal(s.corners[a], s.corners[b], s.corners[c], s.normals[k]);
}

// The flight of shards and fragments: a random velocity (up to 1 a tick
// across, mostly upward), a random spin and 60 to 123 ticks of life.
void fly_off(Chunk& c, void (*draw)(SceneObject&)) {
  c.velocity[0] = r() * 0.000061f;
  c.velocity[1] = r() * 0.000061f;
  // The rise runs from -0.125 to about 1.87, so roughly one chunk in sixteen starts downward.
  c.velocity[2] = f32(game_rand() - 2048) * 0.000061f;
  random_spin(c, 1.0f);
  c.life = (game_rand() >> 9) + 60;
  c.draw = draw;
  // This overwrites the move, so maybe_trail has to be called after fly_off.
  c.move = chunk_move_bounce;
}

// Trails behind one chunk in four (every 1 or 2 ticks).
void maybe_trail(Chunk& c) {
  if ((game_rand() & 3) == 0) {
    c.move = chunk_move_trail;
    c.trail_interval = c.trail_countdown = (game_rand() & 1) + 1;
  }
}

ChunkSprite sprite_of(std::string_view name) {
  const Material* m = material_get(name);
  if (!m->pixels || m->width <= 0 || m->height <= 0) error_bad_data(name);
  // Frames are counted at one byte a pixel. The upper half of the flags gives their number, cut to
  // what image_bytes holds: 64 x 64 frames in 16384 bytes allow at most 4, and a count of 0
  // becomes 1.
  ChunkSprite s{m->pixels, m->width, m->height, m->width * m->height, 0};
  // The frames must lie in the picture loaded.
  s.frame_count = std::clamp(i32(m->flags >> 16), 1, std::max(1, i32(m->image_bytes / u32(s.frame_size))));
  return s;
}

// The matrix and velocity are left to the caller. chunk_alloc zeroes the record, so a sprite given
// no velocity starts at rest, but one that is never placed would keep an all-zero matrix.
void sprite_chunk(Chunk& c, const ChunkSprite& picture, f32 size, f32 frame_rate, i32 life) {
  c.sprite.picture = picture;
  c.sprite.size = size;
  c.sprite.frame_rate = frame_rate;
  c.life = life;
  c.draw = chunk_draw_sprite;
  c.move = chunk_move_bounce;
  for (int i = 0; i < 3; ++i) c.box[i] = -SPRITE_REACH, c.box[i + 3] = SPRITE_REACH;
}

}  // namespace

// Has to run before any sprite is spawned, as the spawn routines take their pictures from
// chunk_state.sprites. No arena list may still hold chunks, because chunk_pool_init clears the
// records without unlinking them.
void chunks_init() {
  chunk_pool_init();
  ChunkSprites& s = chunk_state.sprites;
  s.wmibtex = material_get("WMIBTEX");
  s.trail = sprite_of("TRAIL");
  s.sl_big = sprite_of("SL_BIG");
  s.sl_med = sprite_of("SL_MED");
  s.sl_sma = sprite_of("SL_SMA");
  s.sb_med = sprite_of("SB_MED");
  s.sb_sma = sprite_of("SB_SMA");
  s.bubb = sprite_of("BUBB");
  s.bubb_pop = sprite_of("BUBB_POP");
}

void chunk_init_shard(Chunk& c, const f32 pos[3], f32 size, i32 colour_a, i32 colour_b) {
  static constexpr f32 BASE[CHUNK_CORNERS_MAX][3] = {
      {0, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}};
  ChunkShape& s = c.shape;
  // r() / 32768 lies within half of 0, so k runs from 0.5 to 1.5 times the size. The jitter of
  // each corner, up to 0.33, is scaled by k as well, which keeps small and large shards equally
  // ragged.
  const f32 k = size * (1.0f + r() / 32768.0f);
  for (int v = 0; v < CHUNK_CORNERS_MAX; ++v)
    for (int i = 0; i < 3; ++i) s.corners[v][i] = k * (BASE[v][i] + r() * 0.00002f);
  s.corner_count = s.face_count = 4;
  // The corners run clockwise seen from outside, as chunk_face_normal needs; swapping two of them
  // would turn a normal inward.
  set_face(s, 0, 0, 2, 1);
  set_face(s, 1, 0, 3, 2);
  set_face(s, 2, 0, 1, 3);
  set_face(s, 3, 1, 2, 3);
  s.colour_base = u8(colour_a);
  s.colour_range = colour_b;
  for (int i = 0; i < 3; ++i) c.box[i] = -0.5f * k, c.box[i + 3] = 0.5f * k;
  const f32 at[3] = {pos[0] + r() * 0.000061f, pos[1] + r() * 0.000061f, pos[2] + r() * 0.0000305f};
  place(c, at);
  fly_off(c, chunk_draw_faces);
  // The test is on k, not on the size asked for: a shard of size 1 passes about half the time, one
  // of size 0.5 (k below 0.75) never does.
  if (k >= 1.0f) maybe_trail(c);
}

Chunk* chunk_from_polygon(i32 code, const f32 a[3], const f32 b[3], const f32 c[3], const TexCoord uv[3],
                          DrawMaterialTable materials, Arena* arena, i32 priority, const f32 velocity[3], i32 life) {
  // Without an arena the chunk is in no list, so chunks_update does not reach it. Null comes back
  // when the pool is full and no chunk of lower priority can give way.
  Chunk* k = chunk_alloc(arena ? &arena->chunks : nullptr, priority);
  if (!k) return nullptr;
  ChunkShape& s = k->shape;
  f32 centre[3];
  for (int i = 0; i < 3; ++i) centre[i] = (a[i] + b[i] + c[i]) / 3.0f;
  const f32* corner[3] = {a, b, c};
  for (int v = 0; v < 3; ++v)
    for (int i = 0; i < 3; ++i) {
      // Corners are kept relative to the centroid, which goes into the matrix, so the triangle
      // spins about its own middle.
      s.corners[v][i] = corner[v][i] - centre[i];
      k->box[i] = std::min(v ? k->box[i] : s.corners[v][i], s.corners[v][i]);
      k->box[i + 3] = std::max(v ? k->box[i + 3] : s.corners[v][i], s.corners[v][i]);
    }
  // The triangle seen from either side.
  s.corner_count = 3;
  s.face_count = 2;
  set_face(s, 0, 0, 1, 2);
  set_face(s, 1, 0, 2, 1);
  s.faces[0].code = s.faces[1].code = i16(code);
  s.faces[0].uv[0] = uv[0], s.faces[0].uv[1] = uv[1], s.faces[0].uv[2] = uv[2];
  // Face 1 takes the corners as 0, 2, 1, so its texture coordinates swap the same way and each
  // corner keeps its own on both sides.
  s.faces[1].uv[0] = uv[0], s.faces[1].uv[1] = uv[2], s.faces[1].uv[2] = uv[1];
  s.materials = materials;
  place(*k, centre);
  for (int i = 0; i < 3; ++i) k->velocity[i] = velocity[i];
  random_spin(*k, 1.0f);
  k->life = life;
  k->draw = chunk_draw_faces;
  k->move = chunk_move_bounce;
  return k;
}

void chunk_init_model_debris(Chunk& c, ModelPart* part, DrawMaterialTable materials, const Matrix34& matrix) {
  c.model.part = part;
  c.model.materials = materials;
  c.matrix = matrix;
  // The box starts as a point at the part's origin and only grows: vertices from x = 3 to 5 give 0
  // to 5. A null part leaves it empty.
  for (int i = 0; i < 3; ++i) c.box[i] = c.box[i + 3] = 0;
  for (i32 v = 0; part && v < part->vertex_count; ++v)
    for (int i = 0; i < 3; ++i) {
      c.box[i] = std::min(c.box[i], part->vertices[v][i]);
      c.box[i + 3] = std::max(c.box[i + 3], part->vertices[v][i]);
    }
  fly_off(c, chunk_draw_model);
  maybe_trail(c);
}

Chunk* chunk_spawn_bubble(const f32 pos[3], Arena* arena) {
  // A chunk of no arena would never move again: none is made.
  Chunk* c = arena ? chunk_alloc(&arena->chunks, PRIORITY_SMALL) : nullptr;
  if (!c) return nullptr;
  // The size falls between about 6.7 and 13.3. The bubble's move must be set after this call,
  // which sets the bouncing one.
  sprite_chunk(*c, chunk_state.sprites.bubb, 10.0f + r() * 0.0002f, 0.5f, 64);
  c->move = chunk_move_bubble;
  place(*c, pos);
  return c;
}

Chunk* chunk_spawn_sl_small(const f32 pos[3], const f32 velocity[3], f32 size, Arena* arena) {
  Chunk* c = arena ? chunk_alloc(&arena->chunks, PRIORITY_SMALL) : nullptr;
  if (!c) return nullptr;
  const ChunkSprite& s = (game_rand() & 1) ? chunk_state.sprites.sl_med : chunk_state.sprites.sl_sma;
  // The life follows the picture's length: 8 frames at a rate of 0.25 give 31.
  sprite_chunk(*c, s, size, 0.25f, i32(f32(s.frame_count) / 0.25f - 1.0f));
  place(*c, pos);
  for (int i = 0; i < 3; ++i) c->velocity[i] = velocity[i];
  return c;
}

Chunk* chunk_spawn_trail(const f32 pos[3]) {
  // The trail joins the list of the chunk being moved, which is set only while chunks_update runs;
  // at other times the result is null.
  ChunkList* list = chunk_state.moving ? chunk_state.moving->list : nullptr;
  Chunk* c = list ? chunk_alloc(list, PRIORITY_EFFECT) : nullptr;
  if (!c) return nullptr;
  sprite_chunk(*c, chunk_state.sprites.trail, 4.0f, 1.0f, 11);
  place(*c, pos);
  return c;
}

void chunk_spawn_splash(Chunk& hit) {
  // A life from fly_off is at most 123, so this takes it below 1 and chunk_move_bounce ends the
  // debris in the same call, even if it has no list to splash into.
  hit.life -= 300;
  if (!hit.list) return;
  f32 pos[3];
  chunk_position(hit, pos);
  // The trail picture taken as 64 x 64 frames, as many as it holds.
  const ChunkSprite& trail = chunk_state.sprites.trail;
  ChunkSprite splash{trail.pixels, SPLASH_FRAME, SPLASH_FRAME, SPLASH_FRAME * SPLASH_FRAME, 0};
  const i64 bytes = i64(trail.frame_size) * trail.frame_count;
  // A trail picture of 16 frames of 32 x 32 holds 16384 bytes, which makes 4 splash frames. Under
  // 4096 bytes the count is 0 and only the shards appear.
  splash.frame_count = i32(std::min<i64>(SPLASH_FRAMES, bytes / splash.frame_size));
  if (splash.pixels && splash.frame_count > 0) {
    if (Chunk* c = chunk_alloc(hit.list, PRIORITY_EFFECT)) {
      sprite_chunk(*c, splash, 16.0f, 1.0f, 11);
      std::copy(std::begin(hit.box), std::end(hit.box), c->box);
      place(*c, pos);
    }
  }
  for (int i = 0; i < SPLASH_SHARDS; ++i) {
    Chunk* c = chunk_alloc(hit.list, PRIORITY_EFFECT);
    // A failed allocation means the pool is full with nothing less important to replace, so
    // further tries would fail too.
    if (!c) break;
    chunk_init_shard(*c, pos, 1.0f, 48, 16);
  }
}
