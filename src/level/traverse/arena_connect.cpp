// Connections: every passage between two arenas is stored twice, once in
// each arena, as hot spots of type 6 with identical boxes, complementary
// kinds and the same id (1000 + the connection number). Pairing them turns
// each id into the index of the arena on the other side.
#include "level/traverse/arena.h"
#include "shell/run/error_log.h"

namespace {

// The kind a connection's other half has: 0-1, 2-3, 4-5, 6-7.
u32 partner_kind(u32 kind) { return kind ^ 1u; }

bool same_box(const HotSpot& a, const HotSpot& b) {
  for (int i = 0; i < 6; ++i)
    if (!(a.box[i] == b.box[i])) return false;
  return true;
}

bool unpaired(const HotSpot& h) { return h.type == HOT_SPOT_CONNECT && h.id >= CONNECT_ID_BASE; }

// The first unpaired half with that id in an arena other than `skip`.
HotSpot* find_partner(i32 skip, i32 id, i32& arena) {
  for (i32 b = 0; b < arena_table.count; ++b) {
    if (b == skip) continue;
    Arena& other = arena_table.arenas[b];
    for (i32 k = 0; k < other.hot_spot_count; ++k) {
      HotSpot& g = other.hot_spots[k];
      if (unpaired(g) && g.id == id) {
        arena = b;
        return &g;
      }
    }
  }
  return nullptr;
}

}  // namespace

void connect_check() {
  for (i32 a = 0; a < arena_table.count; ++a) {
    Arena& arena = arena_table.arenas[a];
    for (i32 k = 0; k < arena.hot_spot_count; ++k) {
      HotSpot& h = arena.hot_spots[k];
      if (!unpaired(h)) continue;
      const i32 number = h.id - CONNECT_ID_BASE;
      i32 b = -1;
      HotSpot* g = find_partner(a, h.id, b);
      if (!g) {
        error_logf("Unmatched connect %s : connect_%d", arena.name, number);
        h.type = HOT_SPOT_DISABLED;
        continue;
      }
      const char* other = arena_table.arenas[b].name;
      // A kind beyond the table has no partner kind: the passage cannot be
      // crossed, so both halves are left out.
      if (!same_box(h, *g) || h.kind >= CONNECT_KINDS) {
        error_logf(h.kind >= CONNECT_KINDS ? "Mismatched connect type %s,%s : connect_%d"
                                           : "Mismatched connect coords %s,%s : connect_%d",
                   arena.name, other, number);
        h.type = g->type = HOT_SPOT_DISABLED;
        continue;
      }
      if (g->kind != partner_kind(h.kind)) {
        error_logf("Mismatched connect type %s,%s : connect_%d", arena.name, other, number);
        g->kind = partner_kind(h.kind);
      }
      h.id = b;
      g->id = a;
    }
  }
}
