/*
 * Draws a fan picture chosen by a message's number, and an altitude readout put together from
 * rolling digit strips. ReadTag gathers names and positions, and EndRead loads the pictures once
 * the names are known. The preselector gets its autopilot in RequestData and works without one,
 * showing no digits. The gauge keeps no altitude of its own: MouseHeld reads the autopilot's,
 * changes it and writes it back, and DrawNeedles asks for it again. OnMouseDown sets the capture,
 * and MouseReleased puts the step and timers back for the next press.
 */
#include "cockpit/airframe/airframe_indicators.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cockpit/collins/gauge_support.h"
#include "cockpit/panel_controls/panel_controls.h"
#include "cockpit/switches/frame_set_gauge.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/event_message.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/time/frame_time.h"
#include "render/files/art_files.h"
#include "sim/airplane/aircraft_systems.h"

namespace {

constexpr int32_t kPreselectLeft = 1;
constexpr int32_t kPreselectRight = 2;
constexpr int32_t kPreselectRepeat = 8192;    // 0.125 s
constexpr int32_t kPreselectDoubling = 65536; // one second
// Selected altitudes beyond this are drawn as this; the drums show five
// digits, so nothing of interest lies past it, and the integer parts stay
// well inside 64 bits.
constexpr double kPreselectHighest = 1.0e9;

} // namespace

// ---------------------------------------------------------------- fan

CPropSyncFanGauge::~CPropSyncFanGauge() = default;

int CPropSyncFanGauge::ReadTag(STag tag, CStream& stream)
{
    if (tag != 'bmap') return CBitmapGauge::ReadTag(tag, stream);
    // The stream holds the name, then x, then y, so these reads must stay in this order.
    ReadSafeName(stream, mFanName, "fan");
    mFanX = ReadCoordinate(stream);
    mFanY = ReadCoordinate(stream);
    return kTagHandled;
}

int CPropSyncFanGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    // A set that cannot be loaded is reported, but the result of the base class is still returned.
    if (!loadFrameSet(mFan, mFanName))
        ReportOnce(std::string("Fan frames \"") + mFanName.getText() + "\" cannot be read");
    return result;
}

void CPropSyncFanGauge::RequestData() { CBitmapGauge::RequestData(); }

void CPropSyncFanGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    if (mFanName.getLength() > 0) addArtFiles(mFanName.getText(), files);
}

void CPropSyncFanGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    if (!mFan.isEmpty()) mFan.setBrightness(brightness);
}

void CPropSyncFanGauge::DrawNeedles()
{
    const int32_t frames = mFan.numBitmaps();
    if (frames <= 0) return;
    // Without a receiver the fan stands at its first frame.
    int32_t frame = 0;
    if (mRequest.GetReceiver()) {
        mRequest.Send('getd');
        frame = heldFrameIndex(messageNumber(mRequest), frames);
    }
    drawSetFrame(mFan, frame, mX + mDrawOffsetX + mFanX, mY + mDrawOffsetY + mFanY);
}

// ---------------------------------------------------------------- preselector

CAnalogAltPreselectGauge::CAnalogAltPreselectGauge() = default;
CAnalogAltPreselectGauge::~CAnalogAltPreselectGauge() = default;

int CAnalogAltPreselectGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'aler': mAlert.ReadObject(stream, true); return kTagHandled;
    case 'knob': mKnob.ReadObject(stream, true); return kTagHandled;
    case 'zero': ReadSafeName(stream, mZeroName, "drum"); return kTagHandled;
    case 'digi': ReadSafeName(stream, mDigitName, "drum"); return kTagHandled;
    case 'fdig': ReadSafeName(stream, mFirstName, "drum"); return kTagHandled;
    case 'thou':
        // This places the ten-thousands drum. The thousands drum has no position in the stream;
        // DrawNeedles derives it from this one, the drum's width and the 'dspc' gap.
        mThousandsX = ReadCoordinate(stream);
        mThousandsY = ReadCoordinate(stream);
        return kTagHandled;
    case 'hund':
        mHundredsX = ReadCoordinate(stream);
        mHundredsY = ReadCoordinate(stream);
        return kTagHandled;
    case 'ones':
        mOnesX = ReadCoordinate(stream);
        mOnesY = ReadCoordinate(stream);
        return kTagHandled;
    case 'dspc': mDigitGap = ReadCoordinate(stream); return kTagHandled;
    // The gap between the two zero drums, as 'dspc' is the one between the first two digit drums.
    case 'zspc': mZeroGap = ReadCoordinate(stream); return kTagHandled;
    case 'ceil':
        if (!readFiniteDouble(stream, mCeiling)) ReportOnce("Preselector ceiling is not a number");
        return kTagHandled;
    default: return CGauge::ReadTag(tag, stream);
    }
}

void CAnalogAltPreselectGauge::LoadStrip(CPackedBitmap& strip, const VRKStr& name)
{
    if (const std::string fault = loadPicture(strip, name, "Drum strip"); !fault.empty()) ReportOnce(fault);
}

int CAnalogAltPreselectGauge::EndRead()
{
    const int result = CGauge::EndRead();
    mAlert.SetOffset(mX, mY);
    mKnob.SetOffset(mX, mY);
    LoadStrip(mZero, mZeroName);
    // The strip is a column of kStripCells cells of equal height. The whole-number division drops
    // a remainder, so a height that is not a multiple of it makes the digits drift down the strip.
    mZeroCell = mZero.isEmpty() ? 0 : mZero.height() / kStripCells;
    LoadStrip(mDigits, mDigitName);
    mDigitCell = mDigits.isEmpty() ? 0 : mDigits.height() / kStripCells;
    // No cell height is kept for this strip: it is drawn with mDigitCell, so its cells must be as
    // tall as those of the digit strip.
    LoadStrip(mFirst, mFirstName);
    return result;
}

void CAnalogAltPreselectGauge::RequestData()
{
    CGauge::RequestData();
    takePartner(mRequest, mAutopilot);
}

void CAnalogAltPreselectGauge::DrawDrum(const CPackedBitmap& strip, int32_t x, int32_t y, double offset,
    double window)
{
    if (strip.isEmpty()) return;
    // The offset is the distance in pixels from the top of the strip to the first row shown. An
    // offset of 45 with a window of 20 passes rows 45 and 63.
    const auto top = static_cast<int32_t>(std::trunc(offset));
    const auto bottom = static_cast<int32_t>(std::trunc(window + offset - 2.0));
    strip.drawRegion(x, y, 0, top, strip.width() - 1, bottom);
}

void CAnalogAltPreselectGauge::DrawNeedles()
{
    const int32_t originX = mX + mDrawOffsetX;
    const int32_t originY = mY + mDrawOffsetY;
    const double selected = mAutopilot ? mAutopilot->GetSelectedAltitude() : 0.0;
    // A NaN cannot be converted to an integer, so the drums are left out for it; the alert and the
    // knob are still drawn.
    if (mAutopilot && !std::isnan(selected)) {
        // The drums read ten-thousands, thousands and hundreds; each rolls on
        // toward its next digit as the one below it passes its 9.
        const double altitude = std::clamp(selected, 0.0, kPreselectHighest);
        // Dividing and multiplying in whole numbers rounds down to a multiple. 19950 splits into
        // tens 10000, thousands 9000, hundreds 900 and feet 50.
        const double tens = static_cast<double>(static_cast<int64_t>(altitude) / 10000 * 10000);
        const double belowTens = altitude - tens;
        const double thousands = static_cast<double>(static_cast<int64_t>(belowTens) / 1000 * 1000);
        const double belowThousands = belowTens - thousands;
        const double hundreds = static_cast<double>(static_cast<int64_t>(belowThousands) / 100 * 100);
        const double feet = std::trunc(belowThousands - hundreds);
        const double cell = mDigitCell;
        // The part of a cell by which a higher drum has moved on: 50 feet with cells of 20 pixels
        // give 10.
        const double roll = feet / 100.0 * cell;

        double offset = tens / 10000.0 * cell;
        // This drum moves only in the last hundred feet before a new ten thousand. At 19950 with
        // cells of 20 pixels its offset is 20 + 10 = 30, halfway from 1 to 2.
        if (thousands == 9000.0 && hundreds == 900.0) offset += roll;
        DrawDrum(mFirst, originX + mThousandsX, originY + mThousandsY, offset, cell);

        offset = thousands / 1000.0 * cell;
        // The thousands need only the hundreds at 9 to roll: at 19950 the offset is 180 + 10 =
        // 190, halfway past the 9.
        if (hundreds == 900.0) offset += roll;
        const int32_t secondX = mThousandsX + mDigitGap + (mFirst.isEmpty() ? 0 : mFirst.width());
        DrawDrum(mDigits, originX + secondX, originY + mThousandsY, offset, cell);

        // The lowest digit drum turns steadily with the feet and needs no carry: 950 feet below
        // the thousand give 9.5 cells.
        const double hundredsCell = (feet + hundreds) / 100.0;
        DrawDrum(mDigits, originX + mHundredsX, originY + mHundredsY, hundredsCell * cell, cell);

        // The zero drums roll with the hundreds in cells of their own strip.
        const double zeroCell = mZeroCell;
        // The second zero drum uses the same strip, so its place follows from the first one's
        // width and the gap.
        const int32_t nextZeroX = mOnesX + mZeroGap + (mZero.isEmpty() ? 0 : mZero.width());
        DrawDrum(mZero, originX + mOnesX, originY + mOnesY, hundredsCell * zeroCell, zeroCell);
        DrawDrum(mZero, originX + nextZeroX, originY + mOnesY, hundredsCell * zeroCell, zeroCell);
    }
    if (mAutopilot && mAutopilot->IsAltitudeAlert()) {
        // The brightness is set again right before drawing, from the level the gauge holds now.
        mAlert.SetBrightness(GetBrightness());
        mAlert.Draw(originX, originY, -1);
    }
    mKnob.Draw(originX, originY, -1);
}

int CAnalogAltPreselectGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    // The alert area takes precedence: where it overlaps the knob, a press is not taken.
    if (mAlert.IsHit(x, y) || !mKnob.IsHit(x, y)) return 0;
    capture = this;
    return 1;
}

int CAnalogAltPreselectGauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    // Off the knob both timers stand still, so neither the repeat nor the growth of the step
    // advances until the pointer is back.
    if (!mKnob.IsHit(x, y) || !mAutopilot) return 1;
    mRepeat -= gFrameTime;
    mAcceleration += gFrameTime;
    if (mAcceleration > kPreselectDoubling) {
        // The longer the hold, the faster the change: after more than a second the step doubles,
        // and again after each further such stretch, up to kLargestStep.
        mStep = std::min(mStep * 2.0, kLargestStep);
        mAcceleration = 0;
    }
    // MouseReleased leaves mRepeat at 0, so a new press steps on its first frame with time on it
    // and then once per kPreselectRepeat.
    if (mRepeat >= 0) return 1;
    mRepeat = kPreselectRepeat;
    double altitude = mAutopilot->GetSelectedAltitude();
    if (buttons & kPreselectLeft) {
        altitude -= mStep;
        // Stepping down stops at 0 and stepping up at mCeiling: with a ceiling of 41000, a step of
        // 100 from 40950 gives 41000.
        if (altitude < 0.0) altitude = 0.0;
    } else if (buttons & kPreselectRight) {
        altitude = std::min(altitude + mStep, mCeiling);
    }
    mAutopilot->SetSelectedAltitude(altitude);
    return 1;
}

int CAnalogAltPreselectGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    mRepeat = 0;
    mAcceleration = 0;
    // Without this the next press would begin with the large step the last hold had reached.
    mStep = kFirstStep;
    return 0;
}

void CAnalogAltPreselectGauge::ShowHelp(int32_t x, int32_t y)
{
    for (const CClickArea* area : { &mAlert, &mKnob }) {
        VRKStr text;
        // The alert is looked at first, as for presses. An area without help text is passed over,
        // and the gauge's own help is shown if neither has one.
        if (!area->IsHit(x, y) || !area->GetHelpText(text) || text.getLength() == 0) continue;
        DrawHelpText(mHelpText.getText(), text.getText(), nullptr, nullptr, -1);
        return;
    }
    CGauge::ShowHelp(x, y);
}

int CAnalogAltPreselectGauge::MouseOver(int32_t x, int32_t y)
{
    if (mAlert.IsHit(x, y)) return mAlert.SetMouseCursor(this);
    if (mKnob.IsHit(x, y)) return mKnob.SetMouseCursor(this);
    return CGauge::MouseOver(x, y);
}

void CAnalogAltPreselectGauge::SetBrightness(float brightness)
{
    CGauge::SetBrightness(brightness);
    // Read after the base class has taken the new value, so the strips and the alert get the level
    // the gauge itself reports.
    const float level = GetBrightness();
    for (CPackedBitmap* strip : { &mZero, &mDigits, &mFirst }) {
        if (!strip->isEmpty()) strip->setBrightness(level);
    }
    mKnob.SetBrightness(brightness);
    mAlert.SetBrightness(level);
}

void CAnalogAltPreselectGauge::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    for (const VRKStr* name : { &mZeroName, &mDigitName, &mFirstName }) {
        // The names are used and not the loaded strips, so the list does not depend on EndRead
        // having loaded them. Names that were not given are skipped.
        if (name->getLength() > 0) addArtFiles(name->getText(), files);
    }
    mAlert.CollectArtFiles(files);
    mKnob.CollectArtFiles(files);
}
