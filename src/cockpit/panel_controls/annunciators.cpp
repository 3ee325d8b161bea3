/*
 * Shows warning lamps, works the annunciator test switch and drives a switchable ammeter, all by
 * exchanging messages with other units of the aircraft. RequestData broadcasts the requests, and
 * the later code checks whether a message has a receiver before it sends to it or trusts its
 * value. Lamps are polled again at every draw, so no lamp state is stored here, while the test
 * switch and the ammeter keep the position or pressed side that the mouse handlers change. Names
 * come in through ReadTag, and EndRead turns them into pictures, frames and cursors once the tags
 * are in.
 */
#include "cockpit/panel_controls/annunciators.h"

#include "cockpit/gauges/gauge_sound.h"
#include "cockpit/panel_controls/panel_controls.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "render/files/art_files.h"
#include "systems/network/dependent.h"

namespace {

// The panel's records: name and position tags, default place and the
// announcement a lamp asks for (0 for the legends and the line art).
struct SRecordKind {
    int32_t nameTag, placeTag;
    int32_t x, y;
    // Requests go out only for the first column of kLamps, so a record with 0 here is never asked
    // for.
    int32_t group;
};
// The row number is also the index into mRecords and the number used in kLamps, so rows cannot be
// moved without changing kLamps. Row 5 ('vacl'), for example, is paired there with the legend in
// row 7 ('lowv').
constexpr SRecordKind kRecordKinds[CSkyhawkAnnunciatorPanel::kRecords] = {
    { 'lowl', 'xyll', 7, 6, 'LQty' },
    { 'lowr', 'xylr', 43, 6, 'RQty' },
    { 'lowf', 'xylf', 12, 6, 0 },
    { 'line', 'xywl', 0, 0, 0 },
    { 'oilp', 'xyop', 7, 16, 'loOP' },
    { 'vacl', 'xyvl', 43, 16, 'vac1' },
    { 'vacr', 'xyvr', 61, 16, 'vac2' },
    { 'lowv', 'xylv', 48, 16, 0 },
    { 'volt', 'xyvo', 71, 16, 'lowV' },
};
// The lamps in drawing order with their legend (-1 for none).
constexpr int32_t kLamps[][2] = { { 0, 2 }, { 1, 2 }, { 4, -1 }, { 5, 7 }, { 6, 7 }, { 8, -1 } };

// An announcement request: int 0, the hardware and unit 1, broadcast to the
// group.
void askAnnouncer(EventMessage& message, int32_t hardware, int32_t group)
{
    message.SetInt(0);
    // Both user fields must be set before the broadcast, because the announcers tell requests
    // apart by them as well as by the group.
    message.SetUser(EventMessage::HARDWARE, hardware);
    message.SetUser(EventMessage::UNIT, 1);
    message.Broadcast('getd', group, 0);
}

// Sends to the receiver again, so the answer is the state at the moment of drawing. Without a
// receiver the lamp counts as not raised and nothing is sent.
bool isRaised(EventMessage& message)
{
    if (!message.GetReceiver()) return false;
    message.Send('getd');
    return messageInteger(message) != 0;
}

} // namespace

// ---------------------------------------------------------------- 'shan'

CSkyhawkAnnunciatorPanel::CSkyhawkAnnunciatorPanel()
{
    // The table's places go in first, since ReadTag replaces only those that the stream gives.
    for (int32_t i = 0; i < kRecords; ++i) {
        mRecords[i].message.SetSender(this);
        mRecords[i].x = kRecordKinds[i].x;
        mRecords[i].y = kRecordKinds[i].y;
    }
}

CSkyhawkAnnunciatorPanel::~CSkyhawkAnnunciatorPanel() = default;

int CSkyhawkAnnunciatorPanel::ReadTag(STag tag, CStream& stream)
{
    // Each record owns two tags, so one pass over the table serves both the name and the place; a
    // tag that matches neither goes to the base class.
    for (int32_t i = 0; i < kRecords; ++i) {
        if (tag == STag(static_cast<uint32_t>(kRecordKinds[i].nameTag))) {
            ReadSafeName(stream, mRecords[i].name, "lamp");
            return kTagHandled;
        }
        if (tag == STag(static_cast<uint32_t>(kRecordKinds[i].placeTag))) {
            mRecords[i].x = ReadCoordinate(stream);
            mRecords[i].y = ReadCoordinate(stream);
            return kTagHandled;
        }
    }
    return CBitmapGauge::ReadTag(tag, stream);
}

int CSkyhawkAnnunciatorPanel::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    for (SRecord& record : mRecords) LoadPicture(record.bitmap, record.name);
    return result;
}

void CSkyhawkAnnunciatorPanel::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    for (const SRecord& record : mRecords) {
        if (record.name.getLength() > 0) addArtFiles(record.name.getText(), files);
    }
}

void CSkyhawkAnnunciatorPanel::RequestData()
{
    CGauge::RequestData();
    for (const auto& lamp : kLamps) askAnnouncer(mRecords[lamp[0]].message, kHardware, kRecordKinds[lamp[0]].group);
}

void CSkyhawkAnnunciatorPanel::DrawRecord(SRecord& record, float brightness)
{
    // The size is checked here because the region below is computed from it; a record without a
    // picture draws nothing.
    if (record.bitmap.isEmpty() || record.bitmap.width() <= 0 || record.bitmap.height() <= 0) return;
    record.bitmap.setBrightness(brightness);
    // The last two arguments are the inclusive last column and row, so a 20 by 10 bitmap is drawn
    // from 0, 0 to 19, 9.
    record.bitmap.drawRegion(mX + mDrawOffsetX + record.x, mY + mDrawOffsetY + record.y, 0, 0,
        record.bitmap.width() - 1, record.bitmap.height() - 1);
}

void CSkyhawkAnnunciatorPanel::DrawNeedles()
{
    // A panel that is not light controlled draws its lamps at full brightness.
    const float brightness = IsLightControlled() ? GetBrightness() : 1.0f;
    for (const auto& lamp : kLamps) {
        if (!isRaised(mRecords[lamp[0]].message)) continue;
        DrawRecord(mRecords[lamp[0]], brightness);
        // Two lamps can share a legend, which then shows when either is raised. With both 'vacl'
        // and 'vacr' raised, record 7 is drawn twice in the same place.
        if (lamp[1] >= 0) DrawRecord(mRecords[lamp[1]], brightness);
    }
}

// ---------------------------------------------------------------- 'shts'

CSkyhawkAnnunciatorTestSwitch::CSkyhawkAnnunciatorTestSwitch() = default;

CSkyhawkAnnunciatorTestSwitch::~CSkyhawkAnnunciatorTestSwitch() = default;

int CSkyhawkAnnunciatorTestSwitch::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'swit': ReadSafeName(stream, mSwitchName, "switch"); return kTagHandled;
    case 'csru': ReadSafeName(stream, mUpCursorName, "cursor"); return kTagHandled;
    case 'csrd': ReadSafeName(stream, mDownCursorName, "cursor"); return kTagHandled;
    case 'sfxu': ReadSafeName(stream, mUpSound, "sound"); return kTagHandled;
    case 'sfxd': ReadSafeName(stream, mDownSound, "sound"); return kTagHandled;
    default: return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CSkyhawkAnnunciatorTestSwitch::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    // A failed load is only reported; the gauge goes on loading and returns the base class's
    // result.
    if (!loadFrameSet(mSwitch, mSwitchName))
        ReportOnce(std::string("Switch frames \"") + mSwitchName.getText() + "\" cannot be read");
    mUpCursor = findGaugeCursor(mUpCursorName);
    mDownCursor = findGaugeCursor(mDownCursorName);
    return result;
}

void CSkyhawkAnnunciatorTestSwitch::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    if (mSwitchName.getLength() > 0) addArtFiles(mSwitchName.getText(), files);
}

void CSkyhawkAnnunciatorTestSwitch::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    if (!mSwitch.isEmpty()) mSwitch.setBrightness(brightness);
}

void CSkyhawkAnnunciatorTestSwitch::RequestData()
{
    CGauge::RequestData();
    askAnnouncer(mTest, kHardware, 'test');
    askAnnouncer(mBright, kHardware, 'abrt');
    askAnnouncer(mDim, kHardware, 'adim');
    // The position is taken from the brightness the receiver reports: exactly 1.0 means bright and
    // all else, such as the 0.7 that SendState sends, means dim. TEST is never restored this way,
    // and without a receiver the position stays as it was.
    if (mRequest.GetReceiver()) mPosition = messageNumber(mRequest) == 1.0 ? kBright : kDim;
}

void CSkyhawkAnnunciatorTestSwitch::SendState()
{
    // One row per announcer. At kDim the loop sends 0 to 'test', 0 to 'abrt' and 1 to 'adim', then
    // 0.7 to the gauge's receiver.
    struct SState {
        EventMessage* message;
        int32_t group;
        int32_t position;
        double brightness; // 0: none sent
    } const states[] = {
        { &mTest, 'test', kTest, 0.0 },
        { &mBright, 'abrt', kBright, 1.0 },
        { &mDim, 'adim', kDim, 0.7 },
    };
    for (const SState& state : states) {
        if (!state.message->GetReceiver()) continue;
        state.message->SetInt(mPosition == state.position ? 1 : 0);
        state.message->Send('setd', state.group, 0);
        state.message->Send('getd', state.group, 0);
        // TEST has no brightness of its own, so while it is held the receiver keeps the last one
        // sent.
        if (state.brightness > 0.0 && mRequest.GetReceiver() && mPosition == state.position) {
            mRequest.SetReal(state.brightness);
            mRequest.Send('setd');
        }
    }
}

int CSkyhawkAnnunciatorTestSwitch::OnMouseDown(int32_t, int32_t y, int32_t, CEventHandler*& capture)
{
    // The upper half steps toward TEST and the lower toward DIM, one position a click. With mY 100
    // and mHeight 40, row 119 is still upper and row 120 is lower. At either end the position and
    // the sound are left out, but the states are sent again.
    if (y < mY + mHeight / 2) {
        if (mPosition > kTest) {
            --mPosition;
            playGaugeSound(mUpSound, mOwner);
        }
    } else if (mPosition != kDim) {
        ++mPosition;
        playGaugeSound(mDownSound, mOwner);
    }
    SendState();
    // The capture brings the button's release to this gauge, which the spring return in
    // MouseReleased depends on.
    capture = this;
    return 1;
}

int CSkyhawkAnnunciatorTestSwitch::MouseReleased(int32_t, int32_t, int32_t)
{
    // Spring-loaded out of TEST.
    if (mPosition == kTest) {
        mPosition = kBright;
        playGaugeSound(mDownSound, mOwner);
        // The announcers must hear of the return too, or the 'test' one would keep the 1 it got on
        // the press. This also sends brightness 1.0, as the switch now rests at kBright.
        SendState();
    }
    return 0;
}

// The position serves directly as the frame number, so the set must hold its frames in the order
// test, bright, dim.
void CSkyhawkAnnunciatorTestSwitch::DrawNeedles() { drawSetFrame(mSwitch, mPosition, mX + mDrawOffsetX, mY + mDrawOffsetY); }

void CSkyhawkAnnunciatorTestSwitch::ShowHelp(int32_t, int32_t)
{
    static const char* const kWords[] = { "Test", "Bright", "Dim" };
    DrawHelpText(mHelpText.getText(), lookupMessage(kWords[mPosition]), nullptr, nullptr, -1);
}

int CSkyhawkAnnunciatorTestSwitch::MouseOver(int32_t, int32_t y)
{
    return showGaugeCursor(y > mY + mHeight / 2 ? mDownCursor : mUpCursor, this);
}

// ---------------------------------------------------------------- 'annc'

int CAnnunciatorLightGauge::ReadTag(STag tag, CStream& stream)
{
    if (tag != 'ofxy') return CFrameSetGauge::ReadTag(tag, stream);
    mLampX = ReadCoordinate(stream);
    mLampY = ReadCoordinate(stream);
    return kTagHandled;
}

void CAnnunciatorLightGauge::DrawNeedles()
{
    const int32_t count = GetFrameCount();
    if (!HasReceiver() || count == 0) return;
    AskReceiver();
    // A receiver that is not a CDependent gives null here, and the lamp then counts as unlit
    // whatever it answers.
    auto* unit = dynamic_cast<CDependent*>(mRequest.GetReceiver());
    int32_t frame = 0;
    if (messageInteger(mRequest) != 0 && unit && unit->IsOn()) {
        mFrames.setBrightness(GetBrightness());
        // A set with one frame uses it as the lit picture; with two or more, frame 0 is unlit and
        // frame 1 lit.
        frame = count > 1 ? 1 : 0;
    } else {
        mFrames.setBrightness(GetAmbientLight());
        // An unlit lamp needs a frame of its own.
        if (count < 2) return;
    }
    drawSetFrame(mFrames, frame, mX + mDrawOffsetX + mLampX, mY + mDrawOffsetY + mLampY);
}

// ---------------------------------------------------------------- 'namp'

CNavajoAmpsGauge::CNavajoAmpsGauge() = default;

CNavajoAmpsGauge::~CNavajoAmpsGauge() = default;

int CNavajoAmpsGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'ca01': mLeft.ReadObject(stream, true); return kTagHandled;
    case 'ca02': mRight.ReadObject(stream, true); return kTagHandled;
    case 'usrc': ReadUserData(stream, &mTotal); return kTagHandled;
    case 'usrl': ReadUserData(stream, &mLeftCurrent); return kTagHandled;
    case 'usls': ReadUserData(stream, &mLeftSwitch); return kTagHandled;
    case 'usrr': ReadUserData(stream, &mRightCurrent); return kTagHandled;
    case 'usrs': ReadUserData(stream, &mRightSwitch); return kTagHandled;
    default: return CNeedleGauge::ReadTag(tag, stream);
    }
}

int CNavajoAmpsGauge::EndRead()
{
    const int result = CNeedleGauge::EndRead();
    // The click areas get the gauge's position here, after the base class has finished its
    // reading.
    mLeft.SetOffset(mX, mY);
    mRight.SetOffset(mX, mY);
    return result;
}

void CNavajoAmpsGauge::RequestData()
{
    CGauge::RequestData();
    // Each message is preset with the type it carries, a real for a current and an int for a
    // switch, before it is broadcast.
    for (EventMessage* current : { &mTotal, &mLeftCurrent, &mRightCurrent }) current->SetReal(0.0);
    for (EventMessage* side : { &mLeftSwitch, &mRightSwitch }) side->SetInt(0);
    for (EventMessage* message : { &mTotal, &mLeftCurrent, &mRightCurrent, &mLeftSwitch, &mRightSwitch })
        message->Broadcast('getd');
}

void CNavajoAmpsGauge::RequestNeedleValue()
{
    // The held button picks the source of the needle: mLeft reads the left current, mRight the
    // right, and no button the total. If that message has no receiver the needle goes to 0.
    EventMessage& current = mPressed == &mLeft ? mLeftCurrent : mPressed == &mRight ? mRightCurrent : mTotal;
    double value = 0.0;
    if (current.GetReceiver()) {
        current.Broadcast('getd');
        value = messageNumber(current);
    }
    SetNeedleValue(value);
}

void CNavajoAmpsGauge::SetSwitch(EventMessage& message, int32_t state)
{
    if (!message.GetReceiver()) return;
    message.SetInt(state);
    message.Broadcast('setd');
}

int CNavajoAmpsGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    if (mLeft.IsHit(x, y)) {
        mPressed = &mLeft;
        // The other side is switched off before this one is switched on, so the two are not both
        // set to 1 by a press.
        SetSwitch(mRightSwitch, 0);
        SetSwitch(mLeftSwitch, 1);
    } else if (mRight.IsHit(x, y)) {
        mPressed = &mRight;
        SetSwitch(mLeftSwitch, 0);
        SetSwitch(mRightSwitch, 1);
    } else {
        return 0;
    }
    capture = this;
    return 1;
}

int CNavajoAmpsGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    // With no side pressed, the next RequestNeedleValue reads mTotal again.
    mPressed = nullptr;
    return 0;
}

int CNavajoAmpsGauge::MouseOver(int32_t x, int32_t y)
{
    if (mLeft.IsHit(x, y)) return mLeft.SetMouseCursor(this);
    if (mRight.IsHit(x, y)) return mRight.SetMouseCursor(this);
    return CNeedleGauge::MouseOver(x, y);
}
