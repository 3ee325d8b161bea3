/*
 * Lets a second subsystem change how a push-pull lever looks and, for the throttle, how it answers
 * the mouse. RequestData finds that subsystem by casting a message's receiver and keeps the
 * pointer, which drawing and mouse code test on every use. Without it both levers work as plain
 * push-pull knobs. EndRead has to run before the reverse travel is used, because it turns the
 * travel into panel rows.
 */
#include "cockpit/airframe/gear_throttle_levers.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "render/files/art_files.h"
#include "systems/controls/thrust_reverse.h"
#include "systems/gear/gear_control.h"

namespace {

// The value an answer carries: an integer converted, else the real.
float leverAnswer(const EventMessage& message)
{
    // The integer is tried first; only an answer that holds none is read as a real.
    int32_t integer = 0;
    if (message.GetInt(integer)) return static_cast<float>(integer);
    return static_cast<float>(messageNumber(message));
}

// Frame index of the set at (x, y), cut to the gauge's width and height.
void leverDrawFrame(CPackedBitmapSet& set, int32_t index, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (index < 0 || index >= set.numBitmaps()) return;
    const CPackedBitmap* frame = set.getBitmap(index);
    if (!frame || frame->isEmpty()) return;
    // The region's last column and row are inclusive, hence the minus one: a frame 64 wide in a
    // gauge 40 wide draws columns 0 to 39. A width or height of zero gives -1 and draws nothing.
    const int32_t right = std::min(width, frame->width()) - 1;
    const int32_t bottom = std::min(height, frame->height()) - 1;
    if (right < 0 || bottom < 0) return;
    frame->drawRegion(x, y, 0, 0, right, bottom);
}

} // namespace

// ---------------------------------------------------------------- 'llgr'

void CLitLandingGearKnobGauge::RequestData()
{
    // The base class makes the request first, as its receiver is read next. With no receiver mGear
    // keeps its value; a receiver of another type sets it to null.
    CPushPullKnobGauge::RequestData();
    if (CEventHandler* receiver = mRequest.GetReceiver()) mGear = dynamic_cast<CGearControl*>(receiver);
}

int32_t CLitLandingGearKnobGauge::ShownFrame() const
{
    const int32_t count = mFrames.numBitmaps();
    if (count < 1) return -1;
    int32_t frame = ValueFrame(count);
    // The gear's in-transit report lights the handle.
    if (mGear && mGear->AnyInTransit()) frame += kLitOffset;
    // The offset can pass the end of a short set. With 4 frames and value frame 1 the lit picture
    // is 3; with only 3 frames the same sum is cut to 2.
    return std::clamp(frame, 0, count - 1);
}

void CLitLandingGearKnobGauge::Draw(int32_t layer)
{
    if (layer != mLayer) return;
    const int32_t frame = ShownFrame();
    if (frame >= 0) DrawFrame(frame);
}

// ---------------------------------------------------------------- 'revt'

CReversibleThrottleKnob::CReversibleThrottleKnob() = default;

CReversibleThrottleKnob::~CReversibleThrottleKnob() = default;

int CReversibleThrottleKnob::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'rbmp': ReadSafeName(stream, mReverserName, "bitmap"); return kTagHandled;
    case 'rtop': stream.ReadInt(mReverseTop); return kTagHandled;
    case 'rbtm': stream.ReadInt(mReverseBottom); return kTagHandled;
    case 'rvsr': ReadMessage(stream, &mReverserMessage); return kTagHandled;
    default: return CPushPullKnobGauge::ReadTag(tag, stream);
    }
}

int CReversibleThrottleKnob::EndRead()
{
    // The base class finishes first because mY and mHeight are used below.
    const int result = CPushPullKnobGauge::EndRead();
    if (!loadFrameSet(mReverserFrames, mReverserName))
        ReportOnce(std::string("Reverser frames \"") + mReverserName.getText() + "\" cannot be read");
    // Kept inside any panel, so that adding the gauge's row stays in range.
    mReverseTop = std::clamp(mReverseTop, 0, kMaxPanelCoordinate);
    // A negative bottom means that no 'rbtm' was given, so the travel is as high as the reverser
    // frames, or as the gauge when there are none.
    if (mReverseBottom < 0) mReverseBottom = !mReverserFrames.isEmpty() ? mReverserFrames.commonYSize() : mHeight;
    mReverseBottom = std::min(mReverseBottom, kMaxPanelCoordinate);
    // From here on both ends are panel rows: with mY 200, top 0 and bottom 80 become 200 and 280.
    // A second call would add mY again.
    mReverseTop += mY;
    mReverseBottom += mY;
    return result;
}

void CReversibleThrottleKnob::RequestData()
{
    CPushPullKnobGauge::RequestData();
    // The reverser is asked for through a message of its own, since the inherited request already
    // serves the lever's value.
    mReverserMessage.Broadcast('getd', mReverserMessage.GetGroup(), mReverserMessage.GetSystem());
    if (CEventHandler* receiver = mReverserMessage.GetReceiver())
        mReverser = dynamic_cast<CThrustReverseControl*>(receiver);
}

void CReversibleThrottleKnob::CollectArtFiles(StringList& files)
{
    CPushPullKnobGauge::CollectArtFiles(files);
    if (mReverserName.getLength() > 0) addArtFiles(mReverserName.getText(), files);
}

void CReversibleThrottleKnob::SetBrightness(float brightness)
{
    CPushPullKnobGauge::SetBrightness(brightness);
    if (!mReverserFrames.isEmpty()) mReverserFrames.setBrightness(GetBrightness());
}

bool CReversibleThrottleKnob::IsReverserActive() const
{
    return mReverser && (mReverser->IsDeployed() || mReverser->IsDeploying());
}

float CReversibleThrottleKnob::ReverseValueAt(int32_t y) const
{
    // An empty travel (top = bottom) never reaches the division: its row
    // and those above give the low value, those below the high.
    if (y <= mReverseTop) return mLever.low;
    if (y >= mReverseBottom) return mLever.high;
    // For a travel from row 200 to 280 and a range of 0 to 1, row 220 gives 20 / 80 = 0.25.
    const float fraction = static_cast<float>(y - mReverseTop) / static_cast<float>(mReverseBottom - mReverseTop);
    return mLever.low + (mLever.high - mLever.low) * fraction;
}

void CReversibleThrottleKnob::DrawNeedles()
{
    if (!IsReverserActive()) {
        CPushPullKnobGauge::DrawNeedles();
        return;
    }
    const int32_t count = mReverserFrames.numBitmaps();
    // An active reverser without pictures draws nothing, not even the forward lever.
    if (count < 1) return;
    // A polled lever fetches its value before the frame is chosen, so the picture follows the
    // receiver and not the last press.
    if (mLever.poll && HasReceiver()) {
        AskReceiver();
        mLever.current = leverAnswer(mRequest);
    }
    // Only the upper end is cut here; leverDrawFrame turns away a negative index.
    const int32_t frame = std::min(ValueFrame(count), count - 1);
    leverDrawFrame(mReverserFrames, frame, mX + mDrawOffsetX, mY + mDrawOffsetY, mWidth, mHeight);
}

int CReversibleThrottleKnob::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    if (!IsReverserActive()) return CPushPullKnobGauge::OnMouseDown(x, y, buttons, capture);
    capture = this;
    // A travel of bands has no reverse value of its own.
    if (mHasBands) return 1;
    const float value = ReverseValueAt(y);
    // Without a receiver the press is still captured but sets nothing. Linked levers get the same
    // value only while bit 0 of the buttons is set.
    if (HasReceiver()) {
        SetRealByConnection(value);
        if (mLever.GetLinkCount() > 0 && (buttons & 1)) mLever.SetLinks(value);
    }
    return 1;
}

std::string CReversibleThrottleKnob::ReverserLine()
{
    if (mHasBands) return {};
    char line[256];
    // Whatever format the lookup returns must take a double and then a string, in that order. A
    // current value of 0.25 prints as 25%.
    std::snprintf(line, sizeof line, lookupFormat("%.f%% (%s)"), static_cast<double>(mLever.current) * 100.0,
        lookupMessage("Reverser"));
    return line;
}

void CReversibleThrottleKnob::ShowHelp(int32_t x, int32_t y)
{
    // The line multiplies by 100, which gives a true percentage only for a range of exactly 0 to
    // 1; other ranges use the base class's help.
    if (!IsReverserActive() || mLever.low != 0.0f || mLever.high != 1.0f) {
        CPushPullKnobGauge::ShowHelp(x, y);
        return;
    }
    const std::string line = ReverserLine();
    DrawHelpText(mHelpText.getText(), line.c_str(), nullptr, nullptr, -1);
}
