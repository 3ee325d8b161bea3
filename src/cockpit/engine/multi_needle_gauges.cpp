/*
 * Drives dials whose two or three needles are complete needle gauges of their own. The dial passes
 * on reading, updates, data requests, ownership, art lists, draw offset and brightness to them,
 * and splits drawing into a bitmap pass and a model pass. Help boxes take one formatted line from
 * each needle. The clock adds one step: it turns the time of day into two angles and stores them
 * in its needles before the ordinary bitmap pass runs.
 */
#include "cockpit/engine/multi_needle_gauges.h"

#include <cstdio>
#include <string>

#include "foundation/math/units.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/message_lookup.h"
#include "foundation/time/vrk_time.h"
#include "sim/situation.h"

// The value is converted only when a format is given. Without one the raw value is printed with
// "%f" and keeps the suffix of its own unit, so 75 percent starts as "75.000000" with the suffix
// directly after it. A needle of unknown unit is never converted, and without a format its line is
// empty.
std::string multiNeedleHelpLine(double value, int unit, const char* format)
{
    const bool hasFormat = format && *format;
    char line[64] = "";
    if (unit == kGaugeUnitUnknown) {
        if (hasFormat) std::snprintf(line, sizeof line, format, value);
        return line;
    }
    char number[64];
    if (hasFormat) std::snprintf(number, sizeof number, format, convertToUserUnits(value, unit));
    else std::snprintf(number, sizeof number, "%f", value);
    // A converted value carries the suffix of the unit it was converted to.
    const int shown = hasFormat ? preferredUnitOf(unit) : unit;
    const bool temperature = shown == kGaugeUnitFahrenheit || shown == kGaugeUnitCelsius;
    const bool blank = shown != kGaugeUnitDegrees && shown != kGaugeUnitPercent;
    std::string text = std::string(number) + (temperature ? "\xAF" : "") + (blank ? " " : "") + GetUnitSuffix(shown);
    // The help line holds what its 64-byte buffer held.
    if (text.size() >= sizeof line) text.resize(sizeof line - 1);
    return text;
}

namespace {

// The needle's line with its looked-up format; a format that cannot take one
// number (it came from the panel file) is refused with a report text and the
// needle shows as if it had none.
std::string multiNeedleLineOf(CNeedleGauge& needle, std::string& refusal)
{
    const char* format = nullptr;
    if (needle.GetDisplayFormat().getLength() > 0) {
        format = lookupFormat(needle.GetDisplayFormat().getText());
        // The check has to come before the format reaches snprintf with a single double: a format
        // asking for more or for another type would read arguments that were not passed.
        if (!isValueFormat(format)) {
            refusal = std::string("Needle display format \"") + format + "\" does not take one number";
            format = nullptr;
        }
    }
    return multiNeedleHelpLine(needle.GetValue(), needle.GetUnit(), format);
}

} // namespace

// ---------------------------------------------------------------- the needles

template <int N>
CMultiNeedleGauge<N>::~CMultiNeedleGauge() = default;

template <int N>
int CMultiNeedleGauge<N>::ReadTag(STag tag, CStream& stream)
{
    // NeedleTag is virtual, so a derived dial can read its needles from other tags without
    // replacing this loop. Tags that match no needle fall through to the bitmap gauge.
    for (int i = 0; i < N; ++i) {
        if (tag.getCode() == NeedleTag(i).getCode()) {
            mNeedles[i].ReadObject(stream, true);
            return kTagHandled;
        }
    }
    return CBitmapGauge::ReadTag(tag, stream);
}

template <int N>
int CMultiNeedleGauge<N>::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    for (CNeedleGauge& needle : mNeedles) needle.AttachToParent(this);
    return result;
}

template <int N>
std::string CMultiNeedleGauge<N>::NeedleHelpLine(CNeedleGauge& needle)
{
    std::string refusal;
    const std::string line = multiNeedleLineOf(needle, refusal);
    if (!refusal.empty()) ReportOnce(refusal);
    return line;
}

template <int N>
void CMultiNeedleGauge<N>::ShowHelp(int32_t, int32_t)
{
    // The strings live until DrawHelpText returns, which keeps the c_str pointers valid during the
    // call. The array has three entries, so N may not exceed 3; with N of 2 the third line is
    // passed as null.
    std::string lines[3];
    for (int i = 0; i < N; ++i) lines[i] = NeedleHelpLine(mNeedles[i]);
    DrawHelpText(mHelpText.getText(), lines[0].c_str(), lines[1].c_str(), N > 2 ? lines[2].c_str() : nullptr, -1);
}

template <int N>
void CMultiNeedleGauge<N>::Update()
{
    // This calls CGauge directly and not CBitmapGauge, as RequestData does too, unlike the other
    // forwarding methods that call a base.
    CGauge::Update();
    for (CNeedleGauge& needle : mNeedles) needle.Update();
}

template <int N>
void CMultiNeedleGauge<N>::RequestData()
{
    CGauge::RequestData();
    for (CNeedleGauge& needle : mNeedles) needle.RequestData();
}

template <int N>
void CMultiNeedleGauge<N>::SetOwner(CEventHandler* owner, CGaugePanel* cockpit)
{
    CBitmapGauge::SetOwner(owner, cockpit);
    for (CNeedleGauge& needle : mNeedles) needle.SetOwner(owner, cockpit);
}

template <int N>
void CMultiNeedleGauge<N>::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    for (CNeedleGauge& needle : mNeedles) needle.CollectArtFiles(files);
}

template <int N>
void CMultiNeedleGauge<N>::CollectSecondaryFiles(StringList& files)
{
    // No base method is called here or in CollectSharedFiles, so these two lists gain only what
    // the needles add.
    for (CNeedleGauge& needle : mNeedles) needle.CollectSecondaryFiles(files);
}

template <int N>
void CMultiNeedleGauge<N>::CollectSharedFiles(StringList& files)
{
    for (CNeedleGauge& needle : mNeedles) needle.CollectSharedFiles(files);
}

template <int N>
void CMultiNeedleGauge<N>::SetDrawOffset(int32_t x, int32_t y)
{
    CBitmapGauge::SetDrawOffset(x, y);
    for (CNeedleGauge& needle : mNeedles) needle.SetDrawOffset(x, y);
}

template <int N>
void CMultiNeedleGauge<N>::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    for (CNeedleGauge& needle : mNeedles) needle.SetBrightness(brightness);
}

template <int N>
void CMultiNeedleGauge<N>::DrawNeedles()
{
    // The index must be signed, since the loop ends when it passes below 0; three needles draw as
    // 2, 1, 0.
    for (int i = N - 1; i >= 0; --i)
        if (mNeedles[i].HasBitmapNeedle()) mNeedles[i].DrawNeedles();
}

template <int N>
void CMultiNeedleGauge<N>::DrawModel()
{
    for (CNeedleGauge& needle : mNeedles) {
        // Needles with bitmap art belong to DrawNeedles, so skipping them keeps them from being
        // drawn twice. The others have their value requested just before they are drawn.
        if (needle.HasBitmapNeedle()) continue;
        needle.RequestNeedleValue();
        needle.DrawModel();
    }
}

// The header declares these two instantiations extern, so the member bodies are generated here. A
// dial with another N would need its own line, or it would fail to link.
template class CMultiNeedleGauge<2>;
template class CMultiNeedleGauge<3>;

CTwoNeedleGauge::~CTwoNeedleGauge() = default;

CThreeNeedleGauge::~CThreeNeedleGauge() = default;

// ---------------------------------------------------------------- dial types

CDualTachometerGauge::~CDualTachometerGauge() = default;

CAnalogClockGauge::~CAnalogClockGauge() = default;

SClockHands clockHandAngles(int32_t hour, int32_t minute, int32_t second)
{
    // One subtraction is enough for hours 0 to 23. At 15:30:00 the hour becomes 3, giving 210
    // minutes of 720 and an hour hand at 105 degrees; 1800 seconds of 3600 put the minute hand at
    // 180. Seconds move only the minute hand.
    if (hour >= 12) hour -= 12;
    // The minutes of the half day and the seconds of the hour go through
    // single precision, as the instrument keeps them.
    const float halfDayMinutes = static_cast<float>(hour * 60 + minute);
    const float hourSeconds = static_cast<float>(minute * 60 + second);
    SClockHands hands;
    hands.hour = static_cast<float>(static_cast<double>(halfDayMinutes) / 720.0 * 360.0);
    hands.minute = static_cast<float>(static_cast<double>(hourSeconds) / 3600.0 * 360.0);
    return hands;
}

void CAnalogClockGauge::DrawNeedles()
{
    // Without a situation no angles are set, and the needles are drawn with whatever values they
    // already hold.
    if (gSituation) {
        CVRKTime time;
        gSituation->GetTimeOfDay(time);
        int32_t hour = 0, minute = 0, second = 0;
        time.GetTime(hour, minute, second);
        const SClockHands hands = clockHandAngles(hour, minute, second);
        mNeedles[1].SetNeedleValue(hands.hour);
        mNeedles[0].SetNeedleValue(hands.minute);
    }
    CTwoNeedleGauge::DrawNeedles();
}
