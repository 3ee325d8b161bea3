#pragma once
// Business-jet panel gauges that draw only numbers, lights and switch
// pictures over the panel's own art, each bound to the aircraft subsystem
// that answers its request:
//   'hsat' CHawkerTemperatureAirSpeedGauge  air temperature and true
//          airspeed as numbers; a held button shows the total temperature
//   'rhfp' CHawkerFirePanel                 the fire panel of two engines:
//          extinguisher switches, bell buttons, bottle and fire lights
//   'kafe' CKAFireExtinguishButton          one engine's lit extinguisher
//          push button
#include <cstdint>
#include <string>

#include "cockpit/gauges/gauge.h"
#include "cockpit/screens/face_areas.h"
#include "render/images/packed_bitmap_set.h"

class CBitFont;
class CFireSystem;
class CTemperatureAirSpeedDisplay;

class CHawkerTemperatureAirSpeedGauge : public CGauge {
public:
    enum EArea : int32_t { kTat = 0, kSat, kTas };

    CHawkerTemperatureAirSpeedGauge();
    ~CHawkerTemperatureAirSpeedGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t, int32_t, int32_t) override { return 1; }
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    CTemperatureAirSpeedDisplay* GetDisplay() const { return mDisplay; }
    CBitFont* GetFont() const { return mFont ? *mFont : nullptr; }
    CClickArea& GetArea(EArea area) { return mAreas.At(static_cast<size_t>(area)); }
    // The two texts as the last draw made them (empty when nothing was
    // drawn).
    const std::string& GetTemperatureText() const { return mTemperatureText; }
    const std::string& GetAirspeedText() const { return mAirspeedText; }

private:
    CFaceAreas mAreas;
    CTemperatureAirSpeedDisplay* mDisplay = nullptr;  // not owned
    CBitFont** mFont;                                 // a global font's slot
    std::string mTemperatureText;
    std::string mAirspeedText;
};

class CHawkerFirePanel : public CGauge {
public:
    enum EArea : int32_t { kExt1 = 0, kExt2, kBel1, kBel2, kEf1, kEf2, kAnn1, kAnn2, kAreaCount };
    // The extinguisher switch's pictures: discharging bottle 2, at rest,
    // discharging bottle 1.
    static constexpr int32_t kSwitchLower = 0;
    static constexpr int32_t kSwitchRest = 1;
    static constexpr int32_t kSwitchUpper = 2;

    CHawkerFirePanel();
    ~CHawkerFirePanel() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t, int32_t, int32_t) override { return 1; }
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    CFireSystem* GetFireSystem(int32_t engine) const { return engine == 1 ? mFire1 : engine == 2 ? mFire2 : nullptr; }
    CClickArea& GetArea(EArea area) { return mAreas.At(static_cast<size_t>(area)); }
    EventMessage& GetFireMessage(int32_t engine) { return engine == 1 ? mFireMessage1 : mFireMessage2; }

private:
    // The extinguisher switch of the engine took the press: its picture
    // and the bottle the half names.
    void PressExtinguisher(CClickArea& area, CFireSystem* fire, int32_t x, int32_t y);

    CFireSystem* mFire1 = nullptr;  // not owned
    CFireSystem* mFire2 = nullptr;
    EventMessage mFireMessage1{ this };
    EventMessage mFireMessage2{ this };
    CFaceAreas mAreas;
};

class CKAFireExtinguishButton : public CGauge {
public:
    enum ELight : int32_t { kFire = 0, kOk, kDischarged, kLightCount };
    // Every light's lit picture.
    static constexpr int32_t kLitFrame = 1;

    struct SLight {
        VRKStr name;
        CPackedBitmapSet set;
        int32_t x = 0, y = 0;  // relative to the gauge
    };

    CKAFireExtinguishButton();
    ~CKAFireExtinguishButton() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    void DrawNeedles() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    CFireSystem* GetFireSystem() const { return mFire; }
    const SLight& GetLight(ELight light) const { return mLights[light]; }
    // The lights the fire system's state calls for, bit k for light k
    // (fire, ok, discharged); 0 without a fire system.
    int32_t LitLights() const;

private:
    // The bottle of the request's engine.
    int32_t Bottle() const { return mRequest.GetUser(EventMessage::ENGINE); }

    SLight mLights[kLightCount];
    VRKStr mSoundName;
    CFireSystem* mFire = nullptr;  // not owned
};
