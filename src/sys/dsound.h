// The stand-in for the sound-hardware interface: a sound object with its
// cooperative level, a primary buffer that carries the output format, and
// secondary buffers that hold PCM sound in memory and play it once or in a
// loop at their own volume, pan and frequency. Duplicates share the sound
// of their original. Every playing buffer is mixed by the mixer
// (sys/mixer.h) into the host's audio output. Only the calls, flags and
// result codes the game uses exist; the numbers are this stand-in's own.
#pragma once

#include <vector>

#include "sys/host.h"
#include "sys/win32.h"

using ULONG = u32;

// Result codes.
enum : HRESULT {
  DS_OK = 0,
  DSERR_ALLOCATED = HRESULT(0x88780001u),
  DSERR_CONTROLUNAVAIL = HRESULT(0x88780002u),
  DSERR_INVALIDPARAM = HRESULT(0x88780003u),
  DSERR_INVALIDCALL = HRESULT(0x88780004u),
  DSERR_GENERIC = HRESULT(0x88780005u),
  DSERR_PRIOLEVELNEEDED = HRESULT(0x88780006u),
  DSERR_OUTOFMEMORY = HRESULT(0x88780007u),
  DSERR_BADFORMAT = HRESULT(0x88780008u),
  DSERR_NODRIVER = HRESULT(0x88780009u),
  DSERR_BUFFERLOST = HRESULT(0x8878000Au),
};

// Cooperative levels.
enum : DWORD { DSSCL_NORMAL = 1, DSSCL_PRIORITY = 2, DSSCL_EXCLUSIVE = 3, DSSCL_WRITEPRIMARY = 4 };

// Buffer capabilities.
enum : DWORD {
  DSBCAPS_PRIMARYBUFFER = 0x0001,
  DSBCAPS_STATIC = 0x0002,
  DSBCAPS_CTRLFREQUENCY = 0x0020,
  DSBCAPS_CTRLPAN = 0x0040,
  DSBCAPS_CTRLVOLUME = 0x0080,
  DSBCAPS_GETCURRENTPOSITION2 = 0x00010000,
};

enum : DWORD { DSBPLAY_LOOPING = 0x0001 };
enum : DWORD { DSBSTATUS_PLAYING = 0x0001, DSBSTATUS_LOOPING = 0x0004 };
enum : DWORD { DSBLOCK_FROMWRITECURSOR = 0x0001, DSBLOCK_ENTIREBUFFER = 0x0002 };

// Volume in hundredths of a decibel; pan attenuates the other side by as
// many hundredths of a decibel; frequency 0 means the format's own rate.
enum : LONG {
  DSBVOLUME_MIN = -10000,
  DSBVOLUME_MAX = 0,
  DSBPAN_LEFT = -10000,
  DSBPAN_CENTER = 0,
  DSBPAN_RIGHT = 10000,
};
enum : DWORD { DSBFREQUENCY_ORIGINAL = 0, DSBFREQUENCY_MIN = 100, DSBFREQUENCY_MAX = 100000 };
enum : DWORD { DSBSIZE_MIN = 4, DSBSIZE_MAX = 0x0FFFFFFF };

enum : u16 { WAVE_FORMAT_PCM = 1 };

struct WAVEFORMATEX {
  u16 wFormatTag;
  u16 nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  u16 nBlockAlign;
  u16 wBitsPerSample;
  u16 cbSize;
};

struct DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  WAVEFORMATEX* lpwfxFormat;
};

struct DSBCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwUnlockTransferRate;
  DWORD dwPlayCpuOverhead;
};

struct IDirectSound;

// The sound of a buffer, shared by a buffer and its duplicates.
struct SoundData {
  u32 refs;
  std::vector<u8> bytes;
};

struct IDirectSoundBuffer {
  u32 refs;
  IDirectSound* owner;
  DWORD caps;
  WAVEFORMATEX format;
  SoundData* data;  // null for the primary buffer
  u32 size;         // bytes
  u32 frames;       // whole frames in the buffer
  // What the mixer reads and advances.
  bool playing;
  bool looping;
  LONG volume;
  LONG pan;
  DWORD frequency;  // frames a second
  u64 position;     // frames, 32.32 fixed point

  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
  HRESULT Stop();
  HRESULT SetVolume(LONG volume);
  HRESULT GetVolume(LONG* volume);
  HRESULT SetPan(LONG pan);
  HRESULT GetPan(LONG* pan);
  HRESULT SetFrequency(DWORD frequency);
  HRESULT GetFrequency(DWORD* frequency);
  HRESULT GetStatus(DWORD* status);
  HRESULT SetCurrentPosition(DWORD position);
  HRESULT GetCurrentPosition(DWORD* play, DWORD* write);
  HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2, DWORD flags);
  HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2);
  HRESULT GetCaps(DSBCAPS* caps);
  HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written);
  HRESULT SetFormat(const WAVEFORMATEX* format);
  ULONG AddRef();
  ULONG Release();
};

struct IDirectSound {
  u32 refs;
  HWND window;
  DWORD cooperation;  // 0 until set
  IDirectSoundBuffer* primary;

  HRESULT SetCooperativeLevel(HWND window, DWORD level);
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out, void* outer);
  HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** out);
  ULONG Release();
};

HRESULT DirectSoundCreate(GUID* device, IDirectSound** out, void* outer);

// Every buffer of every sound object, in the order made (the mixer walks
// them in this order), the output format and what tests look at.
struct DirectSoundState {
  std::vector<IDirectSoundBuffer*> buffers;
  AudioFormat output;  // the primary buffer's format
  int live_objects;    // sound objects and buffers
  int live_devices;    // sound objects holding the host's output open
};
extern DirectSoundState dsound_state;

// The primary format of a new sound object: 22050 Hz, 16-bit stereo.
constexpr AudioFormat DSOUND_DEFAULT_FORMAT{22050, 16, 2};

void dsound_reset();
