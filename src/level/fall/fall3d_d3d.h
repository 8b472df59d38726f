// What d3dgame does besides swgame in the free fall: the textures of the
// level's materials, made at load and given back at the end; the intro's
// sky drawn as an 8-bit picture and written into the 16-bit view through
// the colour lookup; the ground shaded straight into the view through
// 16-bit copies of the colour tables, the target and the flat sprites
// written into it; the actors' models through the execute buffer over them
// with the missiles' flares among them, and the dying hero's skull.
// Each routine does nothing in swgame.
#pragma once

#include "render/material.h"
#include "render/shade_run_list.h"
#include "render/sprite_scaled.h"
#include "shell/types.h"

// After the fall's palette is installed.
void fall3d_textures_make();
void fall3d_textures_free();
// Around the actors: the textures take the palette's colours, the 8-bit
// picture drawn so far is written into the view (when there is one: the
// intro's sky) and the scene opens; the scene's models are drawn over the
// picture.
void fall3d_scene_begin(bool picture);
void fall3d_scene_end();
// The material that draws frame `frame` of the explosion model whose first
// material is `first`: the frame's own texture.
Material* fall3d_frame_material(Material* first, i32 frame);
// The ground sampled and shaded as the 8-bit run list does, straight into
// the 16-bit view: each pixel the colour of the table entry (or, unshaded,
// of the colour index) the 8-bit view would hold.
void fall3d_ground_draw16(const ShadeScaledParams& params);
// The view filled with colour 0 (a ground that cannot be shown).
void fall3d_ground_clear16();
// A sprite into the 16-bit view, outside the scene (the target).
void fall3d_sprite_put16(const SpriteDraw& sprite);
// A sprite into the 16-bit view at this point of the scene, over the models
// drawn before it and under those drawn after: blended through its table
// when it has one (the flares), else masked (the power-ups' PICK marker).
void fall3d_sprite_draw16(const SpriteDraw& sprite);
// The SKULL picture scaled to size x size, centred on the view, into the
// 16-bit view.
void fall3d_skull_draw16(i32 size);
