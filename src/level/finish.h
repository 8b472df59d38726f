// The finish sequence (GameMode 8).
#pragma once

// One frame of the finish sequence.
void FinishTick();
// Sets GameMode 8; with 0 the sequence starts without its opening animation.
void RequestFinish(int with_opening);
