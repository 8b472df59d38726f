// What every test of a whole game part (traverse, free fall, stream) stands
// on: the sound layer with its window, the game's memory and pool, the view
// and its colour tables, and a temporary data directory that serves as both
// the CD and the hard disk.
#pragma once

#include <cstdio>

#include "platform/sound_layer_fixture.h"
#include "render/colour_tree.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "render/span_fill.h"
#include "shell/config_record.h"
#include "shell/font_table.h"
#include "shell/frame_clock.h"
#include "shell/mem_heap.h"
#include "shell/mem_pool.h"
#include "shell/shell_state.h"

class LevelPlayTest : public SoundLayerTest {
 protected:
  void level_play_setup(i32 pool_kb) {
    SoundLayerTest::SetUp();
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
    shell.pool_size_kb = pool_kb;
    pool_init();
    screen_buffer_init();
    clear_screen();
    colour_tree_init();
    SelectSpanFillers(0);
    config.hduse = 1;
    std::snprintf(config.cddata, sizeof config.cddata, "%s", dir_.path().c_str());
    std::snprintf(config.hddata, sizeof config.hddata, "%s", dir_.path().c_str());
  }
  // After the part itself was freed.
  void level_play_teardown() {
    palette_services_reset();
    font_table = FontTableState{};
    colour_tree_forget();
    screen_buffer_release();
    pool_free();
    mem_heap_forget();
    frame_clock_state_reset();
    SoundLayerTest::TearDown();
  }
};
