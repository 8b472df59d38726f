// The primitive emitters of d3dgame: the game's projected vertices and
// material codes become transformed-and-lit vertices, triangle and line
// instructions, and the few render states that change between them, in the
// current execute batch.
//
// Material codes: 0 and above a Material of the current material table
// (materials.current_table; textured with its texture; without one, palette entry 1); -990..-1010 the
// backdrop band (the backdrop's texture at screen-fixed texture positions;
// without it, palette entry (-code) & 0xFF); -1024..-1027 translucent tint
// 0..3; -1028 nothing; below -1028 translucent tint -1029 - code (of the four
// tints, taken modulo 4); any other negative code palette entry (-code) & 0xFF.
#pragma once

#include "render/vertex.h"
#include "shell/types.h"

struct Texture;

// The texture (when `texture` is given), vertex colour and render states of
// a material code; writes only the states that differ from the last ones.
// Gives the state word.
u32 texture_state(i32 code, Texture** texture, u32* colour, int gouraud);

// Every emitter draws nothing for code -1028 and nothing without a locked
// current batch.
void emit_triangle(const Vertex& a, const Vertex& b, const Vertex& c, const TexCoord& uva, const TexCoord& uvb,
                   const TexCoord& uvc, i32 code);
// n vertices (3..the batch's room) drawn as a fan.
void emit_polygon(const Vertex* vertices, const TexCoord* uvs, i32 code, int n);
// Vertices with a colour each (0xAARRGGBB), untextured.
void emit_clipped_triangle(const Vertex& a, const Vertex& b, const Vertex& c, i32 code, u32 colour_a, u32 colour_b,
                           u32 colour_c);
void emit_clipped_polygon(const Vertex* vertices, const u32* colours, i32 code, int n);
// A line; different codes shade it from one end's colour to the other's.
void emit_line(const Vertex& a, const Vertex& b, i32 code_a, i32 code_b);

// The tint entry of a tint code as a colour 0xAARRGGBB (the level as alpha),
// with the brightness setting, as every other colour of the scene has it.
u32 tint_colour(i32 code);
