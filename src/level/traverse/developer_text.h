// The developer text line of the level frame: a short message that hero
// code leaves for the frame to show in development mode.
#pragma once

#include <array>

using DeveloperText = std::array<char, 80>;

// Empty (first byte 0) when there is nothing to show.
extern DeveloperText developer_text;
