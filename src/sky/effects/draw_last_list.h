#pragma once
// Translucent things drawn after everything opaque, farthest first. An object
// asked to draw in the middle of the scene leaves a callback here with the
// view of that moment; the scene flushes the list once the opaque world is
// drawn and each callback runs in its own view again.
#include <cstdint>
#include <vector>

#include "render/pipeline/engine_vertex.h"

class DrawLastList {
 public:
  using Callback = void (*)(void* argument);

  // Keeps the callback with the depth of the current frame's origin, the
  // view matrix, the viewer position and the light vector. The storage grows
  // as needed and keeps its size, so later frames allocate nothing.
  void Add(Callback callback, void* argument);
  // Runs the callbacks farthest first (equal depths in the order added), each
  // in its own view, then restores the view and empties the list.
  void Flush();

  int Count() const { return mCount; }

 private:
  struct SItem {
    Callback callback = nullptr;
    void* argument = nullptr;
    int32_t depth = 0;  // view-space depth of the frame origin, engine units
    int32_t matrix[9] = {};
    SIntVector viewer = {};
    SIntVector light = {};
  };
  std::vector<SItem> mItems;
  std::vector<int32_t> mOrder;  // indices into mItems, drawing order
  int mCount = 0;
};

extern DrawLastList gDrawLastList;
