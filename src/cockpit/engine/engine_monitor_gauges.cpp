/*
 * Draws an engine monitor's face and turns clicks on it into commands, with two small companions
 * that show and advance the monitor's cylinder. Each gauge finds the monitor in RequestData and
 * does nothing useful until then. The face keeps only its display flags; selections, alarms and
 * readout texts live in the monitor, so a click changes the monitor and the next draw shows the
 * result. One table of buttons ties together the click areas, their tags and the handlers, which
 * makes its order significant.
 */
#include "cockpit/engine/engine_monitor_gauges.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "render/draw2d/bit_font.h"
#include "render/files/art_files.h"
#include "shell/startup/global_fonts.h"
#include "systems/cabin/clock_oat.h"
#include "systems/monitors/engine_monitor.h"

namespace {

// The buttons in the order they are tried: six that change the display,
// then the ten parameters in the monitor's order. Identifiers keep their
// trailing blanks; the panel file names them with underscores.
struct SMonitorButton {
    // The identifier names the click area; the tag is what ReadTag compares with the panel file.
    uint32_t id;
    uint32_t tag;
};
// A row's position is also its index in the array of areas. Parameter p is found at row 6 + p, so
// 'CHT ', parameter 6, is row 12. Moving a row means changing the constants below or the monitor's
// numbering to match.
constexpr SMonitorButton kMonitorButtons[CMalibuEngineMonitorGauge::kAreaCount] = {
    {'fuel', 'fuel'}, {'inst', 'inst'}, {'blk ', 'blk_'}, {'fill', 'fill'}, {'pwr ', 'pwr_'}, {'set ', 'set_'},
    {'MAP ', 'MAP_'}, {'RPM ', 'RPM_'}, {'TIT ', 'TIT_'}, {'FF  ', 'FF__'}, {'OT  ', 'OT__'}, {'OP  ', 'OP__'},
    {'CHT ', 'CHT_'}, {'VAC ', 'VAC_'}, {'LQTY', 'LQTY'}, {'RQTY', 'RQTY'},
};
constexpr int kMonitorDisplayButtons = 6;
// These two are row numbers in the table above: 'blk ' is row 2 and 'pwr ' is row 4.
constexpr int kMonitorBlankButton = 2;
constexpr int kMonitorPowerButton = 4;

// Normal lamp then alarm lamp of parameters 1 to 10, where the face's art
// puts them.
constexpr CMalibuEngineMonitorGauge::SPoint kMonitorLamps[2 * CMalibuEngineMonitorGauge::kParameterCount] = {
    {15, 86}, {14, 126}, {118, 86}, {118, 126}, {15, 144}, {14, 184}, {118, 144}, {118, 184},
    {15, 202}, {14, 242}, {118, 202}, {118, 242}, {15, 261}, {15, 300}, {118, 261}, {118, 301},
    {15, 318}, {14, 358}, {118, 318}, {118, 358},
};

// Readouts 1 to 4: upper left, lower left, upper right, lower right.
constexpr int32_t kMonitorReadoutX[CMalibuEngineMonitorGauge::kReadoutCount] = {30, 30, 84, 84};
constexpr int32_t kMonitorReadoutY[CMalibuEngineMonitorGauge::kReadoutCount] = {15, 43, 15, 43};
constexpr int32_t kMonitorReadoutLine[CMalibuEngineMonitorGauge::kReadoutCount] = {1, 2, 1, 2};
constexpr int32_t kMonitorReadoutSide[CMalibuEngineMonitorGauge::kReadoutCount] = {1, 1, 2, 2};

// The clock's temperature query for degrees Celsius.
constexpr int kMonitorCelsius = 8;

void monitorDrawWhole(const CPackedBitmap& picture, int32_t x, int32_t y)
{
    // An empty picture, such as a lamp whose art failed to load, is skipped, since its last column
    // and row would otherwise come out as -1.
    if (picture.isEmpty()) return;
    picture.drawRegion(x, y, 0, 0, picture.width() - 1, picture.height() - 1);
}

// Gives null when nothing answered the request or the answer came from another kind of unit; the
// callers test for that.
CEngineMonitor* monitorOf(const EventMessage& request) { return dynamic_cast<CEngineMonitor*>(request.GetReceiver()); }

} // namespace

// ================================================================ 'pmem'

CMalibuEngineMonitorGauge::CMalibuEngineMonitorGauge()
    : mTemperatureRequest(this)
{
    // The areas get their identifiers here, in table order, before any tag is read. Their shapes
    // come later through ReadTag.
    for (int i = 0; i < kAreaCount; ++i) mAreas[static_cast<size_t>(i)] = CClickArea(STag(kMonitorButtons[i].id));
    for (size_t i = 0; i < mLamps.size(); ++i) mLamps[i] = kMonitorLamps[i];
    for (size_t i = 0; i < mReadoutX.size(); ++i) {
        mReadoutX[i] = kMonitorReadoutX[i];
        mReadoutY[i] = kMonitorReadoutY[i];
    }
}

CMalibuEngineMonitorGauge::~CMalibuEngineMonitorGauge() = default;

CMalibuEngineMonitorGauge::SPoint CMalibuEngineMonitorGauge::GetReadoutPosition(int readout) const
{
    // Readouts are numbered from 1 while the arrays start at 0, so the argument must lie between 1
    // and kReadoutCount; 0 would turn into a huge index.
    const size_t i = static_cast<size_t>(readout - 1);
    return SPoint{mReadoutX[i], mReadoutY[i]};
}

int CMalibuEngineMonitorGauge::ReadTag(STag tag, CStream& stream)
{
    // The button tags are looked up in the table first, so a new button needs no case in the
    // switch below.
    for (int i = 0; i < kAreaCount; ++i) {
        if (tag.getCode() != kMonitorButtons[i].tag) continue;
        mAreas[static_cast<size_t>(i)].ReadObject(stream, true);
        return kTagHandled;
    }
    switch (tag.getCode()) {
    case 'rlit': ReadSafeName(stream, mAlarmLampName, "lamp"); return kTagHandled;
    case 'glit': ReadSafeName(stream, mNormalLampName, "lamp"); return kTagHandled;
    case 'ylit': ReadSafeName(stream, mThirdLampName, "lamp"); return kTagHandled;
    case 'oatM': ReadMessage(stream, &mTemperatureRequest); return kTagHandled;
    default: return CGauge::ReadTag(tag, stream);
    }
}

int CMalibuEngineMonitorGauge::EndRead()
{
    const int result = CGauge::EndRead();
    for (auto [picture, name] : {std::pair{&mAlarmLamp, &mAlarmLampName}, std::pair{&mNormalLamp, &mNormalLampName}}) {
        // The loader answers with a fault text, empty on success. A missing lamp is reported but
        // does not change the result of the read, and the gauge then runs without that lamp.
        if (const std::string fault = loadPicture(*picture, *name); !fault.empty()) ReportOnce(fault);
    }
    for (CClickArea& area : mAreas) area.SetOffset(mX, mY);
    return result;
}

void CMalibuEngineMonitorGauge::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    for (const VRKStr* name : {&mAlarmLampName, &mNormalLampName, &mThirdLampName})
        if (name->getLength() > 0) addArtFiles(name->getText(), files);
}

void CMalibuEngineMonitorGauge::RequestData()
{
    CGauge::RequestData();
    mMonitor = monitorOf(mRequest);
    // The outside temperature comes from a second request, sent only if the panel described one.
    // Without it there is no source, and the last readout keeps showing the monitor's own text.
    if (!mTemperatureRequest.IsFromDescription()) return;
    mTemperatureRequest.Broadcast('getd', mTemperatureRequest.GetGroup(), mTemperatureRequest.GetSystem());
    mTemperatureSource = dynamic_cast<CDigitalClockOATSystem*>(mTemperatureRequest.GetReceiver());
}

int CMalibuEngineMonitorGauge::MouseOver(int32_t x, int32_t y)
{
    // The first area under the pointer decides, in table order. Outside them all the answer is 0.
    for (const CClickArea& area : mAreas)
        if (area.IsHit(x, y)) return area.SetMouseCursor(this);
    return 0;
}

// The caller must have made sure there is a monitor, since the pointer is used here without a
// test. Both fonts are needed: if either is missing nothing is written, not even the half that
// could be.
void CMalibuEngineMonitorGauge::DrawReadouts(int32_t x, int32_t y)
{
    if (!gDigitalFont || !gTinyFont) return;
    CBitFont& digits = *gDigitalFont;
    CBitFont& labels = *gTinyFont;
    // Labels go one pixel below the tallest digit, so with digits 12 high a label starts 13 below
    // its readout. The distance does not depend on the text shown.
    const int32_t below = digits.tallestGlyph() + 1;
    // The colour is set once for the whole loop; both drawText calls use it through
    // kFontTrueColor.
    CBitFont::setTrueColor(kRed, kGreen, kBlue);
    for (int i = 0; i < kReadoutCount; ++i) {
        std::string text, label;
        // Only the lower right readout gives way to the temperature, and only while there is a
        // source for it. The other three go on showing the monitor's values.
        if (i == kReadoutCount - 1 && (mDisplayFlags & kTemperatureDisplay) && mTemperatureSource) {
            char value[32];
            std::snprintf(value, sizeof value, "%d C",
                TruncateToInt32(mTemperatureSource->GetOutsideTemperature(kMonitorCelsius)));
            text = value;
            label = "OAT";
        } else {
            mMonitor->GetDisplayText(kMonitorReadoutLine[i], kMonitorReadoutSide[i], text, label);
        }
        const int32_t rx = x + mReadoutX[static_cast<size_t>(i)];
        const int32_t ry = y + mReadoutY[static_cast<size_t>(i)];
        digits.drawText(text.c_str(), rx, ry, kFontTrueColor, kNoShadow);
        labels.drawText(label.c_str(), rx, ry + below, kFontTrueColor, kNoShadow);
    }
}

void CMalibuEngineMonitorGauge::DrawLamps(int32_t x, int32_t y)
{
    for (int p = 0; p < kParameterCount; ++p) {
        const auto source = static_cast<CEngineMonitor::ESource>(p);
        // Each parameter owns two neighbouring entries: parameter 3 uses 6 and 7, which by the
        // table above are 118, 144 and 118, 184. The two tests are independent, so both lamps can
        // be lit at once.
        const SPoint normal = mLamps[static_cast<size_t>(2 * p)];
        const SPoint alarm = mLamps[static_cast<size_t>(2 * p + 1)];
        if (mMonitor->IsEnabled(source)) monitorDrawWhole(mNormalLamp, x + normal.x, y + normal.y);
        if (mMonitor->IsAlarm(source)) monitorDrawWhole(mAlarmLamp, x + alarm.x, y + alarm.y);
    }
}

void CMalibuEngineMonitorGauge::DrawNeedles()
{
    // DrawReadouts and DrawLamps both use the monitor without checking it, so this test has to
    // come before them.
    if (!mMonitor || !mMonitor->IsOn()) return;
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    // A blank display darkens the readouts only: the lamps keep warning.
    if (!(mDisplayFlags & kBlankDisplay)) DrawReadouts(x, y);
    DrawLamps(x, y);
}

void CMalibuEngineMonitorGauge::PressDisplayButtons(int32_t x, int32_t y)
{
    for (int i = 0; i < kMonitorDisplayButtons; ++i) {
        if (!mAreas[static_cast<size_t>(i)].IsHit(x, y)) continue;
        // Blank and temperature exclude each other; the other buttons
        // bring the normal display back.
        if (i == kMonitorBlankButton) mDisplayFlags = (mDisplayFlags & ~kTemperatureDisplay) ^ kBlankDisplay;
        else if (i == kMonitorPowerButton) mDisplayFlags = (mDisplayFlags & ~kBlankDisplay) ^ kTemperatureDisplay;
        else mDisplayFlags = 0;
    }
}

void CMalibuEngineMonitorGauge::PressParameterButton(int32_t x, int32_t y)
{
    for (int p = 0; p < kParameterCount; ++p) {
        if (!mAreas[static_cast<size_t>(kMonitorDisplayButtons + p)].IsHit(x, y)) continue;
        // Choosing a parameter also ends a blank or temperature display, so the readouts return to
        // the monitor's own texts. The first area hit is the only one acted on.
        mDisplayFlags = 0;
        switch (static_cast<CEngineMonitor::ESource>(p)) {
        case CEngineMonitor::kMAP: mMonitor->SelectMAP(1); break;
        case CEngineMonitor::kRPM: mMonitor->SelectRPM(1); break;
        case CEngineMonitor::kTIT: mMonitor->SelectTIT(1); break;
        case CEngineMonitor::kFMS: mMonitor->SelectFMS(1); break;
        case CEngineMonitor::kOT: mMonitor->SelectOT(1); break;
        case CEngineMonitor::kOP: mMonitor->SelectOP(1); break;
        case CEngineMonitor::kCHT: mMonitor->SelectCHT(1); break;
        case CEngineMonitor::kVAC: mMonitor->SelectVAC(1); break;
        case CEngineMonitor::kLQTY: mMonitor->SelectLQTY(1); break;
        // Takes the tenth parameter, 'RQTY', the one row of the table without a case of its own.
        default: mMonitor->SelectRQTY(1); break;
        }
        return;
    }
}

int CMalibuEngineMonitorGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*&)
{
    if (!mMonitor) return 0;
    // Both groups are tried for every press. The answer is 1 even when no button was hit, and 0
    // only when there is no monitor to act on.
    PressDisplayButtons(x, y);
    PressParameterButton(x, y);
    return 1;
}

// ================================================================ 'mcht'

CMalibuCHTIndicatorGauge::~CMalibuCHTIndicatorGauge() = default;

int CMalibuCHTIndicatorGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'xoff':
        // The tag holds one horizontal offset for each cylinder, in cylinder order, and all of
        // them must be present. The vertical offset is a single value shared by them.
        for (int32_t& offset : mXOffsets) offset = ReadCoordinate(stream);
        return kTagHandled;
    case 'yoff': mYOffset = ReadCoordinate(stream); return kTagHandled;
    default: return CBitmapGauge::ReadTag(tag, stream);
    }
}

void CMalibuCHTIndicatorGauge::RequestData()
{
    CGauge::RequestData();
    mMonitor = monitorOf(mRequest);
}

void CMalibuCHTIndicatorGauge::DrawNeedles()
{
    if (!mMonitor || !mMonitor->IsOn() || mBitmap.isEmpty()) return;
    const int32_t n = mMonitor->GetCylinder();
    // Only the six cylinders have a bar to point at.
    if (n < 1 || n > kCylinders) return;
    // Cylinders count from 1, so cylinder 3 uses the offset at index 2. The range test above is
    // what keeps this index inside the array.
    monitorDrawWhole(mBitmap, mX + mDrawOffsetX + mXOffsets[static_cast<size_t>(n - 1)], mY + mDrawOffsetY + mYOffset);
}

// ================================================================ 'mchb'

CMalibuCHTButtonGauge::~CMalibuCHTButtonGauge() = default;

void CMalibuCHTButtonGauge::RequestData()
{
    CGauge::RequestData();
    // The request is made again here, separately from the indicator's; the button moves the
    // pointer only if both requests reach the same monitor.
    mMonitor = monitorOf(mRequest);
}

int CMalibuCHTButtonGauge::OnMouseDown(int32_t, int32_t, int32_t, CEventHandler*&)
{
    if (!mMonitor) return 0;
    // 0 asks the monitor for its next cylinder.
    mMonitor->SetCylinder(0);
    return 1;
}
