#pragma once
// The exterior cameras: views from a polar offset around the target (a
// distance in feet, an elevation and an azimuth in radians), steered by the
// pan and zoom keys. The spot camera turns with the target's heading, the
// demo camera is a spot camera that picks a random offset every 5 seconds,
// the observer and editor cameras keep their azimuth fixed in the world, the
// tower camera looks from the nearest airport's tower and the fly-by camera
// waits ahead of a moving target and watches it pass.
#include <cstdint>

#include "scenery/cameras/camera.h"

struct SPolarOffset {
    double distance = 0.0;   // feet
    double elevation = 0.0;  // radians
    double azimuth = 0.0;    // radians
};

// Per-second rates of an exterior kind's keys.
struct SExteriorRates {
    double pan;       // degrees a second, left and right
    double zoomIn;    // feet a second
    double zoomOut;
    double zoomInSlow;
    double zoomOutSlow;
    double zoomInFast;
    double zoomOutFast;
    bool zeroMinimum;  // the zoom-in stops at 0 rather than the target's size
};

class CExteriorCam : public CCamera {
public:
    CExteriorCam();

    bool IsInterior() const override { return false; }
    // FitTarget when the target changed, then the base Update.
    void Update(CWorldObject* target) override;
    void CopyFrom(const CCamera& other) override;
    // A new camera of the kind with this one's state.
    CCamera* Clone() override;
    void ResetPlacement() override;
    void StorePlacement(CCameraPos& record) override;
    void RecallPlacement(const CCameraPos& record) override;
    int32_t GetZoom() const override;
    void SetZoom(int32_t value) override;
    void RegisterKeys() override;
    void UnregisterKeys() override;

    // The operations exterior kinds add, in their order.
    virtual void FitTarget(CWorldObject* target);
    virtual void PanLeft();
    virtual void PanRight();
    virtual void PanUp();
    virtual void PanDown();
    virtual void ZoomIn();
    virtual void ZoomOut();
    virtual void ZoomInFast();
    virtual void ZoomInSlow();
    virtual void ZoomOutFast();
    virtual void ZoomOutSlow();
    virtual void ZoomRatioIn();
    virtual void ZoomRatioOut();

    const SPolarOffset& GetPolar() const { return mPolar; }
    void SetPolar(const SPolarOffset& polar) { mPolar = polar; }
    const SPolarOffset& GetPreset(int i) const { return mPresets[i]; }

protected:
    virtual const SExteriorRates& Rates() const;
    virtual CExteriorCam* MakeSame() const = 0;
    // Eye at the polar offset from the target, the azimuth turned by the
    // base angle; aimed at the target.
    void PlaceAtPolar(double azimuthBase, bool keepAboveGround);
    // Moves the distance by a rate (feet a second) for this frame.
    void MoveDistance(double rate);

    SPolarOffset mPolar;
    SPolarOffset mPresets[4];

private:
    template <void (CExteriorCam::*F)()> int KeyCall(CKey* key, int32_t value);
};

class CSpotCam : public CExteriorCam {
public:
    CSpotCam();
    void Update(CWorldObject* target) override;
    void ShowName() override { ShowNameText("Spot Camera"); }

protected:
    CExteriorCam* MakeSame() const override { return new CSpotCam; }
    // The spot placement: turns with the target, at least 1 ft above ground.
    void PlaceSpot();
};

class CDemoCam : public CSpotCam {
public:
    CDemoCam();
    void Update(CWorldObject* target) override;
    int32_t GetTimer() const { return mTimer; }

protected:
    CExteriorCam* MakeSame() const override { return new CDemoCam; }

private:
    int32_t mTimer = 0;  // 1/65536 s of running time since the last pick
};

class CObserverCam : public CExteriorCam {
public:
    CObserverCam();
    void Update(CWorldObject* target) override;
    void ShowName() override { ShowNameText("Observer Camera"); }

protected:
    CExteriorCam* MakeSame() const override { return new CObserverCam; }
};

class CEditorCam : public CExteriorCam {
public:
    CEditorCam();
    void Update(CWorldObject* target) override;

protected:
    const SExteriorRates& Rates() const override;
    CExteriorCam* MakeSame() const override { return new CEditorCam; }
};

class CTowerCam : public CExteriorCam {
public:
    // Beyond this distance from the eye the target is followed again.
    static constexpr double kReachFeet = 30380.0;
    // The fallback offset from the target.
    static constexpr double kFallbackDistance = 3038.0;
    static constexpr double kFallbackHeight = 100.0;
    // A tower this close to the airport's reference point counts as its own.
    static constexpr double kTowerRadius = 6076.0;

    CTowerCam();
    void Update(CWorldObject* target) override;
    void SetActive(bool on) override;
    int32_t GetZoom() const override { return gTowerCamZoom; }
    void SetZoom(int32_t value) override;
    int32_t GetMinZoom() const override { return 1024; }
    void ShowName() override { ShowNameText("Tower Camera"); }

protected:
    CExteriorCam* MakeSame() const override { return new CTowerCam; }

private:
    void PlaceAtTower();
    void PlaceFallback();
};

class CFlyByCam : public CExteriorCam {
public:
    // 3 s in 1/65536 s.
    static constexpr int32_t kLeadTime = 196608;

    CFlyByCam();
    bool IsFlyBy() const override { return true; }
    void Update(CWorldObject* target) override;
    void SetActive(bool on) override;
    void CopyFrom(const CCamera& other) override;
    void ShowName() override { ShowNameText("Fly By Camera"); }
    int32_t GetCountdown() const { return mCountdown; }

protected:
    CExteriorCam* MakeSame() const override { return new CFlyByCam; }

private:
    int32_t mLeadTime = kLeadTime;
    int32_t mCountdown = kLeadTime;
};

// The view angles (pi/32768) from the eye toward a point offset by T (feet):
// the fly-by camera's aim, with its 3.1415.
void aimAlong(const SVector& toTarget, int32_t& pitch, int32_t& heading);
