/*
 * Manages a list of shared cameras, of which one at a time is current, and keeps placement records
 * that the user can define and recall. NextCamera and PreviousCamera move only the selection
 * index; Activate then makes the selected camera current and switches the keys over, and
 * UpdateCamera runs the current one. Each list entry holds one camera reference, which
 * ReleaseCameras gives back. The camera list travels through tagged streams, while the placement
 * records are shared by all managers and have their own text file. registerCameraTypes has to run
 * before a stream's cameras are read, since kinds without a creator are skipped.
 */
#include "scenery/cameras/camera_manager.h"

#include <cstdio>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/objects/type_registry.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/polygons/whole_file.h"
#include "shell/startup/settings.h"

CCameraPos gUserCameras[kUserCameraCount];

CCameraManager::~CCameraManager() { ReleaseCameras(); }

// ---------------------------------------------------------------- stream

int CCameraManager::ReadTag(STag tag, CStream& stream)
{
    if (tag != STag('came')) return CStreamableObject::ReadTag(tag, stream);
    STag type;
    stream.ReadTagValue(type);
    // A tower camera only when the settings ask for one; a kind this program
    // does not know is passed over with its object.
    const bool skip = (type == STag('towr') && !useTowerCamera) || !getTypeCreator('came', type);
    // Skipping the whole object leaves the stream at the next tag, so the remaining cameras still
    // load.
    if (skip) {
        stream.SkipObject();
        return kTagHandled;
    }
    AddCamera(type, 0, &stream);
    return kTagHandled;
}

void CCameraManager::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // ReadTag relies on this order: the entry tag, the type, then the camera's own object. The
    // index is not written, and ReadTag passes 0.
    for (CCamera* camera : mCameras) {
        stream.WriteTag('came', "---- camera entry ----");
        stream.WriteTagValue(camera->GetTag());
        camera->WriteObject(stream);
    }
}

// ---------------------------------------------------------------- list

CCamera* CCameraManager::AddCamera(STag tag, uint8_t index, CStream* stream)
{
    CCamera* camera = CreateCamera(tag, index);
    if (!camera) VRK_RAISE("No memory for new camera", gMsgOutOfMemory);
    if (stream) camera->ReadObject(*stream, true);
    AddExistingCamera(camera);
    return camera;
}

// Takes over the reference the caller holds, so the caller must not release it as well. The first
// camera becomes selected but not current; that takes Activate, SelectCamera or ResetToFirst.
void CCameraManager::AddExistingCamera(CCamera* camera)
{
    mCameras.push_back(camera);
    if (mCameras.size() == 1) mSelection = 0;
}

CCamera* CCameraManager::FindCamera(STag tag) const
{
    for (CCamera* camera : mCameras)
        if (camera->GetTag() == tag) return camera;
    return nullptr;
}

bool CCameraManager::HasCamera(STag tag, uint8_t index) const
{
    for (CCamera* camera : mCameras)
        if (camera->GetId() == SCameraId{tag, index}) return true;
    return false;
}

CCamera* CCameraManager::GetSelectedCamera() const
{
    if (mSelection < 0 || mSelection >= GetCount()) return nullptr;
    return mCameras[mSelection];
}

bool CCameraManager::NextCamera()
{
    if (mLocked || mCameras.empty()) return false;
    mPrevious = GetSelectedCamera();
    // Wraps at the end: with three cameras, selection 2 becomes -1 and then 0. The old camera
    // stays current until Activate.
    if (mSelection >= GetCount() - 1) mSelection = -1;
    ++mSelection;
    return true;
}

bool CCameraManager::PreviousCamera()
{
    if (mLocked || GetCount() < 2) return false;
    mPrevious = GetSelectedCamera();
    if (mSelection <= 0) mSelection = GetCount();
    --mSelection;
    return true;
}

// Unlike stepping, this changes mCurrent at once and turns off the old camera's keys. The new
// camera's keys come on only with a later Activate, which then returns false because the current
// camera has not changed.
bool CCameraManager::SelectCamera(STag tag, uint8_t)
{
    if (mLocked || GetCount() < 2) return false;
    CCamera* found = FindCamera(tag);
    if (!found || found == mCurrent) return false;
    if (mCurrent) mCurrent->DeactivateIfActive();
    mPrevious = mCurrent;
    mCurrent = found;
    for (int i = 0; i < GetCount(); ++i)
        if (mCameras[i] == found) mSelection = i;
    return true;
}

void CCameraManager::ResetToFirst()
{
    if (mLocked || mCameras.empty()) return;
    mPrevious = mCurrent;
    mSelection = 0;
    mCurrent = mCameras.front();
}

// Returns whether the current camera changed, not whether one is active: activating the same
// camera again refreshes its keys and still gives false.
bool CCameraManager::Activate(bool on)
{
    CCamera* before = mCurrent;
    if (!on) {
        if (mCurrent) mCurrent->DeactivateIfActive();
        return false;
    }
    if (mCameras.empty()) return false;
    CCamera* selected = GetSelectedCamera();
    if (!selected) return false;
    if (before && before != selected) before->DeactivateIfActive();
    mCurrent = selected;
    mCurrent->RefreshKeys();
    mCurrent->SetActive(true);
    return mCurrent != before;
}

void CCameraManager::DeactivateAll()
{
    for (CCamera* camera : mCameras) camera->DeactivateIfActive();
}

void CCameraManager::UpdateCamera(CWorldObject* target)
{
    if (mFrozen) return;
    if (!mCurrent) VRK_RAISE("Can't update NULL camera", gMsgUnexpectedError);
    mCurrent->Update(target);
}

bool CCameraManager::IsInteriorView() const
{
    if (!mCurrent) VRK_RAISE("No current view set", gMsgUnexpectedError);
    return mCurrent->IsInterior();
}

void CCameraManager::PollViewKeys()
{
    if (mCurrent) mCurrent->PollViewKeys();
}

void CCameraManager::DrawOverlay()
{
    if (mCurrent) mCurrent->DrawOverlay();
}

SCameraId CCameraManager::GetCurrentId() const { return mCurrent ? mCurrent->GetId() : SCameraId{STag(0u), 0}; }

void CCameraManager::SetCockpitManager(void* manager)
{
    for (CCamera* camera : mCameras)
        if (auto* cockpit = dynamic_cast<CCockpitCam*>(camera)) cockpit->SetCockpitManager(manager);
}

void CCameraManager::ReleaseCameras()
{
    // The list is emptied first: a camera's release may delete it.
    std::vector<CCamera*> cameras;
    cameras.swap(mCameras);
    mCurrent = nullptr;
    mPrevious = nullptr;
    mSelection = -1;
    for (CCamera* camera : cameras) camera->Release();
}

// The cameras are shared, not duplicated: the base Clone adds a reference and returns the same
// object, so both managers must release their lists. The caller owns the new manager.
CCameraManager* CCameraManager::Clone() const
{
    auto* copy = new CCameraManager;
    copy->mFrozen = mFrozen;
    copy->mLocked = mLocked;
    for (CCamera* camera : mCameras) copy->AddExistingCamera(camera->Clone());
    copy->ResetToFirst();
    return copy;
}

void CCameraManager::InitializeCameras()
{
    if (!mCurrent) ResetToFirst();
    for (CCamera* camera : mCameras)
        if (!camera->IsPlacementSet()) camera->ResetPlacement();
}

void CCameraManager::RefreshCurrentKeys()
{
    if (mCurrent) mCurrent->RefreshKeys();
}

void CCameraManager::RegisterCurrentKeys()
{
    if (mCurrent) mCurrent->RegisterKeys();
}

void CCameraManager::UnregisterCurrentKeys()
{
    if (mCurrent) mCurrent->UnregisterKeys();
}

// ---------------------------------------------------------------- user cameras

void CCameraManager::DefineUserCamera(int n)
{
    if (n < 0 || n >= kUserCameraCount || !mCurrent) return;
    mCurrent->StorePlacement(gUserCameras[n]);
    // 131072 is two seconds at 65536 to the second.
    if (gCameraHooks.showMessage) gCameraHooks.showMessage("Camera Defined", 131072);
}

void CCameraManager::RecallUserCamera(int n)
{
    if (n < 0 || n >= kUserCameraCount) return;
    const CCameraPos& record = gUserCameras[n];
    if (!record.defined) return;
    SelectCamera(record.id.tag, record.id.index);
    // SelectCamera also returns false when the camera is already current, which is no failure
    // here, so the current id is compared instead. The test also stops a placement going to
    // another kind when the manager is locked or lacks that camera.
    if (mCurrent && mCurrent->GetId() == record.id) mCurrent->RecallPlacement(record);
}

int CCameraPos::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    // This tag carries no value: its presence alone marks the record as defined.
    case 'defn':
        defined = 1;
        return kTagHandled;
    case 'type':
        stream.ReadTagValue(id.tag);
        return kTagHandled;
    case 'polr':
        stream.ReadDouble(polar.distance);
        stream.ReadDouble(polar.elevation);
        stream.ReadDouble(polar.azimuth);
        return kTagHandled;
    case 'head':
        head.ReadObject(stream, true);
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CCameraPos::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // An undefined record writes no fields of its own but is still an object in the file, which
    // keeps the later records at their numbers. The three doubles below go out in the order
    // ReadTag takes them.
    if (!defined) return;
    stream.WriteTag('defn', "---- camera defined ----");
    stream.WriteTag('type', "---- camera type ----");
    stream.WriteTagValue(id.tag);
    stream.WriteTag('polr', "---- polar position ----");
    stream.WriteDouble(polar.distance);
    stream.WriteDouble(polar.elevation);
    stream.WriteDouble(polar.azimuth);
    stream.WriteTag('head', "---- head position ----");
    head.WriteObject(stream);
}

// ---------------------------------------------------------------- camera.sav

namespace {

constexpr char kSavedCameraFolder[] = "system";
constexpr char kSavedCameraFile[] = "camera.sav";

// The eight records written one after the other, each between its comment lines.
class CSavedCameraFile : public CStreamableObject {
public:
    // Writes the records directly, without an object around them, because readSavedCameras reads
    // them one after another by position. The labels count from 1 and the array from 0, so Camera
    // #1 is gUserCameras[0].
    int WriteObject(CStream& stream, const char*, const char*) override
    {
        for (int n = 1; n <= kUserCameraCount; ++n) {
            char begin[64];
            char end[64];
            std::snprintf(begin, sizeof begin, "========== User Defined Camera #%d ==========", n);
            std::snprintf(end, sizeof end, "========== End Camera #%d ==========", n);
            gUserCameras[n - 1].WriteObject(stream, begin, end);
        }
        return 1;
    }
};

} // namespace

void readSavedCameras()
{
    CKegFileStream file(kSavedCameraFolder, kSavedCameraFile, "rb", STag('none'), true, kTextStream);
    // A file that does not open leaves the records as they are, and a short one leaves the later
    // records unchanged.
    if (!file.IsOpen()) return;
    for (CCameraPos& record : gUserCameras) {
        if (file.AtEnd()) break;
        record.ReadObject(file, true);
    }
}

void writeSavedCameras()
{
    CSavedCameraFile file;
    writeObjectFile(kSavedCameraFolder, kSavedCameraFile, file, STag('none'), true, kTextStream);
}

// ---------------------------------------------------------------- factory

namespace {

template <class T> CStreamableObject* makeCamera() { return new T; }

} // namespace

// The first tag is the base type shared by all, the second the kind; the kind must equal the tag
// the new camera reports, or CreateCamera raises.
void registerCameraTypes()
{
    setTypeCreator('came', 'spot', &makeCamera<CSpotCam>);
    setTypeCreator('came', 'cock', &makeCamera<CCockpitCam>);
    setTypeCreator('came', 'obsv', &makeCamera<CObserverCam>);
    setTypeCreator('came', 'flyb', &makeCamera<CFlyByCam>);
    setTypeCreator('came', 'edit', &makeCamera<CEditorCam>);
    setTypeCreator('came', 'demo', &makeCamera<CDemoCam>);
    setTypeCreator('came', 'towr', &makeCamera<CTowerCam>);
}
