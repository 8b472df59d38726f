// Saved games, parsed alone: the file's length and sum checked as the load
// list checks them, its key, picture and game packets read as the list
// shows them, then every packet walked (ids and lengths against the
// table, the scrambled bytes undone) and those that stand alone decoded,
// with no level built (fuzz_save loads and plays; this one runs thousands
// of inputs a second). Inputs are the plain form of a save (fuzz::sealed).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_support.h"
#include "level/traverse/camera.h"
#include "level/saves/world_save.h"
#include "shell/bytes.h"
#include "shell/files/data_paths.h"
#include "shell/saves/save_file.h"
#include "shell/saves/save_game.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

namespace {

// The packets after the header, one by one; how many were whole.
int walk_packets() {
  int packets = 0;
  std::array<u8, 4096> payload{};
  for (;;) {
    const long at = std::ftell(save_file.stream);
    if (at < 0 || u64(at) + PACKET_HEADER_SIZE > save_file.length) break;
    u8 header[PACKET_HEADER_SIZE];
    save_get_bytes(sizeof header, header);
    const char id[5] = {char(header[0]), char(header[1]), char(header[2]), char(header[3]), 0};
    const u32 length = get_u32le(header + 4);
    const PacketKindEntry* kind = save_find_kind(id);
    if (save_file.read_failed || !kind || length > payload.size()) break;
    save_get_bytes(length, payload.data());
    if (save_file.read_failed) break;
    const std::span<const u8> bytes(payload.data(), length);
    // The bytes after the key's packet are scrambled with it.
    if (length == 2 && std::string_view(id) == "SAVE") {
      save_file.key = payload[0];
      save_file.step = payload[1];
    }
    if (length == GAME_PACKET_SIZE && std::string_view(id) == "GAME")
      game_words_loadable(get_game_words(bytes.first<GAME_PACKET_SIZE>()));
    if (length == MORE_PACKET_SIZE && std::string_view(id) == "MORE") more_packet_read(bytes.first<MORE_PACKET_SIZE>());
    if (std::string_view(id) == "CAME") {
      CameraBlock camera{};
      camera_packet_read(bytes, camera);
    }
    ++packets;
  }
  return packets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write("SAVES/FUZZ.SAV", fuzz::sealed({data, size}));
  const std::string path = save_dir_path("FUZZ.SAV");
  int packets = -1;
  const bool whole = fuzz::survive([&] {
    save_probe_valid(path);
    std::array<u8, THUMB_SIZE> thumbnail{};
    i32 level = 0, health = 0, word4 = 0, mode = 0;
    save_probe_info(path, thumbnail.data(), &level, &health, &word4, &mode);
    save_file.quiet = 1;
    if (save_open_read(path)) packets = walk_packets();
    save_close_read();
    save_file.quiet = 0;
  });
  fuzz::tell("save: %s, %d packets", whole ? "read" : "fatal", packets);
  save_file.quiet = 0;
  fuzz::after_input();
  return 0;
}
