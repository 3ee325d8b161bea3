/*
 * Implements buttons that switch a subsystem between two numbers and show its answer as a frame. A
 * press asks for the current value and sends one of the two numbers; the frame then follows from a
 * later read, a draw or a 'chan' notice through FollowValue, which maps values to frames with the
 * same table. The push button draws its frame directly, while the light button also weighs the
 * supply of the unit behind it and how many frames its art has. A momentary button depends on the
 * capture taken at the press to see the release that restores the first number.
 */
#include "cockpit/switches/buttons.h"

#include "foundation/streams/tagged_stream.h"
#include "systems/network/dependent.h"

// ---------------------------------------------------------------- both

int CButtonGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'stat':
    case 'arry':
        stream.ReadInt(mTable[0]);
        stream.ReadInt(mTable[1]);
        return kTagHandled;
    case 'sstr':
        stream.ReadString(mTexts[0]);
        stream.ReadString(mTexts[1]);
        return kTagHandled;
    case 'mmnt':
        mMomentary = true;
        return kTagHandled;
    default:
        return CFrameSetGauge::ReadTag(tag, stream);
    }
}

void CButtonGauge::FollowValue(int32_t value)
{
    // With the pair read as 1 and 0, value 0 shows frame 1 and value 1 shows frame 0. A value of 5
    // fails the index test, so the last frame stays.
    if (isIndexIn(value, 2)) mFrameIndex = mTable[value];
}

int CButtonGauge::TakeCapture(CEventHandler*& capture)
{
    if (!mMomentary) return 0;
    capture = this;
    return 1;
}

bool CButtonGauge::IsOwnNotice(int32_t group, const EventMessage* message) const
{
    // The null test must come first, as Matches is given the dereferenced message. A gauge without
    // a connection accepts no notice.
    return message && mConnection != 'NONE' && group == static_cast<int32_t>(mConnection.getCode())
        && mRequest.Matches(*message);
}

void CButtonGauge::ShowHelp(int32_t x, int32_t y)
{
    if (isIndexIn(mFrameIndex, 2) && mTexts[mFrameIndex].getLength() > 0) {
        DrawHelpText(mHelpText.getText(), mTexts[mFrameIndex].getText(), nullptr, nullptr, -1);
        return;
    }
    CGauge::ShowHelp(x, y);
}

// ---------------------------------------------------------------- push button

int CPushButtonGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'sfxi':
    case 'sfxd':
        ReadSoundName(stream, mPressedSound);
        return kTagHandled;
    case 'sfxo':
    case 'sfxu':
        ReadSoundName(stream, mReleasedSound);
        return kTagHandled;
    default:
        return CButtonGauge::ReadTag(tag, stream);
    }
}

void CPushButtonGauge::RequestData()
{
    CButtonGauge::RequestData();
    if (HasReceiver()) FollowValue(messageInteger(mRequest));
}

void CPushButtonGauge::DrawNeedles()
{
    if (HasReceiver()) {
        AskReceiver();
        FollowValue(messageInteger(mRequest));
    }
    if (!mFrames.isEmpty())
        mFrames.setBrightness(mFrameIndex > 0 && IsLightControlled() ? GetBrightness() : GetAmbientLight());
    DrawFrame(mFrameIndex);
}

int CPushButtonGauge::OnMouseDown(int32_t, int32_t, int32_t, CEventHandler*& capture)
{
    if (HasReceiver()) {
        AskByConnection();
        // Decided from the value just asked for, not from the frame. Whatever is not the pressed
        // number goes to it: with 0 and 1, a value of 5 becomes 1 and a value of 1 becomes 0.
        SetIntByConnection(messageInteger(mRequest) != mTable[1] ? mTable[1] : mTable[0]);
    }
    return TakeCapture(capture);
}

int CPushButtonGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    if (!mMomentary || !HasReceiver()) return 0;
    AskByConnection();
    // Nothing is sent when the subsystem already holds the released number.
    if (messageInteger(mRequest) != mTable[0]) SetIntByConnection(mTable[0]);
    return 0;
}

int CPushButtonGauge::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (id != 'chan') {
        if (message) message->AddReceipt();
        return CEventHandler::ReceiveMessage(id, group, message);
    }
    if (!IsOwnNotice(group, message)) return 2;
    const int32_t value = messageInteger(*message);
    // Any value other than the released number sounds as a press. When both numbers are equal,
    // that number makes no sound at all.
    if (value == mTable[0] && value != mTable[1]) PlaySound(mReleasedSound);
    else if (value != mTable[0]) PlaySound(mPressedSound);
    FollowValue(value);
    return 2;
}

// ---------------------------------------------------------------- light button

CLightButtonGauge::CLightButtonGauge()
    : mLightMessage(this)
{
}

int CLightButtonGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'sfx_':
        ReadSoundName(stream, mSound);
        return kTagHandled;
    case 'lmsg':
        ReadMessage(stream, &mLightMessage);
        return kTagHandled;
    default:
        return CButtonGauge::ReadTag(tag, stream);
    }
}

void CLightButtonGauge::RequestData()
{
    CButtonGauge::RequestData();
    if (HasReceiver()) {
        FollowValue(messageInteger(mRequest));
        // Stays null when the receiver is not a CDependent, and the lamp is then drawn as
        // unsupplied.
        mSupplier = dynamic_cast<CDependent*>(mRequest.GetReceiver());
    }
    if (mLightMessage.IsFromDescription())
        mLightMessage.Broadcast('getd', mLightMessage.GetGroup(), mLightMessage.GetSystem());
}

void CLightButtonGauge::DrawNeedles()
{
    // A light message with a receiver decides the frame at each draw, in place of the button's own
    // value.
    if (mLightMessage.GetReceiver()) {
        mLightMessage.Send('getd');
        FollowValue(messageInteger(mLightMessage));
    }
    const int32_t frames = mFrames.numBitmaps();
    if (mSupplier && mSupplier->IsSupplied()) {
        if (!mFrames.isEmpty()) mFrames.setBrightness(GetBrightness());
        // Supplied, a set of three or more frames keeps frame 0 for the dark button, so values map
        // to frames 1 and 2. Two frames are used as they are, and a single frame is a lamp drawn
        // only when the index is not 0. Unsupplied, a set of two or more shows frame 0 and a
        // single frame is not drawn.
        if (frames > 2) DrawFrame(mFrameIndex + 1);
        else if (frames == 2) DrawFrame(mFrameIndex);
        else if (frames == 1 && mFrameIndex != 0) DrawFrame(0);
        return;
    }
    if (!mFrames.isEmpty()) mFrames.setBrightness(GetAmbientLight());
    if (frames > 1) DrawFrame(0);
}

void CLightButtonGauge::ReadValueAgain()
{
    AskByConnection();
    FollowValue(messageInteger(mRequest));
}

int CLightButtonGauge::OnMouseDown(int32_t, int32_t, int32_t, CEventHandler*& capture)
{
    if (HasReceiver()) {
        AskByConnection();
        // The choice rests on the frame shown: frame 1 sends the released number, any other the
        // pressed one.
        SetIntByConnection(mFrameIndex == 1 ? mTable[0] : mTable[1]);
        ReadValueAgain();
    }
    return TakeCapture(capture);
}

int CLightButtonGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    if (!mMomentary || !HasReceiver()) return 0;
    AskByConnection();
    if (messageInteger(mRequest) != mTable[0]) {
        SetIntByConnection(mTable[0]);
        ReadValueAgain();
    }
    return 0;
}

int CLightButtonGauge::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (id != 'chan') {
        if (message) message->AddReceipt();
        return CEventHandler::ReceiveMessage(id, group, message);
    }
    if (!IsOwnNotice(group, message)) return 2;
    const int32_t value = messageInteger(*message);
    // Compared before FollowValue, which would make the two equal and silence the change.
    if (isIndexIn(value, 2) && mFrameIndex != mTable[value]) PlaySound(mSound);
    FollowValue(value);
    return 2;
}
