// The view that 2D drawing writes into: in swgame the 8-bit ScreenBuffer;
// in d3dgame the 600 x 360 view of the 16-bit back surface, locked for as
// long as the record lives (a lock already held is left to its holder), with
// every colour index turned into a pixel through ColourLookup16. Callers clip
// to the view before they write.
#pragma once

#include "shell/types.h"

struct ViewTarget {
  u8* base;   // the view's top-left pixel; null when there is nothing to draw into
  int pitch;  // bytes a row
  bool wide;  // 16-bit pixels
  bool owns_lock;

  ViewTarget();
  ~ViewTarget();
  ViewTarget(const ViewTarget&) = delete;
  ViewTarget& operator=(const ViewTarget&) = delete;
  explicit operator bool() const { return base != nullptr; }

  void put(int x, int y, u8 colour) const;
  void fill(int x, int y, int n, u8 colour) const;
  void copy(int x, int y, int n, const u8* source) const;
};
