/*
 * Charges the growth of the renderer's running polygon count between Begin and End to one counter.
 */
#include "sky/scene/polygon_counter.h"

#include "foundation/errors/vrk_exception.h"
#include "render/pipeline/pipeline.h"

CPolygonCounter gScenePolygonCounter;

void CPolygonCounter::Reset()
{
  airportPolygons = detailPolygons = cloudPolygons = skyPolygons = 0;
  objectPolygons = groundPolygons = effectPolygons = 0;
}

void CPolygonCounter::Begin()
{
  if (stackPtr + 1 >= kStackSize) raiseException("stackPtr < 50", gMsgInternalError, "core/polycount", __LINE__);
  stack[++stackPtr] = gPolygonCounter;
}

void CPolygonCounter::End(int32_t& counter)
{
  if (stackPtr < 0) raiseException("stackPtr >= 0", gMsgInternalError, "core/polycount", __LINE__);
  const int32_t saved = stack[stackPtr--];
  // A nested step's polygons count for the outer step too. If the running count is lower than at
  // Begin, nothing is added.
  if (gPolygonCounter > saved) counter += gPolygonCounter - saved;
}
