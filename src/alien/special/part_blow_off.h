// Model parts blown off an Alien: the named parts are hidden for good and
// their geometry flies away as one piece of debris.
#pragma once

#include "shell/types.h"

struct Alien;

// `operands` points at the list in the command stream: a u8 count, then
// that many names (u8 length, then that many bytes, the name ending at the
// first zero or at the length); the caller has checked that the whole list
// lies in the command file. A non-zero `mark` marks the debris. Returns the
// stream position just past the list.
const u8* part_blow_off(Alien* alien, const u8* operands, i32 mark);
// part_blow_off while the detail setting is on; otherwise the list is only
// stepped over. The same result.
const u8* part_blow_off_checked(Alien* alien, const u8* operands, i32 mark);
