// The command file's tables, parsed alone: the file's payload checked and
// made the command file, then keys looked up in each of its four tables and
// the named records read, with no level loaded and no script run
// (fuzz_command_file runs the scripts in a level; this one runs thousands
// of inputs a second). Inputs are whole .CMI files.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "alien/script/command_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const u8> payload = fuzz::prefixed_payload({data, size});
  const std::vector<u8> image(payload.begin(), payload.end());
  u32 sum = 0;
  const bool whole = fuzz::survive([&] {
    command_file_set(image, "FUZZ.CMI");
    // Keys of the sample level's kinds, and ones that are in no table.
    constexpr std::string_view keys[] = {"ROOM1$SOLDIER_1", "ROOM1$SOLDIER", "SOLDIER", "ROOM1", "C", "", "HALL1$DOOR"};
    for (const u8* table : {cmi_main_scripts(), cmi_enemy_types(), cmi_init_scripts(), cmi_records()})
      for (std::string_view key : keys) sum += cmi_table_find(table, key);
    for (std::string_view key : keys) {
      if (const u8* code = cmi_find_code(cmi_enemy_types(), key)) sum += *code;
      if (const u8* script = cmi_find_script(key)) sum += *script;
      char first[CMI_RECORD_NAME_SIZE], second[CMI_RECORD_NAME_SIZE];
      cmi_find_names(key, first, second);
      sum += u8(first[0]) + u8(second[0]);
    }
  });
  fuzz::tell("command file: %s, sum %u", whole ? "read" : "fatal", sum);
  fuzz::after_input();
  return 0;
}
