/*
 * Implements a world object that is drawn from models and can carry cameras, key bindings and a
 * ground shadow. ReadTag builds these parts from tagged streams, either inline or through a named
 * static data file, and WriteTags saves them in the matching form. For drawing, Draw queues a
 * display list entry for the model and another for the shadow, and the pushing, detail choice and
 * model calls happen later, when the entries are rendered. Key handlers change the slew speeds and
 * angles, and ApplySlew turns the speeds into movement. mAngles is the stored attitude and
 * mOrientation the matrix made from it, so a change to the angles needs RebuildOrientation before
 * a frame conversion. Initialize has to follow reading, because it binds the keys, rebuilds that
 * matrix and puts the object on the ground.
 */
#include "scenery/objects/model_object.h"
#include "scenery/objects/antenna.h"
#include "scenery/objects/antenna_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/math/math_util.h"
#include "foundation/text/string_list.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/objects/type_registry.h"
#include "foundation/errors/vrk_exception.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "scenery/cameras/camera_manager.h"
#include "scenery/objects/model_services.h"
#include "scenery/objects/world_globals.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/default_key_table.h"
#include "shell/events/event_manager.h"
#include "shell/startup/settings.h"

// Both creators are tested before use and may be unset. Then LoadModel and LoadNightModel return
// null, and ReadTag stores the model and shadow items raw so that a later save can write them
// back.
SModelPartFactory gModelPartFactory;

// Row order is part of the contract: BindControls pairs row i with handler i, KeyRecall uses rows
// 2 to 9, KeyDefine rows 10 to 17, and UnbindSlewControls starts at row 18. A row that is inserted
// or moved has to be followed in those places.
const SModelObjectBinding gModelObjectBindings[kModelObjectBindingCount] = {
    {'camn', "Camera Next"},
    {'camp', "Camera Previous"},
    {'cs01', "User Defined Camera 1"},
    {'cs02', "User Defined Camera 2"},
    {'cs03', "User Defined Camera 3"},
    {'cs04', "User Defined Camera 4"},
    {'cs05', "User Defined Camera 5"},
    {'cs06', "User Defined Camera 6"},
    {'cs07', "User Defined Camera 7"},
    {'cs08', "User Defined Camera 8"},
    {'cd01', "Define User Camera 1"},
    {'cd02', "Define User Camera 2"},
    {'cd03', "Define User Camera 3"},
    {'cd04', "Define User Camera 4"},
    {'cd05', "Define User Camera 5"},
    {'cd06', "Define User Camera 6"},
    {'cd07', "Define User Camera 7"},
    {'cd08', "Define User Camera 8"},
    {'sfwd', "Forward"},
    {'sbkw', "Backward"},
    {'slft', "Left"},
    {'srgt', "Right"},
    {'srtl', "Rotate (Left)"},
    {'srtr', "Rotate (Right)"},
    {'sbnl', "Bank (Left)"},
    {'sbnr', "Bank (Right)"},
    {'sptu', "Pitch (Up)"},
    {'sptd', "Pitch (Down)"},
    {'slup', "Up"},
    {'sldn', "Down"},
    {'sreo', "Reorient Vehicle"},
    {'sstp', "Stop"},
};

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kModelObjectPi = 3.14159265358979323846;
// Radians to the renderer's 16-bit angles: the truncated value of 32768 / pi.
constexpr double kRadiansToEngineAngle = 10430.0;
// Highest altitude slewing reaches, feet.
constexpr double kSlewCeiling = 100000.0;
// Beyond this radius (127 ft in 1/256 ft) the renderer treats a model as large.
constexpr int32_t kLargeModelRadius = 32512;
// Objects other than the user's vehicle cast no shadow beyond two statute miles.
constexpr double kShadowRange = 10560.0;
// The shadow entry's radius reaches 3000 ft beyond the model (1/256 ft).
constexpr int32_t kShadowReach = 768000;
// 180 degrees of longitude in arc-seconds.
constexpr double kHalfCircleArcSeconds = 648000.0;

// The five old control-tower models, which the scenery treats apart.
bool isControlTowerModel(const VRKStr& fileName)
{
    // The comparison is against the whole upper-cased name, so "ctower.bin" matches, while a name
    // with a folder in front does not.
    static const char* const kTowers[] = {"LAXTWR1.BIN", "LAXTWR2.BIN", "CTOWER.BIN", "NYTWR1.BIN", "CHTWR1.BIN"};
    VRKStr upper(fileName);
    upper.toUpper();
    for (const char* tower : kTowers) {
        if (upper == tower) return true;
    }
    return false;
}

// Takes the longest side of the box, not half of it or its diagonal. A box of 512 by 1024 by 768
// units gives 1024, which is 4 ft. An empty box gives 0, and the result cannot be negative.
int32_t largestExtent(const int32_t minimum[3], const int32_t maximum[3])
{
    int32_t radius = 0;
    for (int i = 0; i < 3; ++i) radius = std::max(radius, maximum[i] - minimum[i]);
    return radius;
}

// The cast drops the fraction: pi gives 32766.8 and so 32766, just under the 32768 of a half turn.
int32_t engineAngle(double radians) { return static_cast<int32_t>(radians * kRadiansToEngineAngle); }

} // namespace

// Accepts only names relative to the data folder: a null or empty name, a leading slash or
// backslash, a colon anywhere and a ".." element are refused.
bool isSafeDataFileName(const char* name)
{
    if (!name || !*name) return false;
    if (name[0] == '\\' || name[0] == '/') return false;
    if (std::strchr(name, ':')) return false;
    // ".." as a whole path element.
    const char* element = name;
    // Walks the name one path element at a time, with either slash as separator. "a\..\b" gives
    // the elements "a", ".." and "b" and fails at the second, while "a..b" is a single element of
    // four characters and passes.
    while (true) {
        const size_t length = std::strcspn(element, "\\/");
        if (length == 2 && element[0] == '.' && element[1] == '.') return false;
        if (element[length] == '\0') break;
        element += length + 1;
    }
    return true;
}

// ---------------------------------------------------------------- life

CModelObject::CModelObject()
    : mId("NO-ID")
    , mName("NO-NAME")
{
    // The ground-snap exemption starts cleared, so Initialize puts a new object on the ground
    // unless something sets the bit first.
    SetGestalt(kGestaltModelObject | kGestaltModelMarker | kGestaltVisible);
    ClearGestalt(kGestaltNoGroundSnap);
    // SetUserControlled refuses an object without the viewable bit, so in the editor each new
    // model object can be taken over.
    if (gEditorMode) SetGestalt(kGestaltViewable);
    // The same code is registered with createModelObject in registerWorldObjectTypes; the two must
    // agree for a saved object to be created again as this type.
    mType = 'mobj';
    mPosition = SPosition();
    mOrientation = SMatrix();
}

CModelObject::~CModelObject()
{
    // The bindings are switched off before the parts go, and the control manager itself is deleted
    // last. The camera manager is likewise deactivated before its deletion.
    ActivateControls(0);
    delete mModelManager;
    delete mNightModelManager;
    if (mCameraManager) mCameraManager->Activate(false);
    delete mCameraManager;
    delete mShadow;
    delete mControlManager;
}

// Makes a deep copy: each part is cloned, so the two objects own separate managers and either can
// be deleted first. The self-assignment test is needed because this object's parts are deleted
// before the other's are cloned.
CModelObject& CModelObject::operator=(const CModelObject& other)
{
    if (this == &other) return *this;
    CopyFrom(other);
    mId = other.mId;
    mName = other.mName;
    mStaticDataFile = other.mStaticDataFile;
    mOrientation = other.mOrientation;
    mAngles = other.mAngles;
    mAuxVector = other.mAuxVector;
    mTakesControls = other.mTakesControls;
    // Raw items go along too, so a copy saves the parts that could not be created here just as the
    // source would.
    mUnreadItems = other.mUnreadItems;
    delete mModelManager;
    mModelManager = other.mModelManager ? other.mModelManager->Clone() : nullptr;
    delete mNightModelManager;
    mNightModelManager = other.mNightModelManager ? other.mNightModelManager->Clone() : nullptr;
    delete mCameraManager;
    mCameraManager = other.mCameraManager ? other.mCameraManager->Clone() : nullptr;
    delete mShadow;
    mShadow = other.mShadow ? other.mShadow->Clone() : nullptr;
    delete mControlManager;
    mControlManager = nullptr;
    // The control manager is built new instead of cloned, and this object is set as its owner
    // before the bindings are copied, so the copy's manager belongs to the copy.
    if (other.mControlManager) {
        mControlManager = new CControlManager;
        mControlManager->SetOwner(this);
        mControlManager->CopyFrom(*other.mControlManager);
    }
    return *this;
}

// The caller owns the result. A derived class has to override this, as otherwise its copy would be
// a plain CModelObject.
CWorldObject* CModelObject::Clone() const
{
    auto* copy = new CModelObject;
    *copy = *this;
    return copy;
}

void CModelObject::RequestInfo(void*)
{
    VRK_RAISE("CModelObject::RequestInfo : can't process message", gMsgInternalError);
}

// ---------------------------------------------------------------- items

bool CModelObject::ReadModelManager(CModelManagerInterface*& manager, bool night, CStream& stream)
{
    // False means that no manager could be created and the item is still unread, so the caller
    // must store it raw. True means the item was consumed, even if the manager turned out empty
    // and was dropped. A manager that already exists is read into again, not replaced.
    if (!manager) {
        if (!gModelPartFactory.createModelManager) return false;
        manager = gModelPartFactory.createModelManager();
        if (!manager) return false;
        if (night) manager->SetModelOption(0);
    }
    manager->ReadObject(stream, true);
    if (!manager->HoldsModel()) {
        // A member that holds nothing goes, so that the gestalt bits match the members.
        delete manager;
        manager = nullptr;
        return true;
    }
    SetGestalt(kGestaltHasModels);
    // Only the day model decides whether the object counts as a control tower.
    if (!night) {
        VRKStr fileName;
        manager->GetCurrentModelFileName(fileName);
        if (isControlTowerModel(fileName)) SetGestalt(kGestaltControlTower);
    }
    return true;
}

// Handles the items this class knows and passes other tags to CWorldObject. The order of items
// matters in places: a view mode needs the cameras to be there already.
int CModelObject::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'mmgr':
        if (!ReadModelManager(mModelManager, false, stream)) KeepUnreadItem(tag, stream);
        return kTagHandled;
    case 'nmgr':
        if (!ReadModelManager(mNightModelManager, true, stream)) KeepUnreadItem(tag, stream);
        return kTagHandled;
    case 'cmgr':
        if (!mCameraManager) mCameraManager = new CCameraManager;
        // The list in the file is the object's whole camera list. Cameras it
        // already had (an edit object's default camera, or those its static
        // data file gave it before a situation names that file again) make
        // way, else every save and reload would add them once more.
        mCameraManager->ReleaseCameras();
        mCameraManager->ReadObject(stream, true);
        if (mCameraManager->GetCount() > 0) {
            SetGestalt(kGestaltHasCameras);
        } else {
            // An empty list leaves no manager at all, so elsewhere a null test is enough to tell
            // that the object has no cameras from its file.
            delete mCameraManager;
            mCameraManager = nullptr;
        }
        return kTagHandled;
    case 'shdw':
        // A new shadow item replaces the earlier shadow entirely, unlike the model managers, which
        // are read into again.
        delete mShadow;
        mShadow = gModelPartFactory.createShadow ? gModelPartFactory.createShadow() : nullptr;
        if (mShadow)
            mShadow->ReadObject(stream, true);
        else
            KeepUnreadItem(tag, stream);
        return kTagHandled;
    case 'iang':
        // Sets the angles only; mOrientation keeps its old value until Initialize rebuilds it.
        stream.ReadVector(mAngles);
        return kTagHandled;
    case 'id  ':
        stream.ReadString(mId);
        return kTagHandled;
    case 'name':
        stream.ReadString(mName);
        return kTagHandled;
    case 'slew':
        stream.ReadVector(mSlewSpeed);
        return kTagHandled;
    case 'stat': {
        VRKStr name;
        stream.ReadString(name);
        // A static data file that names a static data file would be read
        // without end: inside one, the item is passed over.
        if (mReadingStaticData) return kTagHandled;
        // The name is stored before the checks, so a file that is refused, absent or empty is
        // still named when the situation is saved again.
        mStaticDataFile = name;
        if (!isSafeDataFileName(name.getText())) return kTagHandled;
        // The file is opened with the static data stream tag and read into this same object, so
        // its items go through this ReadTag just like those of the situation.
        CKegFileStream file("world", name.getText(), "rb", STag(kStaticDataStream), true, kTextStream);
        if (!file.IsOpen() || !file.GetLength()) return kTagHandled;
        mReadingStaticData = true;
        try {
            ReadObject(file, false);
        } catch (...) {
            // The flag must fall on the exception path too; left up, it would make this object
            // pass over later static data items.
            mReadingStaticData = false;
            throw;
        }
        mReadingStaticData = false;
        return kTagHandled;
    }
    case 'user':
        SetGestalt(kGestaltUserVehicle);
        return kTagHandled;
    case 'vmod': {
        STag view;
        stream.ReadTagValue(view);
        // Works only once the camera manager exists. WriteTags puts this item after the static
        // data file or the inline managers, so on reading the cameras come first.
        if (mCameraManager) mCameraManager->SelectCamera(view, 0);
        return kTagHandled;
    }
    default:
        return CWorldObject::ReadTag(tag, stream);
    }
}

// The stream's tag chooses the form. A situation gets identity, angles and view, plus either the
// static file's name or the managers inline, not both, so managers of an object with a static file
// are not saved into the situation. A static data stream gets the managers only. Other streams get
// just the base class's items.
void CModelObject::WriteTags(CStream& stream)
{
    CWorldObject::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kSituationStream) {
        if (mId.getLength() != 0) {
            stream.WriteTag('id  ', "---- object id (unique) ----");
            stream.WriteString(mId);
        }
        if (mName.getLength() != 0) {
            stream.WriteTag('name', "---- object name (descriptive) ----");
            stream.WriteString(mName);
        }
        if (mStaticDataFile.getLength() == 0) {
            WriteManagers(stream, "---- model manager ----", "---- night model manager ----");
        } else {
            stream.WriteTag('stat', "---- static data file ----");
            stream.WriteString(mStaticDataFile);
        }
        if (TestGestalt(kGestaltUserVehicle)) stream.WriteTag('user', "---- default user vehicle ----");
        stream.WriteTag('iang', "---- inertial angular position ----");
        stream.WriteVector(mAngles);
        // A manager without a current camera has no view to save.
        CCamera* camera = mCameraManager ? mCameraManager->GetCurrentCamera() : nullptr;
        if (camera) {
            stream.WriteTag('vmod', "---- view mode ----");
            stream.WriteTagValue(camera->GetTag());
        }
    } else if (kind == kStaticDataStream) {
        WriteManagers(stream, "---- model manager info ----", "---- night model manager info ----");
    }
}

// Holds at most one raw item per tag: a newer one replaces the older, so a repeated read does not
// make the saved file grow.
void CModelObject::KeepUnreadItem(STag tag, CStream& stream)
{
    std::erase_if(mUnreadItems, [tag](const SRawItem& item) { return item.tag == tag; });
    mUnreadItems.push_back(readRawItem(tag, stream));
}

// Writes nothing when no item with this tag was stored, so callers need not check first.
void CModelObject::WriteUnreadItem(CStream& stream, STag tag) const
{
    for (const SRawItem& item : mUnreadItems)
        if (item.tag == tag) writeRawItem(stream, item);
}

// The situation and static-data forms differ only in the comment texts of the two model managers.
void CModelObject::WriteManagers(CStream& stream, const char* modelComment, const char* nightComment)
{
    // A live manager takes precedence and the raw item is written only in its absence, so one tag
    // is not written twice. Cameras have no raw form because their manager is created here
    // directly and not through gModelPartFactory.
    if (mModelManager) {
        stream.WriteTag('mmgr', modelComment);
        mModelManager->WriteObject(stream);
    } else {
        WriteUnreadItem(stream, 'mmgr');
    }
    if (mNightModelManager) {
        stream.WriteTag('nmgr', nightComment);
        mNightModelManager->WriteObject(stream);
    } else {
        WriteUnreadItem(stream, 'nmgr');
    }
    if (mCameraManager) {
        stream.WriteTag('cmgr', "---- camera manager info ----");
        mCameraManager->WriteObject(stream);
    }
    if (mShadow) {
        stream.WriteTag('shdw', "---- shadow info ----");
        mShadow->WriteObject(stream);
    } else {
        WriteUnreadItem(stream, 'shdw');
    }
}

// ---------------------------------------------------------------- drawing

CModelManagerInterface* CModelObject::CurrentModelManager() const
{
    // The night manager is used only when it exists and it is not day; otherwise the day manager
    // answers, and that may be null. With a day manager present the result is therefore not null,
    // which DrawModel relies on.
    if (!isDayLighting() && mNightModelManager) return mNightModelManager;
    return mModelManager;
}

void CModelObject::GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const
{
    // The box is zeroed first, so an object without a model has an empty box, an extent of 0 and a
    // base at its own position. Units are 1/256 ft.
    for (int i = 0; i < 3; ++i) minimum[i] = maximum[i] = 0;
    if (CModelManagerInterface* manager = CurrentModelManager()) manager->GetBoundingBox(minimum, maximum);
}

int32_t CModelObject::GetExtent() const
{
    int32_t minimum[3];
    int32_t maximum[3];
    GetBoundingBox(minimum, maximum);
    return largestExtent(minimum, maximum);
}

int32_t CModelObject::GetDrawRadius() { return GetExtent(); }

bool CModelObject::IsVisible()
{
    // The user's vehicle is hidden from its own interior cameras. Scenery can also be hidden while
    // its projected height is below the tolerance, so that small distant buildings stay out of the
    // scene.
    if (!CWorldObject::IsVisible()) return false;
    if (TestGestalt(kGestaltUserVehicle) && IsInteriorView()) return false;
    if (popBuildingsIntoView && TestGestalt(kGestaltScenery) && mModelManager) {
        // Measured from the object's place; the scene goes on from the camera's.
        const CKeptEye kept;
        if (gLatLon) gLatLon->SetEyePosition(mPosition);
        int32_t minimum[3];
        int32_t maximum[3];
        GetBoundingBox(minimum, maximum);
        if (projectedHeight(largestExtent(minimum, maximum)) < popBuildingsTolerance) return false;
    }
    return true;
}

// Nothing is drawn here. The entry holds a plain pointer to this object, which must therefore live
// until the display list has been rendered.
void CModelObject::Draw()
{
    if (IsVisible() && gWorldGlobeHooks.addDisplayListEntry) {
        SDisplayListEntry entry;
        entry.object = this;
        entry.position = mPosition;
        GetBoundingBox(entry.boxMinimum, entry.boxMaximum);
        entry.radius = largestExtent(entry.boxMinimum, entry.boxMaximum);
        entry.render = &CWorldObject::RenderEntry;
        gWorldGlobeHooks.addDisplayListEntry(entry);
    }
    // The shadow is queued outside the visibility test, so the user's vehicle still casts one
    // while its model is hidden in an interior view.
    DrawShadow();
}

void CModelObject::Render()
{
    if (!mModelManager) return;
    // Set on each render because the camera object can change between frames.
    mModelManager->SetViewerObject(this == gCameraObject && TestGestalt(kGestaltSimulatedObject));
    PushModelTransform();
    DrawModel();
    PopModelTransform();
}

// The order matters: the eye is set relative to this object, the matrix is pushed, and only then
// is the level of detail chosen, as the distance mode reads the eye in the model's frame. Each
// call needs a matching PopModelTransform.
int CModelObject::PushModelTransform()
{
    if (gLatLon) gLatLon->SetEyePosition(mPosition);
    pushMatrix(engineAngle(mAngles.x), engineAngle(mAngles.z), engineAngle(mAngles.y), 0, 0, 0);
    SelectLevelOfDetail();
    return 1;
}

void CModelObject::PopModelTransform() { popMatrix(); }

// Picks the level for the active manager and returns its current model, or null without a manager.
// The measure is a projected height in size mode, a distance in feet in distance mode and 0
// otherwise.
void* CModelObject::SelectLevelOfDetail()
{
    CModelManagerInterface* manager = CurrentModelManager();
    if (!manager) return nullptr;
    // The day manager's mode drives the night manager too.
    const int32_t mode = mModelManager ? mModelManager->GetSwitchMode() : CModelManagerInterface::kSwitchNone;
    double measure = 0.0;
    if (mode == CModelManagerInterface::kSwitchBySize) {
        measure = projectedHeight(GetDrawRadius());
    } else if (mode == CModelManagerInterface::kSwitchByDistance) {
        // The eye in the model's frame after the push, 1/256 ft.
        const double x = gModelEye.x;
        const double y = gModelEye.y;
        const double z = gModelEye.z;
        // An eye at 768, 1024 and 0 units is 1280 units away, which gives 5 ft.
        measure = std::sqrt(x * x + y * y + z * z) / 256.0;
    }
    manager->SelectLevelOfDetail(mode, measure);
    return manager->GetCurrentModel();
}

void CModelObject::PrepareShading() { }

void CModelObject::DrawModel()
{
    if (!mModelManager) return;
    PrepareShading();
    // The reversed winding is set just around this model's drawing and put back to 0, so that the
    // models drawn next are not affected.
    const bool large = GetDrawRadius() > kLargeModelRadius;
    if (large) setReverseWinding(1);
    // Needs no null test: the day manager was checked above, and CurrentModelManager falls back on
    // it.
    CurrentModelManager()->Draw();
    if (large) setReverseWinding(0);
}

// Tests the visible bit directly instead of calling IsVisible, which would also drop the shadow in
// interior views. The range limit is skipped for the user's vehicle; other objects need a camera
// object to measure from. An unset situation hook does not suppress the shadow.
bool CModelObject::IsShadowVisible()
{
    if (!TestGestalt(kGestaltVisible) || airShadowFlag == 0 || !mModelManager) return false;
    if (gWorldSituationHooks.areShadowsOn && !gWorldSituationHooks.areShadowsOn()) return false;
    if (!TestGestalt(kGestaltUserVehicle)) {
        if (!gCameraObject) return false;
        if (gCameraObject->GetPosition().DistanceTo(mPosition) > kShadowRange) return false;
    }
    return !gWorldSituationHooks.isDetailLevelShown || gWorldSituationHooks.isDetailLevelShown(mDetailLevel);
}

void CModelObject::DrawShadow()
{
    if (!IsShadowVisible() || !gWorldGlobeHooks.addDisplayListEntry) return;
    // The shadow is created on first use, so an object whose file has no shadow item gets one too.
    if (!mShadow) {
        if (!gModelPartFactory.createShadow) return;
        mShadow = gModelPartFactory.createShadow();
        if (!mShadow) return;
    }
    // A model 30 ft across has a radius of 7680 units, so its shadow entry reaches 775680. The
    // wide margin allows for a shadow that lies far from the object itself.
    const int32_t radius = GetDrawRadius() + kShadowReach;
    if (gWorldGlobeHooks.acceptsDisplayListEntry && !gWorldGlobeHooks.acceptsDisplayListEntry(mPosition, radius))
        return;
    // Placed only after the globe has accepted the entry, which saves the work for shadows that
    // would be refused. The entry's position is read after this call because Place sets up the
    // shadow for this object.
    mShadow->Place(*this, IsSceneryOrTraffic());
    SDisplayListEntry entry;
    entry.object = this;
    entry.position = mShadow->GetPosition();
    entry.radius = radius;
    // The shadow entry carries this object's pointer, not the shadow's, and is led to RenderShadow
    // so that it does not draw the model.
    entry.render = [](void* object) { static_cast<CModelObject*>(static_cast<CWorldObject*>(object))->RenderShadow(); };
    gWorldGlobeHooks.addDisplayListEntry(entry);
}

void CModelObject::RenderShadow() { DrawShadowModel(); }

int CModelObject::DrawShadowModel()
{
    if (airShadowFlag == 0 || !mModelManager || !mShadow) return 0;
    // A flag of 1 leaves out the shadows of scenery. IsShadowVisible does not test this, so such
    // an entry can be queued and then draw nothing.
    if (airShadowFlag == 1 && TestGestalt(kGestaltScenery)) return 0;
    // The offset from the shadow point to the object, and the ground normal
    // (up), in the model's frame.
    const SVector offset = ToBodyFrame(mPosition.VectorFrom(mShadow->GetPosition()));
    const SVector normal = ToBodyFrame(SVector(0.0, 1.0, 0.0));
    PushModelTransform();
    mModelManager->DrawShadow(normal, offset);
    PopModelTransform();
    return 1;
}

void CModelObject::DrawCameraOverlay()
{
    if (CCamera* camera = GetCurrentCamera()) camera->DrawOverlay();
}

void CModelObject::DrawInfoText() { }

// ---------------------------------------------------------------- models

void* CModelObject::LoadModel(const char* fileName, int32_t switchValue, int32_t flag)
{
    // The manager is created on the first load. If it holds no model after the attempt it is
    // deleted again, so a failed first load leaves the object as it was and returns null.
    if (!mModelManager) {
        if (!gModelPartFactory.createModelManager) return nullptr;
        mModelManager = gModelPartFactory.createModelManager();
        if (!mModelManager) return nullptr;
    }
    mModelManager->AddLevelOfDetail(fileName, switchValue, flag);
    if (!mModelManager->HoldsModel()) {
        delete mModelManager;
        mModelManager = nullptr;
        return nullptr;
    }
    SetGestalt(kGestaltHasModels);
    // Returns the manager's current model, which need not be the level just added.
    return mModelManager->GetCurrentModel();
}

void* CModelObject::LoadNightModel(const char* fileName, int32_t switchValue, int32_t flag)
{
    if (!mNightModelManager) {
        if (!gModelPartFactory.createModelManager) return nullptr;
        mNightModelManager = gModelPartFactory.createModelManager();
        if (!mNightModelManager) return nullptr;
        // A night manager gets option 0 before its first model is loaded, the same as when one is
        // read from a stream.
        mNightModelManager->SetModelOption(0);
    }
    mNightModelManager->AddLevelOfDetail(fileName, switchValue, flag);
    if (!mNightModelManager->HoldsModel()) {
        delete mNightModelManager;
        mNightModelManager = nullptr;
        return nullptr;
    }
    SetGestalt(kGestaltHasModels);
    return mNightModelManager->GetCurrentModel();
}

void CModelObject::SetPartState(const VRKStr& partName, bool on)
{
    // Acts on the day model only. For a part it does not have, the manager is asked to refresh its
    // model instead.
    if (!mModelManager) return;
    if (mModelManager->HasPart(partName))
        mModelManager->SetPartState(partName, on);
    else
        mModelManager->RefreshModel();
}

SVector CModelObject::GetModelOffset() const
{
    CModelManagerInterface* manager = CurrentModelManager();
    if (!manager) return SVector();
    int32_t point[3] = {};
    manager->GetReferencePoint(point);
    // Converts 1/256 ft to feet, so a stored -640 becomes -2.5 ft.
    return SVector(point[0] / 256.0, point[1] / 256.0, point[2] / 256.0);
}

float CModelObject::GetModelBase() const
{
    int32_t minimum[3];
    int32_t maximum[3];
    GetBoundingBox(minimum, maximum);
    return static_cast<float>(minimum[1] / 256.0);
}

// Raises or lowers the object until the bottom of its box rests on the ground. With ground at 500
// ft and a box bottom of -768 units, which is 3 ft below the origin, the altitude becomes 503 ft.
// Where no elevation is known the position is left alone.
void CModelObject::SnapToGround()
{
    double elevation = 0.0;
    if (!worldGroundElevation(mPosition, elevation)) return;
    int32_t minimum[3];
    int32_t maximum[3];
    GetBoundingBox(minimum, maximum);
    mPosition.altitude = elevation - minimum[1] / 256.0;
}

// The success result is dropped, so a caller cannot tell unknown ground from ground at sea level;
// SnapToGround asks worldGroundElevation itself for that reason.
double CModelObject::GetGroundElevation() const
{
    double elevation = 0.0;
    worldGroundElevation(mPosition, elevation);
    return elevation;
}

double CModelObject::GetHeightAboveGround() const { return mPosition.altitude - GetGroundElevation(); }
// Both frame conversions use mOrientation and not mAngles, so they are right only after
// RebuildOrientation. They rotate and do not shift, so points must first be made relative to
// mPosition.
SVector CModelObject::ToBodyFrame(const SVector& v) const { return v.RotateInverse(mOrientation); }
SVector CModelObject::ToWorldFrame(const SVector& v) const { return v.Rotate(mOrientation); }

void CModelObject::SetAngles(const SVector& angles)
{
    mAngles = angles;
    RebuildOrientation();
}

// Takes the segment into the model's frame, lets the active manager test it, and brings the hit
// back into the world. The ray is written only on a hit; on a miss it keeps what an earlier object
// stored.
int CModelObject::IntersectSegment(const SPosition& start, const SPosition& end, SGroundRay& ray)
{
    CModelManagerInterface* manager = CurrentModelManager();
    if (!manager) return 0;
    // Model frame, 1/256 ft.
    const SVector a = ToBodyFrame(start.VectorFrom(mPosition)) * 256.0;
    const SVector b = ToBodyFrame(end.VectorFrom(mPosition)) * 256.0;
    SVector hitPoint;
    SVector hitNormal;
    int32_t fraction = 0;
    // The ray's present hit fraction goes in as a fixed-point number, so 0.5 is passed as 32767.
    // The returned fraction is divided by 65536, so 16384 comes back as 0.25.
    if (!manager->IntersectSegment(a, b, static_cast<int32_t>(ray.hitFraction * 65535.0), hitPoint, hitNormal, fraction))
        return 0;
    // The point is rotated and then added to the object's position, while the normal is a
    // direction and is only rotated. Their scales differ: 256 units to the foot for the point,
    // 65536 to one for the normal.
    ray.hitPosition = mPosition.OffsetBy(ToWorldFrame(hitPoint * (1.0 / 256.0)));
    ray.hitNormal = ToWorldFrame(hitNormal * (1.0 / 65536.0));
    ray.hitFraction = fraction / 65536.0;
    ray.hit = 1;
    ray.hitKind = 2;
    ray.hitObject = this;
    return 1;
}

void CModelObject::AddFiles(StringList& files)
{
    // The folder put in front is the same "world" that ReadTag opens the file from.
    if (mStaticDataFile.getLength() != 0) files.add(new VRKStr(VRKStr("world\\").concat(mStaticDataFile.getText())));
    if (mModelManager) mModelManager->AddFiles(files);
    if (mNightModelManager) mNightModelManager->AddFiles(files);
    if (mCameraManager) mCameraManager->AddFiles(files);
    if (mShadow) mShadow->AddFiles(files);
}

void CModelObject::AddFilesPass2(StringList& files)
{
    // A simulated object contributes only its cameras' files in this pass, whereas the first and
    // third passes ask its models and shadow as well.
    if (!TestGestalt(kGestaltSimulatedObject)) {
        if (mModelManager) mModelManager->AddFilesPass2(files);
        if (mNightModelManager) mNightModelManager->AddFilesPass2(files);
        if (mShadow) mShadow->AddFilesPass2(files);
    }
    if (mCameraManager) mCameraManager->AddFilesPass2(files);
}

void CModelObject::AddFilesPass3(StringList& files)
{
    if (mModelManager) mModelManager->AddFilesPass3(files);
    if (mNightModelManager) mNightModelManager->AddFilesPass3(files);
    if (mCameraManager) mCameraManager->AddFilesPass3(files);
    if (mShadow) mShadow->AddFilesPass3(files);
}

// ---------------------------------------------------------------- control

int CModelObject::ActivateControls(int on)
{
    // Returns whether the bindings were active before the call, so that RebindControls can restore
    // that state. Switching on is ignored for an object that is not the user's vehicle.
    if (!mControlManager) return 0;
    const int wasActive = mControlManager->IsActive() ? 1 : 0;
    if (!on)
        mControlManager->SetActive(false);
    else if (TestGestalt(kGestaltUserVehicle))
        mControlManager->SetActive(true);
    return wasActive;
}

// Makes this object the one that is flown, seen and heard, or releases it. Without the viewable
// bit nothing changes and 0 is returned. The previous user object is released first, so that its
// bindings are off before these go on.
int CModelObject::SetUserControlled(int on)
{
    if (!TestGestalt(kGestaltViewable)) return 0;
    if (on) {
        if (gUserObject && gUserObject != this) gUserObject->SetUserControlled(0);
        // The bindings activate only for the user's vehicle: mark it first.
        SetGestalt(kGestaltUserControlled | kGestaltUserVehicle);
        ActivateControls(1);
        gUserObject = this;
        gCameraObject = this;
        gListenerObject = this;
        // The cameras are activated before publishing, since PublishCamera hands on the manager's
        // current camera; it also does nothing until gCameraObject is this object.
        if (mCameraManager) mCameraManager->Activate(true);
        PublishCamera();
    } else {
        ActivateControls(0);
        if (mCameraManager) mCameraManager->Activate(false);
        ClearGestalt(kGestaltUserControlled);
        ClearGestalt(kGestaltUserVehicle);
    }
    return TestGestalt(kGestaltViewable) ? 1 : 0;
}

void CModelObject::RebindControls()
{
    if (!mControlManager) return;
    // The bindings are off while the keys change and then return to their former state, so an
    // object that was inactive stays so.
    const int wasActive = ActivateControls(0);
    CWorldObject::RebindControls();
    if (mCameraManager) mCameraManager->RefreshCurrentKeys();
    ActivateControls(wasActive);
}

// The control manager has to come before BindControls, because BindKey does nothing without one. A
// second call keeps the existing manager. Snapping is last and is skipped for objects marked to
// stay where they are.
void CModelObject::Initialize()
{
    if (mTakesControls && !mControlManager) {
        mControlManager = new CControlManager;
        mControlManager->SetOwner(this);
        mControlManager->AddDevice('keyb');
        mControlManager->AddDevice('joys');
        mControlManager->AddDevice('PFC ');
    }
    BindControls();
    if (mCameraManager) mCameraManager->InitializeCameras();
    RebuildOrientation();
    mInfoDisplayMode = 0;
    if (!TestGestalt(kGestaltNoGroundSnap)) SnapToGround();
}

void CModelObject::Shutdown()
{
    if (mCameraManager) mCameraManager->DeactivateAll();
}

void CModelObject::CreateDefaultCameras()
{
    if (!mCameraManager) mCameraManager = new CCameraManager;
    // Clearing the list first means that repeated calls leave two cameras instead of adding two
    // more each time.
    mCameraManager->ReleaseCameras();
    mCameraManager->AddCamera('spot', 0, nullptr);
    mCameraManager->AddCamera('flyb', 0, nullptr);
    mCameraManager->Activate(false);
    SetGestalt(kGestaltHasCameras);
}

// Adapts a member without arguments to the handler signature and reports the key as handled, so
// the slew methods need no handlers of their own.
template <void (CModelObject::*F)()> int CModelObject::KeyCall(CKey*, int32_t)
{
    (this->*F)();
    return 1;
}

template <int N> int CModelObject::KeyRecall(CKey*, int32_t)
{
    // The camera index counts from 0 and the recall rows start at 2: N = 3 releases row 5, 'cs04',
    // and recalls user camera 3, shown to the user as number 4.
    ReleaseKey(gModelObjectBindings[2 + N].id);
    RecallUserCamera(N);
    return 1;
}

template <int N> int CModelObject::KeyDefine(CKey*, int32_t)
{
    // The define rows start at 10, so N = 3 releases row 13, 'cd04'.
    ReleaseKey(gModelObjectBindings[10 + N].id);
    DefineUserCamera(N);
    return 1;
}

int CModelObject::KeyNextView(CKey*, int32_t) { return NextView(); }
int CModelObject::KeyPreviousView(CKey*, int32_t) { return PreviousView(); }

void CModelObject::BindControls()
{
    if (!mTakesControls) return;
    // The order must match gModelObjectBindings row for row, as the loop below joins the two by
    // index alone. A swap here would compile and put actions on the wrong keys.
    const CBindingHandler handlers[kModelObjectBindingCount] = {
        bindingHandler<&CModelObject::KeyNextView>,
        bindingHandler<&CModelObject::KeyPreviousView>,
        bindingHandler<&CModelObject::KeyRecall<0>>,
        bindingHandler<&CModelObject::KeyRecall<1>>,
        bindingHandler<&CModelObject::KeyRecall<2>>,
        bindingHandler<&CModelObject::KeyRecall<3>>,
        bindingHandler<&CModelObject::KeyRecall<4>>,
        bindingHandler<&CModelObject::KeyRecall<5>>,
        bindingHandler<&CModelObject::KeyRecall<6>>,
        bindingHandler<&CModelObject::KeyRecall<7>>,
        bindingHandler<&CModelObject::KeyDefine<0>>,
        bindingHandler<&CModelObject::KeyDefine<1>>,
        bindingHandler<&CModelObject::KeyDefine<2>>,
        bindingHandler<&CModelObject::KeyDefine<3>>,
        bindingHandler<&CModelObject::KeyDefine<4>>,
        bindingHandler<&CModelObject::KeyDefine<5>>,
        bindingHandler<&CModelObject::KeyDefine<6>>,
        bindingHandler<&CModelObject::KeyDefine<7>>,
        bindingHandler<&CModelObject::KeyCall<&CModelObject::SlewForward>>,
        bindingHandler<&CModelObject::KeyCall<&CModelObject::SlewBackward>>,
        bindingHandler<&CModelObject::KeyCall<&CModelObject::SlewLeft>>,
        bindingHandler<&CModelObject::KeyCall<&CModelObject::SlewRight>>,
        bindingHandler<&CModelObject::KeyCall<&CModelObject::RotateLeft>>,
        bindingHandler<&CModelObject::KeyCall<&CModelObject::RotateRight>>,
        bindingHandler<&CModelObject::KeyCall<&CModelObject::BankLeft>>,
        bindingHandler<&CModelObject::KeyCall<&CModelObject::BankRight>>,
        bindingHandler<&CModelObject::KeyCall<&CModelObject::PitchUp>>,
        bindingHandler<&CModelObject::KeyCall<&CModelObject::PitchDown>>,
        bindingHandler<&CModelObject::KeyCall<&CModelObject::SlewUp>>,
        bindingHandler<&CModelObject::KeyCall<&CModelObject::SlewDown>>,
        bindingHandler<&CModelObject::KeyCall<&CModelObject::Reorient>>,
        bindingHandler<&CModelObject::KeyCall<&CModelObject::StopSlew>>,
    };
    for (int i = 0; i < kModelObjectBindingCount; ++i)
        BindKey(gModelObjectBindings[i].id, handlers[i], 1);
}

void CModelObject::UnbindSlewControls()
{
    // The fourteen slew keys, the last rows of the table.
    for (int i = 18; i < kModelObjectBindingCount; ++i) UnbindKey(gModelObjectBindings[i].id);
}

// Does nothing without a control manager, so objects that take no controls may call it freely;
// UnbindKey behaves the same way.
void CModelObject::BindKey(STag id, CBindingHandler handler, int32_t flag)
{
    if (mControlManager) mControlManager->AddSimpleBinding(bindingCell(id), handler, flag);
}

void CModelObject::UnbindKey(STag id)
{
    if (mControlManager) mControlManager->RemoveBinding(bindingCell(id));
}

void CModelObject::ReleaseKey(STag id)
{
    // The cell holds the key now assigned to the action, so the clearing follows the user's own
    // key choice. An action without a cell is passed over.
    const int32_t* cell = bindingCell(id);
    if (mControlManager && cell) mControlManager->ClearKey(*cell);
}

// ---------------------------------------------------------------- cameras

CCamera* CModelObject::GetCurrentCamera() const { return mCameraManager ? mCameraManager->GetCurrentCamera() : nullptr; }
CCamera* CModelObject::FindCamera(STag tag) const { return mCameraManager ? mCameraManager->FindCamera(tag) : nullptr; }

// Not the opposite of IsInteriorView: without a current camera both return false.
bool CModelObject::IsExteriorView() const
{
    CCamera* camera = GetCurrentCamera();
    return camera && !camera->IsInterior();
}

bool CModelObject::IsInteriorView() const
{
    CCamera* camera = GetCurrentCamera();
    return camera && camera->IsInterior();
}

void CModelObject::PollCameraKeys()
{
    if (CCamera* camera = GetCurrentCamera()) camera->PollViewKeys();
}

void CModelObject::PollViewControls() { PollCameraKeys(); }
void CModelObject::DerivedUpdate() { }

void CModelObject::UpdateCamera()
{
    if (mCameraManager) mCameraManager->UpdateCamera(this);
}

void CModelObject::ActivateCameras(int on)
{
    if (!mCameraManager) return;
    CCamera* before = mCameraManager->GetCurrentCamera();
    mCameraManager->Activate(on != 0);
    // Publishes when the current camera changed, and also when switching off even if it did not.
    // The camera is then updated only when switching on.
    if (mCameraManager->GetCurrentCamera() != before || !on) PublishCamera();
    if (on) UpdateCamera();
}

// If the object has no camera with this tag the view moves on to the next one, so a request still
// has an effect.
void CModelObject::SelectView(STag tag, int32_t index)
{
    if (!mCameraManager) return;
    if (mCameraManager->FindCamera(tag))
        mCameraManager->SelectCamera(tag, index);
    else
        mCameraManager->NextCamera();
    PublishCamera();
}

void CModelObject::PublishCamera()
{
    // Only the object being viewed may set the situation's camera, so changing another object's
    // cameras does not move the view. The camera passed on may be null if the manager has no
    // current one.
    if (this != gCameraObject || !mCameraManager) return;
    if (gWorldSituationHooks.setViewCamera) gWorldSituationHooks.setViewCamera(mCameraManager->GetCurrentCamera());
}

namespace {

// Steps the view of the object through its cameras, telling the situation
// around a change.
int stepView(CModelObject& object, CCameraManager* cameras, bool forward)
{
    // Returns 0 only without a camera manager. When the step changes nothing, as it may with a
    // single camera, the key still counts as handled and the situation hears nothing.
    if (!cameras) return 0;
    const bool changed = forward ? cameras->NextCamera() : cameras->PreviousCamera();
    if (!changed) return 1;
    // The manager has already stepped when this notice goes out; what is still to come is the
    // activation and publishing of the new camera, and then the second notice.
    if (gWorldSituationHooks.viewChanging) gWorldSituationHooks.viewChanging();
    cameras->Activate(true);
    object.PublishCamera();
    if (gWorldSituationHooks.viewChanged) gWorldSituationHooks.viewChanged();
    return 1;
}

} // namespace

int CModelObject::NextView()
{
    ReleaseKey('camn');
    // The key may arrive at an object that is not being viewed, so the step is passed to the
    // camera object. There the test is false and the forwarding ends after one hop. A camera
    // object that is not a model object gives 0.
    if (this != gCameraObject) {
        auto* viewer = dynamic_cast<CModelObject*>(gCameraObject);
        return viewer ? viewer->NextView() : 0;
    }
    return stepView(*this, mCameraManager, true);
}

int CModelObject::PreviousView()
{
    ReleaseKey('camp');
    if (this != gCameraObject) {
        auto* viewer = dynamic_cast<CModelObject*>(gCameraObject);
        return viewer ? viewer->PreviousView() : 0;
    }
    return stepView(*this, mCameraManager, false);
}

void CModelObject::RecallUserCamera(int32_t index)
{
    if (mCameraManager) mCameraManager->RecallUserCamera(index);
}

void CModelObject::DefineUserCamera(int32_t index)
{
    if (mCameraManager) mCameraManager->DefineUserCamera(index);
}

// ---------------------------------------------------------------- slewing

namespace {

// Seconds of the frame.
double frameSeconds() { return gFrameTime / 65536.0; }

// In radians, as the slew methods add fractions of pi to it. Without the hook, forward means
// heading 0.
double viewHeading() { return gWorldSituationHooks.getViewHeading ? gWorldSituationHooks.getViewHeading() : 0.0; }

// In degrees per second. At the default of 15, a frame of 0.1 s turns the heading by 1.5 degrees.
double slewRotation() { return gWorldSituationHooks.getSlewRotation ? gWorldSituationHooks.getSlewRotation() : 15.0; }

// One axis of a hand move: the speed grows by the step, and while it keeps
// its sign and grows the axis' direction factor leans half-way toward the
// direction of the push.
void pushAxis(double& speed, double& direction, double step, double component)
{
    // With speed 2, direction 0, step 0.5 and component 1, the speed becomes 2.5 and the direction
    // 0.5; the next push gives 3 and 0.75. An opposite push first only lowers the speed and keeps
    // the direction, so the object slows down before it turns back.
    const double before = speed;
    speed += step;
    const bool sameSign = (before >= 0.0) == (speed >= 0.0);
    if (sameSign && std::fabs(speed) > std::fabs(before)) direction = (direction + component) / 2.0;
}

} // namespace

// Splits a push along a heading into z for cosine and x for sine, so heading 0 acts on z and a
// quarter turn on x. The step is scaled by the frame time: a full push adds 1.0 to the speed in a
// frame of 0.02 s.
void CModelObject::SlewAlong(double angle)
{
    const double a = WrapRadians2Pi(angle);
    const double t = frameSeconds();
    pushAxis(mSlewSpeed.z, mSlewDirection.z, std::cos(a) * t * 50.0, std::cos(a));
    pushAxis(mSlewSpeed.x, mSlewDirection.x, std::sin(a) * t * 50.0, std::sin(a));
}

void CModelObject::SlewForward() { SlewAlong(viewHeading()); }
void CModelObject::SlewBackward() { SlewAlong(viewHeading() + kModelObjectPi); }
void CModelObject::SlewRight() { SlewAlong(viewHeading() + kModelObjectPi / 2.0); }
void CModelObject::SlewLeft() { SlewAlong(viewHeading() + 3.0 * kModelObjectPi / 2.0); }

void CModelObject::SlewUp()
{
    mSlewSpeed.y += frameSeconds();
    mSlewDirection.y += 1.0;
}

void CModelObject::SlewDown()
{
    // With direction 2, speed 0.10 and frames of 0.05 s, two calls bring speed and direction to 0,
    // and the third gives speed 0.05 with direction -1. The climb is used up before the descent
    // starts.
    if (mSlewDirection.y > 0.0)
        mSlewSpeed.y -= frameSeconds();
    else
        mSlewSpeed.y += frameSeconds();
    mSlewDirection.y -= 1.0;
}

// The member pointer picks the axis: y for heading, z for bank, x for pitch. Wrapping keeps the
// sum from growing while a key is held, and the matrix is rebuilt before PlacementChanged so that
// an override sees the new attitude.
void CModelObject::TurnBy(double SVector::*angle, double amount)
{
    mAngles.*angle = WrapRadians2Pi(mAngles.*angle + amount);
    RebuildOrientation();
    PlacementChanged();
}

void CModelObject::RotateLeft() { TurnBy(&SVector::y, -slewRotation() * kDegreesToRadians * frameSeconds()); }
void CModelObject::RotateRight() { TurnBy(&SVector::y, slewRotation() * kDegreesToRadians * frameSeconds()); }
// Bank and pitch turn 2.5 times as fast as heading, which is 37.5 degrees per second at the
// default rate.
void CModelObject::BankLeft() { TurnBy(&SVector::z, -2.5 * slewRotation() * kDegreesToRadians * frameSeconds()); }
void CModelObject::BankRight() { TurnBy(&SVector::z, 2.5 * slewRotation() * kDegreesToRadians * frameSeconds()); }
void CModelObject::PitchUp() { TurnBy(&SVector::x, 2.5 * slewRotation() * kDegreesToRadians * frameSeconds()); }
void CModelObject::PitchDown() { TurnBy(&SVector::x, -2.5 * slewRotation() * kDegreesToRadians * frameSeconds()); }

// Clears the heading as well as pitch and bank, so the object ends up level and facing heading 0.
void CModelObject::Reorient()
{
    mAngles = SVector();
    RebuildOrientation();
    PlacementChanged();
}

// Both vectors have to be cleared: a direction left over would be averaged into the next push by
// pushAxis.
void CModelObject::StopSlew()
{
    mSlewSpeed = SVector();
    mSlewDirection = SVector();
}

// The argument is ignored; starting and stopping both end the slewing.
void CModelObject::SetRunning(int) { StopSlew(); }
// Empty here. It is called after the position or angles have changed, so a derived class can use
// it to bring its own state into line.
void CModelObject::PlacementChanged() { }

void CModelObject::ApplySlew()
{
    // The sign of each axis comes from the direction alone, as the speed enters by its size:
    // direction -0.5 with speed 4 moves by -2.
    const SVector move(mSlewDirection.x * std::fabs(mSlewSpeed.x), mSlewDirection.y * std::fabs(mSlewSpeed.y),
        mSlewDirection.z * std::fabs(mSlewSpeed.z));
    mPosition = mPosition.OffsetBy(move);
    double ground = 0.0;
    // Ground and ceiling both stop the vertical motion as well as limiting the altitude; otherwise
    // the kept speed would press against the limit on the next call.
    if (worldGroundElevation(mPosition, ground) && ground > mPosition.altitude) {
        mPosition.altitude = ground;
        mSlewSpeed.y = 0.0;
        mSlewDirection.y = 0.0;
    } else if (mPosition.altitude > kSlewCeiling) {
        mPosition.altitude = kSlewCeiling;
        mSlewSpeed.y = 0.0;
        mSlewDirection.y = 0.0;
    }
    // CheckLatitudeLimit calls PlacementChanged itself when it acts, so the move is reported once
    // on either path.
    if (CheckLatitudeLimit()) {
        StopSlew();
    } else {
        PlacementChanged();
    }
}

// Carries the object over to the opposite meridian and turns it around, as if it had gone on
// across the pole. At longitude 36000 arc-seconds, 10 degrees, and heading 0, it gets longitude
// 684000 and heading pi. Returns 1 if it acted, and 0 within the limit or without the hook.
int CModelObject::CheckLatitudeLimit()
{
    if (!gWorldGlobeHooks.isPastLatitudeLimit || !gWorldGlobeHooks.isPastLatitudeLimit(mPosition)) return 0;
    // The clamp comes along with the half-circle shift, so that the object is back within the
    // limit at the next check.
    if (gWorldGlobeHooks.clampLatitude) gWorldGlobeHooks.clampLatitude(mPosition);
    mPosition.longitude = mPosition.longitude.value() + kHalfCircleArcSeconds;
    mAngles.y = WrapRadians2Pi(mAngles.y + kModelObjectPi);
    RebuildOrientation();
    PlacementChanged();
    // A flight event of kind 3 shown for 5 s, with no object and no key.
    if (TestGestalt(kGestaltUserVehicle) && gEventManager)
        gEventManager->CreateEvent(kLatitudeLimitMessage, 3, nullptr, 0, 5);
    return 1;
}

// ---------------------------------------------------------------- factory

namespace {

// Gives null when memory runs out instead of throwing.
CStreamableObject* createModelObject() { return new (std::nothrow) CModelObject; }

// Null for an object that is not a world object; otherwise the caller owns the copy.
CStreamableObject* cloneWorldObject(CStreamableObject& object)
{
    auto* world = dynamic_cast<CWorldObject*>(&object);
    return world ? world->Clone() : nullptr;
}

bool isModelObject(CStreamableObject& object)
{
    // Asks the gestalt bit instead of casting to CModelObject, so the answer follows what the
    // object declares about itself.
    auto* world = dynamic_cast<CWorldObject*>(&object);
    return world && world->TestGestalt(kGestaltModelObject);
}

void setStaticDataFile(CStreamableObject& object, const char* fileName)
{
    // Objects of other kinds are passed over without a report.
    if (auto* model = dynamic_cast<CModelObject*>(&object)) model->SetStaticDataFile(fileName);
}

} // namespace

// airport_stream.cpp: the factory's wobj/airp.
void registerAirportType();

// Has to run before a stream with these objects is read, since objects are created by the class
// and type codes registered here. It also hands out the three helpers above, through which code
// can clone, test and name files for world objects by their streamable base.
void registerWorldObjectTypes()
{
    setTypeCreator('wobj', 'mobj', &createModelObject);
    registerCameraTypes();
    registerAirportType();
    registerAntennaTypes();
    registerAntennaObjectType();
    setWorldObjectAccess({&cloneWorldObject, &isModelObject, &setStaticDataFile});
}
