// The named entries of the selected overlay entry: the animation records
// and the models of types that the command file leaves without one.
//
// In the payload of the selected entry (render/overlay.h), the section at
// offset L + 4, L being the payload's first word, begins with three words
// a, b and n, then a + b entries of 12 bytes (an 8-byte name, compared over
// 8 characters, and a u32 offset counted from the section start): the first
// a name animation records, the next b models (model data that begins with
// its `named` word). The section start is the directory start.
#pragma once

#include <span>

#include "shell/types.h"

// The first animation entry of that name: the directory start plus its
// offset; none when no overlay entry is selected, while the selected one
// is still streaming in, or when no name matches. A
// directory or offset that does not fit the payload stops the program with
// "Error in data in <entry>".
const u8* overlay_entry_find(const char* name);
// The same for the value of an ovl operand: a record of a u32 slot and a
// zero-terminated name, looked up afresh on every use.
const u8* overlay_entry_operand(const u8* record, std::span<const u8> image);
// The model data of the first model entry of that name, up to the end of
// the payload; empty when there is none.
std::span<const u8> overlay_model_find(const char* name);
