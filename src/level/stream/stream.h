// Room level/stream: the ride down the winding tube that follows each traverse level.
//
// The stream level (GameMode 5).
#pragma once

void stream_load();
// One frame; 1 when the stream is over.
int stream_run();
void stream_free();
