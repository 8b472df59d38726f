// The execute batch every 3D primitive of d3dgame goes through: a buffer of
// transformed and lit vertices (capacity x 32 bytes) followed by the
// instructions that draw them, filled between a lock and a flush.
#pragma once

#include <cstring>

#include "shell/types.h"
#include "sys/d3d.h"

constexpr u32 EXEC_BUFFER_SIZE = 65536;
constexpr u32 EXEC_VERTEX_CAPACITY = 1024;

struct ExecBatch {
  IDirect3DExecuteBuffer* buffer;
  D3DEXECUTEBUFFERDESC desc;  // filled by the lock: its data pointer is the buffer start
  u8* vertex_write;
  u8* vertex_start;
  u8* instruction_start;  // buffer start + capacity x 32
  u8* instruction_write;
  u8* open_triangle;  // header of the D3DOP_TRIANGLE that grows, or null
  u8* open_process;   // the D3DPROCESSVERTICES record of this lock, or null
  u32 vertex_count;
  i32 locked;
  u32 size;      // bytes
  u32 capacity;  // vertices
};

// The state shared by the emitters between primitives.
struct ExecState {
  ExecBatch* current;  // the batch locked now, or null
  u32 texture_word;    // render states last written (bits below)
  D3DTEXTUREHANDLE texture_handle;
  ExecBatch* suspended;  // the batch scene_suspend flushed, to lock again
};

// Texture-state word bits.
enum : u32 {
  TSW_TEXTURED = 0x01,
  TSW_TRANSLUCENT = 0x02,
  TSW_BACKDROP = 0x04,
  TSW_GOURAUD = 0x08,
  TSW_MODULATE_ALPHA = 0x10,
};

extern ExecBatch main_batch;
extern ExecState exec_state;

// Makes the batch current and, unless it is already, locks and clears it.
void exec_lock(ExecBatch& batch);
void exec_unlock(ExecBatch& batch);
// Ends the instructions, unlocks and executes the batch.
void exec_flush(ExecBatch& batch);

// Bytes of instruction room left (the final exit instruction kept apart).
u32 exec_instruction_room(const ExecBatch& batch);
// Writes an instruction header at the write pointer; gives its address.
u8* exec_instruction(ExecBatch& batch, u8 opcode, u8 size, u16 count);
// Adds one to the element count of an instruction header.
inline void exec_count_add(u8* header, u16 n = 1) {
  D3DINSTRUCTION ins;
  std::memcpy(&ins, header, sizeof ins);
  ins.wCount = u16(ins.wCount + n);
  std::memcpy(header, &ins, sizeof ins);
}
template <class T>
void exec_put(u8*& at, const T& value) {
  std::memcpy(at, &value, sizeof value);
  at += sizeof value;
}
