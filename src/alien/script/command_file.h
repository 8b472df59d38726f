// The level's command file (.CMI): all the byte code that drives the level's
// aliens, with four name tables that say which code belongs to which alien,
// which alien types the level uses and which names and script belong to
// each arena.
//
// The image kept in memory is the file's payload: the 16-byte base name,
// then the four tables back to back (from image offset 16), then code and
// records anywhere after them. Every offset in the file counts from the
// image start; 0 means none. A table is a u32 count and that many entries of
// a u8 length, the key (length bytes, its terminating zero included) and a
// u32 offset. Keys compare as whole zero-terminated strings, case-sensitive;
// the first match wins.
//
// The image is checked once when it is taken: every table and entry must
// lie inside it, every key must end within its length, every offset must
// point inside the image, and every table-4 record must fit. Anything else
// stops the program with "Error in data in <file>".
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/types.h"

constexpr u32 CMI_TABLES_OFFSET = 16;  // table 1 follows the base name
constexpr int CMI_TABLE_COUNT = 4;
constexpr int CMI_RECORD_NAME_SIZE = 12;  // the buffers that receive table-4 names

enum CmiTable : int {
  CMI_MAIN_SCRIPTS = 0,  // "%s$%s_%d" (arena, type, placement ID) or "%s$%s": code
  CMI_ENEMY_TYPES = 1,   // type name: model data, 0 = from the overlay
  CMI_INIT_SCRIPTS = 2,  // "%s$%s" (arena, type): code run once at creation
  CMI_RECORDS = 3,       // arena name or "C": a named record
};

struct CommandFile {
  const u8* image;  // none while no level is loaded
  u32 size;
  u32 table_offset[CMI_TABLE_COUNT];  // image offsets of the four tables
  std::string name;  // the file, for messages
};

extern CommandFile command_file;

// Loads "<traverse>\LEVEL<n>\LEVEL<n>.CMI" whole into level memory (the
// scratch copy "TLEVEL.CMI"), checks it and makes it the command file.
void command_file_load(i32 level_dir);
// Checks an image already in memory and makes it the command file (the
// image must outlive its use).
void command_file_set(std::span<const u8> image, std::string_view name);
void command_file_forget();

// Addresses of the four tables (image base + their offsets).
const u8* cmi_main_scripts();
const u8* cmi_enemy_types();
const u8* cmi_init_scripts();
const u8* cmi_records();
// The offset stored under the key in the table at `table`, or 0 when the
// key is missing.
u32 cmi_table_find(const u8* table, std::string_view key);
// The address that the key names in table 1 or 3 (image base + offset), or
// none when the key is missing or its offset is 0.
const u8* cmi_find_code(const u8* table, std::string_view key);
// Copies the two names of the key's table-4 record into the buffers
// (cut to fit them); both are left empty when the key is missing.
void cmi_find_names(std::string_view key, char first[CMI_RECORD_NAME_SIZE], char second[CMI_RECORD_NAME_SIZE]);
// The script of the key's table-4 record, or none when the key is missing
// or the record has no script.
const u8* cmi_find_script(std::string_view key);
