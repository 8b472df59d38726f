// The configuration file: text lines "key = value" read into the settings
// record at start-up and written back, with only the values that differ
// from the defaults (and the data-path keys always), when the options menu
// closes.
//
// The file read is the first that opens of: the path in the environment
// variable zul_cfg; the per-user file $XDG_CONFIG_HOME/zul/ZUL.CFG (or
// $HOME/.config/zul/ZUL.CFG), which stands for the original's fixed
// machine-wide file; ZUL.CFG in the current directory. The writer writes to
// zul_cfg when it is set, else to the per-user file only when that was the
// one read, else to ZUL.CFG in the current directory.
#pragma once

#include <string>

#include "shell/files/config_record.h"
#include "shell/types.h"

enum ConfigType : u8 {
  CONFIG_INT = 0,
  CONFIG_FLOAT = 1,
  CONFIG_BOOL = 2,
  CONFIG_STRING = 3,
  CONFIG_HEX = 4,
};

// One row of the key table: a key of the file and the record field it sets.
struct ConfigKey {
  const char* name;
  ConfigType type;
  size_t offset;  // of the field in ConfigRecord
  size_t size;    // of a string field, terminator included
};

constexpr int CONFIG_KEY_COUNT = 95;
// The 95 keys in file order.
extern const ConfigKey config_keys[CONFIG_KEY_COUNT];

constexpr int CONFIG_LINE_LIMIT = 256;

// Which of the three files was read (0 none, 1 zul_cfg, 2 the per-user
// file, 3 ZUL.CFG in the current directory).
struct ConfigFileState {
  i32 source;
  std::string path;
};
extern ConfigFileState config_file;

// The per-user configuration file's path; empty when neither
// XDG_CONFIG_HOME nor HOME is set.
std::string config_user_path();

// Fills the record: the defaults, then every line of the first file that
// opens. A malformed line is skipped (and logged); an unknown key is
// ignored; a configured hduse of 0 becomes 6.
void config_read();
// Writes the file atomically: a header, then the keys in table order whose
// values differ from the defaults, and cddata, hddata and hduse always. A
// file that cannot be written is skipped silently.
void config_write();
// The 29 words of the default key block back into the record.
void config_reset_keys();
