#pragma once
// The tachometer ('tach'), a needle gauge with the engine's hour meter in its
// face, and the exhaust gas temperature gauge ('egtg'), a needle gauge with a
// second, pilot-set reference needle moved by a knob.
#include <cstdint>
#include <string>

#include "cockpit/engine/hobbs_meter_gauge.h"
#include "cockpit/engine/one_line_help.h"
#include "cockpit/gauges/needle_gauge.h"
#include "render/images/packed_bitmap_set.h"

class CTachometerGauge : public COneLineHelpGauge<CNeedleGauge> {
public:
    // The hour meter belongs to the face from the start.
    CTachometerGauge();
    ~CTachometerGauge() override;

    // 'hobb' is the hour meter's own nested object.
    int ReadTag(STag tag, CStream& stream) override;
    void Update() override;
    void SetOwner(CEventHandler* owner, CGaugePanel* cockpit) override;
    void CollectArtFiles(StringList& files) override;
    void SetDrawOffset(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    // The counter first, so the needle sweeps over it.
    void DrawNeedles() override;

    // "%d rpm" of the needle's value.
    std::string HelpLine() override;
    CHobbsMeterGauge& GetHobbsMeter() { return mHobbs; }

private:
    CHobbsMeterGauge mHobbs;
};

class CExhaustGasTempGauge : public COneLineHelpGauge<CNeedleGauge> {
public:
    // Held time between knob steps, in frame-time units (1/65536 s).
    static constexpr int32_t kKnobRepeat = 8192;
    // Degrees Fahrenheit a knob step moves the reference.
    static constexpr double kReferenceStep = 10.0;

    CExhaustGasTempGauge() = default;
    ~CExhaustGasTempGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void CollectArtFiles(StringList& files) override;
    void SetBrightness(float brightness) override;
    // The reference needle under the main one.
    void DrawNeedles() override;
    void DrawOverlay() override;
    // Anywhere on the gauge, held: right raises, left lowers the reference.
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;

    // "value° unit (reference° unit)" in the user's temperature unit.
    std::string HelpLine() override;
    // The reference frame of the reference value, or -1 for none.
    int32_t ReferenceFrame();

    double GetReference() const { return mReference; }
    int32_t GetKnobFrame() const { return mKnobFrame; }
    int32_t GetRepeatTimer() const { return mRepeatTimer; }
    CPackedBitmapSet* GetReferenceFrames() const { return mReferenceFrames; }
    CPackedBitmapSet& GetKnobFrames() { return mKnobFrames; }

private:
    VRKStr mReferenceName;
    CPackedBitmapSet* mReferenceFrames = nullptr;  // the manager's
    int32_t mReferenceX = 0, mReferenceY = 0;      // from the gauge's centre
    double mReference = 0.0;                       // degrees Fahrenheit
    int32_t mRepeatTimer = 0;
    CPackedBitmapSet mKnobFrames;
    VRKStr mKnobName;
    int32_t mKnobX = 0, mKnobY = 0;  // from the gauge's top-left
    int32_t mKnobFrame = 0;
};
