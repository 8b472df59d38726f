#include "d3d/emit.h"

#include <algorithm>
#include <cmath>

#include "d3d/back_surface.h"
#include "d3d/d3d_device.h"
#include "d3d/exec_batch.h"
#include "d3d/texture.h"
#include "render/backdrop.h"
#include "render/material.h"
#include "render/polygon.h"

namespace {

// Instruction bytes a primitive may need besides its elements: the vertex
// processing record, one state instruction of at most five states, and the
// padding and header of a triangle or line instruction.
constexpr u32 kPrimitiveOverhead = 4 + sizeof(D3DPROCESSVERTICES) + 4 + 5 * sizeof(D3DSTATE) + 8;

bool backdrop_band(i32 code) { return code >= CODE_REFLECTION_FIRST && code <= CODE_REFLECTION_LAST; }

// The picture row a backdrop band shows at the view's top row: 8 k + 360
// less the look shift, k = code + 1000.
i32 band_row(i32 code) { return 8 * code + 8360 - backdrop.pitch_offset; }

bool tint_code(i32 code) { return (code <= CODE_TINT_BASE && code >= CODE_TINT_FIRST) || code <= CODE_TINT_MORE; }

// The tint number of a tint code: -1024..-1027 give 0..3, -1029 and below
// 0, 1, 2, ... (what the number finds: tint_entry).
int tint_number(i32 code) { return code >= CODE_TINT_FIRST ? CODE_TINT_BASE - code : CODE_TINT_MORE - code; }

int palette_entry(i32 code) { return code >= 0 ? 1 : (-code) & 0xFF; }

// The colour of an untextured code: a tint (halved under stippling) with its
// level as alpha, or a palette entry.
u32 flat_colour(i32 code) {
  if (tint_code(code)) {
    const u8* t = tint_entry(tint_number(code));
    const int shift = (direct3d.D3DOptions & D3DOPT_STIPPLE) ? 1 : 0;
    return (u32(t[3]) << 24) | rgb_bright(u8(t[2] >> shift), u8(t[1] >> shift), u8(t[0] >> shift));
  }
  const u8* e = RgbxPalette[palette_entry(code)];
  return rgb_bright(e[2], e[1], e[0]);
}

// The texture a code draws with, made ready for this frame; none when it has
// none or it cannot be made.
Texture* texture_of(i32 code) {
  Texture* t = nullptr;
  if (code >= 0) {
    const MaterialState& m = materials;
    if (m.current_table && code < m.current_count && m.current_table[code]) t = m.current_table[code]->texture;
  } else if (backdrop_band(code)) {
    t = d3d_textures.backdrop_material.texture;
  }
  if (!t) return nullptr;
  if (!t->surface) return texture_create(t) ? t : nullptr;
  texture_touch(t);
  return t;
}

// Writes the render states that changed into one state instruction.
struct StateWriter {
  ExecBatch* batch;
  u8* open = nullptr;
  void add(DWORD state, DWORD value) {
    if (!batch) return;
    if (!open) {
      batch->open_triangle = nullptr;
      open = exec_instruction(*batch, D3DOP_STATERENDER, sizeof(D3DSTATE), 0);
    }
    exec_put(batch->instruction_write, D3DSTATE{state, value});
    exec_count_add(open);
  }
};

ExecBatch* locked_batch() {
  ExecBatch* b = exec_state.current;
  return (b && b->locked) ? b : nullptr;
}

// Makes room for k vertices and `elements` instruction bytes, flushing and
// locking again when the batch is full, and opens the vertex processing
// record of a fresh batch. The batch to write into, or none.
ExecBatch* open_room(u32 k, u32 elements) {
  ExecBatch* b = locked_batch();
  if (!b) return nullptr;
  const u32 need = kPrimitiveOverhead + elements;
  if (b->vertex_count + k >= b->capacity || exec_instruction_room(*b) < need) {
    ExecBatch& batch = *b;
    exec_flush(batch);
    exec_lock(batch);
    b = locked_batch();
    if (!b || k >= b->capacity || exec_instruction_room(*b) < need) return nullptr;
  }
  if (b->vertex_count == 0) {
    exec_instruction(*b, D3DOP_PROCESSVERTICES, sizeof(D3DPROCESSVERTICES), 1);
    b->open_process = b->instruction_write;
    exec_put(b->instruction_write, D3DPROCESSVERTICES{D3DPROCESSVERTICES_COPY, 0, 0, 0, 0});
  }
  return b;
}

void put_vertex(ExecBatch& b, const D3DTLVERTEX& v) { exec_put(b.vertex_write, v); }

// The vertex count and the processing record's count grow by k.
void vertices_added(ExecBatch& b, u32 k) {
  b.vertex_count += k;
  D3DPROCESSVERTICES pv;
  std::memcpy(&pv, b.open_process, sizeof pv);
  pv.dwCount += k;
  std::memcpy(b.open_process, &pv, sizeof pv);
}

// An instruction header whose elements start on an 8-byte boundary.
u8* aligned_instruction(ExecBatch& b, u8 opcode, u8 size, u16 count) {
  if ((b.instruction_write - b.vertex_start) % 8 == 0) exec_instruction(b, D3DOP_TRIANGLE, sizeof(D3DTRIANGLE), 0);
  return exec_instruction(b, opcode, size, count);
}

void add_triangle(ExecBatch& b, u32 v1, u32 v2, u32 v3, u16 flags) {
  if (!b.open_triangle) b.open_triangle = aligned_instruction(b, D3DOP_TRIANGLE, sizeof(D3DTRIANGLE), 0);
  exec_put(b.instruction_write, D3DTRIANGLE{u16(v1), u16(v2), u16(v3), flags});
  exec_count_add(b.open_triangle);
}

// A corner inside the view projects onto it give or take the rounding; it
// is held inside (the device's viewport is the whole surface), or a long
// edge along the view's side would fill a row or column beside it.
D3DTLVERTEX screen_vertex(const Vertex& v, u32 colour) {
  D3DTLVERTEX out{};
  out.sx = f32(back_surface.view_origin[0]) + std::clamp(v.sx, 0.0f, f32(VIEW16_W));
  out.sy = f32(back_surface.view_origin[1]) + std::clamp(v.sy, 0.0f, f32(VIEW16_H));
  out.sz = v.z;
  out.rhw = 1.0f;
  out.color = colour;
  out.specular = 0;
  return out;
}

// A vertex of a primitive with a material code and texture positions.
D3DTLVERTEX material_vertex(const Vertex& v, const TexCoord& uv, i32 code, const Texture* t, u32 colour) {
  D3DTLVERTEX out = screen_vertex(v, colour);
  if (!t) return out;
  if (backdrop_band(code)) {
    // The band mirrors the picture as the 8-bit reflection does: screen row
    // y shows picture row band_row(code) - y, one row up for every row down.
    // Sampled at the pixel's centre, y + 0.5 finds the middle of that row.
    out.tu = (f32(backdrop.start_column) + v.sx) * t->inv_width;
    out.tv = (f32(band_row(code) + 1) - v.sy) * t->inv_height;
  } else {
    out.rhw = 1.0f / v.z;
    out.tu = uv.u * t->inv_width;
    out.tv = uv.v * t->inv_height;
  }
  return out;
}

// The part of a screen polygon on one side of the row line y = at: below it
// (y >= at) or above it; the new corners on the line. The number of corners.
int cut_at_row(const Vertex* in, int n, f32 at, bool below, Vertex* out) {
  int k = 0;
  for (int i = 0; i < n; ++i) {
    const Vertex& p = in[i];
    const Vertex& q = in[(i + 1) % n];
    const bool p_in = below ? p.sy >= at : p.sy < at, q_in = below ? q.sy >= at : q.sy < at;
    if (p_in) out[k++] = p;
    if (p_in != q_in) {
      const f32 t = (at - p.sy) / (q.sy - p.sy);
      Vertex v = p;
      v.sx = p.sx + t * (q.sx - p.sx);
      v.sy = at;
      v.z = p.z + t * (q.z - p.z);
      out[k++] = v;
    }
  }
  return k;
}

void emit_fan(const Vertex* const* vs, const TexCoord* const* uvs, const u32* colours, i32 code, int n);

// A backdrop band reaches past the picture's rows where it shows rows above
// or below it: there, as in the 8-bit reflection, it is the picture's fill
// colour (above the picture for the rows under it, below it for the rows
// over it) rather than the picture wrapped round. True when the band was
// drawn in its parts.
bool band_in_parts(const Vertex* const* vs, const TexCoord* const* uvs, int n, i32 code) {
  const Texture* t = d3d_textures.backdrop_material.texture;
  if (!uvs || !t || backdrop.H < 2 || n > 32) return false;
  // Screen rows top..bottom - 1 show picture rows H - 2 .. 0.
  const f32 top = f32(band_row(code) - backdrop.H + 2), bottom = f32(band_row(code) + 1);
  f32 low = vs[0]->sy, high = vs[0]->sy;
  for (int i = 1; i < n; ++i) low = std::min(low, vs[i]->sy), high = std::max(high, vs[i]->sy);
  if (low >= top && high <= bottom) return false;
  Vertex polygon[32], over[40], inside[48], rest[40], under[40];
  for (int i = 0; i < n; ++i) polygon[i] = *vs[i];
  const int n_over = cut_at_row(polygon, n, top, false, over);
  const int n_rest = cut_at_row(polygon, n, top, true, rest);
  const int n_under = cut_at_row(rest, n_rest, bottom, true, under);
  const int n_inside = cut_at_row(rest, n_rest, bottom, false, inside);
  auto fill = [code](const Vertex* part, int k, u32 word) {
    if (k < 3) return;
    const u8* e = RgbxPalette[word & 0xFF];
    const u32 colour = rgb_bright(e[2], e[1], e[0]);
    const Vertex* corners[48];
    u32 colours[48];
    for (int i = 0; i < k; ++i) corners[i] = &part[i], colours[i] = colour;
    emit_fan(corners, nullptr, colours, code, k);
  };
  fill(over, n_over, backdrop.fill_below);
  fill(under, n_under, backdrop.fill_above);
  if (n_inside >= 3) {
    // The band's texture positions come from the screen: any pair serves.
    const Vertex* corners[48];
    const TexCoord* positions[48];
    for (int i = 0; i < n_inside; ++i) corners[i] = &inside[i], positions[i] = uvs[0];
    emit_fan(corners, positions, nullptr, code, n_inside);
  }
  return true;
}

void emit_fan(const Vertex* const* vs, const TexCoord* const* uvs, const u32* colours, i32 code, int n) {
  if (code == CODE_SHIMMER || n < 3) return;
  if (backdrop_band(code) && band_in_parts(vs, uvs, n, code)) return;
  ExecBatch* b = open_room(u32(n), sizeof(D3DTRIANGLE) * u32(n - 2));
  if (!b) return;
  const u32 c = b->vertex_count;
  Texture* t = nullptr;
  u32 colour = 0;
  texture_state(code, uvs ? &t : nullptr, &colour, 0);
  for (int i = 0; i < n; ++i) {
    const u32 vc = colours ? colours[i] : colour;
    put_vertex(*b, uvs ? material_vertex(*vs[i], *uvs[i], code, t, vc) : screen_vertex(*vs[i], vc));
  }
  add_triangle(*b, c, c + 1, c + 2, D3DTRIFLAG_START);
  for (int i = 3; i < n; ++i) add_triangle(*b, c, c + u32(i) - 1, c + u32(i), D3DTRIFLAG_EVEN);
  vertices_added(*b, u32(n));
}

}  // namespace

u32 tint_colour(i32 code) {
  const u8* t = tint_entry(tint_number(code));
  return (u32(t[3]) << 24) | rgb_bright(t[2], t[1], t[0]);
}

u32 texture_state(i32 code, Texture** texture_out, u32* colour_out, int gouraud) {
  Texture* t = texture_out ? texture_of(code) : nullptr;
  if (texture_out) *texture_out = t;
  StateWriter w{locked_batch()};
  u32 word;
  u32 colour;
  if (t) {
    colour = 0xFFFFFFFFu;
    word = backdrop_band(code) ? (TSW_TEXTURED | TSW_BACKDROP) : TSW_TEXTURED;
    if (t->handle != exec_state.texture_handle) {
      w.add(D3DRENDERSTATE_TEXTUREHANDLE, t->handle);
      exec_state.texture_handle = t->handle;
    }
    if (t->flags & 1)
      word |= (direct3d.D3DOptions & D3DOPT_TEXTURE_ALPHA) ? (direct3d.BlendShadeMode | TSW_TRANSLUCENT | TSW_MODULATE_ALPHA)
                                                          : TSW_TRANSLUCENT;
  } else {
    colour = flat_colour(code);
    word = tint_code(code) ? (direct3d.BlendShadeMode | TSW_TRANSLUCENT) : 0;
    if (!texture_out && (direct3d.D3DOptions & direct3d.D3DAvailable & D3DOPT_SMOOTH_STREAM)) word |= TSW_GOURAUD;
  }
  if (gouraud) word |= TSW_GOURAUD;
  if (colour_out) *colour_out = colour;
  const u32 before = exec_state.texture_word;
  if (word == before || !w.batch) return word;
  const u32 changed = word ^ before;
  if (changed & TSW_MODULATE_ALPHA)
    w.add(D3DRENDERSTATE_TEXTUREMAPBLEND, (word & TSW_MODULATE_ALPHA) ? D3DTBLEND_MODULATEALPHA : D3DTBLEND_MODULATE);
  if ((changed & TSW_TEXTURED) && !(word & TSW_TEXTURED)) {
    w.add(D3DRENDERSTATE_TEXTUREHANDLE, 0);
    exec_state.texture_handle = 0;
  }
  if (changed & TSW_GOURAUD) w.add(D3DRENDERSTATE_SHADEMODE, (word & TSW_GOURAUD) ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
  if (changed & TSW_TRANSLUCENT) {
    const DWORD on = (word & TSW_TRANSLUCENT) ? 1 : 0;
    if (direct3d.D3DOptions & D3DOPT_STIPPLE) {
      w.add(D3DRENDERSTATE_STIPPLEDALPHA, on);
      w.add(D3DRENDERSTATE_STIPPLEENABLE, on);
    } else {
      w.add(D3DRENDERSTATE_BLENDENABLE, on);
    }
  }
  exec_state.texture_word = word;
  return word;
}

void emit_triangle(const Vertex& a, const Vertex& b, const Vertex& c, const TexCoord& uva, const TexCoord& uvb,
                   const TexCoord& uvc, i32 code) {
  const Vertex* vs[3] = {&a, &b, &c};
  const TexCoord* uvs[3] = {&uva, &uvb, &uvc};
  emit_fan(vs, uvs, nullptr, code, 3);
}

void emit_polygon(const Vertex* vertices, const TexCoord* uvs, i32 code, int n) {
  if (!vertices || !uvs || n < 3 || n > 64) return;
  const Vertex* vs[64];
  const TexCoord* ts[64];
  for (int i = 0; i < n; ++i) {
    vs[i] = &vertices[i];
    ts[i] = &uvs[i];
  }
  emit_fan(vs, ts, nullptr, code, n);
}

void emit_clipped_triangle(const Vertex& a, const Vertex& b, const Vertex& c, i32 code, u32 colour_a, u32 colour_b,
                           u32 colour_c) {
  const Vertex* vs[3] = {&a, &b, &c};
  const u32 colours[3] = {colour_a, colour_b, colour_c};
  emit_fan(vs, nullptr, colours, code, 3);
}

void emit_clipped_polygon(const Vertex* vertices, const u32* colours, i32 code, int n) {
  if (!vertices || !colours || n < 3 || n > 64) return;
  const Vertex* vs[64];
  for (int i = 0; i < n; ++i) vs[i] = &vertices[i];
  emit_fan(vs, nullptr, colours, code, n);
}

void emit_line(const Vertex& a, const Vertex& b, i32 code_a, i32 code_b) {
  if (code_a == CODE_SHIMMER) return;
  ExecBatch* batch = open_room(2, sizeof(D3DLINE));
  if (!batch) return;
  const u32 c = batch->vertex_count;
  const bool shaded = code_a != code_b;
  u32 colour_a = 0;
  texture_state(code_a, nullptr, &colour_a, shaded ? 1 : 0);
  const u32 colour_b = shaded ? flat_colour(code_b) : colour_a;
  put_vertex(*batch, screen_vertex(a, colour_a));
  put_vertex(*batch, screen_vertex(b, colour_b));
  batch->open_triangle = nullptr;
  aligned_instruction(*batch, D3DOP_LINE, sizeof(D3DLINE), 1);
  exec_put(batch->instruction_write, D3DLINE{u16(c), u16(c + 1)});
  vertices_added(*batch, 2);
}
