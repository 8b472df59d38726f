// Save and demo files: an 8-byte header (length and sum) and a run of
// packets, each a four-letter id, a length and a payload.
#pragma once

#include "shell/types.h"

// Reads the next packet, which must have the id and the table's length for
// it, into payload; 1 on success, 0 otherwise.
int save_read_packet(const char* id, void* payload);
// Writes a packet of the id with the table's length for it.
void save_write_packet(const char* id, const void* payload);
