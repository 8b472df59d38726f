// An overlay entry for unit tests: a payload whose only part is a named
// section, selected as entry A1 and whole.
#pragma once

#include "mkdata/arena_writer.h"
#include "render/overlay.h"

// Writes the payload into `bytes`, which must outlive its use.
inline void overlay_entry_use(mkdata::Bytes& bytes, const mkdata::OverlayNamed& named) {
  ByteWriter w;
  w.u32_(8);
  w.zeros(8);
  w.bytes(mkdata::overlay_named_section(named));
  bytes = w.out;
  overlay.buffer = bytes.data();
  overlay.write_pos = bytes.data() + bytes.size();
  overlay.entry = "A1";
}
