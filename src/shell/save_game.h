// Saving and loading games.
#pragma once

#include <string_view>

// 1 when the file opens and passes its length and sum check.
int save_probe_valid(std::string_view path);
// 1 when the game now runs in the saved state, 0 otherwise.
int load_game(std::string_view path);
