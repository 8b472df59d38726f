// The list of saved games (MenuState 1) and the save prompt (MenuState 8).
//
// The load list shows the saves of SAVES\*.SAV by name, sorted, thirteen
// rows at a time, with a preview of the selected one: its own thumbnail
// when it was saved during play, else the loading picture of its level.
// Choosing one shuts down the running part and loads it.
//
// The save prompt asks first, between levels, whether to save at all, then
// takes a name of up to 8 letters, digits and underscores and writes
// SAVES\<name>.SAV.
#pragma once

#include <string>
#include <vector>

#include "shell/saves/save_game.h"
#include "shell/types.h"

constexpr int LOAD_NAME_SIZE = 8;
constexpr int LOAD_ROWS = 13;
constexpr int LOAD_PICTURES = 6;

struct LoadName {
  char name[LOAD_NAME_SIZE + 1];  // as listed: the file name up to a blank or a dot, at most 8 characters
  std::string file;               // the whole file name, which the load opens
};

struct LoadPicture {
  i32 width, height;
  u8* pixels;  // MemAlloc'd; null when not read
};

struct LoadList {
  std::vector<LoadName> names;  // sorted
  i32 selected;                 // kept between visits
  i32 first_visible;
  LoadPicture pictures[LOAD_PICTURES];  // the loading pictures of level indices 0..5
  u8* lut;  // seven palettes: 0 the one at open, 1..6 those of the pictures
  // The preview of the selected save.
  i32 previewed;  // index last previewed, -1 after open
  i32 valid;
  i32 bad;
  u8 thumbnail[THUMB_SIZE];
  i32 level, health, play_word4, mode;
  i32 pointer_used;
  // Repeat of the page keys.
  u32 page_deadline;
  i32 page_last_id;
};

struct SavePrompt {
  i32 between_levels;  // opened between levels (and the save is a level start)
  i32 asking;          // the yes / no question is shown
  i32 answer;          // 0 yes, 1 no
  i32 faded_in;
  char name[LOAD_NAME_SIZE + 1];
  i32 cursor;  // 0..8
  u8 return_menu;
  u8 thumbnail[THUMB_SIZE];
};

extern LoadList load_list;
extern SavePrompt save_prompt_state;

void load_screen_open();
// One frame of the load list.
void load_screen();
// Leaves the list; resume 1 goes back to what was running (the front end
// in GameMode 0), 0 leaves that to the load that follows.
void load_screen_close(int resume);
// Order of the list: ASCII letters compared without case, byte by byte,
// the shorter name first on a tie. Negative, 0 or positive.
int load_name_compare(const char* a, const char* b);
// 1 when a page key (id 1 up, 2 down) acts this frame: at once, then every
// 7 ticks while it is held.
int page_key_repeat(int id, u32 down);

// between_levels 1: the prompt of the level transition, 0: during play
// (refused while saving is not possible).
void save_prompt_open(int between_levels);
// One frame of the save prompt.
void save_prompt();
void save_prompt_close();
// Answer i of the question in the big font, grown while it is chosen.
void save_prompt_item_draw(int i, const char* key);
// Writes SAVES\<name>.SAV; the result of save_game.
int save_prompt_write(const char* name);
