/*
 * Draws three digital clocks and turns their buttons into commands for the clock unit that the
 * gauge's request is connected to. The gauges keep no time: each drawing asks the unit for texts
 * and the mode with 'getd', and buttons send 'setd'. Both use the same request object, so each
 * call overwrites the last tag and datum. The basic clock inherits the Cessna clock's buttons and
 * changes only the tags and the drawing. The Malibu clock also records from the microphone into
 * its own buffer and plays that back on demand or when the unit's alarm flag rises.
 */
#include "cockpit/clocks/digital_clock_gauges.h"

#include <algorithm>
#include <cstring>

#include "cockpit/clocks/clock_recorder_sound.h"
#include "cockpit/gauges/gauge.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/event_message.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/bit_font.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "shell/startup/global_fonts.h"

namespace {

// The unit's modes name one of the four labels UT, LT, FT, ET (1 to 4, and
// again 5 to 8 while it sets them); 0 names all four.
constexpr int kClockAllLabels = -1;
// Matches neither a label index from 0 to 3 nor the value for all labels, so nothing is marked.
constexpr int kClockNoLabel = -2;

// Gives an index from 0 to 3 for UT, LT, FT and ET. Mode 2 gives 1 (LT), and so does mode 6, as (6
// - 1) % 4 = 1.
int clockLabelOfMode(int32_t mode)
{
    if (mode == 0) return kClockAllLabels;
    if (mode < 0 || mode > 8) return kClockNoLabel;
    return (mode - 1) % 4;
}

bool clockLabelActive(int32_t mode, int label)
{
    const int active = clockLabelOfMode(mode);
    return active == kClockAllLabels || active == label;
}

// A line in a palette colour, cut to the clip window.
void clockLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
{
    gColor = colour;
    drawClippedLine(x0, y0, x1, y1);
}

// The unit's answer to a 'getd' of the gauge's request for tag: its text,
// null without a unit or a text; its number, or 0 without a unit.
const char* clockAskText(CGauge& gauge, int32_t tag)
{
    // The request is reused, so its string is cleared first; otherwise the answer to an earlier
    // question could pass for this one. The callers draw each text before they ask for the next.
    EventMessage& request = gauge.GetRequest();
    request.SetUser(EventMessage::DATATAG, tag);
    request.SetString(nullptr);
    if (!request.GetReceiver()) return nullptr;
    request.Send('getd', static_cast<int32_t>(gauge.GetConnection().getCode()), 0);
    VRKStr* text = nullptr;
    if (!request.GetString(text) || !text) return nullptr;
    return text->getText();
}

int32_t clockAskNumber(CGauge& gauge, int32_t tag)
{
    EventMessage& request = gauge.GetRequest();
    request.SetUser(EventMessage::DATATAG, tag);
    // The 0 set here is what is read back when there is no receiver. An answer stays in the
    // request afterwards, and the Malibu clock's SetCommand relies on that.
    request.SetInt(0);
    if (request.GetReceiver()) request.Send('getd', static_cast<int32_t>(gauge.GetConnection().getCode()), 0);
    return TruncateToInt32(messageNumber(request));
}

// Forces a component into 0 to 255, so 300 in the stream becomes 255.
int32_t clockColourComponent(CStream& stream)
{
    int32_t value = 0;
    stream.ReadInt(value);
    return std::clamp(value, 0, 255);
}

} // namespace

// ------------------------------------------------------------ Cessna clock

CCessnaDigitalClockGauge::CCessnaDigitalClockGauge() : mFont(&gDigitalFont) {}

CCessnaDigitalClockGauge::~CCessnaDigitalClockGauge() = default;

int CCessnaDigitalClockGauge::ReadTag(STag tag, CStream& stream)
{
    // The stream holds the edges in the order left, top, right, bottom.
    auto readRect = [&](SRect& rect) {
        rect.left = ReadCoordinate(stream);
        rect.top = ReadCoordinate(stream);
        rect.right = ReadCoordinate(stream);
        rect.bottom = ReadCoordinate(stream);
    };
    switch (tag.getCode()) {
    case 'oatd': readRect(mUpper); return kTagHandled;
    case 'clkd': readRect(mLower); return kTagHandled;
    case 'bupp': mUpperButton.ReadObject(stream, true); return kTagHandled;
    case 'bsel': mSelectButton.ReadObject(stream, true); return kTagHandled;
    case 'bcon': mControlButton.ReadObject(stream, true); return kTagHandled;
    case 'bbot': mBothButton.ReadObject(stream, true); return kTagHandled;
    case 'cgap': mColonGap = ReadCoordinate(stream); return kTagHandled;
    case 'frgb':
        mTextRed = clockColourComponent(stream);
        mTextGreen = clockColourComponent(stream);
        mTextBlue = clockColourComponent(stream);
        return kTagHandled;
    // mFont holds the address of the global font pointer, not the font. The font is looked up at
    // each drawing and may still be null then.
    case 'ft13': mFont = &gDigital13Font; return kTagHandled;
    // Matters to the basic clock's drawing, which then replaces the colon with a gap when the text
    // has one.
    case 'noco': mClockFlags &= ~kWholeLowerText; return kTagHandled;
    default: return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CCessnaDigitalClockGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    // Turns the rectangles from gauge to panel coordinates: left 12 in a gauge at x 200 becomes
    // 212. Drawing then adds only the draw offset. A second call would shift them twice.
    for (SRect* rect : {&mUpper, &mLower}) {
        rect->left += mX;
        rect->right += mX;
        rect->top += mY;
        rect->bottom += mY;
    }
    for (CClickArea* button : {&mUpperButton, &mSelectButton, &mControlButton, &mBothButton})
        button->SetOffset(mX, mY);
    return result;
}

int32_t CCessnaDigitalClockGauge::GetColonGap() const
{
    // Being optional, a 'cgap' of 0 counts as given and differs from no 'cgap' at all.
    if (mColonGap) return *mColonGap;
    // The default is the standard digit face's cell, fixed before any tag
    // picks a face: a clock drawn in the larger face keeps it unless 'cgap'
    // gives its own.
    return gDigitalFont ? gDigitalFont->widestGlyph() : 0;
}

const char* CCessnaDigitalClockGauge::GetText(int32_t tag) { return clockAskText(*this, tag); }

int32_t CCessnaDigitalClockGauge::GetNumber(int32_t tag) { return clockAskNumber(*this, tag); }

// Sets the tag and the value anew on each call, so nothing left by an earlier 'getd' is sent.
// Without a receiver the command is dropped.
void CCessnaDigitalClockGauge::SetCommand(int32_t tag, int32_t value)
{
    mRequest.SetUser(EventMessage::DATATAG, tag);
    mRequest.SetInt(value);
    if (mRequest.GetReceiver()) mRequest.Send('setd', static_cast<int32_t>(mConnection.getCode()), 0);
}

void CCessnaDigitalClockGauge::SetTextColour() const { CBitFont::setTrueColor(mTextRed, mTextGreen, mTextBlue); }

void CCessnaDigitalClockGauge::DrawNeedles()
{
    if (!mRequest.GetReceiver()) return;
    const int32_t ox = mDrawOffsetX;
    const int32_t oy = mDrawOffsetY;
    CBitFont* font = *mFont;
    const char* upper = GetText('uppr');
    SetTextColour();
    if (upper && font) font->drawRight(mUpper.right + ox, mUpper.top + oy, kFontTrueColor, 0, upper);
    const char* lower = GetText('lowr');
    if (lower && font) font->drawRight(mLower.right + ox - 1, mLower.top + oy + 2, kFontTrueColor, 0, lower);
    const int32_t mode = GetNumber('lmod');
    // Without the tiny font both the labels and their underlines are left out.
    if (!gTinyFont) return;
    const int32_t left = mLower.left + ox;
    const int32_t row1 = mLower.top + oy;
    // The second row starts one pixel below the middle of the lower display: with top 40 and
    // bottom 60 it is at 51 before the offset.
    const int32_t row2 = (mLower.top + mLower.bottom) / 2 + oy + 1;
    const struct {
        const char* text;
        int32_t x, y;
    } labels[] = {{"UT", left, row1}, {"LT", left + 10, row1}, {"FT", left, row2}, {"ET", left + 10, row2}};
    const int32_t cellWidth = gTinyFont->widestGlyph();
    const int32_t cellHeight = gTinyFont->tallestGlyph();
    for (int i = 0; i < 4; ++i) {
        gTinyFont->drawText(labels[i].text, labels[i].x, labels[i].y, 0, 0);
        // All four labels are drawn, but only those the mode names are underlined; mode 0
        // underlines all four.
        if (!clockLabelActive(mode, i)) continue;
        const int32_t y = labels[i].y + cellHeight;
        clockLine(labels[i].x, y, labels[i].x + cellWidth, y, 0);
    }
}

// Where buttons overlap, the first in this list wins. OnMouseDown and MouseOver both use it, so
// the cursor agrees with what a press would take.
CClickArea* CCessnaDigitalClockGauge::ButtonAt(int32_t x, int32_t y)
{
    for (CClickArea* button : {&mUpperButton, &mSelectButton, &mControlButton, &mBothButton})
        if (button->IsHit(x, y)) return button;
    return nullptr;
}

int CCessnaDigitalClockGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    mPressed = ButtonAt(x, y);
    if (!mPressed) return 0;
    // The control button is the only one that sends something at the press: 1 here and 0 on
    // release, so the unit can tell how long it is down. The others wait for the release.
    if (mPressed == &mControlButton) SetCommand('cont', 1);
    capture = this;
    return 1;
}

int CCessnaDigitalClockGauge::MouseHeld(int32_t, int32_t, int32_t)
{
    // Saturating: a button held for hours must not wrap into a short press.
    mHoldTime = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(mHoldTime) + gFrameTime, INT32_MAX));
    // Once the hold time is past the limit, the command is sent again on every further call until
    // the release.
    if (mPressed == &mSelectButton && mHoldTime > kTestHoldTime) SetCommand('test', 1);
    return 1;
}

int CCessnaDigitalClockGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    // Acts on the button that was pressed, wherever the pointer is now. For the select button the
    // unit itself is asked whether the test is running, so the hold time is not judged a second
    // time here.
    if (mPressed == &mUpperButton) {
        SetCommand('uppr', 0);
    } else if (mPressed == &mControlButton) {
        SetCommand('cont', 0);
    } else if (mPressed == &mBothButton) {
        SetCommand('both', 0);
    } else if (mPressed == &mSelectButton) {
        // A release that ends the display test must not also step the mode.
        if (GetNumber('test') != 0) SetCommand('test', 0);
        else SetCommand('sele', 0);
    }
    mPressed = nullptr;
    // The hold time must start from 0 for the next press, as OnMouseDown does not reset it.
    mHoldTime = 0;
    return 0;
}

int CCessnaDigitalClockGauge::MouseOver(int32_t x, int32_t y)
{
    if (CClickArea* button = ButtonAt(x, y)) return button->SetMouseCursor(this);
    return CBitmapGauge::MouseOver(x, y);
}

void CCessnaDigitalClockGauge::ShowHelp(int32_t x, int32_t y)
{
    for (CClickArea* button : {&mUpperButton, &mSelectButton, &mControlButton, &mBothButton})
        if (ShowHelpOf(*button, x, y)) return;
    CBitmapGauge::ShowHelp(x, y);
}

// ------------------------------------------------------------- basic clock

int CBasicDigitalClockGauge::ReadTag(STag tag, CStream& stream)
{
    // The four tick positions use the label indices of clockLabelOfMode: 0 UT, 1 LT, 2 FT, 3 ET.
    switch (tag.getCode()) {
    case 'tkut': mTickX[0] = ReadCoordinate(stream); return kTagHandled;
    case 'tklt': mTickX[1] = ReadCoordinate(stream); return kTagHandled;
    case 'tkft': mTickX[2] = ReadCoordinate(stream); return kTagHandled;
    case 'tket': mTickX[3] = ReadCoordinate(stream); return kTagHandled;
    case 'tick':
        mTickTop = ReadCoordinate(stream);
        mTickLength = ReadCoordinate(stream);
        return kTagHandled;
    default: return CCessnaDigitalClockGauge::ReadTag(tag, stream);
    }
}

void CBasicDigitalClockGauge::DrawNeedles()
{
    if (!mRequest.GetReceiver()) return;
    const int32_t ox = mDrawOffsetX;
    const int32_t oy = mDrawOffsetY;
    CBitFont* font = *mFont;
    const char* lower = GetText('lowr');
    if (lower && font) {
        SetTextColour();
        int32_t x = mLower.left + ox;
        const int32_t y = mLower.top + oy;
        // Finds the first colon only; a second one, as in "12:34:56", is drawn as an ordinary
        // character.
        const char* colon = std::strchr(lower, ':');
        // The text is drawn in one piece when the flag is still set or when there is no colon to
        // replace.
        if ((mClockFlags & kWholeLowerText) || !colon) {
            font->drawLeft(x, y, kFontTrueColor, 0, lower);
        } else {
            const int32_t gap = GetColonGap();
            // Each character moves x on by what drawChar returns, and the colon moves it by the
            // gap without drawing. The cast keeps character codes above 127 from turning negative
            // where char is signed.
            for (const char* c = lower; *c; ++c) {
                if (c == colon) x += gap;
                else x += font->drawChar(static_cast<unsigned char>(*c), x, y, kFontTrueColor, 0);
            }
        }
    }
    const int32_t mode = GetNumber('lmod');
    // The ticks are stored relative to the gauge and EndRead does not shift them, so mX and mY are
    // added here. mLower is already shifted and needs only the draw offset.
    const int32_t tx = mX + ox;
    const int32_t ty = mY + oy + mTickTop;
    for (int i = 0; i < 4; ++i)
        if (clockLabelActive(mode, i)) clockLine(tx + mTickX[i], ty, tx + mTickX[i], ty + mTickLength, 1);
}

// ------------------------------------------------------------ Malibu clock

CMalibuDigitalClockGauge::CMalibuDigitalClockGauge() : mRecording(std::make_unique<uint8_t[]>(kRecordingBytes)) {}

CMalibuDigitalClockGauge::~CMalibuDigitalClockGauge()
{
    // A gauge that goes while REC is held leaves no microphone running.
    if (mCapturing) gClockRecorderSound->StopCapture();
    // The sound plays straight from the buffer, which goes with the gauge.
    gClockRecorderSound->FreeSound(kRecordingName, 1);
}

int CMalibuDigitalClockGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    // Unlike the Cessna clock's rectangles, these edges stay relative to the gauge; DrawNeedles
    // adds mX and mY.
    case 'clkd':
        mDisplayLeft = ReadCoordinate(stream);
        mDisplayTop = ReadCoordinate(stream);
        mDisplayRight = ReadCoordinate(stream);
        mDisplayBottom = ReadCoordinate(stream);
        return kTagHandled;
    case 'mode': mModeButton.ReadObject(stream, true); return kTagHandled;
    case 'powr': mPowerButton.ReadObject(stream, true); return kTagHandled;
    case 'play': mPlayButton.ReadObject(stream, true); return kTagHandled;
    case 'rec_': mRecordButton.ReadObject(stream, true); return kTagHandled;
    case 'set_': mSetButton.ReadObject(stream, true); return kTagHandled;
    default: return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CMalibuDigitalClockGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    for (CClickArea* button : {&mModeButton, &mPowerButton, &mPlayButton, &mRecordButton, &mSetButton})
        button->SetOffset(mX, mY);
    return result;
}

// Also leaves the mode in the request as its datum, which SetCommand then sends along. The mouse
// handlers call this before any SetCommand, and a different question asked in between would change
// what is sent.
int32_t CMalibuDigitalClockGauge::GetMode() { return clockAskNumber(*this, 'lmod'); }

// The datum is what the last get left in the request: the mode.
void CMalibuDigitalClockGauge::SetCommand(int32_t tag)
{
    mRequest.SetUser(EventMessage::DATATAG, tag);
    if (mRequest.GetReceiver()) mRequest.Send('setd', static_cast<int32_t>(mConnection.getCode()), 0);
}

void CMalibuDigitalClockGauge::DrawNeedles()
{
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    if (mRequest.GetReceiver()) {
        const char* text = clockAskText(*this, 'lowr');
        if (text && *text && gDigitalFont) gDigitalFont->drawRight(x + mDisplayRight - 1, y + mDisplayTop, 0, 0, text);
        const int32_t mode = GetMode();
        // Modes 1 and 5 show UT, 2 and 6 show LT, and any other mode shows no label.
        const char* label = mode == 1 || mode == 5 ? "UT" : mode == 2 || mode == 6 ? "LT" : nullptr;
        if (label && gTinyFont) gTinyFont->drawText(label, x + mDisplayLeft + 2, y + mDisplayTop + 1, 0, 0);
    }
    // Asked even without a receiver: the answer is then 0, which clears the latch. For flag values
    // 0, 1, 1, 0, 1 on successive drawings, the recording starts at the second and the fifth.
    const int32_t alarm = clockAskNumber(*this, 'flsh');
    // Once per rising edge of the alarm flag.
    if (alarm != 0 && mAlarmLatch == 0) {
        mAlarmLatch = 1;
        PlayRecording();
    } else {
        mAlarmLatch = alarm;
    }
}

CClickArea* CMalibuDigitalClockGauge::ButtonAt(int32_t x, int32_t y)
{
    for (CClickArea* button : {&mModeButton, &mPowerButton, &mPlayButton, &mRecordButton, &mSetButton})
        if (button->IsHit(x, y)) return button;
    return nullptr;
}

int CMalibuDigitalClockGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    const int32_t mode = GetMode();
    CClickArea* button = ButtonAt(x, y);
    mPressed = nullptr;
    if (!button) return 0;
    // Playing starts at the press and takes no capture, so mPressed stays null and a release has
    // nothing to do. In the set mode the button is remembered instead and sends 'sele' on release.
    if (button == &mPlayButton && mode != kSetMode) {
        PlayRecording();
        return 0;
    }
    if (button == &mRecordButton && mode != kSetMode) {
        // A new recording replaces the old one from the start of the buffer.
        mRecordedLength = 0;
        // Asks for 8-bit mono, one byte per sample, so a buffer size equal to the rate holds one
        // second. MouseHeld has to empty it more often than that.
        gClockRecorderSound->SetCaptureFormat(kRecordingRate, kRecordingRate, 8, 1);
        gClockRecorderSound->StartCapture();
        // Notes that this press asked for the capture, not that it runs; TakeCapturedSamples asks
        // IsCapturing for that.
        mCapturing = true;
    }
    mPressed = button;
    capture = this;
    return 1;
}

int CMalibuDigitalClockGauge::MouseHeld(int32_t, int32_t, int32_t)
{
    const int32_t mode = GetMode();
    // The mode is asked on each call, so samples stop being taken as soon as the unit enters the
    // set mode.
    if (mPressed == &mRecordButton && mode != kSetMode) TakeCapturedSamples();
    return 1;
}

int CMalibuDigitalClockGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    const int32_t mode = GetMode();
    if (mPressed == &mModeButton) {
        // Switches between the two times: mode 2 (LT) goes to UT, and every other mode goes to LT.
        SetCommand(mode == 2 ? 'UT__' : 'LT__');
    } else if (mPressed == &mPlayButton) {
        if (mode == kSetMode) SetCommand('sele');
    } else if (mPressed == &mRecordButton) {
        if (mode == kSetMode) SetCommand('cont');
        // Also when the unit went into mode 6 while REC was held: the
        // microphone this press started must not keep running. The last
        // samples are read before it stops, as a stopped capture hands out
        // nothing.
        if (mCapturing) {
            TakeCapturedSamples();
            gClockRecorderSound->StopCapture();
            mCapturing = false;
        }
    } else if (mPressed == &mSetButton) {
        // The same button enters and leaves the set mode: 'LTST' from any other mode, 'LT__' once
        // in it.
        SetCommand(mode != kSetMode ? 'LTST' : 'LT__');
    }
    mPressed = nullptr;
    return 0;
}

void CMalibuDigitalClockGauge::Append(const void* samples, int32_t count)
{
    // Keeps mRecordedLength from passing kMaxRecorded. With room for 100 samples, a piece of 250
    // gives its first 100 and the rest is dropped; a full buffer or a negative count adds nothing.
    const int32_t room = kMaxRecorded - mRecordedLength;
    const int32_t taken = std::clamp(count, 0, room);
    if (taken <= 0 || !samples) return;
    std::memcpy(mRecording.get() + mRecordedLength, samples, static_cast<size_t>(taken));
    mRecordedLength += taken;
}

void CMalibuDigitalClockGauge::TakeCapturedSamples()
{
    CClockRecorderSound& sound = *gClockRecorderSound;
    if (sound.IsCapturing() == 0) return;
    void* first = nullptr;
    void* second = nullptr;
    int32_t firstCount = 0, secondCount = 0;
    if (sound.ReadCapture(&first, &firstCount, &second, &secondCount) != 0) {
        // The first piece must go in before the second to keep the samples in the order they were
        // captured.
        Append(first, firstCount);
        Append(second, secondCount);
    }
    // Called after an empty read too, so each read is paired with a release.
    sound.EndCaptureRead();
}

void CMalibuDigitalClockGauge::PlayRecording()
{
    CClockRecorderSound& sound = *gClockRecorderSound;
    // The old sound goes first, as it refers to the same buffer and may have another length. With
    // nothing recorded, the call ends after that and only silences what was playing.
    sound.FreeSound(kRecordingName, 1);
    if (mRecordedLength < 1) return;
    sound.CreateSoundFromSamples(kRecordingName, mRecording.get(), mRecordedLength, 8, kRecordingRate);
    sound.StartSound(kRecordingName);
}

int CMalibuDigitalClockGauge::MouseOver(int32_t x, int32_t y)
{
    // A button sets its own cursor; elsewhere on the face the base class decides.
    if (CClickArea* button = ButtonAt(x, y)) return button->SetMouseCursor(this);
    return CBitmapGauge::MouseOver(x, y);
}

void CMalibuDigitalClockGauge::ShowHelp(int32_t x, int32_t y)
{
    for (CClickArea* button : {&mModeButton, &mPowerButton, &mPlayButton, &mRecordButton, &mSetButton})
        if (ShowHelpOf(*button, x, y)) return;
    CBitmapGauge::ShowHelp(x, y);
}
