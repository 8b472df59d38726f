// What d3dgame does besides swgame in the traverse level: the textures of
// the level's materials, the explosion and the sky, made at load and given
// back at the end, and the scene brackets around each view's 3D drawing.
// Each routine does nothing in swgame.
#pragma once

// After the level's palette is installed: every material's texture.
void traverse_textures_make();
// The textures of the overlay materials: made once an entry is in, given
// back before its materials are freed.
void overlay_textures_make();
void overlay_textures_release();
// Every texture the level made.
void traverse_textures_free();
// Opens and closes the scene of one view's 3D drawing.
void traverse_scene_begin();
void traverse_scene_end();
