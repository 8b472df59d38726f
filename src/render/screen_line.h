// Straight lines into the ScreenBuffer: plain, and through a blend table.
// End points are held to the view.
#pragma once

#include "shell/types.h"

void draw_line(i32 colour, i32 x0, i32 y0, i32 x1, i32 y1);
// Every pixel d becomes table[d] of blend table `index`; nothing is drawn
// for a table the block does not hold.
void draw_line_translucent(i32 index, i32 x0, i32 y0, i32 x1, i32 y1);
