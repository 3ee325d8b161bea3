/*
 * Two gauge faces that print the read-outs of a DME unit and turn clicks into commands to it.
 * ReadTag collects positions and options, EndRead passes the gauge's corner to the click areas,
 * and RequestData finds the unit. Drawing then asks the unit for fresh texts each time, and a
 * press changes the unit rather than any copy of its state. Until a unit is found, no read-outs
 * are drawn and presses do nothing. Both faces share the font colour and text helpers below.
 */
#include "cockpit/radios/dme_indicator_gauge.h"

#include <cstring>

#include "avionics/radio/dme_panel.h"
#include "cockpit/radios/generic_radio_gauge.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "render/draw2d/bit_font.h"
#include "shell/startup/global_fonts.h"

namespace {

// A read-out without a decimal point is drawn this much further right, so
// whole numbers line up with the decimal form.
constexpr int32_t kWholeNumberShift = 2;
// The labels sit this far below the read-outs.
constexpr int32_t kLabelDrop = 7;

// The true colour belongs to the font class, not to one font, so it has to be set before a run of
// drawDMEText calls, which all print in it.
void setDMEColour() { CBitFont::setTrueColor(kRadioDigitColour.red, kRadioDigitColour.green, kRadioDigitColour.blue); }

void drawDMEText(CBitFont* font, const char* text, int32_t x, int32_t y)
{
    // A missing font or an empty text draws nothing, so callers can pass the global fonts and the
    // unit's texts unchecked.
    if (font && text && *text) font->drawText(text, x, y, kFontTrueColor, kNoShadow);
}

int32_t wholeNumberShift(const VRKStr& text)
{
    // "12.5" stays in place, while "125" moves 2 pixels right.
    return std::strchr(text.getText(), '.') ? 0 : kWholeNumberShift;
}

} // namespace

// ---------------------------------------------------------------- 'dmei'

CDMEIndicatorGauge::CDMEIndicatorGauge()
    : mValueFont(&gDigitalFont)
    , mLabelFont(&gTinyFont)
{
}

CDMEIndicatorGauge::~CDMEIndicatorGauge() = default;

int CDMEIndicatorGauge::ReadTag(STag tag, CStream& stream)
{
    // Shared by the three read-out tags. The stream holds x before y, and the tag's presence is
    // what makes the read-out visible: one that is absent from the file keeps shown at 0 and is
    // skipped when drawing.
    auto readout = [&](int which) {
        SReadout& r = mReadouts[static_cast<size_t>(which)];
        r.x = ReadCoordinate(stream);
        r.y = ReadCoordinate(stream);
        r.shown = 1;
        return kTagHandled;
    };
    switch (tag.getCode()) {
    case 'dist': return readout(kDistance);
    case 'sped': return readout(kSpeed);
    case 'time': return readout(kTime);
    case 'hold': mDMEFlags |= kHold; return kTagHandled;
    case 'knob': mKnob.ReadObject(stream, true); return kTagHandled;
    case 'tiny':
        // These point at the global font pointers, not at the fonts, so the font is looked up at
        // each draw and one set later is still picked up.
        mValueFont = &gTinyFont;
        mLabelFont = &gMicroFont;
        return kTagHandled;
    default: return CGauge::ReadTag(tag, stream);
    }
}

int CDMEIndicatorGauge::EndRead()
{
    const int result = CGauge::EndRead();
    // Done after all tags are read, so the knob lands on the gauge's final corner whatever the
    // order of the tags.
    mKnob.SetOffset(mX, mY);
    return result;
}

void CDMEIndicatorGauge::RequestData()
{
    CGauge::RequestData();
    // A receiver of another type makes the cast give null and so clears the unit; only a missing
    // receiver keeps the old one.
    if (CEventHandler* receiver = mRequest.GetReceiver()) mUnit = dynamic_cast<CDMEPanel*>(receiver);
}

void CDMEIndicatorGauge::ShowHelp(int32_t, int32_t)
{
    const char* source = nullptr;
    // The source stays null for a mode outside these three, and the help text is then passed on
    // without one.
    switch (mUnit ? mUnit->GetMode() : 0) {
    case CDMEPanel::kModeNav1: source = "NAV1"; break;
    case CDMEPanel::kModeNav2: source = "NAV2"; break;
    case CDMEPanel::kModeHold: source = "NAV Hold"; break;
    default: break;
    }
    DrawHelpText(mHelpText.getText(), source, nullptr, nullptr, -1);
}

void CDMEIndicatorGauge::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    mKnob.CollectArtFiles(files);
}

int CDMEIndicatorGauge::MouseOver(int32_t x, int32_t y)
{
    // The knob is asked before the gauge, so its cursor wins where the two overlap.
    if (mKnob.IsHit(x, y)) return mKnob.SetMouseCursor(this);
    return CGauge::MouseOver(x, y);
}

void CDMEIndicatorGauge::SetBrightness(float brightness)
{
    CGauge::SetBrightness(brightness);
    mKnob.SetBrightness(brightness);
}

void CDMEIndicatorGauge::DrawNeedles()
{
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    if (mUnit && mUnit->IsActive()) {
        VRKStr texts[kReadoutCount];
        mUnit->GetDistanceText(texts[kDistance]);
        mUnit->GetSpeedText(texts[kSpeed]);
        mUnit->GetTimeText(texts[kTime]);
        setDMEColour();
        CBitFont* values = *mValueFont;
        const int32_t w = values ? values->widestGlyph() : 0;
        // Labels stand clear of the digits: three glyph widths plus a pixel for distance and
        // speed, two for time. With a widest glyph of 8, "NM" and "KT" start at 25 and "MIN" at
        // 17.
        const struct {
            const char* label;
            int32_t labelX;
        } labels[kReadoutCount] = {{"NM", 3 * w + 1}, {"KT", 3 * w + 1}, {"MIN", 2 * w + 1}};
        for (int i = 0; i < kReadoutCount; ++i) {
            const SReadout& r = mReadouts[static_cast<size_t>(i)];
            if (!(r.shown & 1)) continue;
            // Only the distance is shifted for a missing point; speed and time are drawn at their
            // offsets as read.
            const int32_t shift = i == kDistance ? wholeNumberShift(texts[i]) : 0;
            drawDMEText(values, texts[i].getText(), x + r.x + shift, y + r.y);
            drawDMEText(*mLabelFont, labels[i].label, x + r.x + labels[i].labelX, y + r.y + kLabelDrop);
        }
    }
    // Outside the test for an active unit, so the knob stays visible when the read-outs are dark.
    mKnob.Draw(x, y, -1);
}

int CDMEIndicatorGauge::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*&)
{
    if (!mUnit || !mKnob.IsHit(x, y)) return 0;
    const int32_t hold = mDMEFlags & kHold;
    // With both buttons down the left one wins. The hold flag goes along so that the unit knows
    // whether this knob has a hold position.
    if (buttons & 1) mUnit->StepTowardNav1(hold);
    else if (buttons & 2) mUnit->StepTowardNav2(hold);
    // The mode is read back after the step, so the frame shows what the unit really took. With
    // hold the frames run NAV1 0, hold 1, NAV2 2; without it NAV2 is frame 1, and a unit in hold
    // mode leaves the frame as it was.
    switch (mUnit->GetMode()) {
    case CDMEPanel::kModeNav1: mKnob.SetFrame(0); break;
    case CDMEPanel::kModeNav2: mKnob.SetFrame(hold ? 2 : 1); break;
    case CDMEPanel::kModeHold:
        if (hold) mKnob.SetFrame(1);
        break;
    default: break;
    }
    return 0;
}

// ---------------------------------------------------------------- 'dme2'

CDME2IndicatorGauge::CDME2IndicatorGauge() = default;
CDME2IndicatorGauge::~CDME2IndicatorGauge() = default;

int CDME2IndicatorGauge::ReadTag(STag tag, CStream& stream)
{
    // The click areas get the first look at a tag, each matching its own; the rest falls through
    // to the positions and the base gauge.
    for (CClickArea& area : mAreas) {
        if (area.GetTag() == tag) {
            area.ReadObject(stream, true);
            return kTagHandled;
        }
    }
    switch (tag.getCode()) {
    case 'left':
        mLeftX = ReadCoordinate(stream);
        mLeftY = ReadCoordinate(stream);
        return kTagHandled;
    case 'rght':
        mRightX = ReadCoordinate(stream);
        mRightY = ReadCoordinate(stream);
        return kTagHandled;
    case 'hold': mHold = 1; return kTagHandled;
    default: return CGauge::ReadTag(tag, stream);
    }
}

int CDME2IndicatorGauge::EndRead()
{
    const int result = CGauge::EndRead();
    for (CClickArea& area : mAreas) area.SetOffset(mX, mY);
    return result;
}

void CDME2IndicatorGauge::RequestData()
{
    CGauge::RequestData();
    if (CEventHandler* receiver = mRequest.GetReceiver()) mUnit = dynamic_cast<CDME2Panel*>(receiver);
}

void CDME2IndicatorGauge::ShowHelp(int32_t x, int32_t y)
{
    // The first area that shows help ends the search, so the gauge's own help appears only when
    // none did.
    for (const CClickArea& area : mAreas)
        if (ShowHelpOf(area, x, y)) return;
    CGauge::ShowHelp(x, y);
}

void CDME2IndicatorGauge::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    for (const CClickArea& area : mAreas) area.CollectArtFiles(files);
}

int CDME2IndicatorGauge::MouseOver(int32_t x, int32_t y)
{
    for (const CClickArea& area : mAreas) {
        if (area.IsHit(x, y)) return area.SetMouseCursor(this);
    }
    return CGauge::MouseOver(x, y);
}

void CDME2IndicatorGauge::SetBrightness(float brightness)
{
    CGauge::SetBrightness(brightness);
    // Reads the brightness back after the base call instead of passing the argument on, so the
    // areas match what the gauge itself uses.
    for (CClickArea& area : mAreas) area.SetBrightness(GetBrightness());
}

void CDME2IndicatorGauge::DrawNeedles()
{
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    const bool active = mUnit && mUnit->IsActive();
    if (active) {
        VRKStr distance, right;
        mUnit->GetDistanceText(distance);
        mUnit->GetSelectText(right);
        setDMEColour();
        // Height of the line under the digits: a tallest glyph of 10 puts the small labels 11
        // pixels down, and a missing font leaves 1.
        const int32_t h = gDigitalFont ? gDigitalFont->tallestGlyph() + 1 : 1;
        drawDMEText(gDigitalFont, distance.getText(), x + mLeftX + wholeNumberShift(distance), y + mLeftY);
        static const char* const kChannels[] = {"1", "1H", "2", "2H"};
        const int32_t channel = mUnit->GetMode();
        // Modes count from 1 and the table from 0, so mode 2 prints "1H". A mode outside 1 to 4
        // prints no channel.
        if (channel >= 1 && channel <= 4) drawDMEText(gTinyFont, kChannels[channel - 1], x + mLeftX, y + mLeftY + h);
        drawDMEText(gTinyFont, "NM", x + mLeftX + 12, y + mLeftY + h);
        drawDMEText(gDigitalFont, right.getText(), x + mRightX + 2, y + mRightY);
        static const char* const kSelections[] = {"GS", "MIN", "ID"};
        const int32_t select = mUnit->GetSelect();
        // The same shift by one: selection 3 prints "ID", and a value outside 1 to 3 prints no
        // label.
        if (select >= 1 && select <= 3) drawDMEText(gTinyFont, kSelections[select - 1], x + mRightX + 12, y + mRightY + h);
    }
    // The buttons are drawn with or without an active unit; only the last argument tells the two
    // apart.
    for (const CClickArea& area : mAreas) area.Draw(x, y, active ? 1 : 0);
}

int CDME2IndicatorGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*&)
{
    if (!mUnit) return 0;
    // Every area the point lies in acts, overlapping ones all.
    if (mAreas[0].IsHit(x, y)) mUnit->StepMode(mHold);
    // The indices rely on the order in which the class builds mAreas: 1 is 'sel_', 2 is 'pwr_'.
    // Reordering that array would swap the buttons' actions.
    if (mAreas[1].IsHit(x, y)) mUnit->StepSelect();
    if (mAreas[2].IsHit(x, y)) mUnit->TogglePower();
    return 0;
}
