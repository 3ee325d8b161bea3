/*
 * Runs three clickable panel gauges that talk to subsystems through EventMessage objects. ReadTag
 * takes the picture, sound and message names from the panel description, EndRead loads the frame
 * set once the tags are in, and RequestData broadcasts 'getd' for the messages. After that each
 * draw asks a message's receiver again with 'getd' and turns the answer into a frame, while mouse
 * presses write back with 'setd'. Send is called only on a message that has a receiver.
 */
#include "cockpit/airframe/warning_switches.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "cockpit/gauges/gauge_sound.h"
#include "cockpit/panel_controls/panel_controls.h"
#include "cockpit/switches/frame_set_gauge.h"
#include "foundation/streams/tagged_stream.h"
#include "render/files/art_files.h"

namespace {

// A subsystem's value as a frame of the set: outside the frames it shows
// the nearest end, never past the set.
void warningAsk(EventMessage& message)
{
    if (message.GetReceiver()) message.Send('getd');
}

// The int value to the message's receiver; without one it is only kept.
void warningSetInt(EventMessage& message, int32_t value)
{
    // The value is stored before the send, so it travels with the 'setd' and also stays in the
    // message when nothing receives it; the rocker draws from that kept value.
    message.SetInt(value);
    if (message.GetReceiver()) message.Send('setd');
}

} // namespace

// ---------------------------------------------------------------- 'mcwb'

CMasterCautionButton::~CMasterCautionButton() = default;

int CMasterCautionButton::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'bmap': ReadSafeName(stream, mArtName, "bitmap"); return kTagHandled;
    case 'sfx_': ReadSafeName(stream, mSoundName, "sound"); return kTagHandled;
    case 'swch': ReadMessage(stream, &mSwitch); return kTagHandled;
    case 'lmsg': ReadMessage(stream, &mLight); return kTagHandled;
    default: return CGauge::ReadTag(tag, stream);
    }
}

int CMasterCautionButton::EndRead()
{
    const int result = CGauge::EndRead();
    // A set that fails to load is reported, but the caller still gets the base class's result, so
    // a missing picture does not change the outcome of the read.
    if (!loadFrameSet(mFrames, mArtName))
        ReportOnce(std::string("Button frames \"") + mArtName.getText() + "\" cannot be read");
    return result;
}

void CMasterCautionButton::RequestData()
{
    CGauge::RequestData();
    // Asked whether the panel file gave them or not: one it left out has no
    // group, and nothing answers it.
    mSwitch.Broadcast('getd', mSwitch.GetGroup(), mSwitch.GetSystem());
    mLight.Broadcast('getd', mLight.GetGroup(), mLight.GetSystem());
}

void CMasterCautionButton::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    if (mArtName.getLength() > 0) addArtFiles(mArtName.getText(), files);
    addGaugeSoundFile(mSoundName, files);
}

void CMasterCautionButton::DrawNeedles()
{
    const int32_t count = mFrames.numBitmaps();
    int32_t frame = 0;
    // With a receiver the light's value picks both frame and brightness: nonzero uses the gauge's
    // brightness, 0 the ambient light. Without one the button shows frame 0 at ambient light. The
    // count checks keep setBrightness away from a set with no bitmaps.
    if (mLight.GetReceiver()) {
        mLight.Send('getd');
        const int32_t light = messageInteger(mLight);
        if (count > 0) mFrames.setBrightness(light != 0 ? GetBrightness() : GetAmbientLight());
        frame = heldFrameIndex(light, count);
    } else if (count > 0) {
        mFrames.setBrightness(GetAmbientLight());
    }
    drawSetFrame(mFrames, frame, mX + mDrawOffsetX, mY + mDrawOffsetY);
}

int CMasterCautionButton::OnMouseDown(int32_t, int32_t, int32_t, CEventHandler*& capture)
{
    // The press writes 1 here and MouseReleased writes 0, so the switch is on just while the
    // button is held. Without a receiver there is neither message nor sound, yet the button still
    // takes the capture and returns 1.
    if (mSwitch.GetReceiver()) {
        warningSetInt(mSwitch, 1);
        playGaugeSound(mSoundName, mOwner);
    }
    capture = this;
    return 1;
}

int CMasterCautionButton::MouseReleased(int32_t, int32_t, int32_t)
{
    if (mSwitch.GetReceiver()) warningSetInt(mSwitch, 0);
    return 0;
}

// ---------------------------------------------------------------- 'lssg'

CLightSwitchSetGauge::~CLightSwitchSetGauge() = default;

int CLightSwitchSetGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'bmap':
        // The name is followed by two coordinates in the stream, so these three reads must keep
        // their order.
        ReadSafeName(stream, mArtName, "bitmap");
        mFrameX = ReadCoordinate(stream);
        mFrameY = ReadCoordinate(stream);
        return kTagHandled;
    case 'sfx_': ReadSafeName(stream, mSoundName, "sound"); return kTagHandled;
    case 'lmsg': ReadMessage(stream, &mLight); return kTagHandled;
    default: return CGauge::ReadTag(tag, stream);
    }
}

int CLightSwitchSetGauge::EndRead()
{
    const int result = CGauge::EndRead();
    if (!loadFrameSet(mFrames, mArtName))
        ReportOnce(std::string("Button frames \"") + mArtName.getText() + "\" cannot be read");
    return result;
}

void CLightSwitchSetGauge::RequestData()
{
    CGauge::RequestData();
    // Only a light message given in the panel description is broadcast. While mLight has no
    // receiver, DrawNeedles stays on frame 0.
    if (mLight.IsFromDescription()) mLight.Broadcast('getd', mLight.GetGroup(), mLight.GetSystem());
}

void CLightSwitchSetGauge::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    if (mArtName.getLength() > 0) addArtFiles(mArtName.getText(), files);
    addGaugeSoundFile(mSoundName, files);
}

void CLightSwitchSetGauge::DrawNeedles()
{
    int32_t frame = 0;
    if (mLight.GetReceiver()) {
        mLight.Send('getd');
        frame = heldFrameIndex(messageInteger(mLight), mFrames.numBitmaps());
    }
    // The picture has its own offset inside the gauge: with mX 100, no draw offset and mFrameX 12
    // it is drawn at x 112.
    drawSetFrame(mFrames, frame, mX + mDrawOffsetX + mFrameX, mY + mDrawOffsetY + mFrameY);
}

int CLightSwitchSetGauge::OnMouseDown(int32_t, int32_t, int32_t, CEventHandler*&)
{
    // The request message is inherited and separate from the light message, so the picture changes
    // only when the light's value does. No capture is taken, as a press is complete in itself and
    // has no release step.
    if (!mRequest.GetReceiver()) return 0;
    // The subsystem steps its own setting: one step a press.
    mRequest.SetUser(EventMessage::DATATAG, 'incr');
    mRequest.Send('setd');
    playGaugeSound(mSoundName, mOwner);
    return 0;
}

// ---------------------------------------------------------------- 'rock'

CRockerSwitchGauge::CRockerSwitchGauge()
    : mAreas({ 'one_', 'two_' })
{
}

CRockerSwitchGauge::~CRockerSwitchGauge() = default;

int CRockerSwitchGauge::ReadTag(STag tag, CStream& stream)
{
    // The areas are offered each tag first; the switch below sees only those they decline.
    if (mAreas.ReadArea(tag, stream)) return kTagHandled;
    switch (tag.getCode()) {
    case 'msg1': ReadMessage(stream, &mMessage1); return kTagHandled;
    case 'msg2': ReadMessage(stream, &mMessage2); return kTagHandled;
    case 'bmap': ReadSafeName(stream, mArtName, "bitmap"); return kTagHandled;
    case 'sfx1': ReadSafeName(stream, mSound1, "sound"); return kTagHandled;
    case 'sfx2': ReadSafeName(stream, mSound2, "sound"); return kTagHandled;
    default: return CGauge::ReadTag(tag, stream);
    }
}

int CRockerSwitchGauge::EndRead()
{
    const int result = CGauge::EndRead();
    // Done after the base class has finished reading, when mX and mY hold the position the areas
    // take as their offset.
    mAreas.SetOffset(mX, mY);
    if (!loadFrameSet(mFrames, mArtName))
        ReportOnce(std::string("Rocker frames \"") + mArtName.getText() + "\" cannot be read");
    return result;
}

void CRockerSwitchGauge::RequestData()
{
    CGauge::RequestData();
    for (EventMessage* message : { &mMessage1, &mMessage2 }) {
        if (message->IsFromDescription()) message->Broadcast('getd', message->GetGroup(), message->GetSystem());
    }
}

void CRockerSwitchGauge::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    mAreas.CollectArtFiles({ kOne, kTwo }, files);
    if (mArtName.getLength() > 0) addArtFiles(mArtName.getText(), files);
    addGaugeSoundFile(mSound1, files);
    addGaugeSoundFile(mSound2, files);
}

void CRockerSwitchGauge::SetBrightness(float brightness)
{
    CGauge::SetBrightness(brightness);
    if (!mFrames.isEmpty()) mFrames.setBrightness(brightness);
}

void CRockerSwitchGauge::DrawNeedles()
{
    // Both sides are asked before either is tested, and side 1 wins when both are nonzero. Values
    // 0 and 1 give frame 2, 0 and 0 give frame 1. Without a receiver the message still holds what
    // the last press or release stored, so the rocker moves even with no subsystem behind it.
    warningAsk(mMessage1);
    warningAsk(mMessage2);
    if (mFrames.isEmpty()) return;
    int32_t frame = kFrameRest;
    if (messageInteger(mMessage1) != 0) frame = kFrameOne;
    else if (messageInteger(mMessage2) != 0) frame = kFrameTwo;
    drawSetFrame(mFrames, frame, mX + mDrawOffsetX, mY + mDrawOffsetY);
}

int CRockerSwitchGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    // Side 1 is tested first and the first hit ends the loop, so a point inside both areas presses
    // side 1 only. A click outside both returns 0 and leaves the capture alone.
    for (auto [area, message, sound] : { std::tuple{ kOne, &mMessage1, &mSound1 }, std::tuple{ kTwo, &mMessage2, &mSound2 } }) {
        if (!mAreas.IsHit(area, x, y)) continue;
        playGaugeSound(*sound, mOwner);
        warningSetInt(*message, 1);
        capture = this;
        return 1;
    }
    return 0;
}

int CRockerSwitchGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    // Whichever side was pressed, the spring brings both back.
    warningSetInt(mMessage1, 0);
    warningSetInt(mMessage2, 0);
    return 0;
}

int CRockerSwitchGauge::MouseOver(int32_t x, int32_t y)
{
    // Tests the sides in the same order as OnMouseDown, so the cursor belongs to the side a press
    // would act on.
    if (CClickArea* area = mAreas.FirstHit({ kOne, kTwo }, x, y)) return area->SetMouseCursor(this);
    return CGauge::MouseOver(x, y);
}
