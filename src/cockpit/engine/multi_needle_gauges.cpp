#include "cockpit/engine/multi_needle_gauges.h"

#include <cstdio>
#include <string>

#include "foundation/math/units.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/message_lookup.h"
#include "foundation/time/vrk_time.h"
#include "sim/situation.h"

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
    const bool temperature = unit == kGaugeUnitFahrenheit || unit == kGaugeUnitCelsius;
    const bool blank = unit != kGaugeUnitDegrees && unit != kGaugeUnitPercent;
    std::snprintf(line, sizeof line, "%s%s%s%s", number, temperature ? "\xAF" : "", blank ? " " : "",
        GetUnitSuffix(unit));
    return line;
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
        if (!isValueFormat(format)) {
            refusal = std::string("Needle display format \"") + format + "\" does not take one number";
            format = nullptr;
        }
    }
    return multiNeedleHelpLine(needle.GetValue(), needle.GetUnit(), format);
}

} // namespace

// ---------------------------------------------------------------- two needles

CTwoNeedleGauge::~CTwoNeedleGauge() = default;

int CTwoNeedleGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'ndl1':
        mFirstNeedle.ReadObject(stream, true);
        return kTagHandled;
    case 'ndl2':
        mSecondNeedle.ReadObject(stream, true);
        return kTagHandled;
    default:
        return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CTwoNeedleGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    mFirstNeedle.AttachToParent(this);
    mSecondNeedle.AttachToParent(this);
    return result;
}

std::string CTwoNeedleGauge::NeedleHelpLine(CNeedleGauge& needle)
{
    std::string refusal;
    const std::string line = multiNeedleLineOf(needle, refusal);
    if (!refusal.empty()) ReportOnce(refusal);
    return line;
}

void CTwoNeedleGauge::ShowHelp(int32_t, int32_t)
{
    const std::string first = NeedleHelpLine(mFirstNeedle);
    const std::string second = NeedleHelpLine(mSecondNeedle);
    DrawHelpText(mHelpText.getText(), first.c_str(), second.c_str(), nullptr, -1);
}

void CTwoNeedleGauge::Update()
{
    CGauge::Update();
    mFirstNeedle.Update();
    mSecondNeedle.Update();
}

void CTwoNeedleGauge::RequestData()
{
    CGauge::RequestData();
    mFirstNeedle.RequestData();
    mSecondNeedle.RequestData();
}

void CTwoNeedleGauge::SetOwner(CEventHandler* owner, CGaugePanel* cockpit)
{
    CBitmapGauge::SetOwner(owner, cockpit);
    mFirstNeedle.SetOwner(owner, cockpit);
    mSecondNeedle.SetOwner(owner, cockpit);
}

void CTwoNeedleGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    mFirstNeedle.CollectArtFiles(files);
    mSecondNeedle.CollectArtFiles(files);
}

void CTwoNeedleGauge::CollectSecondaryFiles(StringList& files)
{
    mFirstNeedle.CollectSecondaryFiles(files);
    mSecondNeedle.CollectSecondaryFiles(files);
}

void CTwoNeedleGauge::CollectSharedFiles(StringList& files)
{
    mFirstNeedle.CollectSharedFiles(files);
    mSecondNeedle.CollectSharedFiles(files);
}

void CTwoNeedleGauge::SetDrawOffset(int32_t x, int32_t y)
{
    CBitmapGauge::SetDrawOffset(x, y);
    mFirstNeedle.SetDrawOffset(x, y);
    mSecondNeedle.SetDrawOffset(x, y);
}

void CTwoNeedleGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    mFirstNeedle.SetBrightness(brightness);
    mSecondNeedle.SetBrightness(brightness);
}

void CTwoNeedleGauge::DrawNeedles()
{
    if (mSecondNeedle.HasBitmapNeedle()) mSecondNeedle.DrawNeedles();
    if (mFirstNeedle.HasBitmapNeedle()) mFirstNeedle.DrawNeedles();
}

void CTwoNeedleGauge::DrawModel()
{
    for (CNeedleGauge* needle : { &mFirstNeedle, &mSecondNeedle }) {
        if (needle->HasBitmapNeedle()) continue;
        needle->RequestNeedleValue();
        needle->DrawModel();
    }
}

// ---------------------------------------------------------------- three needles

CThreeNeedleGauge::~CThreeNeedleGauge() = default;

int CThreeNeedleGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'ndl1':
        mFirstNeedle.ReadObject(stream, true);
        return kTagHandled;
    case 'ndl2':
        mSecondNeedle.ReadObject(stream, true);
        return kTagHandled;
    case 'ndl3':
        mThirdNeedle.ReadObject(stream, true);
        return kTagHandled;
    default:
        return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CThreeNeedleGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    mFirstNeedle.AttachToParent(this);
    mSecondNeedle.AttachToParent(this);
    mThirdNeedle.AttachToParent(this);
    return result;
}

void CThreeNeedleGauge::ShowHelp(int32_t, int32_t)
{
    std::string lines[3];
    CNeedleGauge* needles[3] = { &mFirstNeedle, &mSecondNeedle, &mThirdNeedle };
    for (int i = 0; i < 3; ++i) {
        std::string refusal;
        lines[i] = multiNeedleLineOf(*needles[i], refusal);
        if (!refusal.empty()) ReportOnce(refusal);
    }
    DrawHelpText(mHelpText.getText(), lines[0].c_str(), lines[1].c_str(), lines[2].c_str(), -1);
}

void CThreeNeedleGauge::Update()
{
    CGauge::Update();
    mFirstNeedle.Update();
    mSecondNeedle.Update();
    mThirdNeedle.Update();
}

void CThreeNeedleGauge::RequestData()
{
    CGauge::RequestData();
    mFirstNeedle.RequestData();
    mSecondNeedle.RequestData();
    mThirdNeedle.RequestData();
}

void CThreeNeedleGauge::SetOwner(CEventHandler* owner, CGaugePanel* cockpit)
{
    CBitmapGauge::SetOwner(owner, cockpit);
    mFirstNeedle.SetOwner(owner, cockpit);
    mSecondNeedle.SetOwner(owner, cockpit);
    mThirdNeedle.SetOwner(owner, cockpit);
}

void CThreeNeedleGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    mFirstNeedle.CollectArtFiles(files);
    mSecondNeedle.CollectArtFiles(files);
    mThirdNeedle.CollectArtFiles(files);
}

void CThreeNeedleGauge::CollectSecondaryFiles(StringList& files)
{
    mFirstNeedle.CollectSecondaryFiles(files);
    mSecondNeedle.CollectSecondaryFiles(files);
    mThirdNeedle.CollectSecondaryFiles(files);
}

void CThreeNeedleGauge::CollectSharedFiles(StringList& files)
{
    mFirstNeedle.CollectSharedFiles(files);
    mSecondNeedle.CollectSharedFiles(files);
    mThirdNeedle.CollectSharedFiles(files);
}

void CThreeNeedleGauge::SetDrawOffset(int32_t x, int32_t y)
{
    CBitmapGauge::SetDrawOffset(x, y);
    mFirstNeedle.SetDrawOffset(x, y);
    mSecondNeedle.SetDrawOffset(x, y);
    mThirdNeedle.SetDrawOffset(x, y);
}

void CThreeNeedleGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    mFirstNeedle.SetBrightness(brightness);
    mSecondNeedle.SetBrightness(brightness);
    mThirdNeedle.SetBrightness(brightness);
}

void CThreeNeedleGauge::DrawNeedles()
{
    if (mThirdNeedle.HasBitmapNeedle()) mThirdNeedle.DrawNeedles();
    if (mSecondNeedle.HasBitmapNeedle()) mSecondNeedle.DrawNeedles();
    if (mFirstNeedle.HasBitmapNeedle()) mFirstNeedle.DrawNeedles();
}

void CThreeNeedleGauge::DrawModel()
{
    for (CNeedleGauge* needle : { &mFirstNeedle, &mSecondNeedle, &mThirdNeedle }) {
        if (needle->HasBitmapNeedle()) continue;
        needle->RequestNeedleValue();
        needle->DrawModel();
    }
}

// ---------------------------------------------------------------- dial types

CDualTachometerGauge::~CDualTachometerGauge() = default;

CAnalogClockGauge::~CAnalogClockGauge() = default;

SClockHands clockHandAngles(int32_t hour, int32_t minute, int32_t second)
{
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
    if (gSituation) {
        CVRKTime time;
        gSituation->GetTimeOfDay(time);
        int32_t hour = 0, minute = 0, second = 0;
        time.GetTime(hour, minute, second);
        const SClockHands hands = clockHandAngles(hour, minute, second);
        mSecondNeedle.SetNeedleValue(hands.hour);
        mFirstNeedle.SetNeedleValue(hands.minute);
    }
    CTwoNeedleGauge::DrawNeedles();
}
