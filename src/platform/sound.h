// The sound layer: samples by name on a fixed set of channels.
#pragma once

// Starts the layer; with 0 no sound device is opened.
void SndSetup(int enabled);
// Stops every channel, unloads every sample and releases the device.
void SndShutdown();
void SndPauseAll();
void SndResumeAll();
// Per-frame update; the listener matrix (3 x 4) or null.
void SndUpdate(const float* listener);
