// Sound object, primary buffer and secondary buffers held in memory.
#include "sys/dsound.h"

#include <algorithm>
#include <cstring>
#include <new>

// Keeps PCM sound buffers in memory and hands callers direct access to their samples. An
// IDirectSound opens the host output, must be given a cooperative level, and then makes one shared
// primary buffer, which holds only a format, and secondary buffers, which hold samples. Secondary
// buffers are listed in dsound_state.buffers, and that list and the playing state are changed
// under HostAudioLock. Duplicates share one reference-counted SoundData, while each has its own
// position, volume, pan and frequency. Releasing the last sound object closes the output.
DirectSoundState dsound_state{{}, DSOUND_DEFAULT_FORMAT, 0, 0};

namespace {

// The block size must match the other fields: stereo at 16 bits needs 2 * 16 / 8 = 4. The average
// byte rate is not checked, because both users of this test work it out again themselves.
bool valid_format(const WAVEFORMATEX* f) {
  if (!f || f->wFormatTag != WAVE_FORMAT_PCM) return false;
  if (f->nChannels != 1 && f->nChannels != 2) return false;
  if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return false;
  if (f->nSamplesPerSec < DSBFREQUENCY_MIN || f->nSamplesPerSec > DSBFREQUENCY_MAX) return false;
  return f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8;
}

bool is_primary(const IDirectSoundBuffer* b) { return (b->caps & DSBCAPS_PRIMARYBUFFER) != 0; }

// Hands back a stopped buffer with one reference, counted but not yet listed. Callers list a
// secondary buffer once its fields are filled in; the primary is never listed.
IDirectSoundBuffer* new_buffer(IDirectSound* owner, DWORD caps) {
  auto* b = new IDirectSoundBuffer{};
  b->refs = 1;
  b->owner = owner;
  b->caps = caps;
  ++dsound_state.live_objects;
  return b;
}

// The caller holds the audio lock. A buffer that is not in the list, such as the primary, leaves
// it unchanged.
void unregister(IDirectSoundBuffer* b) {
  auto& list = dsound_state.buffers;
  list.erase(std::remove(list.begin(), list.end(), b), list.end());
}

void destroy(IDirectSoundBuffer* b) {
  HostAudioLock lock;
  unregister(b);
  // Samples go only with the last buffer that shares them. The primary has none, hence the null
  // test.
  if (b->data && --b->data->refs == 0) delete b->data;
  // Clearing the owner's pointer lets the next CreateSoundBuffer make a new primary instead of
  // adding a reference to a deleted one.
  if (is_primary(b) && b->owner && b->owner->primary == b) b->owner->primary = nullptr;
  delete b;
  --dsound_state.live_objects;
}

// A secondary buffer that may be played, changed and locked.
HRESULT usable(const IDirectSoundBuffer* b) { return is_primary(b) ? DSERR_INVALIDCALL : DS_OK; }

}  // namespace

// Clears the bookkeeping only: it deletes no buffers and does not close the host output.
void dsound_reset() {
  dsound_state.buffers.clear();
  dsound_state.output = DSOUND_DEFAULT_FORMAT;
  dsound_state.live_objects = 0;
  dsound_state.live_devices = 0;
}

// --- the sound object --------------------------------------------------------

HRESULT DirectSoundCreate(GUID*, IDirectSound** out, void*) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  // The output opens with the first sound object; later ones find it open
  // at its format, or find no device at all.
  AudioFormat format = dsound_state.live_devices == 0 ? DSOUND_DEFAULT_FORMAT : dsound_state.output;
  // Nothing is counted until the output is open, so a failed call leaves the state as it was.
  // live_devices must be exact, since Release closes the output when it reaches zero.
  if (!host_audio_open(format)) return DSERR_NODRIVER;
  dsound_state.output = format;
  ++dsound_state.live_devices;
  ++dsound_state.live_objects;
  *out = new IDirectSound{1, nullptr, 0, nullptr};
  return DS_OK;
}

HRESULT IDirectSound::SetCooperativeLevel(HWND w, DWORD level) {
  if (!IsWindow(w) || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  if (host_fault(SysFault::sound_busy)) return DSERR_ALLOCATED;
  window = w;
  cooperation = level;
  return DS_OK;
}

HRESULT IDirectSound::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out, void*) {
  if (!desc || !out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  // The level is zero until SetCooperativeLevel succeeds, so that call has to come first.
  if (cooperation == 0) return DSERR_INVALIDCALL;
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    // The primary takes its format from the open output, so a caller may not name a size or a
    // format for it.
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    // One sound object has one primary; asking again returns the same buffer with another
    // reference, and the new flags are ignored.
    if (primary) {
      primary->AddRef();
    } else {
      primary = new_buffer(this, desc->dwFlags);
      const AudioFormat& f = dsound_state.output;
      // For 44100 Hz, stereo and 16 bits this gives 44100 * 2 * 16 / 8 = 176400 bytes a second and
      // 4 bytes a frame.
      primary->format = WAVEFORMATEX{WAVE_FORMAT_PCM, f.channels, f.rate, f.rate * f.channels * f.bits / 8u,
                                     u16(f.channels * f.bits / 8), f.bits, 0};
    }
    *out = primary;
    return DS_OK;
  }
  if (!valid_format(desc->lpwfxFormat)) return DSERR_BADFORMAT;
  if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
  if (host_fault(SysFault::sound_buffer)) return DSERR_OUTOFMEMORY;
  // Both the holder and its bytes may fail to allocate, and either failure becomes a result code,
  // so no exception from them reaches the caller.
  auto* data = new (std::nothrow) SoundData{1, {}};
  if (!data) return DSERR_OUTOFMEMORY;
  try {
    data->bytes.assign(desc->dwBufferBytes, 0);
  } catch (const std::bad_alloc&) {
    delete data;
    return DSERR_OUTOFMEMORY;
  }
  IDirectSoundBuffer* b = new_buffer(this, desc->dwFlags);
  b->format = *desc->lpwfxFormat;
  b->format.nAvgBytesPerSec = b->format.nSamplesPerSec * b->format.nBlockAlign;
  b->format.cbSize = 0;
  b->data = data;
  b->size = desc->dwBufferBytes;
  // Rounds down: 1001 bytes at 4 bytes a frame are 250 frames, and the odd byte belongs to none.
  b->frames = b->size / b->format.nBlockAlign;
  b->frequency = b->format.nSamplesPerSec;
  // The buffer is listed last, when it is complete, so whoever walks the list under the lock never
  // meets a half-filled one.
  HostAudioLock lock;
  dsound_state.buffers.push_back(b);
  *out = b;
  return DS_OK;
}

HRESULT IDirectSound::DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (!original || is_primary(original)) return DSERR_INVALIDPARAM;
  if (host_fault(SysFault::sound_duplicate)) return DSERR_OUTOFMEMORY;
  IDirectSoundBuffer* b = new_buffer(this, original->caps);
  b->format = original->format;
  // The samples are shared, not copied, so bytes written through one buffer change what the other
  // holds. The duplicate starts stopped at position zero, whatever the original is doing.
  b->data = original->data;
  ++b->data->refs;
  b->size = original->size;
  b->frames = original->frames;
  b->volume = original->volume;
  b->pan = original->pan;
  b->frequency = original->frequency;
  HostAudioLock lock;
  dsound_state.buffers.push_back(b);
  *out = b;
  return DS_OK;
}

ULONG IDirectSound::Release() {
  if (--refs != 0) return refs;
  // The object's buffers go with it.
  std::vector<IDirectSoundBuffer*> own;
  // The buffers are gathered first because destroy erases from the list being walked. They are
  // destroyed whatever their own reference counts, so pointers to them end with the sound object.
  for (IDirectSoundBuffer* b : dsound_state.buffers)
    if (b->owner == this) own.push_back(b);
  for (IDirectSoundBuffer* b : own) destroy(b);
  // This must come before the object is deleted, since destroy reads and clears the owner's
  // primary pointer.
  if (primary) destroy(primary);
  delete this;
  --dsound_state.live_objects;
  if (--dsound_state.live_devices == 0) host_audio_close();
  return 0;
}

// --- buffers ---------------------------------------------------------------------

HRESULT IDirectSoundBuffer::Play(DWORD, DWORD, DWORD flags) {
  // A nonzero result means refusal. The primary has no samples and no frames, so the calls that
  // depend on them stop here.
  if (HRESULT r = usable(this)) return r;
  if (host_fault(SysFault::sound_play)) return DSERR_BUFFERLOST;
  HostAudioLock lock;
  // The position is left alone, so playing after Stop goes on from where it was;
  // SetCurrentPosition rewinds.
  playing = true;
  looping = (flags & DSBPLAY_LOOPING) != 0;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::Stop() {
  if (HRESULT r = usable(this)) return r;
  HostAudioLock lock;
  playing = false;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetVolume(LONG v) {
  if (HRESULT r = usable(this)) return r;
  // The control flags are fixed when the buffer is created, and a duplicate inherits them from its
  // original.
  if (!(caps & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (v < DSBVOLUME_MIN || v > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  HostAudioLock lock;
  volume = v;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetVolume(LONG* v) {
  if (!v) return DSERR_INVALIDPARAM;
  *v = volume;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetPan(LONG p) {
  if (HRESULT r = usable(this)) return r;
  if (!(caps & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (p < DSBPAN_LEFT || p > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  HostAudioLock lock;
  pan = p;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetPan(LONG* p) {
  if (!p) return DSERR_INVALIDPARAM;
  *p = pan;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetFrequency(DWORD f) {
  if (HRESULT r = usable(this)) return r;
  if (!(caps & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  // The replacement comes before the range check so that the special value is never judged as a
  // rate. The format's own rate passed the same limits at creation.
  if (f == DSBFREQUENCY_ORIGINAL) f = format.nSamplesPerSec;
  if (f < DSBFREQUENCY_MIN || f > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  HostAudioLock lock;
  frequency = f;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetFrequency(DWORD* f) {
  if (!f) return DSERR_INVALIDPARAM;
  *f = frequency;
  return DS_OK;
}

// Looping is reported only along with playing, so a stopped buffer gives zero even if it last
// played in a loop.
HRESULT IDirectSoundBuffer::GetStatus(DWORD* status) {
  if (!status) return DSERR_INVALIDPARAM;
  HostAudioLock lock;
  *status = playing ? DWORD(DSBSTATUS_PLAYING) | (looping ? DWORD(DSBSTATUS_LOOPING) : 0u) : 0u;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetCurrentPosition(DWORD at) {
  if (HRESULT r = usable(this)) return r;
  if (at > size) return DSERR_INVALIDPARAM;
  HostAudioLock lock;
  // The upper 32 bits hold the whole frame and the lower 32 its fraction. Byte 10 at 4 bytes a
  // frame rounds down to frame 2, which reads back as byte 8. An offset equal to the size is
  // accepted and reads back as 0.
  position = u64(at / format.nBlockAlign) << 32;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
  if (HRESULT r = usable(this)) return r;
  HostAudioLock lock;
  // What the mixer has read is gone: writing may start at the play cursor.
  u64 frame = position >> 32;
  DWORD at = frame < frames ? DWORD(frame) * format.nBlockAlign : 0;
  if (play) *play = at;
  if (write) *write = at;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                                 DWORD flags) {
  if (HRESULT r = usable(this)) return r;
  if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
  HostAudioLock lock;
  // The cursor replaces the caller's offset, and the entire-buffer flag then overrides both offset
  // and length. The checks below therefore see the final values.
  if (flags & DSBLOCK_FROMWRITECURSOR) {
    u64 frame = position >> 32;
    offset = frame < frames ? DWORD(frame) * format.nBlockAlign : 0;
  }
  if (flags & DSBLOCK_ENTIREBUFFER) {
    offset = 0;
    bytes = size;
  }
  if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  // A range past the end wraps to the start: with a size of 1000, offset 900 and 300 bytes, the
  // first part is 100 bytes and the second is 200 from the beginning. A caller that gives no place
  // for a needed second part is refused.
  DWORD first = std::min(bytes, size - offset);
  if (first < bytes && (!part2 || !bytes2)) return DSERR_INVALIDPARAM;
  *part1 = data->bytes.data() + offset;
  *bytes1 = first;
  if (part2) *part2 = first < bytes ? data->bytes.data() : nullptr;
  if (bytes2) *bytes2 = bytes - first;
  return DS_OK;
}

// Lock hands out pointers into the samples themselves, so there is nothing to copy back; only the
// returned ranges are checked.
HRESULT IDirectSoundBuffer::Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) {
  if (HRESULT r = usable(this)) return r;
  const u8* begin = data->bytes.data();
  auto inside = [&](const void* p, DWORD n) {
    const u8* q = static_cast<const u8*>(p);
    // Comparing with the room left avoids adding a large n to a pointer. In a buffer of 1000, a
    // part starting at 900 may be at most 100 bytes long.
    return q >= begin && q <= begin + size && n <= size - DWORD(q - begin);
  };
  if (!inside(part1, bytes1)) return DSERR_INVALIDPARAM;
  if (part2 && !inside(part2, bytes2)) return DSERR_INVALIDPARAM;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetCaps(DSBCAPS* c) {
  if (!c) return DSERR_INVALIDPARAM;
  *c = DSBCAPS{sizeof(DSBCAPS), caps, size, 0, 0};
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetFormat(WAVEFORMATEX* f, DWORD bytes, DWORD* written) {
  // A null format asks only for the size needed, so here written is required; otherwise it is
  // optional.
  if (!f) {
    if (!written) return DSERR_INVALIDPARAM;
    *written = sizeof(WAVEFORMATEX);
    return DS_OK;
  }
  if (bytes < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
  *f = format;
  if (written) *written = sizeof(WAVEFORMATEX);
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetFormat(const WAVEFORMATEX* f) {
  if (!is_primary(this)) return DSERR_INVALIDCALL;
  // The right to change the output comes from the level set on the sound object, not from the
  // buffer.
  if (owner->cooperation < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  if (!valid_format(f)) return DSERR_BADFORMAT;
  AudioFormat wanted{f->nSamplesPerSec, f->wBitsPerSample, f->nChannels};
  // The host must accept the format before it is recorded, so a refusal leaves the recorded output
  // and the primary's format as they were. Sound objects created later open with the recorded one.
  if (!host_audio_open(wanted)) return DSERR_GENERIC;
  dsound_state.output = wanted;
  format = *f;
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  format.cbSize = 0;
  return DS_OK;
}

ULONG IDirectSoundBuffer::AddRef() { return ++refs; }

// The last reference unlists the buffer and drops its share of the samples, which live on while a
// duplicate still uses them.
ULONG IDirectSoundBuffer::Release() {
  if (--refs != 0) return refs;
  destroy(this);
  return 0;
}
