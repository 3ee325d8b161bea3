#include "editor/objects/edit_object.h"

#include "foundation/archives/keg_file_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "scenery/cameras/camera_manager.h"
#include "scenery/cameras/exterior_camera.h"

#include <new>

std::function<void(const std::string& text)> gEditObjectErrorReport;

namespace {

constexpr double kEditObjectMass = 1.0;

}  // namespace

bool readStreamObject(CStreamableObject& object, CStream& stream, std::string& fault)
{
    try {
        object.ReadObject(stream, true);
        return true;
    } catch (VRK_BasicException& exception) {
        fault = exception.getMessage();
    } catch (const std::bad_alloc&) {
        fault = gMsgOutOfMemory;
    }
    return false;
}

CEditObject::CEditObject()
{
    CKegFileStream stream("world", kEditObjectFile, "rb", 'sveh', false, kTextStream);
    bool described = false;
    if (stream.IsOpen()) {
        SetStaticDataFile(kEditObjectFile);
        std::string fault;
        described = readStreamObject(*this, stream, fault);
        // A broken description is told once; the object goes on with the
        // defaults of an edit object without one.
        if (!described && gEditObjectErrorReport)
            gEditObjectErrorReport(std::string("world\\") + kEditObjectFile + ": " + fault);
    }
    if (!described) {
        SetEmptyMass(kEditObjectMass);
        if (!mCameraManager) mCameraManager = new CCameraManager;
        mCameraManager->AddExistingCamera(new CEditorCam);
        mCameraManager->NextCamera();
        SetGestalt(kGestaltHasCameras);
    }
    // A position in the description never survives: the editor starts at its
    // own place unless system\editor.sav says otherwise.
    SetPosition(SPosition(kEditObjectLatitude, kEditObjectLongitude, 0.0, 1));
    ClearGestalt(kGestaltVisible);
    SetGestalt(kGestaltUserVehicle);
    SetType('edit');
    stream.Close();
}

CEditObject::~CEditObject() = default;

int CEditObject::EndRead()
{
    // The edit object keeps the camera it was made with when what it reads
    // lists none, but the gestalt word it reads (system\editor.sav's) may
    // lack the cameras bit; saved so, it would come back set by the cameras
    // and the world would differ after every trip through a file.
    if (mCameraManager && mCameraManager->GetCount() > 0) SetGestalt(kGestaltHasCameras);
    return CSimulatedObject::EndRead();
}

void installEditObject()
{
    setTypeCreator('wobj', 'edit', []() -> CStreamableObject* { return new (std::nothrow) CEditObject; });
}
