// Room level/fall: the free fall from space that begins the levels 1 to 5.
//
// The free-fall level (GameMode 2).
#pragma once

void fall3d_load();
// One frame; 1 when the fall is over.
int fall3d_frame();
void fall3d_shutdown();
