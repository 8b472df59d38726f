// The configuration file: read into the settings record, written back, read
// again, and its mouse scales used by the control mapping.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "mkdata/writers.h"
#include "shell/files/config_file.h"
#include "shell/files/config_record.h"
#include "shell/input/controls.h"
#include "shell/input/pointer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::data_dir() + "/FUZZ.CFG";
  mkdata::write_file(path, {data, size});
  setenv("zul_cfg", path.c_str(), 1);
  const ConfigRecord shell_config = config;
  fuzz::survive([] {
    config_read();
    config_write();
    config_read();
    config.MouseOn = 1;
    pointer_state.dx = 37;
    pointer_state.dy = -5;
    pointer_state.dz = 120;
    controls_read();
  });
  pointer_state = PointerState{};
  config = shell_config;
  unsetenv("zul_cfg");
  fuzz::after_input();
  return 0;
}
