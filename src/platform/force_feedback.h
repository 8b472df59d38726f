// Force feedback through the optional effects library.
#pragma once

// Starts force feedback when the joystick supports it.
void InitForceFeedback();
// 1 when the game pauses or an overlay opens, 0 when it resumes.
void FfPause(int paused);
// Ends force feedback before the joystick is released.
void ExitForceFeedback();
