/*
 * Turns held mouse buttons into trim steps, and values asked from a connected receiver into
 * picture frames. A press picks one of two click areas and captures the mouse; the held polls feed
 * a timer that decides when a command goes out, and the release clears both. Help texts reuse the
 * answer left in mRequest by the last request. A plain wheel carries its frame number on from step
 * to step, while the indicators work theirs out from the value at each draw.
 */
#include "cockpit/panel_controls/trims.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "cockpit/panel_controls/panel_controls.h"
#include "foundation/containers/lookup_table.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "foundation/time/frame_time.h"
#include "render/files/art_files.h"
#include "sim/airplane/airplane.h"

namespace {

// The repeat of a held trim button, in 1/65536 s: 1/16 s for the wheels,
// 1/8 s for the indicator's.
constexpr int32_t kWheelRepeat = 4096;
constexpr int32_t kIndicatorRepeat = 8192;

// A frame number kept inside a set of count frames; an endless one (from an
// endless value) shows the first.
int32_t trimFrame(double frame, int32_t count) { return std::isfinite(frame) ? heldFrameIndex(frame, count) : 0; }

} // namespace

// The last frame is count - 1, so 0.5 of 9 frames gives 0.5 x 8 = frame 4, and 1 gives frame 8. An
// infinite or NaN fraction ends at frame 0 through trimFrame.
int32_t fractionFrame(double fraction, int32_t count)
{
    if (count <= 0) return 0;
    return trimFrame(fraction * static_cast<double>(static_cast<float>(count - 1)), count);
}

// pressed points at this struct's own up or down, and the MouseHeld methods compare that address
// to choose a command; a copied struct would still point into the old one. A miss clears an
// earlier press.
bool STrimButtons::Press(int32_t x, int32_t y)
{
    pressed = up.IsHit(x, y) ? &up : down.IsHit(x, y) ? &down : nullptr;
    return pressed != nullptr;
}

// Frame times add up until they pass the interval: with 4096 and frames of 1024 the fifth poll
// repeats, as the fourth only equals it. Off the pressed area the sum stands still but is kept.
// The excess is dropped at a repeat, so one long frame gives one step.
bool STrimButtons::Repeat(int32_t x, int32_t y, int32_t interval)
{
    if (!pressed || !pressed->IsHit(x, y)) return false;
    holdTime += gFrameTime;
    if (holdTime <= interval) return false;
    holdTime = 0;
    return true;
}

void STrimButtons::Place(int32_t x, int32_t y)
{
    up.SetOffset(x, y);
    down.SetOffset(x, y);
}

int STrimButtons::MouseOver(CEventHandler* handler, int32_t x, int32_t y) const
{
    if (up.IsHit(x, y)) return up.SetMouseCursor(handler);
    if (down.IsHit(x, y)) return down.SetMouseCursor(handler);
    return -1;
}

bool STrimButtons::ShowHelp(CGauge& gauge, int32_t x, int32_t y, const char* valueLine) const
{
    const CClickArea* area = up.IsHit(x, y) ? &up : down.IsHit(x, y) ? &down : nullptr;
    VRKStr text;
    if (!area || !area->GetHelpText(text) || text.getLength() == 0) return false;
    gauge.DrawHelpText(text.getText(), valueLine, nullptr, nullptr, -1);
    return true;
}

void STrimButtons::SetBrightness(float brightness)
{
    up.SetBrightness(brightness);
    down.SetBrightness(brightness);
}

std::string trimHelpLine(double value)
{
    if (!std::isfinite(value)) return {};
    // The word is chosen on the value in thousandths, cut toward zero.
    const double thousandths = std::trunc(value * 1000.0);
    const char* word = thousandths > 0 ? "Down" : thousandths < 0 ? "Up" : "Neutral";
    char line[400];
    std::snprintf(line, sizeof line, lookupFormat("%.f%% (%s)"), std::fabs(value) * 100.0, lookupMessage(word));
    return line;
}

// ---------------------------------------------------------------- wheels

CTrimWheelGauge::~CTrimWheelGauge() = default;

// 'rght' fills the same area as 'up  ' and 'left' the same as 'down', so a sideways wheel sends
// the same commands as an upright one.
int CTrimWheelGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'up  ':
    case 'rght': mButtons.up.ReadObject(stream, true); return kTagHandled;
    case 'down':
    case 'left': mButtons.down.ReadObject(stream, true); return kTagHandled;
    default: return CFrameSetGauge::ReadTag(tag, stream);
    }
}

int CTrimWheelGauge::EndRead()
{
    const int result = CFrameSetGauge::EndRead();
    mButtons.Place(mX, mY);
    return result;
}

void CTrimWheelGauge::ShowHelp(int32_t x, int32_t y)
{
    // No new request is sent; the number is the answer to the last one. Without a receiver the
    // help appears with an empty value line.
    const std::string line = mRequest.GetReceiver() ? trimHelpLine(messageNumber(mRequest)) : std::string();
    if (!mButtons.ShowHelp(*this, x, y, line.c_str())) CGauge::ShowHelp(x, y);
}

int CTrimWheelGauge::MouseOver(int32_t x, int32_t y)
{
    const int shown = mButtons.MouseOver(this, x, y);
    return shown >= 0 ? shown : CGauge::MouseOver(x, y);
}

void CTrimWheelGauge::SetBrightness(float brightness)
{
    CFrameSetGauge::SetBrightness(brightness);
    mButtons.SetBrightness(brightness);
}

// The answer does not choose the frame: the request keeps mRequest fresh for ShowHelp, and
// MouseHeld moves the wheel. It is drawn without a receiver too.
void CTrimWheelGauge::DrawNeedles()
{
    if (HasReceiver()) AskByConnection();
    DrawFrame(mWheelFrame, true);
}

double CTrimWheelGauge::SendTrim(int32_t command)
{
    SetIntByConnection(command);
    AskByConnection();
    return messageNumber(mRequest);
}

// The command goes out at each repeat, even at the end of travel; the && then leaves the frame
// alone unless the value reported back is short of that end. A NaN answer fails both comparisons,
// so the wheel stands still.
int CTrimWheelGauge::MouseHeld(int32_t x, int32_t y, int32_t)
{
    if (!mButtons.Repeat(x, y, kWheelRepeat)) return 1;
    const int32_t count = GetFrameCount();
    if (mButtons.pressed == &mButtons.down) {
        // The wheel turns only while the trim is short of its end.
        if (SendTrim(kTrimIncrease) < 1.0 && --mWheelFrame < 0) mWheelFrame = std::max(count - 1, 0);
    } else if (SendTrim(kTrimDecrease) > -1.0 && ++mWheelFrame >= count - 1) {
        mWheelFrame = 0;
    }
    return 1;
}

int CTrimWheelGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    mButtons.Release();
    return 0;
}

// The press itself sends nothing: the first step waits until Repeat has counted more than the
// interval, so a shorter click changes no trim. The capture brings the held polls to this gauge.
int CTrimWheelGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    if (!mButtons.Press(x, y)) return 0;
    capture = this;
    return 1;
}

void CTrimWheelIndicatorGauge::DrawNeedles()
{
    if (!HasReceiver()) return;
    AskByConnection();
    // Hundredths, cut toward zero, in single precision.
    const float value = static_cast<float>(std::trunc(finiteOrZero(messageNumber(mRequest)) * 100.0)) / 100.0f;
    // Maps -1 ... 1 to 0 ... 1: 0.256 is cut to 0.25 and gives 0.625, which in a set of 9 frames
    // is 0.625 x 8 = frame 5.
    mWheelFrame = fractionFrame((value + 1.0f) / 2.0f, GetFrameCount());
    DrawFrame(mWheelFrame, true);
}

int CTrimWheelIndicatorGauge::MouseHeld(int32_t x, int32_t y, int32_t)
{
    if (!mButtons.Repeat(x, y, kIndicatorRepeat)) return 1;
    SetIntByConnection(mButtons.pressed == &mButtons.down ? kTrimDecrease : kTrimIncrease);
    return 1;
}

// ---------------------------------------------------------------- elevator

CSkyhawkElevatorTrim::~CSkyhawkElevatorTrim() = default;

void CSkyhawkElevatorTrim::ReadPlacedName(CStream& stream, VRKStr& name, int32_t& x, int32_t& y)
{
    ReadSafeName(stream, name, "trim");
    x = ReadCoordinate(stream);
    y = ReadCoordinate(stream);
}

int CSkyhawkElevatorTrim::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'trmw': ReadPlacedName(stream, mWheelName, mWheelX, mWheelY); return kTagHandled;
    case 'trmi': ReadPlacedName(stream, mIndicatorName, mIndicatorX, mIndicatorY); return kTagHandled;
    case 'up  ': mButtons.up.ReadObject(stream, true); return kTagHandled;
    case 'down': mButtons.down.ReadObject(stream, true); return kTagHandled;
    default: return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CSkyhawkElevatorTrim::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    mButtons.Place(mX, mY);
    for (auto [set, name] : { std::pair{ &mWheel, &mWheelName }, std::pair{ &mIndicator, &mIndicatorName } }) {
        // A set that cannot be loaded is reported and the loop goes on, so the other one is still
        // tried.
        if (!loadFrameSet(*set, *name)) ReportOnce(std::string("Trim frames \"") + name->getText() + "\" cannot be read");
    }
    return result;
}

void CSkyhawkElevatorTrim::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    if (mWheelName.getLength() > 0) addArtFiles(mWheelName.getText(), files);
    if (mIndicatorName.getLength() > 0) addArtFiles(mIndicatorName.getText(), files);
}

void CSkyhawkElevatorTrim::ShowHelp(int32_t x, int32_t y)
{
    const std::string line = mRequest.GetReceiver() ? trimHelpLine(messageNumber(mRequest)) : std::string();
    if (!mButtons.ShowHelp(*this, x, y, line.c_str())) CGauge::ShowHelp(x, y);
}

int CSkyhawkElevatorTrim::MouseOver(int32_t x, int32_t y)
{
    const int shown = mButtons.MouseOver(this, x, y);
    return shown >= 0 ? shown : CBitmapGauge::MouseOver(x, y);
}

void CSkyhawkElevatorTrim::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    if (!mWheel.isEmpty()) mWheel.setBrightness(brightness);
    if (!mIndicator.isEmpty()) mIndicator.setBrightness(brightness);
    mButtons.SetBrightness(brightness);
}

void CSkyhawkElevatorTrim::DrawNeedles()
{
    if (!mRequest.GetReceiver()) return;
    mRequest.Send('getd', static_cast<int32_t>(mConnection.getCode()), 0);
    const double value = finiteOrZero(messageNumber(mRequest));
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    drawSetFrame(mWheel, mWheelFrame, x + mWheelX, y + mWheelY);
    // The first frame shows 1, the last -1.
    const int32_t count = mIndicator.numBitmaps();
    // Counted from the back: with 9 frames, 0.5 gives 0.75 x 8 = 6 and so frame 2, and 0 gives the
    // middle frame 4.
    drawSetFrame(mIndicator, count - 1 - fractionFrame((value + 1.0) / 2.0, count), x + mIndicatorX, y + mIndicatorY);
}

int CSkyhawkElevatorTrim::MouseHeld(int32_t x, int32_t y, int32_t)
{
    if (!mButtons.Repeat(x, y, kWheelRepeat)) return 1;
    const bool down = mButtons.pressed == &mButtons.down;
    const auto group = static_cast<int32_t>(mConnection.getCode());
    // The order matters: mRequest takes the command out and brings the answer back, so the value
    // is read only after 'getd'.
    mRequest.SetInt(down ? kTrimIncrease : kTrimDecrease);
    mRequest.Send('setd', group, 0);
    mRequest.Send('getd', group, 0);
    const double value = messageNumber(mRequest);
    const int32_t count = mWheel.numBitmaps();
    if (down) {
        if (value < 1.0 && --mWheelFrame < 0) mWheelFrame = std::max(count - 1, 0);
    } else if (value > -1.0 && ++mWheelFrame >= count - 1) {
        mWheelFrame = 0;
    }
    return 1;
}

int CSkyhawkElevatorTrim::MouseReleased(int32_t, int32_t, int32_t)
{
    mButtons.Release();
    return 0;
}

int CSkyhawkElevatorTrim::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    if (!mButtons.Press(x, y)) return 0;
    capture = this;
    return 1;
}

// ---------------------------------------------------------------- indicators

int CIndicatorGauge::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'lval') ReadFiniteDouble(stream, mLow, "low value");
    else if (tag == 'hval') ReadFiniteDouble(stream, mHigh, "high value");
    else return CFrameSetGauge::ReadTag(tag, stream);
    return kTagHandled;
}

// With a range of 0 to 40, a value of 10 is 0.25 of the way, frame 2 of 9. A high value below the
// low one runs the frames the other way round; equal ones would divide by zero.
int32_t CIndicatorGauge::RangeFrame(double value)
{
    const double range = mHigh - mLow;
    if (range == 0.0) return 0;
    return fractionFrame((value - mLow) / range, GetFrameCount());
}

void CIndicatorGauge::DrawNeedles()
{
    if (GetFrameCount() == 0) return;
    int32_t frame = 0;
    if (HasReceiver()) {
        AskByConnection();
        frame = RangeFrame(messageNumber(mRequest));
    }
    DrawFrame(frame, true);
}

void CIndicatorGauge::ShowHelp(int32_t x, int32_t y)
{
    if (!HasReceiver()) {
        CGauge::ShowHelp(x, y);
        return;
    }
    char line[400];
    std::snprintf(line, sizeof line, lookupFormat("%.f%%"), messageNumber(mRequest) * 100.0);
    DrawHelpText(mHelpText.getText(), line, nullptr, nullptr, -1);
}

void CFlapsIndicatorGauge::DrawNeedles()
{
    if (!HasReceiver()) return;
    AskByConnection();
    const int32_t count = GetFrameCount();
    double frame = 0.0;
    // An int answer is the frame number itself, a real one goes through the table or the range,
    // and another type leaves frame 0.
    if (mRequest.GetDataType() == EventMessage::kTypeInt) {
        frame = messageInteger(mRequest);
    } else if (mRequest.GetDataType() == EventMessage::kTypeReal) {
        const double value = messageNumber(mRequest);
        // The table is asked with a whole number, so 12.7 looks up 12. Without a table a range of
        // positive width places the value and draws at once; a zero or negative width leaves frame
        // 0.
        if (mTable) frame = std::isfinite(value) ? mTable->Lookup(std::trunc(value)) : 0.0;
        else if (mHigh - mLow > 0.0) return DrawFrame(fractionFrame((value - mLow) / (mHigh - mLow), count), true);
    }
    DrawFrame(trimFrame(frame, count), true);
}

// The angle is cut, not rounded: 12.9 reads as 12. A null owner fails the cast and gives the empty
// line.
std::string flapsHelpLine(CEventHandler* owner)
{
    auto* airplane = dynamic_cast<CAirplane*>(owner);
    if (!airplane) return {};
    char line[64];
    // 0xAF: the degree sign of the help font.
    std::snprintf(line, sizeof line, lookupFormat("%d%c"), TruncateToInt32(airplane->GetFlapAngle()), 0xAF);
    return line;
}

void CFlapsIndicatorGauge::ShowHelp(int32_t, int32_t)
{
    DrawHelpText(mHelpText.getText(), flapsHelpLine(mOwner).c_str(), nullptr, nullptr, -1);
}
