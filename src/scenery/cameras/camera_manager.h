#pragma once
// CCameraManager: the cameras of one object that can be looked at through
// several (every vehicle, the editor's camera object), with a current one,
// the switching among them and the per-frame update of the current camera.
// The list is part of the owner's tagged-stream file. Each camera in the list
// holds one reference; shared exterior cameras outlive a manager while other
// managers hold them.
//
// CCameraPos and gUserCameras: the eight placements the user stores and
// recalls with keys, kept in "camera.sav" of the folder "system".
#include <cstdint>
#include <vector>

#include "foundation/streams/streamable_object.h"
#include "scenery/cameras/camera.h"
#include "scenery/cameras/cockpit_camera.h"
#include "scenery/cameras/exterior_camera.h"

class StringList;

class CCameraManager : public CStreamableObject {
public:
    CCameraManager() = default;
    // Releases every camera.
    ~CCameraManager() override;
    CCameraManager(const CCameraManager&) = delete;
    CCameraManager& operator=(const CCameraManager&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // The operations of a manager, in their order; the three hooks after them
    // are where the owner's file passes reach the cameras (none have files).
    virtual void RefreshCurrentKeys();
    virtual void RegisterCurrentKeys();
    virtual void UnregisterCurrentKeys();
    virtual void AddFiles(StringList&) { }
    virtual void AddFilesPass2(StringList&) { }
    virtual void AddFilesPass3(StringList&) { }

    // With a stream the new camera reads itself from it as an object.
    CCamera* AddCamera(STag tag, uint8_t index, CStream* stream);
    void AddExistingCamera(CCamera* camera);
    int GetCount() const { return static_cast<int>(mCameras.size()); }
    CCamera* FindCamera(STag tag) const;
    bool HasCamera(STag tag, uint8_t index) const;
    bool NextCamera();
    bool PreviousCamera();
    // Not activated here: the caller does so.
    bool SelectCamera(STag tag, uint8_t index);
    void ResetToFirst();
    // Returns whether the current camera changed.
    bool Activate(bool on);
    void DeactivateAll();
    void UpdateCamera(CWorldObject* target);
    bool IsInteriorView() const;
    void PollViewKeys();
    void DrawOverlay();
    SCameraId GetCurrentId() const;
    void SetCockpitManager(void* manager);
    void ReleaseCameras();
    CCameraManager* Clone() const;
    void InitializeCameras();
    // Stores the current camera's placement in user record n (0..7).
    void DefineUserCamera(int n);
    void RecallUserCamera(int n);

    CCamera* GetCurrentCamera() const { return mCurrent; }
    CCamera* GetPreviousCamera() const { return mPrevious; }
    CCamera* GetSelectedCamera() const;
    const std::vector<CCamera*>& GetCameras() const { return mCameras; }
    bool IsFrozen() const { return mFrozen != 0; }
    void SetFrozen(bool frozen) { mFrozen = frozen ? 1 : 0; }
    bool IsLocked() const { return mLocked != 0; }
    void SetLocked(bool locked) { mLocked = locked ? 1 : 0; }

private:
    int32_t mFrozen = 0;
    CCamera* mCurrent = nullptr;
    CCamera* mPrevious = nullptr;
    int32_t mLocked = 0;
    std::vector<CCamera*> mCameras;
    // The selection: an index into the list, -1 before the first camera.
    int mSelection = -1;
};

// One user-defined camera placement.
class CCameraPos : public CStreamableObject {
public:
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    SCameraId id;
    int32_t defined = 0;
    SPolarOffset polar;
    CCockpitPanelEntry head;
};

inline constexpr int kUserCameraCount = 8;
extern CCameraPos gUserCameras[kUserCameraCount];

// "camera.sav" in "system": read at engine start-up (a missing file leaves
// every record undefined), written at shut-down.
void readSavedCameras();
void writeSavedCameras();
