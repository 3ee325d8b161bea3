#include "editor/objects/object_to_move.h"

#include "scenery/objects/world_object.h"

CWorldObject* gMoveObject = nullptr;
SVector gMoveObjectOffset;
int gMoveObjectDrag = 0;

void dropObjectToMove()
{
    if (gMoveObject) {
        gMoveObject->SetGestalt(kGestaltVisible);
        gMoveObject = nullptr;
        gMoveObjectDrag = 0;
    }
    gMoveObjectOffset = SVector();
}
