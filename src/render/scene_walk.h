// The scene walk: an arena's static geometry is a binary space partition, a
// tree of BspNode records whose planes split space, with the arena's Face
// records stored at the nodes. render_scene hangs the frame's movable things
// (SceneObject records) on the object lists of the tree's nodes and walks
// the tree from the root, always visiting the subtree on the far side of a
// node's plane first, so that faces and objects come out back to front
// without a depth buffer.
#pragma once

#include <span>

#include "render/vertex.h"

struct Model;

// Face flag bits.
enum : u32 {
  FACE_ALT_SPAN_GROUP = 1u << 0,  // use the two-point span group (when enabled)
  FACE_HIDDEN_AGAIN = 1u << 1,    // hidden and not solid after a full group apply
  FACE_HIDDEN = 1u << 4,          // not drawn
  FACE_NOT_SOLID = 1u << 5,       // sweeps and rays pass through
  FACE_OUTLINE_AB = 1u << 20,
  FACE_OUTLINE_BC = 1u << 21,
  FACE_OUTLINE_AC = 1u << 22,
  FACE_OUTLINE = 1u << 23,  // draw the marked edges
};
constexpr int FACE_GROUP_SHIFT = 24;  // bits 24-31: the face group, 0 = none

// One triangle of an arena or a model.
struct Face {
  u16 vertex[3];  // a, b, c: indices into the vertex array
  i16 code;       // material code (see render/polygon.h)
  TexCoord uv[3];
  u32 flags;
};

inline u32 face_group(const Face& f) { return f.flags >> FACE_GROUP_SHIFT; }

struct SceneObject;

// One node of the tree; node 0 is the root. A point p lies at distance
// a*px + b*py + c*pz + d from the plane, the positive side being the front.
struct BspNode {
  f32 a, b, c, d;
  i16 back;   // child on the negative side; negative = none
  i16 front;  // child on the positive side; negative = none
  u16 front_face_count;  // faces drawn when the eye is on the positive side
  i16 front_face_first;
  u16 back_face_count;  // faces drawn when the eye is on the negative side or in the plane
  i16 back_face_first;
  u32 data_offset[2];  // into the geometry block's trailing data; not used by drawing
  // Objects hung on either side of this leaf position, rebuilt every frame.
  SceneObject* front_objects;
  SceneObject* back_objects;
};

inline f32 node_distance(const BspNode& n, const f32 p[3]) { return n.a * p[0] + n.b * p[1] + n.c * p[2] + n.d; }

// SceneObject flag bits.
enum : u32 {
  OBJECT_WHOLE = 1u << 0,          // one entry of the sort list (while objects are sorted)
  OBJECT_SEGMENT = 1u << 1,        // a segment from A to B
  OBJECT_SEGMENT_SPLIT = 1u << 2,  // a segment that may be split at planes
  OBJECT_HERO_LIST = 1u << 3,      // joins the hero's list when there is one
};

// A movable thing of one frame: a box from A to B, or a segment from A to B,
// drawn by its callback when the walk reaches it.
struct SceneObject {
  SceneObject* next;
  void (*draw)(SceneObject& object);
  f32 depth;  // ordering key within a list (larger first)
  u32 flags;
  f32 A[3];   // box minimum or first end, world space
  f32 B[3];   // box maximum or second end
  void* model;  // owner record of a model object (the Alien of alien_draw_model)
  u32 part_mask;  // bit i: model part i belongs to this object
  // The parts and their posed bounds, read when the object is split by parts.
  const Model* shape;
};

// Objects of one arena after splitting.
constexpr int SCENE_OBJECTS_MAX = 191;
// Children are 16-bit indices, so no path from the root is longer than this.
constexpr int BSP_DEPTH_MAX = 32768;

// Drawing switches (both on from the main loop's start). Objects enter the
// depth sort whole; part-masked models are split at planes.
extern i32 ObjectSortFlag;
extern i32 PartSplitFlag;

// The scene being drawn.
struct SceneState {
  f32 eye[3];
  std::span<BspNode> nodes;
  std::span<Face> faces;
  const Vertex* vertices;  // the arena's projected vertices
  SceneObject* objects;
  i32 object_count;
  // The list head that received the hero's object this frame, or null.
  SceneObject** HeroObjectList;
};

extern SceneState scene;

// Draws one arena: `vertices` are the projected arena vertices (nothing is
// drawn without them), `objects` holds `object_count` objects and room for
// the copies that splitting makes (up to SCENE_OBJECTS_MAX in all).
void render_scene(const f32 eye[3], std::span<BspNode> nodes, std::span<Face> faces, const Vertex* vertices,
                  i32 object_count, std::span<SceneObject> objects);
// Hangs every object on the tree; returns the count after splitting.
i32 hang_scene_objects(std::span<BspNode> nodes, i32 count, std::span<SceneObject> objects);
// Sorted objects are pushed at the front; otherwise the list keeps
// decreasing depth, the newest first among equal depths.
void object_list_insert(SceneObject& object, SceneObject*& head);
// Draws a list; key mode 1 is used for the hero's list, 0 for the others.
void draw_object_list(SceneObject* list, i32 key_mode);
// Draws `count` faces from `first` of the scene's Face array.
void draw_node_faces(i32 count, i32 first);
// Walks the tree from `node`, far side first.
void bsp_walk(i32 node);
// The point where the segment a-b crosses the plane of `node`.
void segment_plane_intersect(const BspNode& node, const f32 a[3], const f32 b[3], f32 out[3]);
