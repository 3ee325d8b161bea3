#pragma once
// The object the user is placing: while there is one, every idle pass puts
// it at the camera object's position plus a fixed offset, so the user flies
// it to its place and drops it there. The situation owns the object; this
// state only points at it.
#include "foundation/geodesy/position.h"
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
// A clicked object becomes the object to move where it stands: the offset
// keeps it there relative to the camera object, the mouse may drag it, and
// the camera object takes a model object's attitude so that the object does
// not turn on the next pass.
void selectObjectToMove(CWorldObject* object);
// A click on the ground: with Shift held the object to move jumps there,
// without it the object is dropped.
void moveSelectedObjectTo(const SPosition& position);
// An object the situation lets go of (removed, deleted) stops being the
// object to move, so that no pass reaches it afterwards.
void forgetObjectToMove(const CWorldObject* object);
// Puts the object to move at a ground point and keeps it there relative to
// the camera object.
void placeObjectToMoveAt(const SPosition& position);
// The scenery file of the half tile that holds the object is written again.
void saveSceneryFileOf(const CWorldObject& object);
