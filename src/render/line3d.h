// Camera-space segments clipped against the view frustum and drawn as
// screen lines (beams, outline edges, tracers).
#pragma once

#include "render/vertex.h"

struct SceneObject;

// Colour c <= -1024 draws through blend table -1024 - c, any other the low
// byte of c. The callers' records are not changed.
void draw_line_3d(const Vertex& a, const Vertex& b, i32 colour);
// A line shaded from colour index ca at a to cb at b; a clipped end takes
// the colour of the point where it was cut.
void draw_segment_3d(const Vertex& a, const Vertex& b, i32 ca, i32 cb);
// Draw callback of a beam: end A, and end B at the height kept in the
// object's depth, projected with the camera and drawn shaded from colour 17
// at A to 37 at B.
void draw_segment_object(SceneObject& object);
