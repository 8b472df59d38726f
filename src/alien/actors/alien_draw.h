// Drawing of aliens: their models and sprites as scene objects.
#pragma once

#include "render/scene_walk.h"

struct Alien;

// Draw callback of an alien's model: the object's model is the Alien, its
// part mask the parts it holds (0 = all). The scene walk recognises it to
// split part-masked models at planes. The explosion is drawn at its frame
// of its material; other models through their own material table, sorted
// on their own or through the shared sort list.
void alien_draw_model(SceneObject& object);
// Draw callback of a sprite alien (a created box type): its material's
// frame, scaled by its box size and distance, at its position.
void alien_draw_sprite(SceneObject& object);
// Fills a scene object for a posed Alien: its callback (the sprite one for
// an Alien without a type index), its box, the parts it holds, its depth
// key and the shape the scene walk splits it by.
void alien_scene_object(Alien& alien, u32 part_mask, SceneObject& object);
