// The segment pool and the recording of ribbons.
#include "level/effects/segment.h"

#include <algorithm>
#include <cstring>

#include "alien/alien.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_type.h"
#include "shell/run/error_log.h"

// Until segment_pool_init has run, the free list is empty and segment_take returns none.
SegmentPool segment_pool{};

void segment_pool_init() {
  for (SegmentRibbon& r : segment_pool.records) std::memset(static_cast<void*>(&r), 0, sizeof r);
  // The last record keeps the null link from the clearing, which ends the free list.
  for (size_t i = 0; i + 1 < segment_pool.records.size(); ++i)
    segment_pool.records[i].next = &segment_pool.records[i + 1];
  segment_pool.free = &segment_pool.records[0];
}

SegmentRibbon* segment_take(SegmentRibbon** list) {
  SegmentRibbon* r = segment_pool.free;
  if (!r) return nullptr;
  segment_pool.free = r->next;
  // Only the link is set: the other fields are left from the last use until segment_init_alien or
  // segment_init_part resets them.
  r->next = list ? *list : nullptr;
  if (list) *list = r;
  return r;
}

void segment_give(SegmentRibbon* record, SegmentRibbon** list) {
  if (!record) return;
  if (list) {
    // `at` points to the link itself, so the first record comes out like any other. A record must
    // be given back once only, or the free list would link to it twice.
    for (SegmentRibbon** at = list; *at; at = &(*at)->next)
      if (*at == record) {
        *at = record->next;
        break;
      }
  }
  record->next = segment_pool.free;
  segment_pool.free = record;
}

namespace {

void follow(SegmentRibbon& r, Alien* alien, const ModelPart* part, const f32* matrix, i32 history) {
  r.alien = alien;
  r.part = part;
  // The pointer is kept, not the values, so each recording sees the present matrix; it must stay
  // valid as long as frames are recorded.
  r.matrix = matrix;
  // The ring holds 32 frames.
  r.history = history < 0 ? 0 : history > SEGMENT_HISTORY_MAX ? SEGMENT_HISTORY_MAX : history;
  // The old points and frames need no clearing, since these counts keep them from being read.
  r.stored = r.segments = r.head = r.tail = 0;
}

f32 distance_sq(const f32* a, const f32* b) {
  const f32 d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// The part of the followed Alien's model of that name (none: its first).
const ModelPart* alien_part(Alien* alien, const char* name) {
  if (!name) return alien->type && alien->type->part_count > 0 ? &alien->type->parts[0] : nullptr;
  const ModelPart* part = alien_find_part(alien, name);
  if (!part) error_logf("Segment part %s not found", name);
  return part;
}

}  // namespace

void segment_init_alien(SegmentRibbon& record, Alien* alien, i32 history) {
  follow(record, alien, nullptr, alien ? alien->matrix : nullptr, history);
}

void segment_init_part(SegmentRibbon& record, const ModelPart* part, const f32* matrix, i32 history) {
  follow(record, nullptr, part, matrix, history);
}

void segment_add_point(SegmentRibbon& r, const char* part_name, i32 axis) {
  if (r.segments >= 2 || axis < 0 || axis > 2) return;
  const ModelPart* part = r.alien ? alien_part(r.alien, part_name) : r.part;
  if (!part || part->vertex_count <= 0) return;
  i32 low = 0, high = 0;
  for (i32 i = 1; i < part->vertex_count; ++i) {
    const f32 v = part->vertices[i][axis];
    if (v < part->vertices[low][axis]) low = i;
    if (v > part->vertices[high][axis]) high = i;
  }
  const f32* lo = part->vertices[low];
  const f32* hi = part->vertices[high];
  if (r.segments == 0) {
    std::copy(lo, lo + 3, r.points[0]);
    std::copy(hi, hi + 3, r.points[1]);
  } else {
    // The chain goes on from point 1 to the farther end. With point 1 at (0,0,4), lo (0,0,0) and
    // hi (3,0,4) the squares are 16 and 9, so lo is taken; a tie takes hi.
    const f32* far = distance_sq(lo, r.points[1]) > distance_sq(hi, r.points[1]) ? lo : hi;
    std::copy(far, far + 3, r.points[2]);
  }
  ++r.segments;
}

void segment_record(SegmentRibbon& r) {
  if ((!r.alien && !r.part) || !r.matrix || r.segments < 1) return;
  SegmentFrame& f = r.frames[size_t(r.head)];
  const i32 n = r.segments + 1;
  Matrix34 m;
  std::memcpy(m.m, r.matrix, sizeof m.m);
  f32 sum[3] = {0, 0, 0};
  for (i32 k = 0; k < n; ++k) {
    transform_point34(m, r.points[k], f.points[k]);
    for (int i = 0; i < 3; ++i) sum[i] += f.points[k][i];
  }
  for (int i = 0; i < 3; ++i) f.centre[i] = sum[i] / f32(n);
  // Offsets from the centre let segment_draw narrow a frame by scaling them: x values 2 and 6 give
  // centre 4 and offsets -2 and 2.
  for (i32 k = 0; k < n; ++k)
    for (int i = 0; i < 3; ++i) f.points[k][i] -= f.centre[i];
  r.head = (r.head + 1) % SEGMENT_HISTORY_MAX;
  // Head wraps at 32 whatever the history is; once `history` frames are stored, tail moves along
  // with it. With history 4, the fifth recording goes into frame 4 and moves tail to 1, leaving
  // frames 1 to 4.
  if (r.stored < r.history) ++r.stored;
  else r.tail = (r.tail + 1) % SEGMENT_HISTORY_MAX;
}
