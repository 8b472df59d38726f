// The key-map, joystick and mouse screens of the options menu.
#pragma once

void keymap_screen();
void joystick_screen();
void mouse_screen();
