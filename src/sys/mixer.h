// The mixer: every playing sound buffer (sys/dsound.h), at its volume, pan
// and frequency, summed into the host's audio output. All arithmetic is in
// integers, so the same buffers give the same output bytes on every machine:
// - gains are 1/65536 units from a table of 10^(hundredths of dB / 2000);
// - a buffer's play position is a 32.32 fixed-point frame number that
//   advances by its frequency / the output rate each output frame, and a
//   sample between two frames is interpolated linearly (15-bit fraction);
// - 8-bit sources are unsigned (128 is silence), 16-bit signed; a mono
//   source feeds both sides, a stereo one its own;
// - the sum is clipped to 16 bits, then averaged to mono or cut to 8 bits
//   when the output asks for that.
// The host calls it with the audio output locked (sys/host.h).
#pragma once

#include "sys/host.h"

// Fills `frames` frames of `out` in `format` with the mix of every playing
// buffer and advances their play positions. A buffer that plays once stops
// (and goes back to its start) when it has played its last frame; a looping
// one wraps.
void mixer_mix(u8* out, u32 frames, const AudioFormat& format);

// The gain of an attenuation in hundredths of a decibel (-10000..0, values
// outside are clamped) in 1/65536 units: 65536 at 0; -10000 is silence.
u32 mixer_gain(i32 hundredths_db);
