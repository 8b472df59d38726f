// Segment ribbons: the motion trail of a short chain of points on a moving
// model. Every frame the positions of up to three points (two segments) are
// recorded into a ring of 32 frames, and the ribbon is drawn as a strip of
// quads between successive frames, textured and tapering toward its old
// end, or as translucent flat quads that fade toward it. Ribbons come from
// a fixed pool of 64.
#pragma once

#include <array>

#include "render/matrix.h"
#include "render/model.h"

struct Alien;

constexpr int SEGMENT_POOL_SIZE = 64;
constexpr int SEGMENT_HISTORY_MAX = 32;
constexpr int SEGMENT_POINTS_MAX = 3;

// One recorded frame: the points relative to their centre.
struct SegmentFrame {
  f32 points[SEGMENT_POINTS_MAX][3];
  f32 centre[3];
};

struct SegmentRibbon {
  SegmentRibbon* next;  // free list, or the owner's list of ribbons
  Alien* alien;         // followed, or none
  const ModelPart* part;  // followed when no Alien is
  const f32* matrix;    // 3 x 4 (Matrix34 layout) placing the points in the world
  i32 stored;           // frames recorded, up to the history length
  i32 history;          // at most 32
  i32 segments;         // 0, 1 or 2: the points are segments + 1
  i32 head;             // next frame to write
  i32 tail;             // oldest frame
  // Vertices of the part, copied: a ribbon outlives the thrown object whose
  // model it was taken from (and that model's own copy of its type).
  f32 points[SEGMENT_POINTS_MAX][3];
  std::array<SegmentFrame, SEGMENT_HISTORY_MAX> frames;
};

struct SegmentPool {
  std::array<SegmentRibbon, SEGMENT_POOL_SIZE> records;
  SegmentRibbon* free;
};

extern SegmentPool segment_pool;

// Clears the 64 records and links them into the free list in pool order.
void segment_pool_init();
// The first free record, linked to the front of `list` (or with an empty
// link); none when the pool is empty.
SegmentRibbon* segment_take(SegmentRibbon** list);
// Unlinks the record from `list` (when it is there) and puts it at the
// front of the free list.
void segment_give(SegmentRibbon* record, SegmentRibbon** list);
// Follow the Alien under its own matrix.
void segment_init_alien(SegmentRibbon& record, Alien* alien, i32 history);
// Follow the part under the given matrix.
void segment_init_part(SegmentRibbon& record, const ModelPart* part, const f32* matrix, i32 history);
// Adds a segment (while there are fewer than 2): the part's vertices with
// the smallest and the largest coordinate along `axis` (0 x, 1 y, 2 z). The
// first call takes both as points 0 and 1, the second the one of them
// farther from point 1 as point 2. With an Alien followed the part is found
// by name in its model (none: its first part); an unknown name is logged.
void segment_add_point(SegmentRibbon& record, const char* part_name, i32 axis);
// Records the points' present world positions as the newest frame.
void segment_record(SegmentRibbon& record);
// The textured, tapering ribbon (the "WMIBTEX" material).
void segment_draw(const SegmentRibbon& record);
// The translucent flat ribbon.
void segment_draw_flat(const SegmentRibbon& record);
