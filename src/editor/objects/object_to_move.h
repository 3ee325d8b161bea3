#pragma once
// The object the user is placing: while there is one, every idle pass puts
// it at the camera object's position plus a fixed offset, so the user flies
// it to its place and drops it there. The situation owns the object; this
// state only points at it.
#include "foundation/math/vector.h"

class CWorldObject;

// The object to move, null when none.
extern CWorldObject* gMoveObject;
// Its place relative to the camera object's position, feet (x east, y up,
// z north); zero while there is no object to move.
extern SVector gMoveObjectOffset;
// 1 while the object may be dragged with the mouse.
extern int gMoveObjectDrag;

// Lets go of the object to move: it is shown again (the blinking may have
// left it dark), the pointer and the drag flag are cleared; the offset
// becomes zero in any case.
void dropObjectToMove();
