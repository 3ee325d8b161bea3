/*
 * Collects callbacks during the scene and later runs them sorted by depth. Add snapshots the
 * global view state beside each callback; Flush sorts an index array rather than the larger items,
 * loads each snapshot into the globals, calls back and finally restores what it found. A callback
 * must not call Add, since growth would invalidate the iterators in use.
 */
#include "sky/effects/draw_last_list.h"

#include <algorithm>
#include <cstring>

#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"

DrawLastList gDrawLastList;

void DrawLastList::Add(Callback callback, void* argument)
{
  // Both vectors grow together, so one size check covers them. Entries past mCount are leftovers
  // from earlier frames.
  if (mCount == static_cast<int>(mItems.size())) {
    mItems.emplace_back();
    mOrder.push_back(0);
  }
  SItem& item = mItems[static_cast<size_t>(mCount)];
  // Transforming the origin overwrites engine vertex 0.
  setVertex(0, {0, 0, 0});
  item.depth = gEngineVertices[0].z;
  std::memcpy(item.matrix, gViewMatrix, sizeof item.matrix);
  item.viewer = gModelEye;
  item.light = gLightVector;
  item.callback = callback;
  item.argument = argument;
  mOrder[static_cast<size_t>(mCount)] = mCount;
  ++mCount;
}

void DrawLastList::Flush()
{
  const auto first = mOrder.begin();
  const auto last = first + mCount;
  // Farthest first; equal depths keep the order they were added in, so that
  // a frame draws the same every time (the index breaks ties, and a plain
  // sort needs no buffer).
  std::sort(first, last, [this](int32_t a, int32_t b) {
    const int32_t da = mItems[static_cast<size_t>(a)].depth;
    const int32_t db = mItems[static_cast<size_t>(b)].depth;
    return da != db ? da > db : a < b;
  });
  int32_t savedMatrix[9];
  std::memcpy(savedMatrix, gViewMatrix, sizeof savedMatrix);
  const SIntVector savedViewer = gModelEye;
  const SIntVector savedLight = gLightVector;
  for (auto it = first; it != last; ++it) {
    const SItem& item = mItems[static_cast<size_t>(*it)];
    std::memcpy(gViewMatrix, item.matrix, sizeof gViewMatrix);
    gModelEye = item.viewer;
    gLightVector = item.light;
    item.callback(item.argument);
  }
  std::memcpy(gViewMatrix, savedMatrix, sizeof gViewMatrix);
  gModelEye = savedViewer;
  gLightVector = savedLight;
  mCount = 0;
}
