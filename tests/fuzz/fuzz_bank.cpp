// Banks (.BNI): loaded, then every entry taken as a picture and as a
// payload, as the parts that own banks take their items.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "render/screen_buffer.h"
#include "shell/files/bank.h"
#include "shell/bytes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write("MISC/FUZZ.BNI", {data, size});
  fuzz::survive([] {
    bank_load("MISC\\FUZZ.BNI");
    std::vector<std::string> names;
    for (u32 i = 0; i < bank.count; ++i)
      names.emplace_back(fixed_name({bank.payload + 4 + BANK_ENTRY_SIZE * i, BANK_NAME_SIZE}));
    for (const std::string& name : names) {
      fuzz::survive([&] {
        const BankImage image = bank_get_image(name);
        copy_rect_to_screen(10, 10, image.width, image.height, image.pixels);
      });
      fuzz::survive([&] { bank_get_payload(name); });
      bank_get_item(name);
    }
    bank_find("NOSUCH");
  });
  fuzz::after_input();
  return 0;
}
