// The key-map, joystick and mouse screens of the options menu: the player
// binds the configured keys, chooses what each stick or mouse axis drives
// and which actions each button triggers. Each screen returns to the options
// menu (MenuState 11), which writes the configuration file when a setting
// changed.
#pragma once

// Key map (MenuState 5).
void keymap_screen_open();
void keymap_screen();

// Joystick (MenuState 3). Closing puts JoyOn back and sets the joystick up
// again with the new axis map.
void joystick_screen_open();
void joystick_screen();
void joystick_screen_close();

// Mouse (MenuState 4).
void mouse_screen_open();
void mouse_screen();
