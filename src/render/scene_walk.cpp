/*
 * Draws one arena back to front: render_scene stores the frame in the shared scene state and has
 * the objects hung on node lists, then bsp_walk goes down from the root. Each node gives its far
 * subtree, far object list, the faces for the eye's side, near list and near subtree, in that
 * order. The walk and the face drawing read scene, so it must be filled first.
 */
#include <algorithm>
#include <array>

#include "level/events/end_level.h"
#include "render/line3d.h"
#include "render/polygon.h"
#include "render/scene_walk.h"
#include "render/sort_list.h"
#include "render/triangle.h"
#include "render/vertex_stack.h"
#include "shell/run/frame_clock.h"

i32 ObjectSortFlag = 1;
i32 PartSplitFlag = 1;
SceneState scene;

namespace {

// The walk keeps its own stack instead of recursing, so that no tree can
// exhaust the program's stack; a path never visits more nodes than the tree
// has, which also stops the walk on a tree that was not checked.
struct WalkFrame {
  i32 node;
  i32 stage;  // 0 far side next, 1 the node itself next, 2 done
  bool eye_in_front;
};

std::array<WalkFrame, BSP_DEPTH_MAX + 1> walk_stack;

// Takes the list off the node and draws it.
void draw_list_of(SceneObject*& head) {
  SceneObject* list = head;
  // The hero's list is known by the address of its head, which hanging recorded, not by what it
  // holds.
  const i32 key_mode = &head == scene.HeroObjectList ? 1 : 0;
  head = nullptr;
  if (list) draw_object_list(list, key_mode);
}

// For example, code 7 gives 1, -5 gives 5 and -300 stays -300.
i32 outline_colour(i32 code) {
  if (code >= 0) return 1;
  if (code >= -255) return -code;
  return code;
}

}  // namespace

void render_scene(const f32 eye[3], std::span<BspNode> nodes, std::span<Face> faces, const Vertex* vertices,
                  i32 object_count, std::span<SceneObject> objects) {
  if (!vertices) return;
  // The eye must be stored before the objects are hung, because hang_box uses its side of the
  // plane for some boxes that straddle it.
  std::copy(eye, eye + 3, scene.eye);
  scene.nodes = nodes;
  scene.faces = faces;
  scene.vertices = vertices;
  // Every list is drawn and emptied by the walk; a frame starts with empty
  // lists even when an earlier walk was cut short.
  for (BspNode& n : nodes) n.front_objects = n.back_objects = nullptr;
  end_level_draw(nodes);
  scene.object_count = hang_scene_objects(nodes, object_count, objects);
  scene.objects = objects.data();
  bsp_walk(0);
}

void object_list_insert(SceneObject& object, SceneObject*& head) {
  if (ObjectSortFlag || !head || head->depth <= object.depth) {
    object.next = head;
    head = &object;
    return;
  }
  // The head is deeper than the object here, so the object goes somewhere after it: 5 put into 9,
  // 5, 2 lands between 9 and the older 5.
  SceneObject* p = head;
  while (p->next && p->next->depth > object.depth) p = p->next;
  object.next = p->next;
  p->next = &object;
}

void draw_object_list(SceneObject* list, i32 key_mode) {
  if (!ObjectSortFlag) {
    for (SceneObject* o = list; o;) {
      // The link is read before the callback runs, so the loop does not depend on what drawing
      // does to the object.
      SceneObject* next = o->next;
      if (o->draw) o->draw(*o);
      o = next;
    }
    return;
  }
  set_depth_key_mode(key_mode);
  sort_list_clear();
  vertex_stack_mark();
  for (SceneObject* o = list; o;) {
    SceneObject* next = o->next;
    if (o->flags & OBJECT_WHOLE) sort_list_add_object(*o);
    else if (o->draw) o->draw(*o);
    o = next;
  }
  // Whole objects were only queued above; they are drawn here, before the vertex stack returns to
  // its mark.
  sort_list_flush();
  vertex_stack_to_mark();
  sort_list_clear();
}

void draw_node_faces(i32 count, i32 first) {
  const i32 begin = std::max(first, 0);
  // The sum is taken in 64 bits so that it cannot overflow. A negative first loses its leading
  // part: first -2 with count 5 draws faces 0 to 2.
  const i32 end = std::min<i64>(i64(first) + count, i64(scene.faces.size()));
  for (i32 i = begin; i < end; ++i) {
    const Face& f = scene.faces[size_t(i)];
    if (f.flags & FACE_HIDDEN) continue;
    AltSpanGroupFlag.per_face = (f.flags & FACE_ALT_SPAN_GROUP) && AltSpanGroupFlag.enable ? 1 : 0;
    const Vertex& a = scene.vertices[f.vertex[0]];
    const Vertex& b = scene.vertices[f.vertex[1]];
    const Vertex& c = scene.vertices[f.vertex[2]];
    clip_polygon(a, b, c, f.uv[0], f.uv[1], f.uv[2], f.code);
    if ((f.flags & FACE_OUTLINE) && DrawFrameFlag) {
      const i32 colour = outline_colour(f.code);
      if (f.flags & FACE_OUTLINE_AB) draw_line_3d(a, b, colour);
      if (f.flags & FACE_OUTLINE_BC) draw_line_3d(b, c, colour);
      if (f.flags & FACE_OUTLINE_AC) draw_line_3d(a, c, colour);
    }
  }
}

void bsp_walk(i32 start) {
  const i64 node_count = i64(scene.nodes.size());
  const i64 depth_limit = std::min<i64>(node_count, BSP_DEPTH_MAX + 1);
  i64 depth = 0;
  auto push = [&](i32 node) {
    if (node >= 0 && node < node_count && depth < depth_limit) walk_stack[size_t(depth++)] = {node, 0, false};
  };
  push(start);
  while (depth > 0) {
    WalkFrame& f = walk_stack[size_t(depth - 1)];
    BspNode& n = scene.nodes[size_t(f.node)];
    if (f.stage == 0) {
      // An eye exactly in the plane counts as behind it, so the back faces are drawn and the front
      // subtree comes first.
      f.eye_in_front = node_distance(n, scene.eye) > 0.0f;
      f.stage = 1;
      push(f.eye_in_front ? n.back : n.front);
    } else if (f.stage == 1) {
      if (f.eye_in_front) {
        draw_list_of(n.back_objects);
        draw_node_faces(n.front_face_count, n.front_face_first);
        draw_list_of(n.front_objects);
      } else {
        draw_list_of(n.front_objects);
        draw_node_faces(n.back_face_count, n.back_face_first);
        draw_list_of(n.back_objects);
      }
      f.stage = 2;
      push(f.eye_in_front ? n.front : n.back);
    } else {
      --depth;
    }
  }
}
