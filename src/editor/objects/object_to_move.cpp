/*
 * Tracks the one scenery object being placed, through a borrowed pointer, its offset from the
 * camera object and a drag flag. These change together: selecting drops the former object first, a
 * Shift-click measures the offset anew, and dropping or forgetting clears all three.
 */
#include "editor/objects/object_to_move.h"

#include "editor/app/edit_app.h"
#include "globe/globe.h"
#include "scenery/objects/scenery_manager.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/controls/key_manager.h"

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

void forgetObjectToMove(const CWorldObject* object)
{
    // Only addresses are compared and the object itself is not touched, unlike in
    // dropObjectToMove, so the call also suits an object about to be destroyed.
    if (!object || object != gMoveObject) return;
    gMoveObject = nullptr;
    gMoveObjectDrag = 0;
    gMoveObjectOffset = SVector();
}

void selectObjectToMove(CWorldObject* object)
{
    // Also zeroes the offset, which stays zero when there is no camera object to measure from.
    dropObjectToMove();
    if (!object) return;
    gMoveObject = object;
    if (gCameraObject) gMoveObjectOffset = object->GetPosition().VectorFrom(gCameraObject->GetPosition());
    gMoveObjectDrag = 1;
    auto* model = dynamic_cast<CModelObject*>(object);
    auto* camera = dynamic_cast<CModelObject*>(gCameraObject);
    if (model && camera && object != gCameraObject && object->TestGestalt(kGestaltModelObject))
        camera->SetAngles(model->GetAngles());
    refreshSceneryDialog();
}

void placeObjectToMoveAt(const SPosition& position)
{
    if (!gMoveObject) return;
    gMoveObject->SetPosition(position);
    gMoveObject->SnapToGround();
    // Measured after the snap, which may have changed the height; an offset taken before it would
    // undo the snap on the next pass.
    if (gCameraObject) gMoveObjectOffset = gMoveObject->GetPosition().VectorFrom(gCameraObject->GetPosition());
}

void moveSelectedObjectTo(const SPosition& position)
{
    if (!gMoveObject || !gKeyManager.IsShiftDown()) {
        dropObjectToMove();
        return;
    }
    placeObjectToMoveAt(position);
}

void saveSceneryFileOf(const CWorldObject& object)
{
    if (gSceneryManager)
        gSceneryManager->SaveArea(CGlobe::GetHalfTileX(object.GetPosition()), CGlobe::GetHalfTileZ(object.GetPosition()));
}
