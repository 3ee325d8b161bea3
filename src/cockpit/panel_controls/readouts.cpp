/*
 * Shows a message's value as a row of digit pictures, and sends a pair of values from a button.
 * The readout gathers picture names, positions and flags from its tags, loads the pictures in
 * EndRead, and on each draw asks the unit, formats the answer with readoutText and places the
 * characters from the right. The hot spot sends one value on the press, captures the mouse, and
 * sends the other on release.
 */
#include "cockpit/panel_controls/readouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "cockpit/panel_controls/panel_controls.h"
#include "foundation/streams/tagged_stream.h"
#include "render/files/art_files.h"
#include "systems/network/dependent.h"

CDigitalReadoutGauge::~CDigitalReadoutGauge() = default;

int CDigitalReadoutGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'wdig':
        ReadSafeName(stream, mWholeName, "digits");
        return kTagHandled;
    case 'fdig':
        ReadSafeName(stream, mFractionName, "digits");
        return kTagHandled;
    case 'digX': {
        int32_t count = 0;
        stream.ReadInt(count);
        // The limit keeps the writes inside mDigitX; positions the list does not reach keep their
        // value, 0 at the start.
        count = std::clamp(count, 0, kPositions);
        for (int32_t i = 0; i < count; ++i) mDigitX[i] = ReadCoordinate(stream);
        return kTagHandled;
    }
    case 'digY':
        mDigitY = ReadCoordinate(stream);
        return kTagHandled;
    case 'maxd':
        stream.ReadInt(mMaxDigits);
        return kTagHandled;
    case 'whol':
        mReadoutFlags |= kWhole;
        return kTagHandled;
    case 'padz':
        mReadoutFlags |= kPadZeros;
        return kTagHandled;
    default:
        return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CDigitalReadoutGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    loadFrameSet(mWholeDigits, mWholeName);
    loadFrameSet(mFractionDigits, mFractionName);
    return result;
}

void CDigitalReadoutGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    if (mWholeName.getLength() > 0) addArtFiles(mWholeName.getText(), files);
    if (mFractionName.getLength() > 0) addArtFiles(mFractionName.getText(), files);
}

// Whole values are cut toward zero, while one-decimal values are rounded: 12.96 gives "12" or
// "13.0".
std::string readoutText(double value, bool whole, bool padZeros, int32_t maxDigits)
{
    if (!std::isfinite(value)) return {};
    // Large enough for any double in either form.
    char text[400];
    // Whole values beyond 32 bits keep their digits; + 0.0 turns -0 into 0.
    if (whole) std::snprintf(text, sizeof text, "%.0f", std::trunc(value) + 0.0);
    else std::snprintf(text, sizeof text, "%.1f", value);
    std::string result = text;
    const auto width = static_cast<size_t>(std::clamp(maxDigits, 0, CDigitalReadoutGauge::kPositions));
    // The width counts characters, the point included: 7.5 padded to 5 becomes "007.5". A longer
    // text is not shortened.
    if (padZeros && result.size() < width) result.insert(0, width - result.size(), '0');
    return result;
}

void CDigitalReadoutGauge::DrawNeedles()
{
    // Without a receiver, or with one that is not a CDependent, the cast gives null and nothing is
    // drawn.
    auto* unit = dynamic_cast<CDependent*>(mRequest.GetReceiver());
    if (!unit || !unit->IsOn()) return;
    mRequest.Send('getd');
    const std::string text =
        readoutText(messageNumber(mRequest), mReadoutFlags & kWhole, mReadoutFlags & kPadZeros, mMaxDigits);
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY + mDigitY;
    int32_t position = 0;
    // Position 0 is the rightmost. "123.4" puts 4 at position 0, passes the point without using a
    // position, and puts 3, 2 and 1 at positions 1 to 3.
    for (size_t i = text.size(); i > 0 && position < kPositions; --i) {
        const char c = text[i - 1];
        if (c == '.') continue;
        // Without 'fdig' pictures the digit after the point uses the whole digits' set.
        const bool fraction = i >= 2 && text[i - 2] == '.' && mFractionDigits.numBitmaps() > 0;
        // Anything but a digit (the minus sign) takes its place undrawn.
        if (c >= '0' && c <= '9') drawSetFrame(fraction ? mFractionDigits : mWholeDigits, c - '0', x + mDigitX[position], y);
        ++position;
    }
}

int CMomentaryHotSpotGauge::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'on__') stream.ReadInt(mPressValue);
    else if (tag == 'off_') stream.ReadInt(mReleaseValue);
    else return CBitmapGauge::ReadTag(tag, stream);
    return kTagHandled;
}

int CMomentaryHotSpotGauge::OnMouseDown(int32_t, int32_t, int32_t, CEventHandler*& capture)
{
    if (!mRequest.GetReceiver()) return 0;
    mRequest.SetInt(mPressValue);
    mRequest.Send('setd');
    capture = this;
    return 1;
}

int CMomentaryHotSpotGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    // Checked again, as the receiver may have gone since the press.
    if (mRequest.GetReceiver()) {
        mRequest.SetInt(mReleaseValue);
        mRequest.Send('setd');
    }
    return 0;
}
