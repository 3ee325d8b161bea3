/*
 * Reads, draws and operates the airspeed, vertical speed and two altimeter dials. ReadTag fills a
 * gauge's fields from the stream and hands unknown tags to the base class; EndRead then loads art
 * and positions the parts. Drawing turns the latest value into needle values, a target frame or
 * drum offsets, so fresh data has to be requested before anything is painted. Mouse handlers pace
 * the knobs by adding or subtracting gFrameTime in mRepeatTimer. The vertical speed and altimeter
 * knobs send their new value out as a 'setd' message, while the airspeed knob changes nothing but
 * its own picture.
 */
#include "cockpit/instruments/air_data_gauges.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cockpit/art/needle.h"
#include "cockpit/instruments/instrument_art.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/bit_font.h"
#include "render/video/frame_bridge.h"
#include "shell/startup/global_fonts.h"

namespace {

// The altimeters' knob steps the setting this much every 4096 units held.
constexpr double kKollsmanStep = 0.01;
// The repeat limits are compared with sums of gFrameTime, so they are in its unit.
constexpr int32_t kKollsmanRepeat = 4096;
constexpr int32_t kAirspeedRepeat = 8192;
constexpr int32_t kTargetRepeat = 8192;
constexpr double kTargetStep = 100.0;
// Keeps the ten-thousands digit to a single figure: 99999 / 10000 is 9, while 100000 would ask the
// drum for a tenth step.
constexpr double kMaxDrumAltitude = 99999.0;

// The number a help line shows: truncated, as text without the int
// conversion a huge value would break.
int32_t helpNumber(double value) { return TruncateToInt32(value); }

// The help lines of a knob: its own help first when it has one.
void drawKnobHelp(CGauge& gauge, const CClickArea& knob, const std::string& line)
{
    VRKStr help;
    if (knob.GetHelpText(help) && help.getLength() > 0)
        gauge.DrawHelpText(help.getText(), line.c_str(), nullptr, nullptr, -1);
    else
        gauge.DrawHelpText(line.c_str(), nullptr, nullptr, nullptr, -1);
}

} // namespace

// When the box is larger than the clip window, the later shift wins. With a clip of 0 to 99, a box
// from -10 to 109 moves first to 0 to 119 and then to -20 to 99, so its right edge stays inside
// and its left part hangs out. The bottom edge wins over the top in the same way.
SScreenBox moveInsideClip(SScreenBox box, int32_t clipLeft, int32_t clipTop, int32_t clipRight, int32_t clipBottom)
{
    // The distances are 64-bit because the difference of two int32_t values may not fit in 32
    // bits.
    auto shift = [](SScreenBox& b, int64_t dx, int64_t dy) {
        b.left = static_cast<int32_t>(b.left + dx);
        b.right = static_cast<int32_t>(b.right + dx);
        b.top = static_cast<int32_t>(b.top + dy);
        b.bottom = static_cast<int32_t>(b.bottom + dy);
    };
    if (box.left < clipLeft) shift(box, static_cast<int64_t>(clipLeft) - box.left, 0);
    if (box.right > clipRight) shift(box, static_cast<int64_t>(clipRight) - box.right, 0);
    if (box.top < clipTop) shift(box, 0, static_cast<int64_t>(clipTop) - box.top);
    if (box.bottom > clipBottom) shift(box, 0, static_cast<int64_t>(clipBottom) - box.bottom);
    return box;
}

// Splits the altitude into digits and gives the source row at which each strip starts. A drum left
// of the hundreds holds still until the digits to its right are about to carry, then rolls during
// the last 100 feet. With h = 20, 12950 gives 20, 50 and 190 for the first three drums: the
// thousands drum is halfway from 2 to 3.
SDrumRoll drumRoll(double altitude, int32_t digitHeight)
{
    // The sign is dropped, so -500 reads as 500. Not a number must be replaced before the integer
    // casts below, which have no defined result for it.
    double a = std::isnan(altitude) ? 0.0 : std::min(std::fabs(altitude), kMaxDrumAltitude);
    const int32_t t = static_cast<int32_t>(a) / 10000;
    const double r1 = a - t * 10000;
    const int32_t k = static_cast<int32_t>(r1) / 1000;
    const int32_t thousands = k * 1000;
    const double r2 = r1 - thousands;
    const int32_t c = static_cast<int32_t>(r2) / 100;
    const int32_t hundreds = c * 100;
    // The cast drops the fraction of a foot, so the drums move in whole-foot steps.
    const int32_t u = static_cast<int32_t>(r2 - hundreds);
    const double h = digitHeight;
    const double rolling = u / 100.0 * h;
    SDrumRoll roll{};
    // Rolls only from 9900 to 9999 within each ten thousand. At 9950 with h = 20 this is 0 + 10,
    // halfway between 0 and 1, and the thousands drum stands at 190.
    roll.position[0] = t * h + (thousands == 9000 && hundreds == 900 ? rolling : 0.0);
    roll.position[1] = k * h + (hundreds == 900 ? rolling : 0.0);
    // The hundreds drum turns continuously: 950 becomes 9.5 digits.
    roll.position[2] = (u + hundreds) / 100.0 * h;
    // The last two drums copy the hundreds position; DrawNeedles pairs them with the zero strip
    // instead of the digit strip.
    roll.position[3] = roll.position[2];
    roll.position[4] = roll.position[2];
    return roll;
}

// ---------------------------------------------------------------- airspeed

CAirspeedGauge::CAirspeedGauge() = default;
CAirspeedGauge::~CAirspeedGauge() = default;

int CAirspeedGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'knob':
        mKnob.ReadObject(stream, true);
        return kTagHandled;
    case 'mmo_':
        mSecond.ReadObject(stream, true);
        // DrawNeedles tests this flag, so a description without the 'mmo_' tag shows a single
        // needle.
        mSecondFlags |= kSecondNeedleRead;
        return kTagHandled;
    default:
        return CNeedleGauge::ReadTag(tag, stream);
    }
}

// The knob takes its offset from mX and mY, and the second needle is tied to this gauge, after the
// base class has finished its own part.
int CAirspeedGauge::EndRead()
{
    const int result = CNeedleGauge::EndRead();
    mKnob.SetOffset(mX, mY);
    mSecond.AttachToParent(this);
    return result;
}

// The second needle is a complete CNeedleGauge held as a member, so this override and those below
// repeat the call on it. A new override that changes shared state must do the same or the two
// needles drift apart.
void CAirspeedGauge::Update()
{
    CNeedleGauge::Update();
    mSecond.Update();
}

void CAirspeedGauge::SetOwner(CEventHandler* owner, CGaugePanel* cockpit)
{
    CNeedleGauge::SetOwner(owner, cockpit);
    mSecond.SetOwner(owner, cockpit);
}

void CAirspeedGauge::SetDrawOffset(int32_t x, int32_t y)
{
    CNeedleGauge::SetDrawOffset(x, y);
    mSecond.SetDrawOffset(x, y);
}

void CAirspeedGauge::CollectArtFiles(StringList& files)
{
    CNeedleGauge::CollectArtFiles(files);
    mSecond.CollectArtFiles(files);
    mKnob.CollectArtFiles(files);
}

void CAirspeedGauge::SetBrightness(float brightness)
{
    CNeedleGauge::SetBrightness(brightness);
    mSecond.SetBrightness(brightness);
    mKnob.SetBrightness(brightness);
}

void CAirspeedGauge::DrawNeedles()
{
    // The second needle lies under the main one.
    if (mSecondFlags & kSecondNeedleRead) mSecond.DrawNeedles();
    CNeedleGauge::DrawNeedles();
    // Drawn last, so the knob covers the needles where they overlap.
    mKnob.Draw(mX + mDrawOffsetX, mY + mDrawOffsetY, -1);
}

// A hit makes this gauge the handler and clears the timer, so the first step comes after a full
// wait. A miss returns 0 and leaves handler untouched.
int CAirspeedGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& handler)
{
    if (!mKnob.IsHit(x, y)) return 0;
    mActiveArea = &mKnob;
    mRepeatTimer = 0;
    handler = this;
    return 1;
}

// Turns the knob picture while it is held. Time counts only while the pointer is on the knob, and
// the remainder is dropped at each step: with frame times of 3000 the sums are 3000, 6000 and
// 9000, so the third call steps.
int CAirspeedGauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    if (!mActiveArea || !mActiveArea->IsHit(x, y)) return 1;
    mRepeatTimer += gFrameTime;
    if (mRepeatTimer <= kAirspeedRepeat) return 1;
    mRepeatTimer = 0;
    // Bit 1 is tested first and wins when both bits are set; with neither set the picture stays.
    if (buttons & 1) mKnob.PrevFrame();
    else if (buttons & 2) mKnob.NextFrame();
    return 1;
}

int CAirspeedGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    // Without an active area MouseHeld does nothing until the next press on the knob.
    mActiveArea = nullptr;
    mRepeatTimer = 0;
    return 0;
}

int CAirspeedGauge::MouseOver(int32_t x, int32_t y)
{
    if (mKnob.IsHit(x, y)) return mKnob.SetMouseCursor(this);
    return CNeedleGauge::MouseOver(x, y);
}

std::string CAirspeedGauge::HelpLine()
{
    // The true airspeed is asked through a copy, so the query and its answer do not replace what
    // mRequest holds for the needle.
    EventMessage trueAirspeed = mRequest;
    trueAirspeed.Send('getd', 'ktas', trueAirspeed.GetSystem());
    char line[128];
    // The values are cut to whole numbers, so 120.9 shows as 120, and snprintf cuts a line that
    // would overrun the buffer.
    std::snprintf(line, sizeof line, "%d %s (%d %s)", helpNumber(mValue), lookupMessage("KIAS"),
        helpNumber(messageNumber(trueAirspeed)), lookupMessage("KTAS"));
    return line;
}

// The speed line is the same in both cases; over the knob, the knob's help replaces that of the
// gauge.
void CAirspeedGauge::ShowHelp(int32_t x, int32_t y)
{
    const std::string line = HelpLine();
    if (mKnob.IsHit(x, y)) drawKnobHelp(*this, mKnob, line);
    else DrawHelpText(mHelpText.getText(), line.c_str(), nullptr, nullptr, -1);
}

// ---------------------------------------------------------------- vertical speed

CVerticalSpeedGauge::CVerticalSpeedGauge() { mTarget.SetSender(this); }
CVerticalSpeedGauge::~CVerticalSpeedGauge() = default;

int CVerticalSpeedGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'vsbg':
        // The stream holds the name first and then the two coordinates, so these reads must keep
        // their order. DrawNeedles adds the coordinates to the gauge position.
        ReadSafeName(stream, mTargetName, "target");
        mTargetX = ReadCoordinate(stream);
        mTargetY = ReadCoordinate(stream);
        return kTagHandled;
    case 'vmsg':
        ReadMessage(stream, &mTarget);
        return kTagHandled;
    case 'vskb':
        mKnob.ReadObject(stream, true);
        return kTagHandled;
    default:
        return CNeedleGauge::ReadTag(tag, stream);
    }
}

int CVerticalSpeedGauge::EndRead()
{
    const int result = CNeedleGauge::EndRead();
    // Clearing first keeps frames from an earlier read from surviving when the name is empty.
    mTargetFrames.free();
    if (mTargetName.getLength() > 0) {
        // Art that cannot be read is reported and the gauge carries on with no frames. DrawNeedles
        // then skips the target and the knob but still draws the needle.
        try {
            mTargetFrames.load(mTargetName.getText(), true, 1);
        } catch (const VRK_BasicException&) {
            ReportOnce(std::string("Gauge target art \"") + mTargetName.getText() + "\" cannot be read");
            mTargetFrames.free();
        }
    }
    mKnob.SetOffset(mX, mY);
    return result;
}

void CVerticalSpeedGauge::RequestData()
{
    CNeedleGauge::RequestData();
    if (mTarget.IsFromDescription()) mTarget.Broadcast('getd');
}

// Draws the target frame, then the knob, then the needle on top. mShownTarget is reset first, so
// it stays at -1 when no frame matches.
void CVerticalSpeedGauge::DrawNeedles()
{
    mShownTarget = -1;
    const int32_t count = mTargetFrames.numBitmaps();
    if (count > 0) {
        // The target is asked again before the frame is chosen, so the picture follows a change
        // made elsewhere.
        if (mTarget.GetReceiver()) mTarget.Send('getd');
        // The scale that turns a speed into a needle angle serves here to turn the target into a
        // frame number.
        const int32_t frame = TruncateToInt32(ValueToAngle(messageNumber(mTarget)));
        // A target outside the frames is left undrawn instead of being held at the first or last
        // frame.
        if (frame >= 0 && frame < count) {
            mShownTarget = frame;
            const CPackedBitmap* bitmap = mTargetFrames.getBitmap(frame);
            if (bitmap && !bitmap->isEmpty())
                bitmap->drawRegion(mX + mDrawOffsetX + mTargetX, mY + mDrawOffsetY + mTargetY, 0, 0,
                    bitmap->width() - 1, bitmap->height() - 1);
        }
        if (mKnob.GetFrameCount() > 0) mKnob.Draw(mX + mDrawOffsetX, mY + mDrawOffsetY, -1);
    }
    CNeedleGauge::DrawNeedles();
}

int CVerticalSpeedGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& handler)
{
    if (!mKnob.IsHit(x, y)) return 0;
    handler = this;
    return 1;
}

// The timer counts down here. It rests at 0 after a release, so the first call with a positive
// frame time steps at once, and later steps wait until 8192 units have run out.
int CVerticalSpeedGauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    if (!mKnob.IsHit(x, y)) return 1;
    mRepeatTimer -= gFrameTime;
    if (mRepeatTimer >= 0) return 1;
    // Starts from the number the message already holds; no new 'getd' is sent here.
    double target = messageNumber(mTarget);
    // Bit 1 lowers the target, 500 to 400 for example; any other button state raises it, 500 to
    // 600.
    if (buttons & 1) {
        target -= kTargetStep;
        mKnob.PrevFrame();
    } else {
        target += kTargetStep;
        mKnob.NextFrame();
    }
    // The new value must be in the message before 'setd' carries it out.
    mTarget.SetReal(target);
    mTarget.Send('setd');
    mRepeatTimer = kTargetRepeat;
    return 1;
}

int CVerticalSpeedGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    // Zero lets the next press step without a wait.
    mRepeatTimer = 0;
    return 0;
}

int CVerticalSpeedGauge::MouseOver(int32_t x, int32_t y)
{
    if (mKnob.IsHit(x, y)) return mKnob.SetMouseCursor(this);
    return CNeedleGauge::MouseOver(x, y);
}

std::string CVerticalSpeedGauge::HelpLine(double feetPerMinute)
{
    char line[128];
    // Only the length is converted; the rate stays per minute in either unit.
    std::snprintf(line, sizeof line, "%d %s/%s", helpNumber(convertUnits(feetPerMinute, kUnitFeet, gUnitsFeet)),
        GetUnitSuffix(gUnitsFeet), lookupMessage("min"));
    return line;
}

// Over a knob that has help text the line shows the target; anywhere else, or when the knob has no
// text, it shows the current vertical speed.
void CVerticalSpeedGauge::ShowHelp(int32_t x, int32_t y)
{
    VRKStr help;
    if (mKnob.IsHit(x, y) && mKnob.GetHelpText(help) && help.getLength() > 0) {
        const std::string line = HelpLine(messageNumber(mTarget));
        DrawHelpText(help.getText(), line.c_str(), nullptr, nullptr, -1);
        return;
    }
    const std::string line = HelpLine(mValue);
    DrawHelpText(mHelpText.getText(), line.c_str(), nullptr, nullptr, -1);
}

void CVerticalSpeedGauge::CollectArtFiles(StringList& files)
{
    CNeedleGauge::CollectArtFiles(files);
    addNamedArt(mTargetName, files);
    mKnob.CollectArtFiles(files);
}

void CVerticalSpeedGauge::SetBrightness(float brightness)
{
    CNeedleGauge::SetBrightness(brightness);
    // The frames get the gauge's own brightness, read back after the base call, while the knob
    // gets the argument itself.
    if (mTargetFrames.numBitmaps() > 0) mTargetFrames.setBrightness(GetBrightness());
    if (mKnob.GetFrameCount() > 0) mKnob.SetBrightness(brightness);
}

// ---------------------------------------------------------------- altimeters

CAltimeterBase::CAltimeterBase() { mKollsman.SetSender(this); }
CAltimeterBase::~CAltimeterBase() = default;

int CAltimeterBase::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'ndl1':
        mHundreds.ReadObject(stream, true);
        return kTagHandled;
    case 'koll':
        mKollsmanArea.ReadObject(stream, true);
        return kTagHandled;
    case 'knob':
        mKnob.ReadObject(stream, true);
        return kTagHandled;
    case 'kmsg':
        ReadMessage(stream, &mKollsman);
        return kTagHandled;
    case 'psiz':
        stream.ReadInt(mPlateWidth);
        stream.ReadInt(mPlateHeight);
        return kTagHandled;
    default:
        return CBitmapGauge::ReadTag(tag, stream);
    }
}

void CAltimeterBase::RequestData()
{
    CBitmapGauge::RequestData();
    mKollsman.Broadcast('getd');
}

// On false mValue keeps its last number, and the needles are then set from that.
bool CAltimeterBase::RequestAltitude()
{
    if (mConnection == 'NONE') return false;
    // A request with a receiver uses its own group; otherwise the connection code serves as the
    // group.
    const int32_t group = mRequest.GetReceiver() ? mRequest.GetGroup() : static_cast<int32_t>(mConnection.getCode());
    mValue = AskValue(mRequest, group, mRequest.GetSystem());
    return true;
}

void CAltimeterBase::UpdateNeedles()
{
    RequestAltitude();
    const float a = static_cast<float>(mValue);
    const int32_t n = TruncateToInt32(a);
    // Leaves the part within the current thousand: 12950 gives 950. Integer division truncates
    // towards zero, so -1250 gives -250 rather than 750.
    mHundreds.SetNeedleValue(a - static_cast<float>(1000 * (n / 1000)));
}

std::string CAltimeterBase::KollsmanText()
{
    // The setting has to be asked for before messageNumber reads the answer from the same message.
    mKollsman.Send('getd');
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", messageNumber(mKollsman));
    return text;
}

// Brightness is copied to the art just before drawing, so a change on the needle gauge shows at
// this draw. The angle loses its fraction: 123.7 is drawn at 123.
void CAltimeterBase::DrawNeedle(CNeedleGauge& needle)
{
    if (!needle.HasBitmapNeedle()) return;
    CNeedle* art = needle.GetNeedle();
    art->SetBrightness(needle.GetBrightness());
    int32_t x = 0, y = 0;
    needle.GetPivot(x, y);
    art->Draw(x, y, std::trunc(needle.GetAngle()));
}

// Callers must have checked gSmallFont, which is used here without a test. The text is placed from
// the moved box, so it stays with the frame after a shift.
void CAltimeterBase::DrawBox(SScreenBox box, int border, int32_t textTop, const std::string& text)
{
    const SClipWindow clip = currentClipWindow();
    const SScreenBox moved = moveInsideClip(box, clip.left, clip.top, clip.right, clip.bottom);
    fillRectBordered(moved.left, moved.top, moved.right, moved.bottom, 255, border);
    gSmallFont->drawCenteredBetween(moved.left, moved.right, moved.top + textTop, 0, -1, text.c_str());
}

// Steps the setting from the press handler itself. Calls on the knob add up frame time until the
// sum passes 4096: with frame times of 1500 the third call reaches 4500 and steps. Calls in
// between still claim the mouse and return 1.
int CAltimeterBase::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler)
{
    if (!mKnob.IsHit(x, y)) return 0;
    mRepeatTimer += gFrameTime;
    if (mRepeatTimer > kKollsmanRepeat) {
        mRepeatTimer = 0;
        // With no receiver neither the setting nor the knob picture changes, though the timer has
        // restarted.
        if (mKollsman.GetReceiver()) {
            // Asking again first makes the step start from the current setting, so a change made
            // elsewhere is not overwritten by an old number.
            mKollsman.Send('getd');
            const bool down = (buttons & 1) != 0;
            mKollsman.SetReal(messageNumber(mKollsman) + (down ? -kKollsmanStep : kKollsmanStep));
            mKollsman.Send('setd');
            if (down) mKnob.PrevFrame();
            else mKnob.NextFrame();
        }
    }
    handler = this;
    return 1;
}

int CAltimeterBase::MouseOver(int32_t x, int32_t y)
{
    if (mKnob.IsHit(x, y)) return mKnob.SetMouseCursor(this);
    return CBitmapGauge::MouseOver(x, y);
}

// Over the knob the setting box appears with the knob's help, if it has one, and no altitude line.
// Over the Kollsman area the box comes together with the altitude line.
void CAltimeterBase::ShowHelp(int32_t x, int32_t y)
{
    if (mKnob.IsHit(x, y)) {
        VRKStr help;
        if (mKnob.GetHelpText(help) && help.getLength() > 0)
            DrawHelpText(help.getText(), nullptr, nullptr, nullptr, -1);
        DrawKollsmanWindow();
        return;
    }
    char line[128];
    std::snprintf(line, sizeof line, "%d %s %s", helpNumber(convertUnits(mValue, kUnitFeet, gUnitsFeet)),
        GetUnitSuffix(gUnitsFeet), lookupMessage("msl"));
    if (mKollsmanArea.IsHit(x, y)) DrawKollsmanWindow();
    DrawHelpText(mHelpText.getText(), line, nullptr, nullptr, -1);
}

// ---------------------------------------------------------------- three-needle altimeter

CAltimeterGauge::~CAltimeterGauge() = default;

int CAltimeterGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'ndl2':
        mThousands.ReadObject(stream, true);
        return kTagHandled;
    case 'ndl3':
        mTenThousands.ReadObject(stream, true);
        return kTagHandled;
    case 'kpxy':
        mTextX = ReadCoordinate(stream);
        mTextY = ReadCoordinate(stream);
        return kTagHandled;
    case 'csrl':
        ReadSafeName(stream, mLeftCursorName, "cursor");
        return kTagHandled;
    case 'csrr':
        ReadSafeName(stream, mRightCursorName, "cursor");
        return kTagHandled;
    default:
        return CAltimeterBase::ReadTag(tag, stream);
    }
}

int CAltimeterGauge::EndRead()
{
    const int result = CAltimeterBase::EndRead();
    mLeftCursor = CursorNamed(mLeftCursorName);
    mRightCursor = CursorNamed(mRightCursorName);
    // The hundreds needle is a base class member but is attached here, as CAltimeterBase has no
    // EndRead of its own.
    for (CNeedleGauge* needle : { &mHundreds, &mThousands, &mTenThousands }) needle->AttachToParent(this);
    mKollsmanArea.SetOffset(mX, mY);
    mKnob.SetOffset(mX, mY);
    // A text position of 0, 0 counts as not given and is replaced by the right edge at half
    // height: 80, 30 for a gauge of 80 by 60.
    if (mTextX == 0 && mTextY == 0) {
        mTextX = mWidth;
        mTextY = mHeight / 2;
    }
    return result;
}

// The first two needles take feet and the third takes ten-thousands, so their scales must be
// described accordingly. An altitude of 12950 sets them to 950, 2950 and 1.295.
void CAltimeterGauge::UpdateNeedles()
{
    RequestAltitude();
    const float a = static_cast<float>(mValue);
    const int32_t n = TruncateToInt32(a);
    mHundreds.SetNeedleValue(a - static_cast<float>(1000 * (n / 1000)));
    mThousands.SetNeedleValue(a - static_cast<float>(10000 * (n / 10000)));
    mTenThousands.SetNeedleValue(a / 10000.0f);
}

void CAltimeterGauge::DrawNeedles()
{
    // The needle values must be renewed before drawing. The hundreds needle is painted last of the
    // three and lies on top, with the knob above them.
    UpdateNeedles();
    DrawNeedle(mTenThousands);
    DrawNeedle(mThousands);
    DrawNeedle(mHundreds);
    mKnob.Draw(mX + mDrawOffsetX, mY + mDrawOffsetY, -1);
}

void CAltimeterGauge::DrawKollsmanWindow()
{
    if (!gSmallFont) return;
    const std::string text = KollsmanText();
    const int32_t width = gSmallFont->getTextWidth(text.c_str());
    const int32_t f = gSmallFont->lineHeight();
    SScreenBox box{};
    box.left = mTextX + mX + mDrawOffsetX;
    // Box edges are inclusive, hence the - 1: a text 30 wide from left 100 ends at 129.
    box.right = box.left + width - 1;
    // Centres the box on the text position: with a line height of 9 it runs from 4 above to 4
    // below.
    box.top = mTextY + mY + mDrawOffsetY - (f - 1) / 2;
    box.bottom = box.top + f - 1;
    DrawBox(box, 255, 0, text);
}

void CAltimeterGauge::SetDrawOffset(int32_t x, int32_t y)
{
    CAltimeterBase::SetDrawOffset(x, y);
    // The needles carry offsets of their own and must move with the dial.
    for (CNeedleGauge* needle : { &mHundreds, &mThousands, &mTenThousands }) needle->SetDrawOffset(x, y);
}

void CAltimeterGauge::CollectArtFiles(StringList& files)
{
    CAltimeterBase::CollectArtFiles(files);
    for (CNeedleGauge* needle : { &mHundreds, &mThousands, &mTenThousands }) needle->CollectArtFiles(files);
    mKnob.CollectArtFiles(files);
}

void CAltimeterGauge::CollectSecondaryFiles(StringList& files)
{
    for (CNeedleGauge* needle : { &mHundreds, &mThousands, &mTenThousands }) needle->CollectSecondaryFiles(files);
}

void CAltimeterGauge::CollectSharedFiles(StringList& files)
{
    for (CNeedleGauge* needle : { &mHundreds, &mThousands, &mTenThousands }) needle->CollectSharedFiles(files);
}

void CAltimeterGauge::SetBrightness(float brightness)
{
    CAltimeterBase::SetBrightness(brightness);
    // The needles store this, and DrawNeedle passes it to their art at the next draw.
    for (CNeedleGauge* needle : { &mHundreds, &mThousands, &mTenThousands }) needle->SetBrightness(brightness);
    mKnob.SetBrightness(brightness);
}

// ---------------------------------------------------------------- drum altimeter

CRollingAltimeterGauge::~CRollingAltimeterGauge() = default;

int CRollingAltimeterGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'zdig':
        ReadSafeName(stream, mZeroStrip.name, "digit strip");
        return kTagHandled;
    case 'ndig':
        ReadSafeName(stream, mDigitStrip.name, "digit strip");
        return kTagHandled;
    case 'tdig':
        ReadSafeName(stream, mTenStrip.name, "digit strip");
        return kTagHandled;
    case 'digx':
        // Five coordinates follow without a count, from the ten-thousands drum to the units drum,
        // the order used by SDrumRoll.
        for (int32_t& x : mDrumX) x = ReadCoordinate(stream);
        return kTagHandled;
    case 'digy':
        mDrumY = ReadCoordinate(stream);
        return kTagHandled;
    case 'dsiz':
        mDigitWidth = ReadCoordinate(stream);
        // The digit height also scales the positions from drumRoll, so it must match the digit
        // spacing on the strips.
        mDigitHeight = ReadCoordinate(stream);
        return kTagHandled;
    default:
        return CAltimeterBase::ReadTag(tag, stream);
    }
}

int CRollingAltimeterGauge::EndRead()
{
    const int result = CAltimeterBase::EndRead();
    for (SStrip* strip : { &mZeroStrip, &mDigitStrip, &mTenStrip }) LoadPicture(strip->bitmap, strip->name);
    mHundreds.AttachToParent(this);
    mKollsmanArea.SetOffset(mX, mY);
    mKnob.SetOffset(mX, mY);
    return result;
}

void CRollingAltimeterGauge::SetOwner(CEventHandler* owner, CGaugePanel* cockpit)
{
    CAltimeterBase::SetOwner(owner, cockpit);
    mHundreds.SetOwner(owner, cockpit);
}

// Shows a window of the strip that starts at the position. With digits 20 tall, position 50 shows
// rows 50 to 68, one row fewer than a digit. Near a carry the window runs past the tenth digit:
// position 199.8 shows rows 199 to 217.
void CRollingAltimeterGauge::DrawDrum(const SStrip& strip, int32_t x, int32_t y, double position)
{
    if (strip.bitmap.isEmpty()) return;
    const int32_t first = TruncateToInt32(position);
    const int32_t last = TruncateToInt32(mDigitHeight + position - 2.0);
    strip.bitmap.drawRegion(x, y, 0, first, mDigitWidth, last);
}

void CRollingAltimeterGauge::DrawNeedles()
{
    // This refreshes mValue, so it must come before drumRoll reads it.
    UpdateNeedles();
    const int32_t x0 = mX + mDrawOffsetX;
    const int32_t y0 = mY + mDrawOffsetY;
    const SDrumRoll roll = drumRoll(mValue, mDigitHeight);
    // The order must match both mDrumX and SDrumRoll::position.
    const SStrip* strips[5] = { &mTenStrip, &mDigitStrip, &mDigitStrip, &mZeroStrip, &mZeroStrip };
    const int32_t y1 = mDrumY + y0 + 1;
    for (int i = 0; i < 5; ++i) DrawDrum(*strips[i], mDrumX[i] + x0, y1, roll.position[i]);

    if (mKollsman.GetReceiver() && gMicroFont) {
        const std::string text = KollsmanText();
        // The text dims with the gauge: a brightness of 0.5 gives a grey of 96.
        const int g = TruncateToInt32(GetBrightness() * 192.0);
        CBitFont::setTrueColor(g, g, g);
        // Summed in 64 bits so that the range test below sees the true position; text that would
        // fall outside int32_t is left out instead of wrapping round.
        const int64_t x = static_cast<int64_t>(mKollsmanArea.Left()) + x0;
        const int64_t y = static_cast<int64_t>(mKollsmanArea.Top()) + y0;
        if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
            gMicroFont->drawLeft(static_cast<int32_t>(x), static_cast<int32_t>(y), -2, -1, text.c_str());
    }
    // The needle goes over the drums and the setting text, and the knob over the needle.
    DrawNeedle(mHundreds);
    mKnob.Draw(x0, y0, -1);
}

void CRollingAltimeterGauge::DrawKollsmanWindow()
{
    if (!gSmallFont) return;
    const std::string text = KollsmanText();
    const int32_t width = gSmallFont->getTextWidth(text.c_str());
    const int32_t f = gSmallFont->lineHeight();
    const int32_t x0 = mX + mDrawOffsetX;
    const int32_t y0 = mY + mDrawOffsetY;
    SScreenBox box{};
    box.left = x0 + mWidth;
    box.right = box.left + width + 4;
    // Centres the box on the gauge's height: with mHeight 60, y0 100 and a line height of 9 it
    // runs from 125 to 136.
    box.top = (mHeight + 2 * y0) / 2 - (f + 2) / 2;
    box.bottom = box.top + f + 2;
    // The text starts 2 rows below the box top, inside the margin added to its size above.
    DrawBox(box, 0, 2, text);
}

void CRollingAltimeterGauge::SetDrawOffset(int32_t x, int32_t y)
{
    CAltimeterBase::SetDrawOffset(x, y);
    mHundreds.SetDrawOffset(x, y);
}

void CRollingAltimeterGauge::CollectArtFiles(StringList& files)
{
    CAltimeterBase::CollectArtFiles(files);
    mHundreds.CollectArtFiles(files);
    mKnob.CollectArtFiles(files);
    for (const SStrip* strip : { &mZeroStrip, &mDigitStrip, &mTenStrip }) addNamedArt(strip->name, files);
}

void CRollingAltimeterGauge::CollectSecondaryFiles(StringList& files) { mHundreds.CollectSecondaryFiles(files); }

void CRollingAltimeterGauge::CollectSharedFiles(StringList& files) { mHundreds.CollectSharedFiles(files); }

void CRollingAltimeterGauge::SetBrightness(float brightness)
{
    CAltimeterBase::SetBrightness(brightness);
    mKnob.SetBrightness(brightness);
    // The needle and strips take the gauge's own brightness, read after the base call; the knob
    // takes the argument.
    const float own = GetBrightness();
    mHundreds.SetBrightness(own);
    for (SStrip* strip : { &mZeroStrip, &mDigitStrip, &mTenStrip })
        if (!strip->bitmap.isEmpty()) strip->bitmap.setBrightness(own);
}
