/*
 * Fills an execute buffer and has the device draw it: vertices from the front, instructions from a
 * fixed offset behind them. exec_lock makes a batch current and resets the write pointers, which
 * the emitters then advance. exec_flush closes the instruction list, unlocks the buffer and
 * executes it, so each round runs lock, write, flush.
 */
#include "d3d/exec_batch.h"

#include "d3d/d3d_device.h"
#include "shell/run/error_log.h"

ExecBatch main_batch{};
ExecState exec_state{};

namespace {

constexpr u32 kExitBytes = sizeof(D3DINSTRUCTION);

}  // namespace

void exec_lock(ExecBatch& batch) {
  exec_state.current = &batch;
  if (batch.locked) return;
  if (!batch.buffer) {
    exec_state.current = nullptr;
    return;
  }
  batch.desc = D3DEXECUTEBUFFERDESC{};
  batch.desc.dwSize = sizeof batch.desc;
  const HRESULT r = batch.buffer->Lock(&batch.desc);
  // A buffer shorter than batch.size is refused, since the clearing below and the room count both
  // rely on that many bytes.
  if (r != D3D_OK || !batch.desc.lpData || batch.desc.dwBufferSize < batch.size) {
    if (r == D3D_OK) batch.buffer->Unlock();
    d3d_log_failure("Cannot lock execute buffer", r);
    exec_state.current = nullptr;
    return;
  }
  u8* start = static_cast<u8*>(batch.desc.lpData);
  std::memset(start, 0, batch.size);
  batch.open_triangle = nullptr;
  batch.open_process = nullptr;
  batch.vertex_count = 0;
  batch.locked = 1;
  batch.vertex_start = batch.vertex_write = start;
  // A capacity of 1024 vertices puts the first instruction 32768 bytes in.
  batch.instruction_start = batch.instruction_write = start + size_t(batch.capacity) * sizeof(D3DTLVERTEX);
}

void exec_unlock(ExecBatch& batch) {
  if (!batch.locked) return;
  const HRESULT r = batch.buffer->Unlock();
  // On failure the batch stays locked and current; exec_flush sees this and does not execute it.
  if (r != D3D_OK) {
    d3d_log_failure("Cannot unlock execute buffer", r);
    return;
  }
  if (exec_state.current == &batch) exec_state.current = nullptr;
  batch.locked = 0;
}

void exec_flush(ExecBatch& batch) {
  // A batch that is not locked holds nothing new: it is not executed again.
  if (!batch.locked) return;
  // There is no room check here: exec_instruction_room has already held these bytes back from the
  // emitters.
  exec_instruction(batch, D3DOP_EXIT, 0, 0);
  exec_unlock(batch);
  if (batch.locked) return;
  D3DEXECUTEDATA data{};
  data.dwSize = sizeof data;
  data.dwVertexOffset = 0;
  data.dwVertexCount = batch.vertex_count;
  data.dwInstructionOffset = DWORD(batch.instruction_start - batch.vertex_start);
  data.dwInstructionLength = DWORD(batch.instruction_write - batch.instruction_start);
  HRESULT r = batch.buffer->SetExecuteData(&data);
  if (r != D3D_OK) {
    d3d_log_failure("Error setting execute data", r);
    return;
  }
  if (!direct3d.device || !direct3d.viewport) return;
  r = direct3d.device->Execute(batch.buffer, direct3d.viewport, D3DEXECUTE_UNCLIPPED);
  if (r != D3D_OK) d3d_log_failure("Error executing execute buffer", r);
}

u32 exec_instruction_room(const ExecBatch& batch) {
  if (!batch.locked) return 0;
  const u8* end = batch.vertex_start + batch.size;
  const size_t left = size_t(end - batch.instruction_write);
  return left > kExitBytes ? u32(left - kExitBytes) : 0;
}

// Does not check for room itself. The returned address lets exec_count_add raise the count as
// elements follow.
u8* exec_instruction(ExecBatch& batch, u8 opcode, u8 size, u16 count) {
  u8* at = batch.instruction_write;
  exec_put(batch.instruction_write, D3DINSTRUCTION{opcode, size, count});
  return at;
}
