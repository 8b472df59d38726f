// Demo playback: recordings of keyboard state and frame timing replayed
// through the keyboard update and the frame clock.
//
// The demo list "DEMODEMO_SET.TXT" (through the data paths) holds one
// recording a line: the recording's name and the name of the picture shown
// for two seconds before it, both under demo\. A recording is a save file
// without a SAVE packet (nothing is scrambled): DEMO, KEYS, RATE, GAME and,
// for a snapshot, the world as a save holds it; then one KEYS and one RATE
// packet a frame; DEND or the end of the file ends it. Any real key during
// playback ends demo mode and returns to the front end.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "shell/types.h"

constexpr const char* DEMO_LIST_NAME = "DEMODEMO_SET.TXT";
constexpr int DEMO_LINE_MAX = 80;          // characters read of a list line
constexpr u32 DEMO_PICTURE_MS = 2000;      // how long the picture shows
constexpr u32 DEMO_PICTURE_POLL_MS = 10;   // input is read this often meanwhile
constexpr size_t DEMO_KEYS_SIZE = 20;

struct DemoState {
  i32 demo_playing;    // a recording is being played back
  i32 demo_recording;  // a recording is being written
  FILE* list;          // the demo list, while demo mode runs
  i32 list_open;
  u8 keys[DEMO_KEYS_SIZE];  // the KEYS payload at the head of the recording
};

extern DemoState demo_state;

// What demo playback calls outside the shell's own state, in one record so
// that a test can watch it; the game's routines unless changed.
struct DemoServices {
  void (*new_game_start)(int level);
  void (*copy_level_files)(int level);
  void (*traverse_load)(int restored);
  void (*stats_enter)(int briefing_only);
  void (*options_enter)(int show_intro);
  void (*level_shutdown)();
  void (*present_frame)();
  void (*display_clear)();
  void (*palette_set_black)();
  void (*pump_messages)();
  void (*mouse_update)();
  u32 (*clock_ms)();
  void (*sleep_ms)(u32 ms);
};

extern DemoServices demo_services;
void demo_services_reset();

// Opens the demo list and plays its first recording.
void demo_start();
// Opens the next recording of the demo list (the list's end or a failure
// ends demo mode).
void demo_next();
// Closes the recording being played (demo_playing cleared).
void demo_close();
// Leaves demo playback for the front end.
void demo_stop();
// Opens the recording demo\<name> and reads its head; 1 on success.
int demo_open(std::string_view name);
// Shows nothing new for two seconds while input is read (a key does not end
// demo mode here); 0 when demo mode ended or moved on meanwhile.
int demo_picture_wait();
// Reads the next packet of the recording being played; 0 at the end of its
// data (quietly, as at a DEND packet) or for a packet of another kind.
int demo_read_packet(const char* id, void* payload);
// Releases the running part and the front end, and stops every sound.
void level_shutdown();

// A list line's two words: the recording ends at the first white space,
// the picture starts right after it and ends at the next.
void demo_list_split(std::string_view line, std::string& recording, std::string& picture);
