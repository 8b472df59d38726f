// The sample soldiers in the courtyard: the level's command file set up as a
// level load does, soldiers made as the commands make them, posed in the
// stride of their walk cycle and drawn as scene objects of an arena view,
// split at the arena's planes by their parts.
#pragma once

#include "render_demo/arena_scene.h"

namespace render_demo {

// The view of the golden image alien_00.png.
constexpr ArenaView ALIEN_GOLDEN_VIEW = {"ROOM1", {26.0f, 3.0f, 5.0f}, 95.0f, -10.0f};

struct AlienScene;

// The aliens of the scene; the arena scene's materials dress them. One
// scene at a time; it holds the alien pool and the command file.
AlienScene* alien_scene_create(const ArenaScene* arenas);
void alien_scene_destroy(AlienScene* scene);
// Draws the view with the soldiers in it.
void alien_scene_draw(AlienScene* scene, ArenaScene* arenas, const ArenaView& view);

}  // namespace render_demo
