// The level HUD: the status panel over the view, its pictures from the
// level's sprite bank.
#pragma once

// Fetches the HUD's pictures from the current bank; frees them.
void hud_load();
void hud_free();
// Draws the HUD into the view (once per drawn frame).
void hud_draw();
