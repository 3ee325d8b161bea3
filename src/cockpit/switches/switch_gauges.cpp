/*
 * Turns mouse presses into steps between a switch's positions, sends the new position's value to a
 * subsystem and follows what the subsystem reports. ReadTag fills the tables of values, texts and
 * sounds; EndRead then looks up cursors and holds mIndex to the positions, which drawing and the
 * mouse code rely on. The simple switch with a receiver moves by 'chan' notices and a second look
 * at the next draw, while the turn switch moves at once. The dual switch drives two messages
 * instead of one value: one is on at each end, and both are off between.
 */
#include "cockpit/switches/switch_gauges.h"

#include <algorithm>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "shell/windows/cursor_manager.h"
#include "sim/situation.h"

namespace {

// The source the obsolete tags name in their report.
constexpr const char* kGaugeSource = "core/gauges";

} // namespace

// ---------------------------------------------------------------- cursors and texts

int CCursorSwitchGauge::ReadTag(STag tag, CStream& stream)
{
    // Up and left share one field, down and right the other, so of two tags for the same field the
    // later one counts. Only names are kept here; EndRead looks the cursors up.
    switch (tag.getCode()) {
    case 'csru':
    case 'csrl':
        ReadSafeName(stream, mUpperCursorName, "cursor");
        return kTagHandled;
    case 'csrd':
    case 'csrr':
        ReadSafeName(stream, mLowerCursorName, "cursor");
        return kTagHandled;
    case 'sstr':
        ReadList(stream, kMaxTexts, [&](int32_t i) { stream.ReadString(mTexts[i]); });
        return kTagHandled;
    case 'orie':
        stream.ReadInt(mOrientation);
        return kTagHandled;
    default:
        return CFrameSetGauge::ReadTag(tag, stream);
    }
}

int CCursorSwitchGauge::EndRead()
{
    const int result = CFrameSetGauge::EndRead();
    mUpperCursor = findGaugeCursor(mUpperCursorName);
    mLowerCursor = findGaugeCursor(mLowerCursorName);
    return result;
}

bool CCursorSwitchGauge::IsSteppingDown(int32_t x, int32_t y) const
{
    // Orientation 1 splits the gauge into upper and lower halves, 2 into left and right. With
    // another value no point steps down, so the whole gauge steps up.
    return (mOrientation == 1 && IsOnLowerHalf(y)) || (mOrientation == 2 && IsOnRightHalf(x));
}

int CCursorSwitchGauge::MouseOver(int32_t x, int32_t y)
{
    const bool lower = mOrientation == 1 ? IsOnLowerHalf(y) : IsOnRightHalf(x);
    CMouseCursor* cursor = lower ? mLowerCursor : mUpperCursor;
    if (!cursor) return 0;
    if (gSituation) gSituation->ChooseCursor(cursor, this);
    return 1;
}

void CCursorSwitchGauge::ShowHelp(int32_t x, int32_t y)
{
    // The index must lie within both the positions and the texts, as a switch may have more
    // positions than kMaxTexts. A position with an empty text falls back to the gauge's general
    // help.
    if (isIndexIn(mIndex, std::min(GetPositionCount(), kMaxTexts)) && mTexts[mIndex].getLength() > 0) {
        DrawHelpText(mHelpText.getText(), mTexts[mIndex].getText(), nullptr, nullptr, -1);
        return;
    }
    CGauge::ShowHelp(x, y);
}

// ---------------------------------------------------------------- simple switch

CSimpleSwitchGauge::CSimpleSwitchGauge() = default;

int CSimpleSwitchGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'sfxu':
    case 'sfxl':
        ReadSoundName(stream, mRisingSound);
        return kTagHandled;
    case 'sfxd':
    case 'sfxr':
        ReadSoundName(stream, mFallingSound);
        return kTagHandled;
    case 'stat':
        ReadValues(stream);
        return kTagHandled;
    case 'ordr':
        stream.ReadInt(mOrder);
        return kTagHandled;
    case 'indx':
        stream.ReadInt(mIndex);
        return kTagHandled;
    case 'mmnt':
        mSwitchFlags |= kSpringFromLast;
        return kTagHandled;
    case 'mntO':
        mSwitchFlags |= kSpringFromFirst;
        return kTagHandled;
    case 'nums':
    case 'arry':
        raiseExceptionF(gMsgInternalError, kGaugeSource, __LINE__, "Obsolete switch panel tag '%s'",
            tag.getText());
    default:
        return CCursorSwitchGauge::ReadTag(tag, stream);
    }
}

void CSimpleSwitchGauge::ReadValues(CStream& stream)
{
    const int32_t count = ReadList(stream, kMaxPositions, [&](int32_t i) { mValues[i] = ReadPositionValue(stream); });
    // An empty list leaves mCount alone, because EndRead clamps to 0..mCount - 1 and needs at
    // least one position.
    if (count > 0) mCount = count;
}

// CSimpleFloatSwitchGauge replaces this step to read floats; the list reading around it is shared.
// An int32_t fits a double exactly, so the equality test in FindPosition holds.
double CSimpleSwitchGauge::ReadPositionValue(CStream& stream)
{
    int32_t value = 0;
    stream.ReadInt(value);
    return value;
}

int CSimpleSwitchGauge::EndRead()
{
    const int result = CCursorSwitchGauge::EndRead();
    // A panel's index past the positions would pick a value that is not there.
    mIndex = std::clamp(mIndex, 0, mCount - 1);
    return result;
}

void CSimpleSwitchGauge::CollectArtFiles(StringList& files)
{
    CCursorSwitchGauge::CollectArtFiles(files);
    addGaugeSoundFile(mRisingSound, files);
    addGaugeSoundFile(mFallingSound, files);
}

int32_t CSimpleSwitchGauge::FindPosition(double value) const { return findFirstEqual(mValues, mCount, value); }

void CSimpleSwitchGauge::RequestData()
{
    CCursorSwitchGauge::RequestData();
    if (!HasReceiver()) return;
    // A reported value that is not in the list leaves the switch where it was. When two positions
    // have the same value, the first one is taken.
    const int32_t position = FindPosition(ReportedValue(mRequest));
    if (position >= 0) mIndex = position;
}

void CSimpleSwitchGauge::NotifySelf()
{
    // Hands the gauge its own request as though the subsystem had sent a notice, so the sound and
    // the move go through ReceiveMessage alone. With the connection 'NONE' that method ignores it.
    ReceiveMessage('chan', static_cast<int32_t>(mConnection.getCode()), &mRequest);
}

void CSimpleSwitchGauge::DrawNeedles()
{
    // The frame is drawn before the second look, so a correction shows at the next draw. The look
    // asks what the subsystem really holds after a press or release: if it did not take the value,
    // the notice moves the switch back.
    DrawFrame(mIndex);
    if (!mRereadPending) return;
    // Cleared before asking, so one press or release leads to a single second look.
    mRereadPending = false;
    if (!HasReceiver()) return;
    AskReceiver();
    NotifySelf();
}

int32_t CSimpleSwitchGauge::StepTarget(bool down) const
{
    // Order 1: the stepping-down side goes toward the first position.
    const bool towardFirst = down == (mOrder == 1);
    if (towardFirst) return mIndex > 0 ? mIndex - 1 : -1;
    return mIndex < mCount - 1 ? mIndex + 1 : -1;
}

bool CSimpleSwitchGauge::SetTargetValue(int32_t target)
{
    // The subsystem is asked first, so the comparison uses its present value and not the one last
    // sent. At the end of the row (target -1) the current position's value is sent again if the
    // subsystem differs from it; when it already agrees, nothing is sent and false is returned.
    AskByConnection();
    const int32_t position = target >= 0 ? target : mIndex;
    if (ReportedValue(mRequest) == mValues[position]) return false;
    SetPositionValue(position);
    return true;
}

int CSimpleSwitchGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    const bool down = IsSteppingDown(x, y);
    const int32_t target = StepTarget(down);
    if (HasReceiver()) {
        // The subsystem's answer moves the switch; the notice sounds it.
        if (SetTargetValue(target)) {
            NotifySelf();
            mRereadPending = true;
        }
    } else if (target >= 0) {
        mIndex = target;
        PlaySound(down ? mFallingSound : mRisingSound);
    }
    // A spring switch takes the mouse even when the press moved nothing, so that the release
    // reaches MouseReleased. Other switches leave the mouse free.
    if ((mSwitchFlags & (kSpringFromLast | kSpringFromFirst)) == 0) return 0;
    capture = this;
    return 1;
}

int CSimpleSwitchGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    bool down = false;
    // Only a switch resting on a sprung end moves on release. With order 1 and three positions, a
    // release at index 2 goes to 1, and so does one at index 0.
    if ((mSwitchFlags & kSpringFromLast) && mIndex == mCount - 1) down = true;
    else if (!((mSwitchFlags & kSpringFromFirst) && mIndex == 0)) return 0;
    const int32_t target = StepTarget(down);
    if (HasReceiver()) {
        SetTargetValue(target);
        // Unlike the press, the release gives itself no notice here; the second look at the next
        // draw brings the switch to the reported value.
        mRereadPending = true;
    } else if (target >= 0) {
        mIndex = target;
    }
    return 0;
}

int CSimpleSwitchGauge::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (id != 'chan') {
        if (message) message->AddReceipt();
        return CEventHandler::ReceiveMessage(id, group, message);
    }
    // The group and the request's own fields must both agree, or the notice belongs to another
    // subsystem or another gauge's request.
    if (!message || mConnection == 'NONE' || group != static_cast<int32_t>(mConnection.getCode())
        || !mRequest.Matches(*message))
        return 2;
    const double value = ReportedValue(*message);
    // The old position's value must be read before mIndex moves, since the sound depends on the
    // direction. It compares values, not indexes: with the list 2, 1, 0, going from index 0 to 1
    // plays the falling sound.
    const double current = mValues[mIndex];
    if (value > current) PlaySound(mRisingSound);
    else if (value < current) PlaySound(mFallingSound);
    const int32_t position = FindPosition(value);
    if (position >= 0) mIndex = position;
    return 2;
}

// ---------------------------------------------------------------- float switch

int CSimpleFloatSwitchGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'indx':
    case 'mntO':
        // Not tags of the float switch.
        return CCursorSwitchGauge::ReadTag(tag, stream);
    default:
        return CSimpleSwitchGauge::ReadTag(tag, stream);
    }
}

double CSimpleFloatSwitchGauge::ReadPositionValue(CStream& stream)
{
    float value = 0.0f;
    stream.ReadFloat(value);
    // The float is widened without rounding and FindPosition compares exactly, so 0.1 read here
    // matches a report of the same float but not the double 0.1.
    return value;
}

int CSimpleFloatSwitchGauge::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    // A plain simple switch without a receiver steps by itself; this one stays put and does not
    // take the mouse.
    if (!HasReceiver()) return 0;
    return CSimpleSwitchGauge::OnMouseDown(x, y, buttons, capture);
}

int CSimpleFloatSwitchGauge::MouseReleased(int32_t x, int32_t y, int32_t buttons)
{
    if (!HasReceiver()) return 0;
    return CSimpleSwitchGauge::MouseReleased(x, y, buttons);
}

// ---------------------------------------------------------------- turn switch

CTurnSwitchGauge::CTurnSwitchGauge() = default;

int CTurnSwitchGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'sfxl':
        ReadSoundName(stream, mDownSound);
        return kTagHandled;
    case 'sfxr':
        ReadSoundName(stream, mUpSound);
        return kTagHandled;
    case 'stat': {
        const int32_t count = ReadList(stream, kMaxPositions, [&](int32_t i) { stream.ReadInt(mValues[i]); });
        // As in the simple switch, an empty list keeps the former count, so the clamp in EndRead
        // has a valid range.
        if (count > 0) mCount = count;
        return kTagHandled;
    }
    case 'sstr':
        ReadList(stream, kMaxPositions, [&](int32_t i) { stream.ReadString(mTexts[i]); });
        return kTagHandled;
    default:
        return CFrameSetGauge::ReadTag(tag, stream);
    }
}

int CTurnSwitchGauge::EndRead()
{
    const int result = CFrameSetGauge::EndRead();
    mIndex = std::clamp(mIndex, 0, mCount - 1);
    return result;
}

void CTurnSwitchGauge::RequestData()
{
    CFrameSetGauge::RequestData();
    if (!HasReceiver()) return;
    // The values here are integers, so a real answer is truncated before the search: 1.9 finds the
    // position whose value is 1.
    const int32_t position = findFirstEqual(mValues, mCount, messageInteger(mRequest));
    if (position >= 0) mIndex = position;
}

void CTurnSwitchGauge::SetBrightness(float brightness)
{
    // Goes past CFrameSetGauge to the base gauge, so the frames take the argument itself and not
    // the level GetBrightness returns.
    CGauge::SetBrightness(brightness);
    if (!mFrames.isEmpty()) mFrames.setBrightness(brightness);
}

void CTurnSwitchGauge::DrawNeedles() { DrawFrame(mIndex, true); }

int CTurnSwitchGauge::OnMouseDown(int32_t, int32_t, int32_t buttons, CEventHandler*&)
{
    int32_t position = mIndex;
    // Bit 1 is tested first, so with both bits set the switch steps down. The steps stop at the
    // ends: at index 0 a step down gives 0 again, and the method returns without sending anything.
    if (buttons & 1) position = std::max(mIndex - 1, 0);
    else if (buttons & 2) position = std::min(mIndex + 1, mCount - 1);
    if (position == mIndex) return 0;
    // The subsystem's notice comes while the index is still the old one,
    // so that it sounds the turn; the picture follows at once either way.
    if (HasReceiver()) SetReceiverInt(mValues[position]);
    mIndex = position;
    return 0;
}

int CTurnSwitchGauge::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    // mIgnore lets in notices whose fields differ from the request's, but the group must still be
    // the connection.
    if (id == 'chan' && message && mConnection != 'NONE' && group == static_cast<int32_t>(mConnection.getCode())
        && (mRequest.Matches(*message) || mIgnore)) {
        int32_t position = findFirstEqual(mValues, mCount, messageInteger(*message));
        // An unknown value counts as the current position, so it neither sounds nor moves the
        // switch. The sound goes by index here, not by value as in the simple switch.
        if (position < 0) position = mIndex;
        if (position < mIndex) PlaySound(mDownSound);
        else if (position > mIndex) PlaySound(mUpSound);
        mIndex = position;
    }
    return CEventHandler::ReceiveMessage(id, group, message);
}

void CTurnSwitchGauge::ShowHelp(int32_t x, int32_t y)
{
    // mTexts is filled up to kMaxPositions and mCount cannot exceed that through 'stat', so the
    // count alone bounds the index here.
    if (isIndexIn(mIndex, mCount) && mTexts[mIndex].getLength() > 0) {
        DrawHelpText(mHelpText.getText(), mTexts[mIndex].getText(), nullptr, nullptr, -1);
        return;
    }
    CGauge::ShowHelp(x, y);
}

// ---------------------------------------------------------------- dual switch

CDualSwitchGauge::CDualSwitchGauge()
    : mFirst(this)
    , mSecond(this)
{
    mIndex = 1;
}

int CDualSwitchGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'usru':
    case 'usrl':
        ReadMessage(stream, &mFirst);
        return kTagHandled;
    case 'usrd':
    case 'usrr':
        ReadMessage(stream, &mSecond);
        return kTagHandled;
    case 'sfxu':
    case 'sfxl':
        ReadSoundName(stream, mFirstEndSound);
        return kTagHandled;
    case 'sfxd':
    case 'sfxr':
        ReadSoundName(stream, mLastEndSound);
        return kTagHandled;
    case 'nums':
        // Eight texts at most, so eight positions.
        stream.ReadInt(mCount);
        // At least one position must remain, or the clamps to mCount - 1 in EndRead would have an
        // upper bound below the lower one.
        mCount = std::clamp(mCount, 1, kMaxPositions);
        return kTagHandled;
    case 'dflt':
        stream.ReadInt(mDefault);
        mDefaultGiven = true;
        return kTagHandled;
    case 'mmnt':
        mSpringLoaded = true;
        return kTagHandled;
    default:
        return CCursorSwitchGauge::ReadTag(tag, stream);
    }
}

int CDualSwitchGauge::EndRead()
{
    const int result = CCursorSwitchGauge::EndRead();
    // Without a default the switch rests in the middle, where both
    // messages are off.
    if (mDefaultGiven) {
        // Clamped here and not in ReadTag, because 'dflt' may be read before 'nums' sets the
        // count. With three positions a default of 7 becomes 2.
        mDefault = std::clamp(mDefault, 0, mCount - 1);
        // A spring-loaded switch cannot rest at position 0, which is held only while the mouse is
        // down, so it starts at 1. The clamp below brings that back to 0 if there is a single
        // position.
        mIndex = mSpringLoaded && mDefault == 0 ? 1 : mDefault;
    }
    mIndex = std::clamp(mIndex, 0, mCount - 1);
    return result;
}

void CDualSwitchGauge::CollectArtFiles(StringList& files)
{
    CCursorSwitchGauge::CollectArtFiles(files);
    addGaugeSoundFile(mFirstEndSound, files);
    addGaugeSoundFile(mLastEndSound, files);
}

void CDualSwitchGauge::RequestData()
{
    CCursorSwitchGauge::RequestData();
    for (EventMessage* message : { &mFirst, &mSecond }) {
        // Zeroed before asking, so a message that gets no answer reads as off in OnMouseDown and
        // not as the value last sent. The answers stay in the messages and do not move mIndex.
        message->SetInt(0);
        message->Broadcast('getd', message->GetGroup(), message->GetSystem());
    }
}

void CDualSwitchGauge::DrawNeedles() { DrawFrame(mIndex); }

void CDualSwitchGauge::SetMessage(EventMessage& message, int32_t value)
{
    // Without a receiver the message keeps its former datum, which OnMouseDown reads as the state
    // of that side.
    if (!message.GetReceiver()) return;
    message.SetInt(value);
    message.Send('setd');
}

int CDualSwitchGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    const bool down = IsSteppingDown(x, y);
    // The end lies in the direction of the step: the last position going down, position 0 going
    // up. A press at that end sends and sounds nothing, though a spring-loaded switch still takes
    // the mouse.
    const int32_t end = down ? mCount - 1 : 0;
    if (mIndex != end) {
        // The press sounds the switch; the notices of its own sets do not
        // sound it a second time.
        mSetting = true;
        mIndex += down ? 1 : -1;
        EventMessage& reached = down ? mSecond : mFirst;
        EventMessage& other = down ? mFirst : mSecond;
        if (mIndex == end) {
            // The opposite message goes off before the reached one goes on, so this press does not
            // turn both on together. From 1 of three positions, a step down reaches 2, turns
            // mFirst off if it was on and mSecond on; the step back to 1 takes the other branch
            // and turns off whichever is on.
            if (messageInteger(other) != 0) SetMessage(other, 0);
            if (messageInteger(reached) == 0) SetMessage(reached, 1);
        } else {
            if (messageInteger(mFirst) != 0) SetMessage(mFirst, 0);
            if (messageInteger(mSecond) != 0) SetMessage(mSecond, 0);
        }
        mSetting = false;
        PlaySound(down ? mLastEndSound : mFirstEndSound);
    }
    if (!mSpringLoaded) return 0;
    capture = this;
    return 1;
}

int CDualSwitchGauge::OnMouseDrag(int32_t x, int32_t y, int32_t)
{
    // The scroll is added before the half is tested, as the side under the mouse decides which
    // message is sent.
    AddPanelScroll(x, y);
    EventMessage& held = IsSteppingDown(x, y) ? mSecond : mFirst;
    // Sent again with the datum it already has, so a side that the press turned on is told 1
    // repeatedly while the mouse is dragged there.
    if (held.GetReceiver()) held.Send('setd');
    return 1;
}

int CDualSwitchGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    if (!mSpringLoaded) return 0;
    // Both are set to 0 whatever they held, as the mouse may have been dragged to the other half
    // since the press. ReceiveMessage plays nothing for a notice of 0, so the release is silent.
    SetMessage(mSecond, 0);
    SetMessage(mFirst, 0);
    // Only with three positions is 1 the middle, with an end on each side; other counts keep their
    // index.
    if (mCount == 3) mIndex = 1;
    return 0;
}

int CDualSwitchGauge::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (id != 'chan') {
        if (message) message->AddReceipt();
        return CEventHandler::ReceiveMessage(id, group, message);
    }
    if (!message || mSetting) return 2;
    // A notice is the message's when it has the message's group and user
    // fields: without the group, a message with no user fields would take
    // every notice of the vehicle for its own.
    const auto isFor = [&](const EventMessage& own) { return group == own.GetGroup() && own.Matches(*message); };
    // Only turning on is sounded, and a notice does not move the picture: mIndex changes through
    // the mouse alone once the panel is read.
    if (isFor(mFirst) && messageInteger(*message) != 0) PlaySound(mFirstEndSound);
    else if (isFor(mSecond) && messageInteger(*message) != 0) PlaySound(mLastEndSound);
    return 2;
}
