/*
 * Draws six autopilot mode buttons and a pitch rocker and turns clicks on them into 'getd' and
 * 'setd' messages. Tags fill the rectangles, names and target groups; EndRead then asks for the
 * present modes and loads the pictures and cursors. One state word holds the on, pressed and
 * rocker bits that drawing and the mouse methods share. A click never sets an on bit itself: the
 * command goes out, and the lamp follows when a 'chan' notice for the group comes back through
 * ReceiveMessage.
 */
#include "cockpit/autopilot/king_autopilot_gauge.h"

#include <string>

#include "cockpit/switches/frame_set_gauge.h"
#include "foundation/streams/tagged_stream.h"
#include "render/files/art_files.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/situation.h"

namespace {

// The order has to match EButton, because the index found here is used directly on mButtons and in
// OnBit.
constexpr uint32_t kKingAutopilotButtonTags[CBasicKingAutopilotGauge::kButtonCount] = {'alt_', 'hdg_', 'nav_',
    'apr_', 'bc__', 'enga'};

} // namespace

CBasicKingAutopilotGauge::CBasicKingAutopilotGauge() = default;

CBasicKingAutopilotGauge::~CBasicKingAutopilotGauge() = default;

CBasicKingAutopilotGauge::SRect CBasicKingAutopilotGauge::ReadRect(CStream& stream)
{
    SRect rect;
    rect.x1 = ReadCoordinate(stream);
    rect.y1 = ReadCoordinate(stream);
    rect.x2 = ReadCoordinate(stream);
    rect.y2 = ReadCoordinate(stream);
    return rect;
}

int CBasicKingAutopilotGauge::ReadTag(STag tag, CStream& stream)
{
    for (int i = 0; i < kButtonCount; ++i) {
        if (tag != kKingAutopilotButtonTags[i]) continue;
        SButton& button = mButtons[static_cast<size_t>(i)];
        button.rect = ReadRect(stream);
        ReadSafeName(stream, button.lampName, "lamp");
        stream.ReadTagValue(button.target);
        return kTagHandled;
    }
    switch (tag.getCode()) {
    case 'updn':
        mRocker = ReadRect(stream);
        mHasRocker = true;
        ReadSafeName(stream, mRockerName, "rocker");
        stream.ReadTagValue(mTargetA);
        stream.ReadTagValue(mTargetB);
        return kTagHandled;
    case 'csru':
        ReadSafeName(stream, mUpperCursorName, "cursor");
        return kTagHandled;
    case 'csrd':
        ReadSafeName(stream, mLowerCursorName, "cursor");
        return kTagHandled;
    default:
        return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CBasicKingAutopilotGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    // The modes as the autopilot has them now: the unit that answers the ALT
    // group is asked for the others directly.
    mRequest.SetInt(0);
    // This broadcast leaves ALT's answer in mRequest. The loop starts at kAlt, which is 0, so that
    // answer is read before the requests for the other buttons overwrite it.
    mRequest.Broadcast('getd', static_cast<int32_t>(mButtons[kAlt].target.getCode()), 0);
    if (mRequest.GetReceiver()) {
        for (int i = 0; i < kButtonCount; ++i) {
            if (i != kAlt) {
                // The integer is cleared before each request so that a group that leaves it
                // untouched reads as off instead of repeating the previous answer.
                mRequest.SetInt(0);
                mRequest.Send('getd', static_cast<int32_t>(mButtons[static_cast<size_t>(i)].target.getCode()), 0);
            }
            const int32_t answer = messageInteger(mRequest);
            if (answer & 1) mState |= OnBit(i);
            else mState &= ~OnBit(i);
        }
    }
    for (SButton& button : mButtons) LoadPicture(button.lamp, button.lampName);
    if (!loadFrameSet(mRockerFrames, mRockerName))
        ReportOnce(std::string("Gauge frames \"") + mRockerName.getText() + "\" cannot be read");
    mUpperCursor = CursorNamed(mUpperCursorName);
    mLowerCursor = CursorNamed(mLowerCursorName);
    return result;
}

int CBasicKingAutopilotGauge::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (id == 'chan' && message) {
        for (int i = 0; i < kButtonCount; ++i) {
            // The search goes on after a match, so buttons that share a group all follow one
            // notice.
            if (static_cast<int32_t>(mButtons[static_cast<size_t>(i)].target.getCode()) != group) continue;
            if (messageInteger(*message) & 1) mState |= OnBit(i);
            else mState &= ~OnBit(i);
        }
    }
    return CBitmapGauge::ReceiveMessage(id, group, message);
}

void CBasicKingAutopilotGauge::DrawNeedles()
{
    for (int i = 0; i < kButtonCount; ++i) {
        const SButton& button = mButtons[static_cast<size_t>(i)];
        // A pressed button shows its lamp even while its mode is off, so it lights for as long as
        // the press lasts.
        if (!(mState & (OnBit(i) | PressedBit(i))) || button.lamp.isEmpty()) continue;
        button.lamp.drawRegion(button.rect.x1 + mDrawOffsetX, button.rect.y1 + mDrawOffsetY, 0, 0,
            button.lamp.width() - 1, button.lamp.height() - 1);
    }
    if (!(mState & (kUpperPressed | kLowerPressed))) return;
    // Frame 0 is the upper half and frame 1 the lower; a set too short for the frame draws
    // nothing.
    const int32_t index = (mState & kUpperPressed) ? 0 : 1;
    if (index >= mRockerFrames.numBitmaps()) return;
    const CPackedBitmap* frame = mRockerFrames.getBitmap(index);
    if (!frame || frame->isEmpty()) return;
    frame->drawRegion(mRocker.x1 + mDrawOffsetX, mRocker.y1 + mDrawOffsetY, 0, 0, frame->width() - 1,
        frame->height() - 1);
}

int CBasicKingAutopilotGauge::ButtonAt(int32_t x, int32_t y) const
{
    for (int i = 0; i < kButtonCount; ++i) {
        if (mButtons[static_cast<size_t>(i)].rect.Contains(x, y)) return i;
    }
    return -1;
}

void CBasicKingAutopilotGauge::Command(STag group, int32_t value)
{
    // Without an autopilot panel behind the group the command reaches
    // nothing: a stand-in must not take it as its own state.
    mRequest.SetInt(0);
    mRequest.Broadcast('getd', static_cast<int32_t>(group.getCode()), 0);
    if (!dynamic_cast<CAutopilotPanelRole*>(mRequest.GetReceiver())) return;
    // The probe left its own answer in mRequest, so the value is written only now, just before it
    // is sent.
    mRequest.SetInt(value);
    mRequest.Broadcast('setd', static_cast<int32_t>(group.getCode()), 0);
}

int CBasicKingAutopilotGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    const int button = ButtonAt(x, y);
    if (button >= 0) {
        mState |= PressedBit(button);
        capture = this;
        return 1;
    }
    if (!mHasRocker || !mRocker.Contains(x, y)) return 0;
    // The middle row belongs to the lower half.
    if (y < (mRocker.y1 + mRocker.y2) / 2) {
        // With y1 = 10 and y2 = 21 the split is at 15: rows 10 to 14 send -500 to mTargetB, rows
        // 15 to 21 send 500 to mTargetA.
        Command(mTargetB, -kPitchBump);
        mState |= kUpperPressed;
    } else {
        Command(mTargetA, kPitchBump);
        mState |= kLowerPressed;
    }
    return 0;
}

int CBasicKingAutopilotGauge::MouseReleased(int32_t x, int32_t y, int32_t)
{
    for (int i = 0; i < kButtonCount; ++i) {
        const SButton& button = mButtons[static_cast<size_t>(i)];
        // The release point decides, not the pressed bit. The value sent is the opposite of the on
        // bit: 0 for a mode that is on, 1 for one that is off.
        if (button.rect.Contains(x, y)) Command(button.target, (mState & OnBit(i)) ? 0 : 1);
    }
    // onBits comes to 0x555, bits 0, 2, 4, 6, 8 and 10. The mask drops the pressed bits and both
    // rocker bits and keeps the modes.
    uint32_t onBits = 0;
    for (int i = 0; i < kButtonCount; ++i) onBits |= OnBit(i);
    mState &= onBits;
    return 0;
}

int CBasicKingAutopilotGauge::MouseOver(int32_t x, int32_t y)
{
    if (ButtonAt(x, y) >= 0 && mCursor) {
        if (gSituation) gSituation->ChooseCursor(mCursor, this);
        return 1;
    }
    if (!mHasRocker || !mRocker.Contains(x, y)) return 0;
    CMouseCursor* cursor = y < (mRocker.y1 + mRocker.y2) / 2 ? mUpperCursor : mLowerCursor;
    if (!cursor) return 0;
    if (gSituation) gSituation->ChooseCursor(cursor, this);
    return 1;
}

void CBasicKingAutopilotGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    for (const SButton& button : mButtons) {
        if (button.lampName.getLength() > 0) addArtFiles(button.lampName.getText(), files);
    }
    if (mRockerName.getLength() > 0) addArtFiles(mRockerName.getText(), files);
}
