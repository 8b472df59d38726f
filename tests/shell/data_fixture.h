// A data directory in a temporary folder (mode 1: every file from cddata),
// with a small memory pool for the loaders.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include "mkdata/writers.h"
#include "shell/files/config_record.h"
#include "shell/files/font_table.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/shell_state.h"
#include "support/temp_dir.h"

class DataFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    shell_state_clear();
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
    shell.pool_size_kb = 512;
    pool_init();
    config = config_defaults;
    config.hduse = 1;
    std::snprintf(config.cddata, sizeof config.cddata, "%s", data_.path().c_str());
    font_table = FontTableState{};
  }
  void TearDown() override {
    font_table = FontTableState{};
    pool_free();
    mem_heap_forget();
    config = config_defaults;
  }
  // Writes a length-prefixed file of the payload under the data directory.
  void write_prefixed(const std::string& name, std::span<const u8> payload) {
    ASSERT_TRUE(data_.write(name, mkdata::length_prefixed(payload)));
  }
  TempDir data_;
};
