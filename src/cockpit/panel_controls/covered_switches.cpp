/*
 * Runs the emergency locator switches and the guarded switches and buttons of the panel, whose
 * state lives in the unit that answers mRequest. RequestData finds that unit by the connection's
 * group, drawing asks it for the current value, and a click works out a new value from the last
 * one held in the message and sends it back. The guarded gauges add one piece of state of their
 * own, whether the cover is closed, which decides both the frame drawn and what a click does. The
 * lighted button builds on the guarded switch and adds a second frame set and a message for its
 * light.
 */
#include "cockpit/panel_controls/covered_switches.h"

#include <algorithm>

#include "cockpit/gauges/gauge_sound.h"
#include "cockpit/panel_controls/panel_controls.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "render/files/art_files.h"

namespace {

// Reads what the message holds now and sends nothing, so a caller that needs the present state
// must send 'getd' first.
int32_t requestInteger(const EventMessage& request) { return messageInteger(request); }

// The one-argument set of an int.
void setInt(EventMessage& request, int32_t value)
{
    // The request that asks for the state also carries the set, so its former int is overwritten
    // here.
    request.SetInt(value);
    request.Send('setd');
}

} // namespace

void SHalfCursors::Find()
{
    // Depends on both names having been read, so it is called from the gauges' EndRead.
    up = findGaugeCursor(upName);
    down = findGaugeCursor(downName);
}

int SHalfCursors::Show(CEventHandler* gauge, bool lower) const { return showGaugeCursor(lower ? down : up, gauge); }

// ---------------------------------------------------------------- 'elt_'

CTwoStateELTSwitch::CTwoStateELTSwitch()
{
    mValues[0] = 0;
    mValues[1] = 0;
    mValues[2] = 1;
}

int CTwoStateELTSwitch::OnMouseDown(int32_t, int32_t y, int32_t, CEventHandler*& capture)
{
    if (mRequest.GetReceiver()) {
        if (IsOnLowerHalf(y)) {
            // A reset pulse, then ARM; nothing when armed already.
            if (requestInteger(mRequest) != 1) {
                // The order matters: the 0 is the pulse and the 1 is the state that remains.
                setInt(mRequest, 0);
                setInt(mRequest, 1);
            }
        } else {
            setInt(mRequest, kEltOn);
        }
    }
    capture = this;
    return 1;
}

// ---------------------------------------------------------------- 'selt'

CSkyhawkELTSwitch::~CSkyhawkELTSwitch() = default;

int CSkyhawkELTSwitch::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'ulit': ReadSafeName(stream, mUnlitName, "switch"); return kTagHandled;
    // The trailing space is part of the four-character tag.
    case 'lit ': ReadSafeName(stream, mLitName, "switch"); return kTagHandled;
    case 'sfxd': ReadSafeName(stream, mDownSound, "sound"); return kTagHandled;
    case 'sfxu': ReadSafeName(stream, mUpSound, "sound"); return kTagHandled;
    case 'csru': ReadSafeName(stream, mCursors.upName, "cursor"); return kTagHandled;
    case 'csrd': ReadSafeName(stream, mCursors.downName, "cursor"); return kTagHandled;
    default: return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CSkyhawkELTSwitch::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    for (auto [set, name] : { std::pair{ &mUnlit, &mUnlitName }, std::pair{ &mLit, &mLitName } }) {
        if (!loadFrameSet(*set, *name)) ReportOnce(std::string("ELT frames \"") + name->getText() + "\" cannot be read");
    }
    mCursors.Find();
    return result;
}

void CSkyhawkELTSwitch::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    if (mLitName.getLength() > 0) addArtFiles(mLitName.getText(), files);
    if (mUnlitName.getLength() > 0) addArtFiles(mUnlitName.getText(), files);
    addGaugeSoundFile(mDownSound, files);
    addGaugeSoundFile(mUpSound, files);
}

void CSkyhawkELTSwitch::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    if (!mUnlit.isEmpty()) mUnlit.setBrightness(brightness);
    if (!mLit.isEmpty()) mLit.setBrightness(brightness);
}

void CSkyhawkELTSwitch::RequestData()
{
    mRequest.SetInt(0);
    mRequest.Broadcast('getd', static_cast<int32_t>(mConnection.getCode()), 0);
    // Starts from the present position, so that the first 'chan' message is compared with a real
    // state and a sound is played only for a change.
    if (mRequest.GetReceiver()) mLastReported = requestInteger(mRequest);
}

void CSkyhawkELTSwitch::DrawNeedles()
{
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    if (!mRequest.GetReceiver()) {
        // With nothing to ask, the switch shows the first frame of the unlit set.
        drawSetFrame(mUnlit, 0, x, y);
        return;
    }
    // One message asks two questions, told apart by HARDWARE. The lamp comes first and the
    // position last, because the clicks, the release and the help read the message afterwards and
    // need it to hold the position and its hardware number.
    mRequest.SetUser(EventMessage::HARDWARE, kEltLampHardware);
    mRequest.Send('getd');
    const bool lit = requestInteger(mRequest) != 0;
    mRequest.SetUser(EventMessage::HARDWARE, kEltPositionHardware);
    mRequest.Send('getd');
    // The lamp chooses the set and the position the frame, so both sets need their frames in the
    // same order.
    drawSetFrame(lit ? mLit : mUnlit, requestInteger(mRequest), x, y);
}

// Goes out with whatever hardware number the message carries, which DrawNeedles leaves at
// kEltPositionHardware.
void CSkyhawkELTSwitch::SetPosition(int32_t position) { setInt(mRequest, position); }

int CSkyhawkELTSwitch::OnMouseDown(int32_t, int32_t y, int32_t, CEventHandler*& capture)
{
    const int32_t step = y > mY + mHeight / 2 ? -1 : 1;
    if (mRequest.GetReceiver()) {
        int32_t position = requestInteger(mRequest);
        // The upper half climbs to ON at most, the lower descends to RESET.
        if (position != step + 1) position += step;
        SetPosition(std::clamp(position, kEltReset, kEltOn));
    }
    // Captured even without a receiver; the release that follows is what lets the switch spring
    // out of RESET.
    capture = this;
    return 1;
}

int CSkyhawkELTSwitch::MouseReleased(int32_t, int32_t, int32_t)
{
    // Spring-loaded out of RESET.
    if (mRequest.GetReceiver() && requestInteger(mRequest) == kEltReset) SetPosition(kEltAuto);
    return 0;
}

// Plays the sounds from the reported changes and not from the clicks, so a move made elsewhere is
// heard too. A 'chan' message ends here with 2 whether or not it concerns this switch; other
// messages go to the base class.
int CSkyhawkELTSwitch::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (id != 'chan') return CBitmapGauge::ReceiveMessage(id, group, message);
    // Changes of the lamp come with another hardware number and must not be taken for a move of
    // the switch.
    if (message && mConnection != STag('NONE') && group == static_cast<int32_t>(mConnection.getCode())
        && message->GetHardware() == kEltPositionHardware) {
        const int32_t reported = messageInteger(*message);
        // A rise, such as 1 to 2, plays the up sound and a fall the down sound; an equal value is
        // silent.
        if (mLastReported < reported) playGaugeSound(mUpSound, mOwner);
        else if (reported < mLastReported) playGaugeSound(mDownSound, mOwner);
        mLastReported = reported;
    }
    return 2;
}

void CSkyhawkELTSwitch::ShowHelp(int32_t x, int32_t y)
{
    static const char* const kWords[] = { "Reset", "Auto", "On" };
    const int32_t position = requestInteger(mRequest);
    // The position indexes kWords, so a value outside 0 to 2 gets the plain help, as does a
    // missing receiver.
    if (!mRequest.GetReceiver() || !isIndexIn(position, 3)) {
        CGauge::ShowHelp(x, y);
        return;
    }
    DrawHelpText(mHelpText.getText(), lookupMessage(kWords[position]), nullptr, nullptr, -1);
}

int CSkyhawkELTSwitch::MouseOver(int32_t, int32_t y) { return mCursors.Show(this, y > mY + mHeight / 2); }

// ---------------------------------------------------------------- 'cswi'

CCoveredSwitchGauge::~CCoveredSwitchGauge() = default;

int CCoveredSwitchGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'bmap': ReadSafeName(stream, mSwitchName, "switch"); return kTagHandled;
    case 'sfxd': ReadSafeName(stream, mDownSound, "sound"); return kTagHandled;
    case 'sfxu': ReadSafeName(stream, mUpSound, "sound"); return kTagHandled;
    case 'csru': ReadSafeName(stream, mCursors.upName, "cursor"); return kTagHandled;
    case 'csrd': ReadSafeName(stream, mCursors.downName, "cursor"); return kTagHandled;
    case 'cndx': stream.ReadInt(mCoveredIndex); return kTagHandled;
    case 'ordr': stream.ReadInt(mOrder); return kTagHandled;
    case 'stat': {
        int32_t count = 0;
        stream.ReadInt(count);
        // A count below 1 leaves the states as they were, so mCount is never set to 0 from the
        // stream.
        if (count < 1) return kTagHandled;
        // The array's size limits the count, and values past kMaxStates are not read.
        mCount = std::min(count, kMaxStates);
        for (int32_t i = 0; i < mCount; ++i) stream.ReadInt(mValues[i]);
        return kTagHandled;
    }
    case 'sstr': {
        int32_t count = 0;
        stream.ReadInt(count);
        // The names share their index with mValues, but their count does not change mCount.
        count = std::clamp(count, 0, kMaxStates);
        for (int32_t i = 0; i < count; ++i) stream.ReadString(mNames[i]);
        return kTagHandled;
    }
    default: return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CCoveredSwitchGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    if (!loadFrameSet(mSwitch, mSwitchName))
        ReportOnce(std::string("Switch frames \"") + mSwitchName.getText() + "\" cannot be read");
    mCursors.Find();
    return result;
}

void CCoveredSwitchGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    if (mSwitchName.getLength() > 0) addArtFiles(mSwitchName.getText(), files);
    addGaugeSoundFile(mDownSound, files);
    addGaugeSoundFile(mUpSound, files);
}

void CCoveredSwitchGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    if (!mSwitch.isEmpty()) mSwitch.setBrightness(brightness);
}

int32_t CCoveredSwitchGauge::IndexOfValue() const
{
    // Turns a value into its place in the list. With the values 0, 2, 5 an int of 5 gives 2, and
    // one that is not listed, such as 3, gives 0, so callers can index with the result directly.
    return std::max(findFirstEqual(mValues, mCount, requestInteger(mRequest)), 0);
}

int32_t CCoveredSwitchGauge::ValueAtReported() const
{
    // Goes the other way from IndexOfValue and takes the reported int as a place in the list. With
    // the values 0, 2, 5 a report of 1 gives 2, and a report of 5 is out of range and gives -1.
    const int32_t reported = requestInteger(mRequest);
    return isIndexIn(reported, mCount) ? mValues[reported] : -1;
}

void CCoveredSwitchGauge::SetState(int32_t value) { setInt(mRequest, value); }

void CCoveredSwitchGauge::RequestData()
{
    mRequest.SetInt(0);
    mRequest.Broadcast('getd', static_cast<int32_t>(mConnection.getCode()), 0);
    // A closed cover hides the position, so it is opened when the switch is found anywhere but at
    // the covered state. It is never closed here.
    if (mRequest.GetReceiver() && IndexOfValue() != mCoveredIndex) mCoverClosed = false;
}

void CCoveredSwitchGauge::DrawNeedles()
{
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    if (!mRequest.GetReceiver() || mCoverClosed) {
        // Frame 0 is the closed cover, which is why the states below start at frame 1.
        drawSetFrame(mSwitch, 0, x, y);
        return;
    }
    mRequest.Send('getd');
    // The frame follows the state value at the reported value's position;
    // a value outside the list draws nothing.
    const int32_t value = ValueAtReported();
    if (value >= 0) drawSetFrame(mSwitch, value + 1, x, y);
}

int CCoveredSwitchGauge::OnMouseDown(int32_t, int32_t y, int32_t, CEventHandler*&)
{
    // With a cursor for the cover, the first click only lifts it and sends nothing. Without one,
    // the click goes on to the code below, which opens the cover and sends the present state
    // again.
    if (mCursor && mCoverClosed) {
        mCoverClosed = false;
        return 0;
    }
    if (!mRequest.GetReceiver()) return 0;
    int32_t index = IndexOfValue();
    const bool lower = IsOnLowerHalf(y);
    // With mOrder 1 the lower half moves down the list; with another value the upper half does.
    const bool down = lower == (mOrder == 1);
    if (mCoverClosed) {
        mCoverClosed = false;
    } else if (down ? index >= 1 : index < mCount - 1) {
        index += down ? -1 : 1;
    } else if (index == mCoveredIndex) {
        // Reached only when the switch is already at the end of the list in the clicked direction.
        // With two states, mCoveredIndex 0 and mOrder 1, a lower click at index 1 moves to 0 and
        // the next lower click shuts the cover.
        mCoverClosed = true;
    }
    // Sent even when only the cover moved, in which case the index is the one read above.
    SetState(mValues[index]);
    return 0;
}

void CCoveredSwitchGauge::ShowHelp(int32_t, int32_t)
{
    DrawHelpText(mHelpText.getText(), mNames[IndexOfValue()].getText(), nullptr, nullptr, -1);
}

int CCoveredSwitchGauge::MouseOver(int32_t, int32_t y)
{
    if (mCursor && mCoverClosed) return showGaugeCursor(mCursor, this);
    return mCursors.Show(this, IsOnLowerHalf(y));
}

// ---------------------------------------------------------------- 'cbtn'

CCoveredLightButtonGauge::~CCoveredLightButtonGauge() = default;

int CCoveredLightButtonGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'lbmp': ReadSafeName(stream, mLitName, "button"); return kTagHandled;
    case 'lmsg':
        ReadMessage(stream, &mLight);
        // Keeps RequestData from broadcasting a light message that was never read.
        mLightRead = true;
        return kTagHandled;
    // The presence of the tag is the whole setting; no data is read for it.
    case 'mmnt': mButtonFlags |= kMomentary; return kTagHandled;
    default: return CCoveredSwitchGauge::ReadTag(tag, stream);
    }
}

int CCoveredLightButtonGauge::EndRead()
{
    const int result = CCoveredSwitchGauge::EndRead();
    if (!loadFrameSet(mLitSet, mLitName))
        ReportOnce(std::string("Button frames \"") + mLitName.getText() + "\" cannot be read");
    return result;
}

void CCoveredLightButtonGauge::CollectArtFiles(StringList& files)
{
    CCoveredSwitchGauge::CollectArtFiles(files);
    if (mLitName.getLength() > 0) addArtFiles(mLitName.getText(), files);
}

void CCoveredLightButtonGauge::SetBrightness(float brightness)
{
    CCoveredSwitchGauge::SetBrightness(brightness);
    if (!mLitSet.isEmpty()) mLitSet.setBrightness(GetBrightness());
}

void CCoveredLightButtonGauge::RequestData()
{
    CCoveredSwitchGauge::RequestData();
    if (mLightRead) mLight.Broadcast('getd');
}

void CCoveredLightButtonGauge::DrawNeedles()
{
    bool lit = false;
    if (mLight.GetReceiver()) {
        mLight.Send('getd');
        lit = messageNumber(mLight) != 0.0;
    }
    // Without a receiver the button draws as a state of 0, which is frame 1 when the cover is
    // open.
    int32_t value = 0;
    if (mRequest.GetReceiver()) {
        mRequest.Send('getd');
        value = ValueAtReported();
        if (value < 0) return;
    }
    // A lit button without a lit set falls back to the plain one. Both sets use frame 0 for the
    // closed cover and value + 1 for the states.
    CPackedBitmapSet& set = lit && !mLitSet.isEmpty() ? mLitSet : mSwitch;
    drawSetFrame(set, mCoverClosed ? 0 : value + 1, mX + mDrawOffsetX, mY + mDrawOffsetY);
}

int CCoveredLightButtonGauge::OnMouseDown(int32_t, int32_t y, int32_t, CEventHandler*& capture)
{
    // Any click opens a closed cover, and on an open one the lower half closes it and the upper
    // half presses the button.
    if (mCoverClosed) {
        mCoverClosed = false;
    } else if (IsOnLowerHalf(y)) {
        mCoverClosed = true;
    } else if (mRequest.GetReceiver() && ValueAtReported() >= 0) {
        const int32_t index = IndexOfValue();
        // Two states alternate, 0 to 1 and back. With three, index 2 goes to 1, then 0, then 1
        // again.
        if (index >= 1) SetState(mValues[index - 1]);
        else if (mCount > 1) SetState(mValues[1]);
    }
    if (!IsMomentary()) return 0;
    // Only a momentary button needs the release, so only it takes the capture.
    capture = this;
    return 1;
}

int CCoveredLightButtonGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    if (IsMomentary() && mRequest.GetReceiver()) {
        const int32_t index = IndexOfValue();
        // Steps back one state: a press that went from index 0 to 1 returns to 0. At index 0
        // nothing is sent.
        if (index > 0) SetState(mValues[index - 1]);
    }
    return 0;
}

int CCoveredLightButtonGauge::MouseOver(int32_t, int32_t y)
{
    // The cursor tells what a click would do: lift the cover, close it from the lower half, or
    // press the button from the upper half.
    if (mCoverClosed) return showGaugeCursor(mCursors.up, this);
    return showGaugeCursor(IsOnLowerHalf(y) ? mCursors.down : mCursor, this);
}
