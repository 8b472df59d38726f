// The traverse level (GameMode 3).
#pragma once

void traverse_load(int restored);
void traverse_frame();
void traverse_free();
