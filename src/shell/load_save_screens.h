// The list of saved games and the save prompt.
#pragma once

void load_screen_open();
void load_screen();
// between_levels 1: the prompt of the level transition, 0: during play.
void save_prompt_open(int between_levels);
void save_prompt();
