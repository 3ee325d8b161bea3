#pragma once
// CHobbsMeterGauge ('hobb'): the engine-hour counter, four digit wheels of
// whole hours and a tenths drum that rolls with the fraction of the hour.
// Panels carry it alone or inside a tachometer's face.
#include <cstdint>
#include <string>

#include "cockpit/engine/one_line_help.h"
#include "cockpit/gauges/gauge.h"

class CPackedBitmap;
class CPackedBitmapSet;

// What the counter shows of a number of hours: the four wheel digits and
// the first row of the drum's window (the drum strip holds 11 cells, 0 to 9
// and 0 again, each drumHeight / 11 rows).
struct SHobbsReading {
    int32_t digits[4];
    int32_t drumTop;
};
SHobbsReading hobbsReading(double hours, int32_t drumHeight);

class CHobbsMeterGauge : public COneLineHelpGauge<CGauge> {
public:
    CHobbsMeterGauge() = default;
    ~CHobbsMeterGauge() override;

    // The digit set and the drum from the packed-bitmap manager.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void CollectArtFiles(StringList& files) override;
    void SetBrightness(float brightness) override;
    // Asks for the hours each frame; nothing before a system answered.
    void DrawNeedles() override;

    // "%.1f hours" of the request's last answer.
    std::string HelpLine() override;

    const VRKStr& GetDigitsName() const { return mDigitsName; }
    const VRKStr& GetDrumName() const { return mDrumName; }
    CPackedBitmapSet* GetDigits() const { return mDigits; }
    CPackedBitmap* GetDrum() const { return mDrum; }

private:
    CPackedBitmapSet* mDigits = nullptr;  // the manager's
    VRKStr mDigitsName;
    CPackedBitmap* mDrum = nullptr;  // the manager's
    VRKStr mDrumName;
};
