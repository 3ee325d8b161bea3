/*
 * Draws and operates two cockpit instruments: a radio magnetic indicator with two needles over a
 * compass card, and a gyro slaving panel. In the first, Update finds the four radios and sets the
 * two sources, a click swaps a source, and drawing turns heading and station position into a
 * target angle that the needle eases toward. In the second, RequestData finds the gyro that
 * drawing and clicks then share. Its rocker runs from mouse down through held to released, with
 * mPressed and mSlewCounter carrying the state between those calls.
 */
#include "cockpit/navigation/rmi_gauges.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "avionics/radio/radio.h"
#include "cockpit/art/needle.h"
#include "cockpit/art/needle_manager.h"
#include "cockpit/gauges/gauge_sound.h"
#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "foundation/time/frame_time.h"
#include "render/images/packed_bitmap.h"
#include "render/pipeline/pixel_access.h"
#include "render/draw2d/screen_draw.h"
#include "render/video/frame_buffer.h"
#include "scenery/navigation/navaid.h"
#include "scenery/objects/world_object.h"
#include "sim/vehicle/vehicle.h"
#include "systems/instruments/gyros.h"

using namespace nav_gauges;

namespace {

// The radio references.
enum : int { kADF1 = 0, kADF2 = 1, kNav1 = 2, kNav2 = 3 };

// A button with a rectangle: one read from the panel.
bool hasRect(const CClickArea& area)
{
    // Four zero edges count as absent, and drawing, clicks and the cursor all skip such a button.
    return area.Left() != 0 || area.Top() != 0 || area.Right() != 0 || area.Bottom() != 0;
}

// The type tag comes before the unit number in the stream, so the two reads can't be swapped.
void readRadioRef(CStream& stream, CRMINeedleGauge::SRadioRef& ref)
{
    stream.ReadTagValue(ref.type);
    stream.ReadInt(ref.unit);
}

} // namespace

// ---------------------------------------------------------------- CRMINeedleGauge

CRMINeedleGauge::CRMINeedleGauge()
{
    // Default units pair the radios as first and second of their kind; a reference read from the
    // panel replaces the type and the unit together.
    mRadios[kADF1].unit = 1;
    mRadios[kADF2].unit = 2;
    mRadios[kNav1].unit = 1;
    mRadios[kNav2].unit = 2;
}

CRMINeedleGauge::~CRMINeedleGauge() = default;

// 'adfr' and 'navr' are second spellings of 'adf1' and 'nav1', and whichever comes last in the
// stream wins.
int CRMINeedleGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'adf1':
    case 'adfr': readRadioRef(stream, mRadios[kADF1]); return kTagHandled;
    case 'adf2': readRadioRef(stream, mRadios[kADF2]); return kTagHandled;
    case 'nav1':
    case 'navr': readRadioRef(stream, mRadios[kNav1]); return kTagHandled;
    case 'nav2': readRadioRef(stream, mRadios[kNav2]); return kTagHandled;
    case 'comp': mCard.needle = readSharedNeedle(stream); return kTagHandled;
    case 'adfn': mADFNeedle.needle = readSharedNeedle(stream); return kTagHandled;
    case 'rmin': mRMINeedle.needle = readSharedNeedle(stream); return kTagHandled;
    case 'cpxy':
    case 'anxy':
    case 'rnxy': {
        // Three tags share this body. These offsets are added to the gauge's centre when drawing,
        // whereas the flag positions below count from its upper left corner.
        SNeedleArt& art = tag == 'cpxy' ? mCard : (tag == 'anxy' ? mADFNeedle : mRMINeedle);
        art.x = ReadCoordinate(stream);
        art.y = ReadCoordinate(stream);
        return kTagHandled;
    }
    case 'adfa':
        ReadSafeName(stream, mFlag1Name, "source flag");
        mFlag1X = ReadCoordinate(stream);
        mFlag1Y = ReadCoordinate(stream);
        return kTagHandled;
    case 'vora':
        ReadSafeName(stream, mFlag2Name, "source flag");
        mFlag2X = ReadCoordinate(stream);
        mFlag2Y = ReadCoordinate(stream);
        return kTagHandled;
    case 'lbtn': mLeftButton.ReadObject(stream, true); return kTagHandled;
    case 'rbtn': mRightButton.ReadObject(stream, true); return kTagHandled;
    default: return CBitmapGauge::ReadTag(tag, stream);
    }
}

// Art is loaded here rather than in ReadTag, from the names the tags left behind. The buttons need
// the gauge position as an offset before hit tests can work.
int CRMINeedleGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    loadOwnedFrames(mFlag1, mFlag1Name);
    loadOwnedFrames(mFlag2, mFlag2Name);
    mLeftButton.SetOffset(mX, mY);
    mRightButton.SetOffset(mX, mY);
    return result;
}

void CRMINeedleGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    mLeftButton.CollectArtFiles(files);
    mRightButton.CollectArtFiles(files);
    addNamedArt(mFlag1Name, files);
    addNamedArt(mFlag2Name, files);
    // A needle stays null when its tag is absent from the panel, and the gauge then works without
    // it.
    for (const SNeedleArt* art : { &mCard, &mADFNeedle, &mRMINeedle })
        if (art->needle) art->needle->CollectArtFiles(files);
}

void CRMINeedleGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    // The flags and buttons take the level the base class reports back. The needles are left out
    // because their brightness is set at draw time.
    const float level = GetBrightness();
    if (!mFlag1.isEmpty()) mFlag1.setBrightness(level);
    if (!mFlag2.isEmpty()) mFlag2.setBrightness(level);
    mLeftButton.SetBrightness(level);
    mRightButton.SetBrightness(level);
}

// Looks up the radios again and puts the needles back on their starting sources, first ADF and
// second nav radio. Running it discards any swap made with the buttons.
void CRMINeedleGauge::Update()
{
    CGauge::Update();
    for (SRadioRef& ref : mRadios) ref.radio = findRadio(mOwner, ref.type, ref.unit);
    mSource1 = mRadios[kADF1].radio;
    mSource2 = mRadios[kNav2].radio;
}

bool CRMINeedleGauge::IsADF(const CRadio* source) const
{
    // This compares pointers, so a null source also counts as ADF when one of the two ADF
    // references found no radio.
    return source == mRadios[kADF1].radio || source == mRadios[kADF2].radio;
}

// Asks the request's receiver for the heading in degrees. A missing receiver or a non-finite
// answer gives 0, which keeps NaN out of the eased angles, where it would persist from draw to
// draw.
double CRMINeedleGauge::RequestHeading()
{
    if (!mRequest.GetReceiver()) return 0.0;
    mRequest.Send('getd');
    const double heading = messageNumber(mRequest);
    return std::isfinite(heading) ? heading : 0.0;
}

// Sets the needle's target in degrees relative to the nose. A powered radio without a station
// sends the needle to 0, unlike an unpowered one, which keeps the old target.
void CRMINeedleGauge::Aim(CRadio* source, double heading, double& target)
{
    // A missing or silent radio leaves the needle easing toward its last
    // target.
    if (!source || !source->IsPowered()) return;
    const CVehicle* vehicle = ownerVehicle(mOwner);
    const CBasicNavaid* station = source->GetStation();
    if (!station || !vehicle) {
        target = 0.0;
        return;
    }
    const double bearing = vehicle->GetPosition().PolarVectorTo(station->GetPosition()).heading;
    // The bearing is in radians and the heading in degrees, hence the conversions. A bearing of 90
    // degrees on heading 30 gives 60, and a station variation of 10 makes it 50. The variation
    // comes off after the wrap, so the target can fall below 0.
    target = WrapRadians2Pi(bearing - heading / kDegreesPerRadian) * kDegreesPerRadian - station->GetMagneticVariation();
}

void CRMINeedleGauge::DrawNeedle(SNeedleArt& art, int32_t cx, int32_t cy, double angle)
{
    if (!art.needle) return;
    // The needle is shared art, so its brightness is set right before the draw in case another
    // user left a different level.
    art.needle->SetBrightness(GetBrightness());
    art.needle->Draw(cx + art.x, cy + art.y, std::trunc(angle));
}

// Targets are refreshed before the lag step so that the needles ease toward this frame's values.
// The card goes down first, then the needles, flags and buttons on top.
void CRMINeedleGauge::DrawNeedles()
{
    const int32_t gx = mX + mDrawOffsetX;
    const int32_t gy = mY + mDrawOffsetY;
    const int32_t cx = gx + mWidth / 2;
    const int32_t cy = gy + mHeight / 2;
    const double heading = RequestHeading();
    Aim(mSource1, heading, mTarget1);
    Aim(mSource2, heading, mTarget2);
    // Frame time is fixed point with 65536 to the unit, so 32768 becomes 0.5.
    const double dt = gFrameTime / 65536.0;
    if (mADFNeedle.needle) AngleLag(mTarget1, kLagRate, &mAngle1, dt);
    if (mRMINeedle.needle) AngleLag(mTarget2, kLagRate, &mAngle2, dt);
    if (mCard.needle) {
        mCard.needle->SetBrightness(GetBrightness());
        mLastHeading = heading;
        mCard.needle->Draw(cx + mCard.x, cy + mCard.y, std::trunc(heading));
    }
    DrawNeedle(mADFNeedle, cx, cy, mAngle1);
    DrawNeedle(mRMINeedle, cx, cy, mAngle2);
    // Frame 0 marks an ADF source and frame 1 a nav radio; for the buttons below, frame 1 means
    // the source exists and is powered.
    if (mFlag1.numBitmaps() > 0) drawFrame(&mFlag1, IsADF(mSource1) ? 0 : 1, gx + mFlag1X, gy + mFlag1Y);
    if (mFlag2.numBitmaps() > 0) drawFrame(&mFlag2, IsADF(mSource2) ? 0 : 1, gx + mFlag2X, gy + mFlag2Y);
    if (hasRect(mLeftButton)) mLeftButton.Draw(gx, gy, mSource1 && mSource1->IsPowered() ? 1 : 0);
    if (hasRect(mRightButton)) mRightButton.Draw(gx, gy, mSource2 && mSource2->IsPowered() ? 1 : 0);
}

int CRMINeedleGauge::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*&)
{
    if (!(buttons & 1)) return 0;
    // Each button swaps its needle between its ADF and its nav radio; a
    // radio the vehicle lacks is not taken.
    auto swap = [](CRadio*& source, CRadio* adf, CRadio* nav) {
        // With no ADF fitted, a null source equals the null ADF, so the first click takes the nav
        // radio and later clicks leave it there.
        if (source == adf) {
            if (nav) source = nav;
        } else if (adf) {
            source = adf;
        }
    };
    if (hasRect(mLeftButton) && mLeftButton.IsHit(x, y))
        swap(mSource1, mRadios[kADF1].radio, mRadios[kNav1].radio);
    else if (hasRect(mRightButton) && mRightButton.IsHit(x, y))
        swap(mSource2, mRadios[kADF2].radio, mRadios[kNav2].radio);
    return 0;
}

int CRMINeedleGauge::MouseOver(int32_t x, int32_t y)
{
    // Tests the buttons in the same order as a click does, so the cursor matches the button that
    // would respond.
    for (const CClickArea* button : { &mLeftButton, &mRightButton })
        if (hasRect(*button) && button->IsHit(x, y)) return button->SetMouseCursor(this);
    return CBitmapGauge::MouseOver(x, y);
}

// Adds the heading back to the eased needle angles, giving the bearing under the needle rather
// than its target. Heading 300 with the needle at 100 makes 400, shown as 40.
void CRMINeedleGauge::HelpLines(std::string& first, std::string& second)
{
    const double heading = RequestHeading();
    char line[64];
    std::snprintf(line, sizeof line, "%d%c (%s)", TruncateToInt32(WrapDegrees360(heading + mAngle1)),
        kHelpDegreeSign, lookupMessage(IsADF(mSource1) ? "ADF" : "VOR"));
    first = line;
    std::snprintf(line, sizeof line, "%d%c (%s)", TruncateToInt32(WrapDegrees360(heading + mAngle2)),
        kHelpDegreeSign, lookupMessage(IsADF(mSource2) ? "ADF" : "VOR"));
    second = line;
}

void CRMINeedleGauge::ShowHelp(int32_t, int32_t)
{
    std::string first, second;
    HelpLines(first, second);
    DrawHelpText(mHelpText.getText(), first.c_str(), second.c_str(), nullptr, -1);
}

// ---------------------------------------------------------------- CGyroSlavingGauge

CGyroSlavingGauge::CGyroSlavingGauge() = default;

CGyroSlavingGauge::~CGyroSlavingGauge() = default;

// The click areas claim their own tags before the switch runs, so a new case must not reuse an
// area's tag.
int CGyroSlavingGauge::ReadTag(STag tag, CStream& stream)
{
    for (CClickArea* area : mAreas) {
        if (area->GetTag() == tag) {
            area->ReadObject(stream, true);
            return kTagHandled;
        }
    }
    switch (tag.getCode()) {
    case 'slvb':
        ReadSafeName(stream, mSlaveName, "annunciator");
        mSlaveX = ReadCoordinate(stream);
        mSlaveY = ReadCoordinate(stream);
        return kTagHandled;
    case 'ccwb':
        ReadSafeName(stream, mRockerName, "rocker");
        mRockerX = ReadCoordinate(stream);
        mRockerY = ReadCoordinate(stream);
        return kTagHandled;
    case 'sfx_':
        ReadSafeName(stream, mFirstSound, "sound");
        ReadSafeName(stream, mSecondSound, "sound");
        return kTagHandled;
    case 'lrgb':
        stream.ReadInt(mRed);
        stream.ReadInt(mGreen);
        stream.ReadInt(mBlue);
        return kTagHandled;
    case 'nedl':
        ReadSafeName(stream, mNeedleName, "needle");
        mNeedleX = ReadCoordinate(stream);
        mNeedleY = ReadCoordinate(stream);
        return kTagHandled;
    default:
        return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CGyroSlavingGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    for (CClickArea* area : mAreas) area->SetOffset(mX, mY);
    loadOwnedFrames(mSlave, mSlaveName);
    loadOwnedFrames(mRocker, mRockerName);
    // The needle is a shared set, while the annunciator and rocker frames belong to this gauge.
    mNeedle = sharedSet(mNeedleName);
    return result;
}

void CGyroSlavingGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    for (const CClickArea* area : mAreas) area->CollectArtFiles(files);
    for (const VRKStr* name : { &mSlaveName, &mRockerName, &mNeedleName }) addNamedArt(*name, files);
    for (const VRKStr* sound : { &mFirstSound, &mSecondSound })
        if (sound->getLength() > 0) addSoundFiles(sound->getText(), files);
}

void CGyroSlavingGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    if (!mSlave.isEmpty()) mSlave.setBrightness(brightness);
    if (!mRocker.isEmpty()) mRocker.setBrightness(brightness);
    if (mNeedle) mNeedle->setBrightness(GetBrightness());
}

// The cast leaves mGyro null when the receiver is missing or is not a directional gyro. The
// slaving art is then not drawn, and clicks still sound but change no heading.
void CGyroSlavingGauge::RequestData()
{
    CGauge::RequestData();
    mGyro = dynamic_cast<CDirectionalGyro*>(mRequest.GetReceiver());
}

// Gyro heading minus magnetic heading, wrapped: gyro 10 against magnetic 350 is -340, which
// becomes 20.
double CGyroSlavingGauge::DriftAngle() const
{
    const CVehicle* vehicle = ownerVehicle(mOwner);
    if (!mGyro || !vehicle) return 0.0;
    return wrappedHeading(mGyro->GetGyroHeading() - vehicle->GetMagneticHeading());
}

// The sine of the drift moves the line from the meter's middle by up to half its width. With edges
// 20 and 60 the middle is 40, and a drift of 40 degrees adds 12.86, cut to 12, for column 52
// before the gauge position is added.
int32_t CGyroSlavingGauge::MeterColumn(double drift) const
{
    const int32_t half = (mMeter.Right() - mMeter.Left()) / 2;
    return mX + mDrawOffsetX + (mMeter.Left() + mMeter.Right()) / 2 + TruncateToInt32(std::sin(drift / kDegreesPerRadian) * half);
}

void CGyroSlavingGauge::DrawNeedles()
{
    // Cleared before the early returns, so -1 means this draw did not show the item.
    mShownSlave = mShownRocker = mShownNeedle = mShownColumn = -1;
    if (!mGyro) return;
    const int32_t gx = mX + mDrawOffsetX;
    const int32_t gy = mY + mDrawOffsetY;
    if (mSlave.numBitmaps() > 0) {
        mShownSlave = mGyro->GetAutoAlign() ? 1 : 0;
        drawFrame(&mSlave, mShownSlave, gx + mSlaveX, gy + mSlaveY);
    }
    if (mRocker.numBitmaps() > 0) {
        // Frame 1 is the rocker at rest, 0 its counterclockwise side and 2 its clockwise side.
        mShownRocker = mPressed == &mCounterClockwise ? 0 : (mPressed == &mClockwise ? 2 : 1);
        drawFrame(&mRocker, mShownRocker, gx + mRockerX, gy + mRockerY);
    }
    const double drift = DriftAngle();
    if (mNeedle) {
        // The drift in radians picks one of the frames 0 to 6.
        const int32_t frame = TruncateToInt32(drift / kDegreesPerRadian);
        // A set too short for the drift draws no needle: 300 degrees is 5.24 radians, frame 5,
        // which a set of four lacks. The return below still applies, so the line is not drawn in
        // its place.
        if (frame < frameCount(mNeedle) && mNeedle->commonXSize() > 0 && mNeedle->commonYSize() > 0) {
            drawFrame(mNeedle, frame, gx + mNeedleX - mNeedle->commonXSize() / 2,
                gy + mNeedleY - mNeedle->commonYSize() / 2);
            mShownNeedle = frame;
        }
        return;
    }
    const int32_t column = MeterColumn(drift);
    int32_t top = gy + mMeter.Top();
    int32_t bottom = gy + mMeter.Bottom();
    // The rows are clipped to the frame buffer before the loop, and a column outside it draws
    // nothing.
    top = std::max(top, gFrameBuffer.yMin);
    bottom = std::min(bottom, gFrameBuffer.yMax);
    if (column < gFrameBuffer.xMin || column > gFrameBuffer.xMax || top > bottom) return;
    mShownColumn = column;
    // Masking keeps each colour value within its byte when packed: 255, 128 and 0 make 0xff8000.
    const uint32_t pixel =
        screenPixelOf(static_cast<uint32_t>(((mRed & 0xff) << 16) | ((mGreen & 0xff) << 8) | (mBlue & 0xff)));
    for (int32_t y = top; y <= bottom; ++y)
        if (insideFrame(column, y)) storeFramePixel(column, y, pixel);
}

// Where areas overlap, the first in mAreas wins, for the cursor and the help text alike.
CClickArea* CGyroSlavingGauge::FindArea(int32_t x, int32_t y) const
{
    for (CClickArea* area : mAreas)
        if (area->IsHit(x, y)) return area;
    return nullptr;
}

// Only the rocker captures the mouse and returns 1, because it alone acts while held. The other
// areas finish their work on the press and return 0.
int CGyroSlavingGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    if (mSlaveButton.IsHit(x, y)) {
        if (mGyro) mGyro->SetAutoAlign(1);
        playGaugeSound(mFirstSound, mOwner);
    }
    if (mFreeButton.IsHit(x, y)) {
        if (mGyro) mGyro->SetAutoAlign(0);
        playGaugeSound(mSecondSound, mOwner);
    }
    if (mCounterClockwise.IsHit(x, y) || mClockwise.IsHit(x, y)) {
        mPressed = mCounterClockwise.IsHit(x, y) ? &mCounterClockwise : &mClockwise;
        playGaugeSound(mPressed == &mCounterClockwise ? mFirstSound : mSecondSound, mOwner);
        // A zero counter makes the first MouseHeld with a positive frame time step the gyro at
        // once instead of waiting a full interval.
        mSlewCounter = 0;
        capture = this;
        return 1;
    }
    if (mMode.IsHit(x, y)) {
        if (mGyro) mGyro->SetAutoAlign(mGyro->GetAutoAlign() ? 0 : 1);
        playGaugeSound(mFirstSound, mOwner);
    }
    return 0;
}

// Counts the frame time down and steps the heading by 1.0 when the counter drops below zero. The
// reload discards any excess, so a long frame still gives one step per call.
int CGyroSlavingGauge::MouseHeld(int32_t, int32_t, int32_t)
{
    if (!mPressed) return 1;
    mSlewCounter -= gFrameTime;
    if (mSlewCounter >= 0) return 1;
    mSlewCounter = kSlewInterval;
    // A slaved gyro follows the compass, not the rocker.
    if (mGyro && !mGyro->GetAutoAlign()) mGyro->AdjustGyroHeading(mPressed == &mCounterClockwise ? 1.0 : -1.0);
    return 1;
}

// Plays the opposite sound of the press, so it must run before mPressed is cleared. Clearing it
// also returns the rocker to its rest frame.
int CGyroSlavingGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    if (mPressed == &mCounterClockwise) playGaugeSound(mSecondSound, mOwner);
    else if (mPressed == &mClockwise) playGaugeSound(mFirstSound, mOwner);
    mPressed = nullptr;
    mSlewCounter = 0;
    return 0;
}

int CGyroSlavingGauge::MouseOver(int32_t x, int32_t y)
{
    if (CClickArea* area = FindArea(x, y)) return area->SetMouseCursor(this);
    return CBitmapGauge::MouseOver(x, y);
}

void CGyroSlavingGauge::ShowHelp(int32_t x, int32_t y)
{
    if (CClickArea* area = FindArea(x, y)) {
        VRKStr text;
        // An area without help text falls through to the gauge's own help.
        if (area->GetHelpText(text) && text.getLength() > 0) {
            DrawHelpText(text.getText(), nullptr, nullptr, nullptr, -1);
            return;
        }
    }
    CBitmapGauge::ShowHelp(x, y);
}
