#pragma once
// Dials with two or three independent needles ('2ned', '3ned'), the dual
// tachometer ('dtch') and the analog clock ('aclk'). Each needle is a whole
// needle gauge of its own, held by value: it reads its own nested panel
// object, asks for its own value with its own request and keeps its own
// needle art, so one dial can show values of different units. The dial
// picture is the multi-needle gauge's bitmap; the needles' own pictures are
// never drawn.
#include <array>
#include <cstdint>
#include <string>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/needle_gauge.h"

// The value line of one needle in a multi-needle help box: the needle's
// format (already looked up and checked; null for none) applied to its value
// in the user's unit, or "%f" of it; then the degree sign of temperatures, a
// blank (not for degrees and percent) and the unit's suffix. A needle
// without a unit shows only a formatted value. At most 63 characters.
std::string multiNeedleHelpLine(double value, int unit, const char* format);

// The dial with N needles. Each call a panel makes of the dial goes on to
// every needle, first to last; the needles draw last to first, so the first
// lies on top.
template <int N>
class CMultiNeedleGauge : public CBitmapGauge {
public:
    CMultiNeedleGauge() = default;
    ~CMultiNeedleGauge() override;

    // 'ndl1' ... are read whole by their needle.
    int ReadTag(STag tag, CStream& stream) override;
    // The needles cover the dial's rectangle and ask it about lighting.
    int EndRead() override;
    void DrawModel() override;
    void ShowHelp(int32_t x, int32_t y) override;
    void Update() override;
    void RequestData() override;
    void SetOwner(CEventHandler* owner, CGaugePanel* cockpit) override;
    void CollectArtFiles(StringList& files) override;
    void CollectSecondaryFiles(StringList& files) override;
    void CollectSharedFiles(StringList& files) override;
    void SetDrawOffset(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    // A needle without bitmap art is left to the model pass.
    void DrawNeedles() override;

    CNeedleGauge& GetFirstNeedle() { return mNeedles[0]; }
    CNeedleGauge& GetSecondNeedle() { return mNeedles[1]; }

protected:
    // The nested object tag that needle i is read from.
    virtual STag NeedleTag(int i) const { return STag('ndl1' + static_cast<uint32_t>(i)); }
    // The needle's help line; a display format that cannot take one number
    // is reported and the needle shows as if it had none.
    std::string NeedleHelpLine(CNeedleGauge& needle);

    std::array<CNeedleGauge, N> mNeedles;
};

extern template class CMultiNeedleGauge<2>;
extern template class CMultiNeedleGauge<3>;

class CTwoNeedleGauge : public CMultiNeedleGauge<2> {
public:
    ~CTwoNeedleGauge() override;
    // What the gauges built on this dial show of it: the first needle's value.
    double GetFirstNeedleValue() { return mNeedles[0].GetValue(); }
};

class CThreeNeedleGauge : public CMultiNeedleGauge<3> {
public:
    ~CThreeNeedleGauge() override;
    CNeedleGauge& GetThirdNeedle() { return mNeedles[2]; }
};

// A two-needle dial of its own type, so panels can name it.
class CDualTachometerGauge : public CTwoNeedleGauge {
public:
    ~CDualTachometerGauge() override;
};

// A clock face: the minute hand is the first needle, the hour hand the
// second, both set from the situation's time of day in degrees 0 to 360.
class CAnalogClockGauge : public CTwoNeedleGauge {
public:
    ~CAnalogClockGauge() override;
    void DrawNeedles() override;
};

// The hand angles of a time of day, in degrees: the hour hand turns once in
// twelve hours, the minute hand once an hour. Computed as the instrument
// does, in single-precision results.
struct SClockHands {
    float hour;
    float minute;
};
SClockHands clockHandAngles(int32_t hour, int32_t minute, int32_t second);
