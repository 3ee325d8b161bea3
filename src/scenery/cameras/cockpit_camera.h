#pragma once
// The interior cameras: CInteriorCam keeps the seat (the eye in the target's
// body axes and the head angles); CCockpitCam adds the panels of the cockpit
// as the camera sees them, with their neighbours left, right, above and
// below, and drives the vehicle's cockpit manager.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tag.h"
#include "foundation/math/vector.h"
#include "render/images/packed_bitmap_set.h"
#include "scenery/cameras/camera.h"

// What the cockpit camera asks of a vehicle's cockpit manager, which lives
// above the cameras: the cockpit subsystem installs these. The manager is
// opaque here; unset entries do nothing.
struct SCockpitManagerHooks {
    void (*activate)(void* manager, int on) = nullptr;
    void (*selectCockpit)(void* manager, STag panel, int activate) = nullptr;
    // Scrolls by pixels (x right, y up).
    void (*scroll)(void* manager, int32_t dx, int32_t dy) = nullptr;
    void (*scrollTo)(void* manager, int32_t x, int32_t y) = nullptr;
    void (*getScroll)(void* manager, int32_t& x, int32_t& y) = nullptr;
    void (*goHome)(void* manager) = nullptr;
    // The sideways position of the eye, as a share of half the width.
    double (*lateralValue)(void* manager) = nullptr;
};
extern SCockpitManagerHooks gCockpitManagerHooks;

// The eye arrows that show which way the neighbouring panels lie, one image
// a direction in the order of a panel's neighbours: left, right, up, down.
// Read from "eyearrow.pbg" by the first cockpit camera that finds the set
// empty; without the file there are no arrows.
inline constexpr char kEyeArrowFile[] = "eyearrow.pbg";
enum EEyeArrow { kEyeArrowLeft, kEyeArrowRight, kEyeArrowUp, kEyeArrowDown, kEyeArrowCount };
extern CPackedBitmapSet gEyeArrows;

// One panel of the cockpit as the camera sees it.
class CCockpitPanelEntry : public CStreamableObject {
public:
    static constexpr int32_t kMain = 1;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    STag id = STag('NONE');
    double eyeHeading = 0.0;  // radians
    double eyePitch = 0.0;
    double userPitch = 0.0;
    int32_t scroll[2] = {};
    SVector eyePosition;  // feet, body axes
    STag left = STag('NONE');
    STag right = STag('NONE');
    STag up = STag('NONE');
    STag down = STag('NONE');
    int32_t flags = 0;

    bool IsMain() const { return (flags & kMain) != 0; }
};

class CInteriorCam : public CCamera {
public:
    bool IsInterior() const override { return true; }
    int32_t GetZoom() const override;
    void SetZoom(int32_t value) override;
    void CopyFrom(const CCamera& other) override;

    virtual void ZoomIn();
    virtual void ZoomOut();

    SVector seatEye;  // feet, body axes
    double seatPitch = 0.0;  // radians
    double seatHeading = 0.0;
    double seatBank = 0.0;
};

class CCockpitCam : public CInteriorCam {
public:
    CCockpitCam();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    int EndRead() override;
    void Update(CWorldObject* target) override;
    void SetActive(bool on) override;
    void CopyFrom(const CCamera& other) override;
    CCamera* Clone() override;
    void RegisterKeys() override;
    void UnregisterKeys() override;
    void StorePlacement(CCameraPos& record) override;
    void RecallPlacement(const CCameraPos& record) override;
    void DrawOverlay() override;
    void ShowName() override { ShowNameText("Cockpit Camera"); }

    virtual void SetCockpitManager(void* manager) { mCockpitManager = manager; }
    // False when no entry has the ID.
    virtual bool GoToPanel(STag id);
    virtual bool GoToMainPanel();
    virtual void GoRight();
    virtual void GoLeft();
    virtual void GoUp();
    virtual void GoDown();
    virtual void ScrollLeft();
    virtual void ScrollRight();
    virtual void ScrollUp();
    virtual void ScrollDown();
    virtual void PageUp();
    virtual void PageDown();
    virtual void Home();
    virtual void HeadPitchUp();
    virtual void HeadPitchDown();

    const std::vector<std::unique_ptr<CCockpitPanelEntry>>& GetPanels() const { return mPanels; }
    CCockpitPanelEntry* GetCurrentPanel() const { return mCurrent; }
    void* GetCockpitManager() const { return mCockpitManager; }
    // Whether the eye arrows show in this frame.
    bool AreArrowsShown() const { return mArrowsShown; }
    // The arrows of the current panel's neighbours, each at the middle of
    // its screen edge.
    void DrawEyeArrows() const;

private:
    template <void (CCockpitCam::*F)()> int KeyCall(CKey* key, int32_t value);
    template <void (CCockpitCam::*F)()> int KeyOnce(CKey* key, int32_t value);
    void StepZoomIn() { ZoomIn(); }
    void StepZoomOut() { ZoomOut(); }
    int KeyZoomRatioIn(CKey* key, int32_t value);
    int KeyZoomRatioOut(CKey* key, int32_t value);
    void GoNeighbour(STag CCockpitPanelEntry::*side);

    void* mCockpitManager = nullptr;
    std::vector<std::unique_ptr<CCockpitPanelEntry>> mPanels;
    CCockpitPanelEntry* mCurrent = nullptr;
    float mWidth = 8.0f;
    int32_t mBlinkTimer = 0;
    bool mArrowsShown = false;
};
