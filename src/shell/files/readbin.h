// Whole-file loaders. Almost every data file is a length-prefixed file (a
// u32 payload size n, then n bytes) read whole into memory from an
// allocator the caller chooses, and used in place afterwards. The loaders
// differ only in how they open the file and where the memory comes from.
// They return only with the data in place: a file that cannot be opened or
// that holds fewer bytes than it announces stops the program.
#pragma once

#include <span>
#include <string_view>

#include "shell/memory/mem_pool.h"
#include "shell/types.h"

// Most level and material files (.MTI, .MTO, .DTI, .CMI, .SNI) begin their
// payload with the file's own base name, zero-padded in 16 bytes; their own
// fields follow at payload byte 16.
constexpr size_t DATA_FILE_NAME_SIZE = 16;
// The base name a payload stores (empty when the payload is too short).
std::string_view data_file_name(std::span<const u8> payload);

// A palette image (.LBB loading and demo pictures): 768 palette bytes, u16
// width, u16 height, then width x height colour indices row by row.
constexpr size_t PALETTE_IMAGE_HEADER = 772;

// Memory from MemAlloc (tag "bm") for the pixels; the palette goes into the
// caller's buffer. Opened through zulfopen.
void readbin_image(std::string_view name, i32& width, i32& height, u8*& pixels, std::span<u8, 768> palette);
// Memory from MemAlloc (tag "bin"); opened through zulfopen.
std::span<u8> readbin_file(std::string_view name);
// Opened through zulfopen.
std::span<u8> readbin_alloc(std::string_view name, PoolAllocator alloc);
// The hard-disk copy first (open_hd_first).
std::span<u8> readbin_alloc_alt(std::string_view name, PoolAllocator alloc);
// Through scratch_open: a SCRATCH copy by base name in install modes 4 and 5.
std::span<u8> readbin_alloc_cached(std::string_view name, PoolAllocator alloc);
// Through level_file_open: a SCRATCH copy under scratch_name in modes 4 and 5.
std::span<u8> readbin_alloc_level(std::string_view name, std::string_view scratch_name, PoolAllocator alloc);
// As readbin_alloc_level, with the payload size given back apart.
u8* readbin_alloc_level_size(std::string_view name, std::string_view scratch_name, PoolAllocator alloc, u32& size);
