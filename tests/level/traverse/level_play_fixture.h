// What every test of a whole game part (traverse, free fall, stream) stands
// on: the sound layer with its window, the game's memory and pool, the view
// and its colour tables, and a temporary data directory that serves as both
// the CD and the hard disk.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "mkdata/sample_data.h"
#include "mkdata/writers.h"
#include "platform/sound_layer_fixture.h"
#include "render/colour_tree.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "render/span_fill.h"
#include "shell/files/config_record.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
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
  // The language resource file with the system colours, fonts of plain
  // blocks, the click and the given texts (key, text), loaded as the game
  // loads it.
  void language_load(const std::vector<std::pair<std::string, std::string>>& texts) {
    font_table = FontTableState{};
    mkdata::PropFont font{};
    for (int c = 33; c < 127; ++c) font[size_t(c)] = mkdata::PropGlyph{4, 1, 3, mkdata::Bytes(6 * 3, 5)};
    std::vector<mkdata::NamedItem> language = {
        {"SYS_PAL", mkdata::Bytes(768, 40)},
        {"F8", mkdata::f8_resource(mkdata::F8Font{})},
        {"FONTSML", mkdata::prop_font_resource(font)},
        {"FONTBIG", mkdata::prop_font_resource(font)},
        {"SND_PUSH", mkdata::wave_image({}, mkdata::pcm16_bytes(std::vector<i16>(256, 2000)))},
    };
    for (const auto& [key, text] : texts) language.push_back({key, mkdata::text_resource(text)});
    ASSERT_TRUE(dir_.write("MISC/ZULFONT.FTI", mkdata::length_prefixed(mkdata::font_table_payload(language))));
    font_table_load("MISC\\ZULFONT.FTI");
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
