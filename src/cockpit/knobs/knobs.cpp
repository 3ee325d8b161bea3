/*
 * Implements the panel's single-value controls: a turn knob that steps while held, push-pull knobs
 * and a vertical slider that take their value from the height of the press, and the mixture,
 * primer and flaps variants. CLeverParts holds what the push-pull knob and the slider share: the
 * value range, the current value and up to four linked messages. A press sends 'setd' without
 * storing the value in the lever; the new value comes back through Update, a 'chan' notice or,
 * with 'poll', a question at each draw. Update also looks for the links' receivers, without which
 * SetLinks passes them over.
 */
#include "cockpit/knobs/knobs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "render/files/art_files.h"
#include "shell/startup/settings.h"
#include "cockpit/panel_controls/trims.h"
#include "foundation/time/frame_time.h"

namespace {

// The value a notice or an answer carries: an integer converted, else the
// real.
float noticeValue(const EventMessage& message)
{
    int32_t integer = 0;
    if (message.GetInt(integer)) return static_cast<float>(integer);
    return static_cast<float>(messageNumber(message));
}

// The format must take exactly one double, since it goes to snprintf after the lookup. Text beyond
// the buffer is cut off.
std::string percentLine(const char* format, double value)
{
    char line[256];
    std::snprintf(line, sizeof line, lookupFormat(format), value);
    return line;
}

} // namespace

// ---------------------------------------------------------------- lever parts

CLeverParts::CLeverParts(CGauge* gauge)
{
    for (EventMessage& link : mLinks) link.SetSender(gauge);
}

// Answers false for a tag that is not the lever's, so that the gauge can go on to its own tags and
// its base class.
bool CLeverParts::ReadTag(STag tag, CStream& stream, CGauge& gauge)
{
    switch (tag.getCode()) {
    case 'lowv':
        readFiniteFloat(stream, low);
        return true;
    case 'high':
        readFiniteFloat(stream, high);
        return true;
    case 'lnk1':
    case 'lnk2':
    case 'lnk3':
    case 'lnk4':
        // The four tags differ only in their last character, so the difference is the slot: 'lnk3'
        // - 'lnk1' is 2.
        gauge.ReadMessage(stream, &mLinks[tag.getCode() - 'lnk1']);
        // Counts the tags read, not the slots in use; the other methods only ask whether it is
        // above 0.
        ++mLinkCount;
        return true;
    case 'poll':
        poll = true;
        return true;
    default:
        return false;
    }
}

void CLeverParts::FindLinks()
{
    if (mLinkCount <= 0) return;
    for (EventMessage& link : mLinks) {
        // A slot that no tag filled is passed over. The question is repeated on each call, also
        // for links that already have a receiver.
        if (link.IsFromDescription()) link.Broadcast('getd', link.GetGroup(), link.GetSystem());
    }
}

void CLeverParts::SetLinks(float value)
{
    if (mLinkCount <= 0) return;
    for (EventMessage& link : mLinks) {
        if (!link.IsFromDescription() || !link.GetReceiver()) continue;
        link.SetReal(value);
        link.Send('setd');
    }
}

// The top of the travel gives high and the bottom low, with a straight line between. With low 0,
// high 1 and a travel from 100 to 300, y = 150 is a quarter of the way down and gives 0.75. A low
// above high simply reverses the direction.
float CLeverParts::ValueAt(int32_t y, int32_t top, int32_t bottom) const
{
    if (y < top) return high;
    if (y > bottom) return low;
    // An empty travel would divide 0 by 0.
    if (bottom <= top) return y <= top ? high : low;
    const float fraction = static_cast<float>(y - top) / static_cast<float>(bottom - top);
    return high - (high - low) * fraction;
}

// Only these two ranges read as a percentage; for other ranges the push-pull knob and the slider
// show the plain gauge help.
bool CLeverParts::IsFraction() const { return (low == 0.0f && high == 1.0f) || (low == 1.0f && high == 0.0f); }

std::string CLeverParts::PercentText() const { return percentLine("%.f%%", current * 100.0); }

// ---------------------------------------------------------------- turn knob

int CTurnKnobGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'incr':
    case 'rght':
        // Both steps are added as they stand in MouseHeld, so a decrement that turns the value
        // down has to be negative.
        ReadFiniteDouble(stream, mIncrement, "increment");
        return kTagHandled;
    case 'decr':
    case 'left':
        ReadFiniteDouble(stream, mDecrement, "decrement");
        return kTagHandled;
    default:
        return CFrameSetGauge::ReadTag(tag, stream);
    }
}

void CTurnKnobGauge::SetBrightness(float brightness)
{
    CGauge::SetBrightness(brightness);
    if (!mFrames.isEmpty()) mFrames.setBrightness(brightness);
}

double CTurnKnobGauge::AnsweredValue() const { return finiteOrZero(messageNumber(mRequest)); }

// Splits 0 to 1 into count equal bands, each including its upper end. With 10 frames, 0.35 gives
// 35 / 10 = 3.5, rounded up to 4, less 1: frame 3. A value of 0.5 gives frame 4 and 1.0 frame 9,
// while 0 comes out as -1 and is raised to frame 0.
int32_t CTurnKnobGauge::FrameOfValue(double value, int32_t count)
{
    if (count < 1) return 0;
    const float percent = static_cast<float>(finiteOrZero(value) * 100.0);
    const double frame = std::ceil(percent / (100.0 / static_cast<float>(count))) - 1.0;
    // A value above 1 would give a frame the set does not have.
    return std::clamp(TruncateToInt32(frame), 0, count - 1);
}

void CTurnKnobGauge::DrawNeedles()
{
    if (!HasReceiver() || mFrames.isEmpty()) return;
    // Asked at each draw, so the frame follows changes made elsewhere; the answer also serves
    // MouseHeld and ShowHelp.
    AskReceiver();
    DrawFrame(FrameOfValue(AnsweredValue(), mFrames.numBitmaps()));
}

// Takes a press anywhere on the gauge and only restarts the timer; the first step needs more than
// kRepeatTime of holding.
int CTurnKnobGauge::OnMouseDown(int32_t, int32_t, int32_t, CEventHandler*& capture)
{
    mRepeatTimer = 0;
    capture = this;
    return 1;
}

int CTurnKnobGauge::MouseHeld(int32_t, int32_t, int32_t buttons)
{
    mRepeatTimer += gFrameTime;
    if (mRepeatTimer <= kRepeatTime) return 1;
    mRepeatTimer = 0;
    if (!HasReceiver()) return 1;
    // Anything but the right button uses the decrement.
    const double step = (buttons & 2) ? mIncrement : mDecrement;
    // Starts from the number mRequest already holds, left by the last answer or by the previous
    // step, and does not ask again.
    double value = AnsweredValue() + step;
    // The sign of the step picks the limit: 0.98 + 0.05 stops at 1, and 0.02 - 0.05 stops at 0.
    value = step >= 0.0 ? std::min(value, 1.0) : std::max(value, 0.0);
    mRequest.SetReal(value);
    mRequest.Send('setd');
    return 1;
}

int CTurnKnobGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    mRepeatTimer = 0;
    return 0;
}

void CTurnKnobGauge::ShowHelp(int32_t x, int32_t y)
{
    if (!HasReceiver()) {
        CGauge::ShowHelp(x, y);
        return;
    }
    char line[64];
    std::snprintf(line, sizeof line, lookupFormat("%d%%"), TruncateToInt32(AnsweredValue() * 100.0));
    DrawHelpText(mHelpText.getText(), line, nullptr, nullptr, -1);
}

// ---------------------------------------------------------------- push-pull knob

CPushPullKnobGauge::CPushPullKnobGauge()
    : mLever(this)
{
}

int CPushPullKnobGauge::ReadTag(STag tag, CStream& stream)
{
    if (mLever.ReadTag(tag, stream, *this)) return kTagHandled;
    switch (tag.getCode()) {
    case 'mesg': {
        const int result = CFrameSetGauge::ReadTag(tag, stream);
        // Noted so that ReceiveMessage can tell notices of this value from those of other groups.
        mConnection = STag(static_cast<uint32_t>(mRequest.GetGroup()));
        return result;
    }
    case 'valu': {
        // A damaged count must not size the table: the bands past the
        // limit are left to the stream.
        mBands.clear();
        // The fields are read in the order of the stream: top, bottom, value, help format. The
        // positions count from the top of the travel.
        ReadList(stream, kMaxBands, [&](int32_t) {
            SBand& band = mBands.emplace_back();
            stream.ReadInt(band.top);
            stream.ReadInt(band.bottom);
            readFiniteFloat(stream, band.value);
            stream.ReadString(band.format);
        });
        // An empty list leaves the knob with its plain travel from high to low.
        mHasBands = !mBands.empty();
        return kTagHandled;
    }
    case 'ytop':
        stream.ReadInt(mTravelTop);
        return kTagHandled;
    case 'ybtm':
        stream.ReadInt(mTravelBottom);
        return kTagHandled;
    default:
        return CFrameSetGauge::ReadTag(tag, stream);
    }
}

int CPushPullKnobGauge::EndRead()
{
    const int result = CFrameSetGauge::EndRead();
    mTravelTop = std::clamp(mTravelTop, 0, kMaxPanelCoordinate);
    // A negative bottom stands for the full height: that of the frames or, without frames, of the
    // gauge.
    if (mTravelBottom < 0) mTravelBottom = !mFrames.isEmpty() ? mFrames.commonYSize() : mHeight;
    mTravelBottom = std::min(mTravelBottom, kMaxPanelCoordinate);
    // From here on the travel is in panel coordinates, like the y that OnMouseDown compares with
    // it.
    mTravelTop += mY;
    mTravelBottom += mY;
    return result;
}

void CPushPullKnobGauge::Update()
{
    CFrameSetGauge::Update();
    if (HasReceiver()) mLever.current = noticeValue(mRequest);
    mLever.FindLinks();
}

int CPushPullKnobGauge::OnMouseDown(int32_t, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    capture = this;
    float value = 0.0f;
    if (mHasBands) {
        const int32_t travel = mTravelBottom - mTravelTop;
        int32_t d = std::max(y - mTravelTop, 0);
        // A press past the bottom counts as travel - 1: with a travel of 100, d = 150 becomes 99.
        // One above the top counts as 0.
        if (d > travel) d = travel - 1;
        // Both ends belong to a band, so where two bands share a row the earlier one in the list
        // wins.
        const auto band = std::find_if(mBands.begin(), mBands.end(),
            [d](const SBand& b) { return b.top <= d && d <= b.bottom; });
        // A press in a gap between bands is still taken, but nothing is sent.
        if (band == mBands.end()) return 1;
        value = band->value;
    } else {
        value = mLever.ValueAt(y, mTravelTop, mTravelBottom);
    }
    if (HasReceiver()) SetRealByConnection(value);
    // The knob's own value is set with any button, the linked ones only with the left.
    if (buttons & 1) mLever.SetLinks(value);
    return 1;
}

void CPushPullKnobGauge::DrawNeedles()
{
    const int32_t frames = mFrames.numBitmaps();
    if (frames < 1) return;
    if (mLever.poll && HasReceiver()) {
        AskReceiver();
        mLever.current = noticeValue(mRequest);
    }
    // ValueFrame can answer a number past the last frame, when no band matches or the value is
    // above 1; the last frame is drawn then.
    DrawFrame(std::min(ValueFrame(frames), frames - 1));
}

// With bands the frame is the index of the band whose value equals the current one exactly;
// without a match it is the number of bands. Otherwise the value is scaled and cut: with 5 frames,
// 0.6 gives 4 * 0.6 = 2.4 and frame 2, so the last frame appears only from 1.0 up.
int32_t CPushPullKnobGauge::ValueFrame(int32_t count) const
{
    if (mHasBands) {
        const auto band = std::find_if(
            mBands.begin(), mBands.end(), [this](const SBand& b) { return b.value == mLever.current; });
        return static_cast<int32_t>(band - mBands.begin());
    }
    return std::max(TruncateToInt32(static_cast<float>(count - 1) * mLever.current), 0);
}

int CPushPullKnobGauge::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (id != 'chan') {
        if (message) message->AddReceipt();
        return CEventHandler::ReceiveMessage(id, group, message);
    }
    if (!message || group != static_cast<int32_t>(mConnection.getCode())) return 2;
    // A hardware or engine number of 0 in mRequest accepts notices from any unit; another number
    // must be the same in the notice.
    if (mRequest.GetHardware() != 0 && mRequest.GetHardware() != message->GetHardware()) return 2;
    if (mRequest.GetEngine() != 0 && mRequest.GetEngine() != message->GetEngine()) return 2;
    mLever.current = noticeValue(*message);
    return 2;
}

std::string CPushPullKnobGauge::ValueLine(const char* plainFormat)
{
    // The caller's format counts only without bands; a band brings its own.
    if (!mHasBands) return percentLine(plainFormat, mLever.current * 100.0);
    const auto band = std::find_if(
        mBands.begin(), mBands.end(), [this](const SBand& b) { return b.value == mLever.current; });
    if (band == mBands.end()) return {};
    const char* format = lookupFormat(band->format.getText());
    // The format comes from the gauge's data, and snprintf would read arguments that were never
    // passed if it asked for more than one number. Such a format is reported and the line left
    // empty.
    if (!isValueFormat(format)) {
        ReportOnce(std::string("Knob help format \"") + format + "\" does not take one number");
        return {};
    }
    char line[256];
    std::snprintf(line, sizeof line, format, static_cast<double>(mLever.current) * 100.0);
    return line;
}

void CPushPullKnobGauge::ShowHelp(int32_t x, int32_t y)
{
    if (!mLever.IsFraction()) {
        CGauge::ShowHelp(x, y);
        return;
    }
    const std::string line = ValueLine("%.f%%");
    DrawHelpText(mHelpText.getText(), line.c_str(), nullptr, nullptr, -1);
}

// ---------------------------------------------------------------- mixture, primer, flaps

int CMixtureKnobGauge::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    // With automatic mixture on, the press is refused before anything is captured or sent, links
    // included.
    if (autoMixture != 0) return 0;
    return CPushPullKnobGauge::OnMouseDown(x, y, buttons, capture);
}

void CMixtureKnobGauge::ShowHelp(int32_t x, int32_t y)
{
    // Stricter than IsFraction: a range from 1 down to 0 gets the plain help here.
    if (mLever.low != 0.0f || mLever.high != 1.0f) {
        CGauge::ShowHelp(x, y);
        return;
    }
    const std::string line = ValueLine(autoMixture != 0 ? "%.f%% (Auto-Mixture)" : "%.f%%");
    DrawHelpText(mHelpText.getText(), line.c_str(), nullptr, nullptr, -1);
}

// Each left press broadcasts one stroke. The mouse is not captured and the answer is 0, so holding
// the button adds no strokes from here.
int CPrimerKnobGauge::OnMouseDown(int32_t, int32_t, int32_t buttons, CEventHandler*&)
{
    if (!(buttons & 1)) return 0;
    EventMessage stroke(this, static_cast<int32_t>(1), kPrimerHardware, kPrimerEngine);
    stroke.Broadcast('setd', 'prim', 0);
    return 0;
}

void CFlapsSwitchGauge::ShowHelp(int32_t, int32_t)
{
    // The temporary string lives until the end of the whole call, so its c_str() stays valid for
    // DrawHelpText.
    DrawHelpText(mHelpText.getText(), flapsHelpLine(mOwner).c_str(), nullptr, nullptr, -1);
}

// ---------------------------------------------------------------- slider

CVerticalSliderGauge::CVerticalSliderGauge()
    : mLever(this)
{
}

int CVerticalSliderGauge::ReadTag(STag tag, CStream& stream)
{
    if (mLever.ReadTag(tag, stream, *this)) return kTagHandled;
    switch (tag.getCode()) {
    case 'bmap':
        ReadSafeName(stream, mHandleName, "bitmap");
        return kTagHandled;
    case 'mesg': {
        const int result = CGauge::ReadTag(tag, stream);
        mConnection = STag(static_cast<uint32_t>(mRequest.GetGroup()));
        return result;
    }
    case 'xoff':
        mHandleX = ReadCoordinate(stream);
        return kTagHandled;
    case 'yoff':
        mHandleY = ReadCoordinate(stream);
        return kTagHandled;
    case 'rang':
        mRange = ReadCoordinate(stream);
        return kTagHandled;
    case 'drct':
        stream.ReadInt(mDirection);
        return kTagHandled;
    default:
        return CGauge::ReadTag(tag, stream);
    }
}

int CVerticalSliderGauge::EndRead()
{
    const int result = CGauge::EndRead();
    // Freed first, so that reading the gauge again cannot leave the former handle in place.
    mHandle.free();
    if (mHandleName.getLength() > 0) {
        try {
            mHandle.loadPBM(mHandleName.getText(), true);
        } catch (const VRK_BasicException&) {
            ReportOnce(std::string("Slider handle \"") + mHandleName.getText() + "\" cannot be read");
            // The gauge stays usable by its callers with an empty handle: it then draws nothing
            // and refuses presses.
            mHandle.free();
        }
    }
    return result;
}

void CVerticalSliderGauge::PlaceHandle(double value)
{
    // The handle's offset from its rest position in pixels: a range of 80, a value of 0.25 and a
    // direction of -1 give -20, which is 20 pixels up.
    const double position = static_cast<float>(mRange) * static_cast<float>(value) * static_cast<float>(mDirection);
    // The value comes from a message and may be of any size, so the offset is limited before it is
    // added to the drawing position.
    mHandlePosition = std::clamp(TruncateToInt32(position), -kMaxPanelCoordinate, kMaxPanelCoordinate);
}

void CVerticalSliderGauge::Update()
{
    CGauge::Update();
    if (mRequest.GetReceiver()) PlaceHandle(messageNumber(mRequest));
    mLever.FindLinks();
}

int CVerticalSliderGauge::OnMouseDown(int32_t, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    if (mHandle.isEmpty()) return 0;
    // The travel for the mouse is the gauge's whole height, independent of mRange, which only
    // moves the drawing.
    const float value = mLever.ValueAt(y, mY, mY + mHeight);
    if (mRequest.GetReceiver()) {
        mRequest.SetReal(value);
        mRequest.Send('setd', static_cast<int32_t>(mConnection.getCode()), 0);
    }
    if (buttons & 1) mLever.SetLinks(value);
    capture = this;
    return 1;
}

void CVerticalSliderGauge::DrawNeedles()
{
    if (mHandle.isEmpty()) return;
    // Without 'poll' the handle stays where the last Update or notice put it.
    if (mLever.poll && mRequest.GetReceiver()) {
        mRequest.Send('getd');
        mLever.current = static_cast<float>(messageNumber(mRequest));
        PlaceHandle(mLever.current);
    }
    mHandle.drawRegion(mX + mHandleX + mDrawOffsetX, mY + mHandleY + mHandlePosition + mDrawOffsetY, 0, 0,
        mHandle.width() - 1, mHandle.height() - 1);
}

int CVerticalSliderGauge::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (id != 'chan') {
        if (message) message->AddReceipt();
        return CEventHandler::ReceiveMessage(id, group, message);
    }
    // The group alone is not enough: the notice must also match mRequest, or the handle stays
    // where it is.
    if (!message || group != static_cast<int32_t>(mConnection.getCode()) || !mRequest.Matches(*message)) return 2;
    mLever.current = static_cast<float>(messageNumber(*message));
    PlaceHandle(mLever.current);
    return 2;
}

void CVerticalSliderGauge::ShowHelp(int32_t x, int32_t y)
{
    if (!mLever.IsFraction()) {
        CGauge::ShowHelp(x, y);
        return;
    }
    DrawHelpText(mHelpText.getText(), mLever.PercentText().c_str(), nullptr, nullptr, -1);
}

void CVerticalSliderGauge::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    // Collected by name, so the handle's files are listed even when the bitmap could not be
    // loaded.
    if (mHandleName.getLength() > 0) addArtFiles(mHandleName.getText(), files);
}

void CVerticalSliderGauge::SetBrightness(float brightness)
{
    CGauge::SetBrightness(brightness);
    if (!mHandle.isEmpty()) mHandle.setBrightness(GetBrightness());
}
