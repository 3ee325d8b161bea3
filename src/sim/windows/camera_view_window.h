#pragma once
// CCameraViewWindow ('cvwn'): a second look at the world. The window draws
// the 3-D scene into its own rectangle through cameras of its own (spot,
// fly-by and, when the tower camera is enabled, tower) that look at its
// target, the user's vehicle or the editor's camera object. "Camera Next"
// and "Camera Previous" step them while the window is active; the target's
// own cameras rest meanwhile. Its placement and last camera live in the
// settings ("cameraWin..."), so the window reopens where it was.
#include <cstdint>
#include <memory>

#include "sim/windows/placed_window.h"

class CCameraManager;
class CKey;
class CWorldObject;

class CCameraViewWindow : public CPlacedWindow {
public:
    static constexpr uint32_t kWindowTag = 'cvwn';
    static constexpr int32_t kMinimumSize = 50;

    explicit CCameraViewWindow(CWorldObject* target);
    // Writes the current camera back to the settings.
    ~CCameraViewWindow() override;

    int Has3DView() override { return 1; }
    void Draw3DView() override;
    void SetActive(int32_t on) override;

    virtual void SetTarget(CWorldObject* target) { mTarget = target; }
    virtual int NextCamera(CKey* key, int32_t value);
    virtual int PreviousCamera(CKey* key, int32_t value);
    virtual void UpdateCamera();

    CWorldObject* GetTarget() const { return mTarget; }
    CCameraManager& GetCameras() const { return *mCameras; }

private:
    void ConsumeKey(CKey* key);

    CWorldObject* mTarget = nullptr;
    std::unique_ptr<CCameraManager> mCameras;
};
