/*
 * Implements panel switches that set values in other subsystems by message and show the state
 * those subsystems report. RequestData looks up the receivers and first states, mouse and key
 * handlers send 'setd', and 'chan' notices bring the new value back, where it is compared with the
 * stored state to choose a sound before being stored. The magneto switch holds one position, the
 * battery switch and the switch pair join two on/off states into one frame index, and the in/out
 * switches hold a state of 0 or 1. The in/out switches change their state before sending, so that
 * the notice finds no difference.
 */
#include "cockpit/switches/electrical_switches.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "cockpit/gauges/gauge_panel.h"
#include "cockpit/gauges/gauge_sound.h"
#include "foundation/streams/tagged_stream.h"
#include "render/files/art_files.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/default_key_table.h"

namespace {

void clearCommandKey(CControlManager* manager, uint32_t command)
{
    const int32_t* cell = bindingCell(STag(command));
    // A command without a binding cell or a gauge without a manager is skipped.
    if (manager && cell) manager->ClearKey(*cell);
}

void bindCommand(CControlManager* manager, uint32_t command, CBindingHandler handler)
{
    if (int32_t* cell = bindingCell(STag(command)); manager && cell) manager->AddSimpleBinding(cell, handler, 1);
}

// Sends 'getd' or 'setd' on a message with the group, system 0.
void sendTo(EventMessage& message, int32_t id, STag group)
{
    message.Send(id, static_cast<int32_t>(group.getCode()), 0);
}

} // namespace

// ---------------------------------------------------------------- magneto

CBasicMagnetoSwitch::CBasicMagnetoSwitch()
{
    // The key that selects the switch and the two that move it are bound in separate managers.
    // Each handler later clears its key in the manager it was bound in, so the pairs must stay
    // matched.
    bindCommand(mKeyManager.get(), 'amag', bindingHandler<&CBasicMagnetoSwitch::OnSelectKey>);
    bindCommand(mFocusManager.get(), 'ival', bindingHandler<&CBasicMagnetoSwitch::OnIncreaseKey>);
    bindCommand(mFocusManager.get(), 'dval', bindingHandler<&CBasicMagnetoSwitch::OnDecreaseKey>);
}

CBasicMagnetoSwitch::~CBasicMagnetoSwitch() = default;

int CBasicMagnetoSwitch::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'sfxr':
        ReadSoundName(stream, mRaisingSound);
        return kTagHandled;
    case 'sfxl':
        ReadSoundName(stream, mLoweringSound);
        return kTagHandled;
    default:
        return CFrameSetGauge::ReadTag(tag, stream);
    }
}

void CBasicMagnetoSwitch::CollectArtFiles(StringList& files)
{
    CFrameSetGauge::CollectArtFiles(files);
    addGaugeSoundFile(mRaisingSound, files);
    addGaugeSoundFile(mLoweringSound, files);
}

void CBasicMagnetoSwitch::RequestData()
{
    CFrameSetGauge::RequestData();
    // Without a receiver the position stays as it was.
    if (HasReceiver()) mPosition = messageInteger(mRequest);
}

void CBasicMagnetoSwitch::DrawNeedles() { DrawFrame(mPosition); }

// Only sends the position. mPosition is left to the 'chan' notice, which needs the old value to
// tell raising from lowering.
void CBasicMagnetoSwitch::SetPosition(int32_t position)
{
    if (HasReceiver()) SetIntByConnection(position);
}

int CBasicMagnetoSwitch::OnMouseDown(int32_t, int32_t, int32_t buttons, CEventHandler*& capture)
{
    int32_t position = mPosition;
    // Bit 2 raises and bit 1 lowers, and raising wins when both are set. The position is held
    // between OFF and START, so a further press at either end sends the same position again.
    if (buttons & 2) position = std::min(mPosition + 1, static_cast<int32_t>(kStart));
    else if (buttons & 1) position = std::max(mPosition - 1, static_cast<int32_t>(kOff));
    else return 0;
    SetPosition(position);
    // Only START takes the capture, because MouseReleased has to bring the switch back from it.
    // Other positions stay where they were put.
    if (position != kStart) return 0;
    capture = this;
    return 1;
}

int CBasicMagnetoSwitch::MouseReleased(int32_t, int32_t, int32_t)
{
    if (mPosition == kStart && HasReceiver()) {
        // Stored before sending, so that the notice of BOTH compares equal and plays no lowering
        // sound.
        mPosition = kBoth;
        SetPosition(kBoth);
    }
    return 0;
}

int CBasicMagnetoSwitch::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (id != 'chan') return CEventHandler::ReceiveMessage(id, group, message);
    if (!message || group != static_cast<int32_t>(mConnection.getCode())) return 2;
    const int32_t value = messageInteger(*message);
    // The comparison must come before the store below. A notice that repeats the current position
    // is silent.
    if (value > mPosition) PlaySound(mRaisingSound);
    else if (value < mPosition) PlaySound(mLoweringSound);
    mPosition = value;
    return 2;
}

void CBasicMagnetoSwitch::SelectSwitch()
{
    clearCommandKey(mKeyManager.get(), 'amag');
    // A switch that already has the focus keeps it, and other gauges are left alone.
    if (HasFocus()) return;
    // Has to come before TakeFocus, or it would drop the focus just taken.
    if (mCockpit) mCockpit->ReleaseAllFocus();
    TakeFocus();
}

void CBasicMagnetoSwitch::IncreasePosition()
{
    clearCommandKey(mFocusManager.get(), 'ival');
    // A key held at START would keep the starter engaged: no release
    // brings it back.
    SetPosition(std::clamp(mPosition + 1, static_cast<int32_t>(kOff), static_cast<int32_t>(kBoth)));
}

void CBasicMagnetoSwitch::DecreasePosition()
{
    clearCommandKey(mFocusManager.get(), 'dval');
    SetPosition(std::max(mPosition - 1, static_cast<int32_t>(kOff)));
}

int CBasicMagnetoSwitch::OnSelectKey(CKey*, int32_t)
{
    SelectSwitch();
    return 1;
}

int CBasicMagnetoSwitch::OnIncreaseKey(CKey*, int32_t)
{
    IncreasePosition();
    return 1;
}

int CBasicMagnetoSwitch::OnDecreaseKey(CKey*, int32_t)
{
    DecreasePosition();
    return 1;
}

// ---------------------------------------------------------------- master switch

CBasicBatterySwitch::CBasicBatterySwitch()
    : mBatteryMessage(this)
    , mAlternatorMessage(this)
{
}

CBasicBatterySwitch::~CBasicBatterySwitch() = default;

int CBasicBatterySwitch::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'altt':
        stream.ReadTagValue(mAlternatorConnection);
        return kTagHandled;
    case 'batt':
        stream.ReadTagValue(mBatteryConnection);
        return kTagHandled;
    default:
        return CSimpleSwitchGauge::ReadTag(tag, stream);
    }
}

void CBasicBatterySwitch::RequestData()
{
    // Asks for one of the two states. The 0 written first is what is read back when nothing
    // answers, so the state becomes off; a connection of 'NONE' keeps the state it had.
    const auto ask = [](EventMessage& message, STag connection, int32_t& state) {
        if (connection == 'NONE') return;
        message.SetInt(0);
        message.SetUser(EventMessage::HARDWARE, kSwitchHardware);
        message.Broadcast('getd', static_cast<int32_t>(connection.getCode()), 0);
        state = messageInteger(message) != 0 ? 1 : 0;
    };
    ask(mAlternatorMessage, mAlternatorConnection, mAlternatorState);
    ask(mBatteryMessage, mBatteryConnection, mBatteryState);
    // Frames are numbered by adding the states: 0 for both off, 1 for the alternator alone, 2 for
    // the battery alone, 3 for both on. ReceiveMessage uses the same sum.
    mIndex = mAlternatorState + 2 * mBatteryState;
}

void CBasicBatterySwitch::DrawNeedles() { DrawFrame(mIndex); }

// Sends a new value only when it differs as on or off from the current one: a unit holding 5
// counts as on, so a wanted 1 sends nothing. There is no receiver until the broadcast in
// RequestData has found one.
void CBasicBatterySwitch::Turn(EventMessage& message, STag connection, int32_t value)
{
    if (!message.GetReceiver()) return;
    sendTo(message, 'getd', connection);
    if ((messageInteger(message) != 0) == (value != 0)) return;
    // Set after the question, because the same message carries the answer and would overwrite it.
    message.SetInt(value);
    sendTo(message, 'setd', connection);
}

// The rectangle is split at half its height and a third of its width. With mX 100, mWidth 90, mY
// 50 and mHeight 40, a click at x below 130 is in the left third and at y above 70 in the lower
// half.
int CBasicBatterySwitch::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*&)
{
    const bool lower = y > mY + mHeight / 2;
    const bool leftThird = x < mX + mWidth / 3;
    if (lower) {
        // Each half turns off by itself here: the battery can go off while the alternator stays
        // on.
        if (leftThird) Turn(mAlternatorMessage, mAlternatorConnection, 0);
        else Turn(mBatteryMessage, mBatteryConnection, 0);
        return 0;
    }
    // In the upper left third the alternator goes on and the battery with it; elsewhere in the
    // upper half only the battery does.
    if (leftThird) Turn(mAlternatorMessage, mAlternatorConnection, 1);
    Turn(mBatteryMessage, mBatteryConnection, 1);
    return 0;
}

int CBasicBatterySwitch::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (id != 'chan') return CSimpleSwitchGauge::ReceiveMessage(id, group, message);
    if (!message) return 2;
    const int32_t state = messageInteger(*message) != 0 ? 1 : 0;
    // Two separate tests, so that one notice updates both states when both connections are the
    // same.
    if (group == static_cast<int32_t>(mAlternatorConnection.getCode())) mAlternatorState = state;
    if (group == static_cast<int32_t>(mBatteryConnection.getCode())) mBatteryState = state;
    const int32_t index = mAlternatorState + 2 * mBatteryState;
    // Turning one state on raises the index and turning it off lowers it, so the sum alone picks
    // the sound. A notice for another group leaves the index equal and is silent.
    if (index < mIndex) PlaySound(mFallingSound);
    else if (index > mIndex) PlaySound(mRisingSound);
    mIndex = index;
    return 2;
}

// ---------------------------------------------------------------- switch pair

CSwitchPairGauge::CSwitchPairGauge()
    : mFirstMessage(this)
    , mSecondMessage(this)
    , mAreas{ CClickArea(STag('s1on')), CClickArea(STag('s1of')), CClickArea(STag('s2on')), CClickArea(STag('s2of')) }
{
}

CSwitchPairGauge::~CSwitchPairGauge() = default;

int CSwitchPairGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 's1ms':
        ReadMessage(stream, &mFirstMessage);
        return kTagHandled;
    case 's2ms':
        ReadMessage(stream, &mSecondMessage);
        return kTagHandled;
    default:
        break;
    }
    // The areas are compared by their own tags before the base class sees the tag, so these four
    // codes never reach it.
    for (CClickArea& area : mAreas) {
        if (area.GetTag() != tag) continue;
        area.ReadObject(stream, true);
        return kTagHandled;
    }
    return CSimpleSwitchGauge::ReadTag(tag, stream);
}

int CSwitchPairGauge::EndRead()
{
    const int result = CSimpleSwitchGauge::EndRead();
    // Done after the base class's EndRead, when the gauge's position has been read.
    for (CClickArea& area : mAreas) area.SetOffset(mX, mY);
    return result;
}

void CSwitchPairGauge::RequestData()
{
    // Unlike the battery switch's question, this one keeps the old state when no receiver is
    // found, and skips a message the panel file did not describe.
    const auto ask = [](EventMessage& message, int32_t& state) {
        if (!message.IsFromDescription()) return;
        message.Broadcast('getd', message.GetGroup(), message.GetSystem());
        if (message.GetReceiver()) state = messageInteger(message) != 0 ? 1 : 0;
    };
    ask(mFirstMessage, mFirstState);
    ask(mSecondMessage, mSecondState);
    mIndex = mFirstState + 2 * mSecondState;
}

void CSwitchPairGauge::DrawNeedles() { DrawFrame(mIndex); }

int CSwitchPairGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*&)
{
    // Areas 0 and 1 belong to the first switch, 2 and 3 to the second; even ones turn on and odd
    // ones off, so area 3 turns the second switch off. The loop goes on after a hit, so a click
    // where areas overlap can move both switches.
    for (int32_t i = 0; i < 4; ++i) {
        if (!mAreas[i].IsHit(x, y)) continue;
        EventMessage& message = i < 2 ? mFirstMessage : mSecondMessage;
        if (!message.GetReceiver()) continue;
        const int32_t wanted = i % 2 == 0 ? 1 : 0;
        message.Send('getd');
        if ((messageInteger(message) != 0) == (wanted != 0)) continue;
        // The message holds the answer to 'getd' at this point, so the wanted value has to be
        // written again before 'setd'.
        message.SetInt(wanted);
        message.Send('setd');
    }
    return 0;
}

int CSwitchPairGauge::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (id != 'chan') return CSimpleSwitchGauge::ReceiveMessage(id, group, message);
    if (!message) return 2;
    const int32_t state = messageInteger(*message) != 0 ? 1 : 0;
    // Both the group and the message must match, which keeps the two switches apart when they
    // share a group.
    if (group == mFirstMessage.GetGroup() && mFirstMessage.Matches(*message)) mFirstState = state;
    if (group == mSecondMessage.GetGroup() && mSecondMessage.Matches(*message)) mSecondState = state;
    const int32_t index = mFirstState + 2 * mSecondState;
    if (index < mIndex) PlaySound(mFallingSound);
    else if (index > mIndex) PlaySound(mRisingSound);
    mIndex = index;
    return 2;
}

void CSwitchPairGauge::ShowHelp(int32_t x, int32_t y)
{
    VRKStr areaHelp;
    for (const CClickArea& area : mAreas) {
        if (area.IsHit(x, y)) area.GetHelpText(areaHelp);
    }
    // An index without a text passes null, and the help is drawn without a position line.
    const char* position = isIndexIn(mIndex, kMaxTexts) ? mTexts[mIndex].getText() : nullptr;
    DrawHelpText(mHelpText.getText(), areaHelp.getText(), position, nullptr, -1);
}

int CSwitchPairGauge::MouseOver(int32_t x, int32_t y)
{
    // Where areas overlap, the first in array order decides the cursor.
    for (const CClickArea& area : mAreas) {
        if (area.IsHit(x, y)) return area.SetMouseCursor(this);
    }
    return CSimpleSwitchGauge::MouseOver(x, y);
}

// ---------------------------------------------------------------- in/out switch

CSimpleInOutStateSwitch::CSimpleInOutStateSwitch() = default;
CSimpleInOutStateSwitch::~CSimpleInOutStateSwitch() = default;

// Reads a value written as a decimal number or as a quote followed by four characters. "12" gives
// 12, and text that does not start with a number gives 0. "'gear" gives 0x67656172, the first
// character in the highest byte; a closing quote is not needed and whatever follows the four
// characters is ignored.
void CSimpleInOutStateSwitch::ReadValueText(CStream& stream, int32_t& value)
{
    VRKStr text;
    stream.ReadString(text);
    const std::string word(text.getText());
    if (word.empty() || word[0] != '\'') {
        value = static_cast<int32_t>(std::strtol(word.c_str(), nullptr, 10));
        return;
    }
    // The quote and four characters make five. A shorter word is reported and the value keeps what
    // it held before.
    if (word.size() < 5) {
        ReportOnce("Switch value \"" + word + "\" is a quote without four characters");
        return;
    }
    uint32_t code = 0;
    // The cast to uint8_t matters for characters above 127: where char is signed they would extend
    // to negative numbers and set all the bits of the earlier characters.
    for (int i = 1; i <= 4; ++i) code = (code << 8) | static_cast<uint8_t>(word[static_cast<size_t>(i)]);
    value = static_cast<int32_t>(code);
}

int CSimpleInOutStateSwitch::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'sbmp':
        ReadSafeName(stream, mFramesName, "bitmap");
        return kTagHandled;
    case 'in__':
    case 'on__':
    case 'onvl':
        ReadValueText(stream, mInValue);
        return kTagHandled;
    case 'off_':
    case 'out_':
    case 'ofvl':
        ReadValueText(stream, mOutValue);
        return kTagHandled;
    case 'onht':
        stream.ReadString(mInHelp);
        return kTagHandled;
    case 'ofht':
        stream.ReadString(mOutHelp);
        return kTagHandled;
    case 'infx':
    case 'onsf':
        ReadSafeName(stream, mInSound, "sound");
        return kTagHandled;
    case 'oufx':
    case 'ofsf':
        ReadSafeName(stream, mOutSound, "sound");
        return kTagHandled;
    case 'mmnt':
        mMomentary = true;
        return kTagHandled;
    case 'stat':
        stream.ReadInt(mState);
        // Reduced to 0 or 1, because the state is used as a frame index and is compared with 1.
        mState = mState != 0 ? 1 : 0;
        return kTagHandled;
    default:
        return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CSimpleInOutStateSwitch::EndRead()
{
    // Reading goes on when the frames cannot be loaded. The set is then drawn only as far as it
    // has frames, which DrawState checks.
    if (!loadFrameSet(mFrames, mFramesName))
        ReportOnce(std::string("Gauge frames \"") + mFramesName.getText() + "\" cannot be read");
    // A switch without a connection of its own takes the group of its request. Switch,
    // MouseReleased and ReceiveMessage address the subsystem by mConnection, so this must be
    // settled before the first click.
    if (mConnection == 'NONE' && mRequest.IsFromDescription())
        mConnection = STag(static_cast<uint32_t>(mRequest.GetGroup()));
    return CBitmapGauge::EndRead();
}

void CSimpleInOutStateSwitch::RequestData()
{
    CBitmapGauge::RequestData();
    // Only the in value counts as in. With 5 for in and 3 for out, a reading of 4 shows the switch
    // as out.
    if (mRequest.GetReceiver()) mState = messageInteger(mRequest) == mInValue ? 1 : 0;
}

void CSimpleInOutStateSwitch::DrawState(int32_t frame)
{
    // A state without a frame draws nothing, such as state 1 with a set of one frame.
    if (!isIndexIn(frame, mFrames.numBitmaps())) return;
    const CPackedBitmap* bitmap = mFrames.getBitmap(frame);
    if (!bitmap || bitmap->isEmpty()) return;
    bitmap->drawRegion(mX + mDrawOffsetX, mY + mDrawOffsetY, 0, 0, bitmap->width() - 1, bitmap->height() - 1);
}

void CSimpleInOutStateSwitch::DrawNeedles()
{
    if (IsLightControlled() && !mFrames.isEmpty()) mFrames.setBrightness(GetBrightness());
    DrawState(mState);
}

void CSimpleInOutStateSwitch::Switch(int32_t state)
{
    // The state first: the subsystem's notice of the new value then finds
    // nothing to sound, and the switch clicks once.
    mState = state;
    // Without a receiver the switch still moves and sounds, but nothing is sent.
    if (mRequest.GetReceiver()) {
        mRequest.SetInt(state ? mInValue : mOutValue);
        mRequest.Send('setd', static_cast<int32_t>(mConnection.getCode()), 0);
    }
    playGaugeSound(state ? mInSound : mOutSound, mOwner);
}

int CSimpleInOutStateSwitch::OnMouseDown(int32_t, int32_t, int32_t, CEventHandler*& capture)
{
    Switch(mState == 1 ? 0 : 1);
    // The capture is taken by every press, momentary or not, because the release also checks the
    // state against the subsystem.
    capture = this;
    return 1;
}

// A momentary switch first flips back. Then the subsystem is asked for its value and the answer is
// handled as if it were a notice, so a switch whose new value was not accepted returns to the real
// state, with the sound of that move.
int CSimpleInOutStateSwitch::MouseReleased(int32_t, int32_t, int32_t)
{
    if (!mRequest.GetReceiver()) return 0;
    if (mMomentary) Switch(mState == 1 ? 0 : 1);
    const int32_t group = static_cast<int32_t>(mConnection.getCode());
    mRequest.Send('getd', group, 0);
    ReceiveMessage('chan', group, &mRequest);
    return 0;
}

int CSimpleInOutStateSwitch::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (id != 'chan') return CEventHandler::ReceiveMessage(id, group, message);
    if (!message || mConnection == 'NONE' || group != static_cast<int32_t>(mConnection.getCode())
        || !mRequest.Matches(*message))
        return 2;
    const int32_t state = messageInteger(*message) == mInValue ? 1 : 0;
    // Silent when Switch has already stored this state. Changes made elsewhere still differ here
    // and are heard.
    if (state != mState) playGaugeSound(state ? mInSound : mOutSound, mOwner);
    mState = state;
    return 2;
}

void CSimpleInOutStateSwitch::ShowHelp(int32_t x, int32_t y)
{
    const VRKStr& help = mState == 1 ? mInHelp : mOutHelp;
    // A state without its own text falls back to the base class's help.
    if (help.getLength() == 0) {
        CBitmapGauge::ShowHelp(x, y);
        return;
    }
    DrawHelpText(mHelpText.getText(), help.getText(), nullptr, nullptr, -1);
}

void CSimpleInOutStateSwitch::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    if (mFramesName.getLength() > 0) addArtFiles(mFramesName.getText(), files);
    addGaugeSoundFile(mInSound, files);
    addGaugeSoundFile(mOutSound, files);
}

void CSimpleInOutStateSwitch::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    if (!mFrames.isEmpty()) mFrames.setBrightness(brightness);
}

// ---------------------------------------------------------------- lit in/out switch

CLitInOutStateSwitch::CLitInOutStateSwitch()
    : mPowerMessage(this)
{
}

int CLitInOutStateSwitch::ReadTag(STag tag, CStream& stream)
{
    if (tag != 'powr') return CSimpleInOutStateSwitch::ReadTag(tag, stream);
    ReadMessage(stream, &mPowerMessage);
    return kTagHandled;
}

void CLitInOutStateSwitch::RequestData()
{
    CSimpleInOutStateSwitch::RequestData();
    // The broadcast lets the power message find the receiver that DrawNeedles asks at each draw.
    // Without one the switch is drawn unlit.
    if (mPowerMessage.IsFromDescription())
        mPowerMessage.Broadcast('getd', mPowerMessage.GetGroup(), mPowerMessage.GetSystem());
}

void CLitInOutStateSwitch::DrawNeedles()
{
    const int32_t frames = mFrames.numBitmaps();
    if (frames < 1) return;
    bool lit = false;
    if (mPowerMessage.GetReceiver()) {
        mPowerMessage.Send('getd');
        lit = messageInteger(mPowerMessage) != 0;
    }
    int32_t frame = mState;
    // Four frames hold a dark and a lit picture for each state: out is 0 or 1, in is 2 or 3. With
    // three, out is always frame 0 and in is 1 when dark or 2 when lit. With any other count the
    // state itself is the frame and the light is not shown.
    if (frames == 4) frame = 2 * mState + (lit ? 1 : 0);
    else if (frames == 3 && mState == 1) frame = lit ? 2 : 1;
    DrawState(frame);
}
