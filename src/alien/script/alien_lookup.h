// Look-ups of the alien commands: enemy types by name, the highest
// placement ID of a type in an arena, the door between two arenas, and
// another alien of the arena chosen by name.
#pragma once

#include "shell/types.h"

struct Alien;
struct Arena;

// The index of the first of the 80 enemy-table entries with that name;
// -1 (logged "ENEMY name %s not found") when none has it.
i32 enemy_type_find(const char* name);
// The highest `id` among the living aliens of the arena whose type bears
// the name; -1 when there is none.
i32 alien_max_id(const char* type_name, Arena* arena);
// A living alien of that type index, searched in a's chain and then b's,
// that joins the two arenas (its arena one of them, its `other_arena` the
// other); none when there is no such door.
Alien* door_find(Arena* a, Arena* b, u16 type_index);
// Sets `linked` of the Alien to another alien of its arena whose type bears
// the name: mode 0 one at random, mode 1 the nearest, mode 2 the nearest
// Bones alien within 200 and at most 9 above that it can see; none when
// there is no such alien (or for another mode). Returns `linked`.
Alien* alien_pick_other(i32 mode, const char* name, Alien& alien);
