// The end-of-level tornado. The faces of the arena (and of a loaded, shown
// neighbour) are torn off highest first, a few a frame; each becomes a
// particle that halves itself while it is large, waits a moment, then spins
// up around the tornado's axis, tumbles and climbs until it is out of sight.
// The hero climbs and spins with it; once he is high and fast the screen
// turns white and the level ends.
#include "level/events/end_level.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "alien/actors/alien_pool.h"
#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "level/level_samples.h"
#include "platform/palette.h"
#include "platform/sound.h"
#include "render/palette_fx.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "shell/input/controls.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/memory/mem_heap.h"
#include "shell/program.h"
#include "shell/random.h"
#include "shell/shell_state.h"
#include "shell/vec_maths.h"

u32 end_level_flag = 0;
EndLevelState end_level{};

namespace {

constexpr f32 TOP_HEIGHT = 500.0f;
constexpr f32 SPLIT_THRESHOLD = 100000.0f;
constexpr f32 SPIN_UP = 0.15f;
constexpr f32 CLIMB = 0.025f;
constexpr f32 SPIN_MAX = 2.5f;
// A tumble angle: (rand() - 16834) degrees x 0.0008544921875, so within
// about -14.4..13.6 degrees (the offset is not half the range).
constexpr int TUMBLE_OFFSET = 16834;
constexpr f32 TUMBLE_SCALE = 0.0008544921875f;
constexpr f32 DELAY_SCALE = 0.0002f;
constexpr int PARTICLES_PER_FACE = 4;
constexpr u32 FACE_TORN = 0x30;  // hidden and not solid
constexpr f32 SHAKE_MAX = 5.0f;
// The hero's lift.
constexpr f32 HERO_FAST = 3.0f;
constexpr f32 HERO_BOOST = 0.05f;
constexpr i32 SIDE_REST = 300, SIDE_RANGE = 236;
constexpr i32 PITCH_REST = 270, PITCH_DOWN = 106, PITCH_UP = 206;
constexpr f32 LOOK_LIMIT = -60.0f;
constexpr f32 LOOK_RATE = 22.5f;  // degrees a second
constexpr i32 WHITE_STEP = 8, WHITE_FULL = 256, WHITE_END = 300;

EndLevelState& E = end_level;

i32 split_step(TornadoParticle& p);
i32 wait_step(TornadoParticle& p);
i32 lift_step(TornadoParticle& p);
void draw_particle(SceneObject& object);

// Faces of the arena the tornado takes, or 0 when its geometry is missing.
i32 face_count(const Arena* a) { return a && a->block.faces && a->block.vertices ? a->block.face_count : 0; }

// The neighbour, when it is shown and all its data is in.
Arena* loaded_neighbour() {
  Arena* n = hero_damp.neighbour_arena;
  if (!n || !hero_damp.neighbour_visible || hero_damp.loading_arena == n || !face_count(n)) return nullptr;
  return n;
}

void set_centre(TornadoParticle& p) {
  for (int k = 0; k < 3; ++k) p.centre[k] = (p.point[0][k] + p.point[1][k] + p.point[2][k]) / 3.0f;
  p.object.depth = p.centre[2];
}

TornadoParticle* take_free() {
  TornadoParticle* p = E.free_list;
  if (!p) return nullptr;
  E.free_list = p->link;
  --E.free_count;
  p->link = E.active;
  E.active = p;
  return p;
}

// Every alien of every arena goes: the level is over.
void remove_all_aliens() {
  for (i32 i = 0; i < arena_table.count; ++i) {
    Arena& a = arena_table.arenas[i];
    for (Alien* alien = a.alien_chain; alien; alien = alien->next)
      if (alien->alive) alien_free(alien);
    arena_reap_aliens(&a);
  }
}

// The pending list: the faces of both arenas, highest first; of faces
// equally high the one added later comes first.
void add_faces(std::span<TornadoFace> entries, i32& used, Arena* arena) {
  if (!arena) return;
  const ArenaBlock& b = arena->block;
  for (i32 i = 0; i < b.face_count && used < i32(entries.size()); ++i) {
    Face& f = b.faces[i];
    if (f.flags & FACE_HIDDEN) continue;
    if (f.vertex[0] >= b.vertex_count || f.vertex[1] >= b.vertex_count || f.vertex[2] >= b.vertex_count) continue;
    TornadoFace& e = entries[size_t(used++)];
    e.face = &f;
    e.arena = arena;
    e.top = std::max({b.vertices[f.vertex[0]].z, b.vertices[f.vertex[1]].z, b.vertices[f.vertex[2]].z});
  }
}

void build_pending(std::span<TornadoFace> entries, Arena* current, Arena* neighbour) {
  i32 used = 0;
  add_faces(entries, used, current);
  add_faces(entries, used, neighbour);
  std::vector<i32> order(size_t(used), 0);
  for (i32 i = 0; i < used; ++i) order[size_t(i)] = i;
  std::sort(order.begin(), order.end(), [&](i32 a, i32 b) {
    const f32 ta = entries[size_t(a)].top, tb = entries[size_t(b)].top;
    return ta != tb ? ta > tb : a > b;
  });
  TornadoFace** tail = &E.pending;
  for (i32 i : order) {
    *tail = &entries[size_t(i)];
    tail = &entries[size_t(i)].link;
  }
  *tail = nullptr;
}

void tear_face(const TornadoFace& entry) {
  TornadoParticle* p = take_free();
  if (!p) return;
  const ArenaBlock& b = entry.arena->block;
  for (int k = 0; k < 3; ++k) {
    const Vec3& v = b.vertices[entry.face->vertex[k]];
    p->point[k][0] = v.x, p->point[k][1] = v.y, p->point[k][2] = v.z;
  }
  set_centre(*p);
  p->object = SceneObject{};
  p->object.draw = draw_particle;
  p->object.model = p;
  p->object.depth = p->centre[2];
  p->face = *entry.face;
  for (int k = 0; k < 3; ++k) p->face.vertex[k] = u16(k);
  p->arena = entry.arena;
  entry.face->flags |= FACE_TORN;
  p->step = split_step;
  p->spin = 0.0f;
  p->height = p->speed = 0.0f;
  p->tumble = nullptr;
}

f32 edge_sq(const f32 a[3], const f32 b[3]) {
  f32 s = 0.0f;
  for (int k = 0; k < 3; ++k) s += (b[k] - a[k]) * (b[k] - a[k]);
  return s;
}

f32 doubled_area_sq(const TornadoParticle& p) {
  f32 e1[3], e2[3];
  for (int k = 0; k < 3; ++k) e1[k] = p.point[1][k] - p.point[0][k], e2[k] = p.point[2][k] - p.point[0][k];
  const f32 x = e1[1] * e2[2] - e1[2] * e2[1];
  const f32 y = e1[2] * e2[0] - e1[0] * e2[2];
  const f32 z = e1[0] * e2[1] - e1[1] * e2[0];
  return x * x + y * y + z * z;
}

// Halves the triangle at the middle of its longest edge: the particle keeps
// the half on the edge's first corner, the copy the other.
void halve(TornadoParticle& p, TornadoParticle& copy) {
  const f32 d12 = edge_sq(p.point[1], p.point[2]);
  const f32 d01 = edge_sq(p.point[0], p.point[1]);
  const f32 d20 = edge_sq(p.point[2], p.point[0]);
  int i = 2, j = 0;  // the edge from corner i to corner j
  if (d12 >= d01 && d12 >= d20) i = 1, j = 2;
  else if (d01 >= d20) i = 0, j = 1;
  TornadoParticle* const link = copy.link;
  copy = p;
  copy.link = link;
  copy.object.model = &copy;
  f32 middle[3];
  for (int k = 0; k < 3; ++k) middle[k] = (p.point[i][k] + p.point[j][k]) * 0.5f;
  const TexCoord uv{(p.face.uv[i].u + p.face.uv[j].u) * 0.5f, (p.face.uv[i].v + p.face.uv[j].v) * 0.5f};
  std::copy(middle, middle + 3, p.point[j]);
  p.face.uv[j] = uv;
  std::copy(middle, middle + 3, copy.point[i]);
  copy.face.uv[i] = uv;
  set_centre(p);
  set_centre(copy);
}

i32 split_step(TornadoParticle& p) {
  if (doubled_area_sq(p) > E.split_threshold && E.free_list) {
    halve(p, *take_free());
    return 0;
  }
  p.tumble = random_range(4) == 0 ? nullptr : &E.tumble[size_t(game_rand() & (TORNADO_TUMBLES - 1))];
  p.spin = f32(game_rand()) * DELAY_SCALE;
  p.step = wait_step;
  return 0;
}

i32 wait_step(TornadoParticle& p) {
  p.spin -= main_clock.smoothed;
  if (p.spin < 0.0f) {
    p.spin = p.height = p.speed = 0.0f;
    p.step = lift_step;
  }
  return 0;
}

// Turns (x, y) about the tornado's axis by `angle` degrees.
void spin_about_centre(f32& x, f32& y, f32 angle) {
  f32 sine, cosine;
  sin_cos(angle, sine, cosine);
  const f32 dx = x - E.centre[0], dy = y - E.centre[1];
  x = E.centre[0] + dx * cosine - dy * sine;
  y = E.centre[1] + dx * sine + dy * cosine;
}

i32 lift_step(TornadoParticle& p) {
  const f32 factor = main_clock.smoothed;
  p.speed += E.climb * factor;
  const f32 rise = p.speed * factor;
  p.height += rise;
  for (auto& point : p.point) point[2] += rise;
  if (p.height > E.top_height) return 1;
  if (p.spin < SPIN_MAX) p.spin += E.spin_up * factor;
  for (auto& point : p.point) spin_about_centre(point[0], point[1], p.spin);
  set_centre(p);
  if (const Matrix34* m = p.tumble) {
    for (auto& point : p.point) {
      const f32 offset[3] = {point[0] - p.centre[0], point[1] - p.centre[1], point[2] - p.centre[2]};
      f32 turned[3];
      rotate_point34(*m, offset, turned);
      for (int k = 0; k < 3; ++k) point[k] = p.centre[k] + turned[k];
    }
  }
  return 0;
}

void draw_particle(SceneObject& object) {
  const TornadoParticle& p = *static_cast<const TornadoParticle*>(object.model);
  Matrix34 camera;
  std::memcpy(camera.m, camera_block.camera_matrix, sizeof camera.m);
  Vertex v[3];
  for (int k = 0; k < 3; ++k) project_point(camera, p.point[k], v[k]);
  clip_polygon(v[0], v[1], v[2], p.face.uv[0], p.face.uv[1], p.face.uv[2], p.face.code);
}

void block_free() {
  if (E.block) MemFree(E.block);
  E.block = nullptr;
  E.pending = nullptr;
  E.active = E.free_list = nullptr;
  E.free_count = 0;
  E.face_total = E.particle_total = 0;
}

// The white-out once the hero is high: the look climbs to half the upward
// limit, then the palette runs to white and the level ends.
void white_out() {
  HeroDamp& d = hero_damp;
  if (E.white < 0) {
    const f32 rest = d.current_arena ? d.current_arena->rest_pitch : 0.0f;
    const f32 mark = (LOOK_LIMIT - rest) * 0.5f;
    if (d.look_pitch > mark) d.look_pitch = std::max(d.look_pitch - LOOK_RATE * main_clock.frame_time, mark);
    if (d.look_pitch <= mark) {
      E.white = 0;
      palette_services.read(E.palette.data());
    }
    return;
  }
  E.white += WHITE_STEP * main_clock.steps;
  const i32 w = std::min(E.white, WHITE_FULL);
  std::array<u8, 768> out;
  for (size_t i = 0; i < out.size(); ++i) out[i] = u8((E.palette[i] * (WHITE_FULL - w) + 255 * w) / WHITE_FULL);
  // d3dgame's white-out is its own lookup's business.
  if (!is_d3dgame()) palette_services.set(0, 256, out.data());
  if (E.white > WHITE_END) shell.level_end_pending = 1;
}

}  // namespace

void end_level_start(const f32 pos[3]) {
  HeroDamp& d = hero_damp;
  hero_play.health = std::max(hero_play.health, 1);
  end_level_flag = 1;
  d.end_level = 1;
  hero_play.level_result = d.script_flags;
  block_free();
  E.spin_up = SPIN_UP;
  E.climb = CLIMB;
  for (Matrix34& m : E.tumble) {
    f32 angle[3];
    for (f32& a : angle) a = f32(game_rand() - TUMBLE_OFFSET) * TUMBLE_SCALE;
    matrix_from_angles(angle[0], angle[1], angle[2], 1.0f, 0.0f, 0.0f, 0.0f, m);
  }
  Arena* current = d.current_arena;
  Arena* neighbour = loaded_neighbour();
  const i32 faces = face_count(current) + face_count(neighbour);
  i32 particles = PARTICLES_PER_FACE * faces;
  E.top_height = TOP_HEIGHT;
  E.split_threshold = SPLIT_THRESHOLD;
  std::copy(pos, pos + 3, E.centre);
  SndPlay(SndFind("NUKE"));
  SndPlay(SndFind("TORNADO"));
  SndStopSample(level_samples.dummy);
  remove_all_aliens();
  // With too little memory the tornado makes do with fewer particles, in
  // steps of one per face, down to none at all.
  while (particles > 0) {
    const size_t bytes = size_t(faces) * sizeof(TornadoFace) + size_t(particles) * sizeof(TornadoParticle);
    E.block = mem_try_alloc(bytes, "END_LEVEL", __FILE__, __LINE__);
    if (E.block) break;
    particles -= faces;
  }
  E.hero_spin = E.hero_speed = 0.0f;
  E.white = -1;
  if (!E.block) return;
  auto* entries = static_cast<TornadoFace*>(E.block);
  for (i32 i = 0; i < faces; ++i) new (&entries[i]) TornadoFace{};
  auto* records = reinterpret_cast<TornadoParticle*>(entries + faces);
  for (i32 i = 0; i < particles; ++i) new (&records[i]) TornadoParticle{};
  E.face_total = faces;
  E.particle_total = particles;
  for (i32 i = particles; i-- > 0;) {
    records[i].link = E.free_list;
    E.free_list = &records[i];
  }
  E.free_count = particles;
  build_pending({entries, size_t(faces)}, current, neighbour);
}

void end_level_effect_update() {
  if (!end_level_flag) return;
  hero_play.health = std::max(hero_play.health, 1);
  if (hero_damp.shake < SHAKE_MAX) hero_damp.shake += main_clock.smoothed;
  if (!E.block) return;
  for (int n = game_rand() & 7; n > 0 && E.free_list && E.pending; --n) {
    const TornadoFace& entry = *E.pending;
    E.pending = entry.link;
    tear_face(entry);
  }
  for (TornadoParticle** at = &E.active; *at;) {
    TornadoParticle& p = **at;
    if (p.step(p)) {
      *at = p.link;
      p.link = E.free_list;
      E.free_list = &p;
      ++E.free_count;
    } else {
      at = &p.link;
    }
  }
}

void end_level_update() {
  HeroDamp& d = hero_damp;
  const f32 factor = main_clock.smoothed;
  controls_axes_endlevel();
  const f32 side = std::clamp(control_record.endlevel_x, -1.0f, 1.0f);
  const f32 pitch = std::clamp(control_record.endlevel_y, -1.0f, 1.0f);
  const i32 side_target = SIDE_REST + to_int_trunc(f32(SIDE_RANGE) * side);
  const i32 pitch_target = PITCH_REST + to_int_trunc(f32(pitch > 0.0f ? PITCH_DOWN : PITCH_UP) * pitch);
  for (i32 t = 0; t < main_clock.steps; ++t) {
    d.screen_x = (7 * d.screen_x + side_target) >> 3;
    d.screen_y = (7 * d.screen_y + pitch_target) >> 3;
  }
  if (E.hero_spin < SPIN_MAX) E.hero_spin += SPIN_UP * factor;
  E.hero_speed += CLIMB * factor;
  d.pos.z += E.hero_speed * factor;
  E.top_height += E.hero_speed * factor;
  if (E.hero_speed > HERO_FAST) {
    E.hero_speed += HERO_BOOST * factor;
    white_out();
  }
  d.heading = heading_wrap(d.heading - E.hero_spin);
  camera_block.backdrop_heading = 90.0f - d.heading;
  spin_about_centre(d.pos.x, d.pos.y, E.hero_spin);
}

void end_level_draw(std::span<BspNode> nodes) {
  if (!end_level_flag || nodes.empty()) return;
  const i32 count = i32(nodes.size());
  for (TornadoParticle* p = E.active; p; p = p->link) {
    if (!p->arena || p->arena->block.nodes != nodes.data()) continue;
    // Down from the root to the leaf that holds the centre; a path never
    // visits more nodes than the tree has.
    i32 node = 0;
    for (i32 visited = 0; visited < count; ++visited) {
      BspNode& n = nodes[size_t(node)];
      const bool negative = node_distance(n, p->centre) < 0.0f;
      const i32 child = negative ? n.back : n.front;
      if (child < 0 || child >= count) {
        object_list_insert(p->object, negative ? n.back_objects : n.front_objects);
        break;
      }
      node = child;
    }
  }
}

void end_level_forget_arena(const Arena& arena) {
  for (TornadoFace** at = &E.pending; *at;) {
    if ((*at)->arena == &arena) *at = (*at)->link;
    else at = &(*at)->link;
  }
}

void end_level_free() {
  block_free();
  end_level_flag = 0;
}
