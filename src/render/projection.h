// Projection of camera-space points to the screen: project_point turns a
// world point into a Vertex through a 3x4 transform, sets its clip flags and
// calls the current projector, one of five fixed perspective mappings (the
// main 600x360 view and four inset views).
#pragma once

#include "render/matrix.h"
#include "render/vertex.h"

// Writes sx, sy of a Vertex whose x, y, z are set.
using Projector = void (*)(Vertex& v);

extern Projector CurrentProjector;

void project_view0(Vertex& v);  // the 600x360 view
void project_view1(Vertex& v);  // the sniper view, 384x280 at (108, 80)
void project_view2(Vertex& v);  // inset of bullet 0, 140x70 at (72, 10)
void project_view3(Vertex& v);  // inset of bullet 1, 140x70 at (228, 0)
void project_view4(Vertex& v);  // inset of bullet 2, 140x70 at (384, 10)

// 1..4 select project_view1..4; any other value project_view0.
void set_projector(int view);
void project_point(const Matrix34& m, const f32 p[3], Vertex& v);
// Projects a Vertex made by clipping: z of +0 or -0 gives sx = sy = 0.
void project_vertex(Vertex& v);
// Whether a projected point lies in the view, as every point inside the
// frustum does (sy may reach 360.85, the main view's y = z). Geometry that is
// not a number passes every clip test but fails this one.
bool projected_in_view(const Vertex& v);
