/*
 * Reads the heading instruments from tagged streams, asks the aircraft's systems for their values
 * by message, and draws them with knobs the mouse can hold. ReadTag gathers names and places, then
 * EndRead loads art and moves hit areas to panel coordinates. RequestData finds the receivers and
 * values that drawing, knobs and help rely on later. A press on a knob arms a repeat counter;
 * while the button is held the counter is polled with the frame time, and its steps become
 * messages to other systems or a new card heading. Two free functions do the picture arithmetic
 * for the plate window and the bug frame.
 */
#include "cockpit/instruments/heading_gauges.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "avionics/radio/auto_direction_finder.h"
#include "cockpit/art/needle.h"
#include "cockpit/art/needle_manager.h"
#include "cockpit/instruments/instrument_art.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "foundation/time/frame_time.h"
#include "render/images/packed_bitmap_set.h"
#include "scenery/navigation/navaid.h"
#include "scenery/objects/model_object.h"

namespace {

// The degree sign of the help font.
constexpr char kHelpDegreeSign = static_cast<char>(175);
// π as the instruments' angle arithmetic takes it.
constexpr double kHeadingPi = 3.1415926535898;
// Where the autopilot answers the heading bug.
constexpr int32_t kBugGroup = 'AXIS';
constexpr int32_t kBugHardware = 7;
constexpr int32_t kBugDataTag = '_Bug';

} // namespace

void SKnobRepeat::Press()
{
    // The first step falls due after 8191 units of frame time, because Poll lets a timer of 1
    // through. Clearing held makes a new press start again at the smallest step.
    timer = 8192;
    held = 0;
}

// Call it once a frame while the knob is held. held grows on polls that yield a step, by that
// poll's frame time; polls that return 0 leave it as it was.
int32_t SKnobRepeat::Poll(int32_t frameTime)
{
    timer -= frameTime;
    if (timer > 1) return 0;
    // Integer division: held below 65536 gives a step of 1, 65536 gives 2, and 393216 reaches the
    // limit of 12.
    const int32_t step = std::max(1, std::min(held / 32768, 12));
    // Taken from held before this poll adds to it: 0 gives a wait of 32768, 10000 gives 22768, and
    // from 24576 on it stays at 8192. The timer is set afresh, so time overshot by a long frame is
    // dropped and one poll yields at most one step.
    timer = std::max(32768 - held, 8192);
    // Past twelve steps' worth the size and the pace stay as they are.
    held = std::min(held + frameTime, 12 * 32768);
    return step;
}

int32_t compassWindowStart(float heading, int32_t turnWidth, int32_t northX, int32_t windowWidth)
{
    const int32_t half = windowWidth / 2;
    // The column for the heading is put in the middle of the window, and a growing heading moves
    // the window left. With 720 pixels a turn, north at 100 and a window of 80, heading 90 gives
    // 820 - 180 - 40 = 600. Heading 0 gives 780, whose centre 820 is a full turn past north, so
    // the second test brings it back to 60. That test adds in 64 bits because the widths come from
    // the file and their sum could overflow.
    int32_t s = TruncateToInt32((static_cast<double>(northX) + turnWidth) - (turnWidth / 360.0) * heading - half);
    if (s < 0) s += turnWidth - windowWidth;
    else if (static_cast<int64_t>(half) + s >= static_cast<int64_t>(northX) + turnWidth) s -= turnWidth;
    return s;
}

// The bug is placed relative to the card, so it moves with the card when the heading changes.
// frameCount must be at least 1, which DrawNeedles checks first.
int32_t bugFrame(int32_t bugHeading, double cardAngle, int32_t frameCount)
{
    // The card angle loses its fraction before the subtraction. Bug 120 with the card at 30.7
    // gives 90, and with 37 frames 90 / 360 * 36 picks frame 9. Scaling by frameCount - 1 keeps
    // even a full 360 on the last frame.
    const double d = WrapDegrees360(static_cast<double>(bugHeading) - TruncateToInt32(cardAngle));
    return TruncateToInt32(d / 360.0 * (frameCount - 1));
}

// ---------------------------------------------------------------- directional gyro

bool CDirectionalGyroGauge::SKnob::IsHit(int32_t x, int32_t y) const
{
    // A knob the file did not name has an all-zero rectangle, which would otherwise be hit at
    // point 0, 0. All four edges count as inside.
    return name.getLength() > 0 && x >= left && x <= right && y >= top && y <= bottom;
}

int32_t CDirectionalGyroGauge::SKnob::FrameCount() const { return set ? set->numBitmaps() : 0; }

void CDirectionalGyroGauge::SKnob::Forward()
{
    // With no set FrameCount is 0, so the frame falls straight back to 0; Back reaches the same
    // result through its max.
    if (++frame >= FrameCount()) frame = 0;
}

void CDirectionalGyroGauge::SKnob::Back()
{
    if (--frame < 0) frame = std::max(FrameCount() - 1, 0);
}

CDirectionalGyroGauge::CDirectionalGyroGauge()
{
    // Both messages are members used again and again, so their sender is set once here.
    mBugMessage.SetSender(this);
    mGyroMessage.SetSender(this);
}

CDirectionalGyroGauge::~CDirectionalGyroGauge() = default;

// The reads in each case must follow the order of the fields in the file. Tags not known here go
// on to the needle gauge.
int CDirectionalGyroGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'apbg':
        ReadSafeName(stream, mBugName, "heading bug");
        mBugX = ReadCoordinate(stream);
        mBugY = ReadCoordinate(stream);
        stream.ReadTagValue(mBugGroup);
        return kTagHandled;
    case 'apkb':
    case 'knob': {
        // Both knobs have the same layout in the file: 'apkb' is the one that moves the bug,
        // 'knob' the one that slews the gyro.
        SKnob& knob = tag.getCode() == 'apkb' ? mBugKnob : mGyroKnob;
        ReadSafeName(stream, knob.name, "knob");
        knob.left = ReadCoordinate(stream);
        knob.top = ReadCoordinate(stream);
        knob.right = ReadCoordinate(stream);
        knob.bottom = ReadCoordinate(stream);
        return kTagHandled;
    }
    case 'bias':
        stream.ReadTagValue(mGyroGroup);
        return kTagHandled;
    default:
        return CNeedleGauge::ReadTag(tag, stream);
    }
}

// Must run once per load: the knob rectangles are shifted in place, and a second run would shift
// them again.
int CDirectionalGyroGauge::EndRead()
{
    const int result = CNeedleGauge::EndRead();
    mBug = sharedFrames(mBugName);
    for (SKnob* knob : { &mBugKnob, &mGyroKnob }) {
        knob->set = sharedFrames(knob->name);
        // A knob without a name keeps its zero rectangle. The others become panel coordinates
        // here, so IsHit can compare the mouse directly and DrawOverlay adds just the draw offset.
        // The bug's place stays relative to the gauge, and DrawNeedles adds mX and mY itself.
        if (knob->name.getLength() == 0) continue;
        knob->left += mX;
        knob->right += mX;
        knob->top += mY;
        knob->bottom += mY;
    }
    // The base must have finished reading by now, since mRequest supplies the unit and hardware.
    // RequestData later replaces the bug message's hardware with its own.
    for (EventMessage* message : { &mGyroMessage, &mBugMessage }) {
        message->SetUser(EventMessage::UNIT, mRequest.GetUser(EventMessage::UNIT));
        message->SetUser(EventMessage::HARDWARE, mRequest.GetUser(EventMessage::HARDWARE));
    }
    return result;
}

void CDirectionalGyroGauge::RequestData()
{
    CGauge::RequestData();
    // Without bug pictures the autopilot is not asked, so this call finds no receiver for StepBug
    // to send to.
    if (!mBug || mBug->numBitmaps() <= 0) return;
    mBugMessage.SetInt(0);
    mBugMessage.SetUser(EventMessage::HARDWARE, kBugHardware);
    mBugMessage.SetUser(EventMessage::DATATAG, kBugDataTag);
    // The systems address the autopilot's items by SYSTEM 'AXIS'; the GROUP
    // carries the same.
    mBugMessage.Broadcast('getd', kBugGroup, kBugGroup);
    int32_t heading = 0;
    // With no receiver or no integer answer the last known heading stays. The receiver found by
    // the broadcast is kept in the message, and StepBug sends to it directly.
    if (mBugMessage.GetReceiver() && mBugMessage.GetInt(heading)) mBugHeading = heading;
}

int CDirectionalGyroGauge::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    // A change announced for the bug's group moves the bug between requests, with any fraction cut
    // off. The message goes on to the base in either case, as the needle may listen for it too.
    if (message && id == 'chan' && group == static_cast<int32_t>(mBugGroup.getCode()) && mBug
        && mBug->numBitmaps() > 0)
        mBugHeading = TruncateToInt32(messageNumber(*message));
    return CNeedleGauge::ReceiveMessage(id, group, message);
}

void CDirectionalGyroGauge::DrawNeedles()
{
    // The base draws first, so the bug lies over the card and its frame is taken from mAngle as
    // that draw left it.
    CNeedleGauge::DrawNeedles();
    if (!mBug || mBug->numBitmaps() <= 0) return;
    mShownBug = bugFrame(mBugHeading, mAngle, mBug->numBitmaps());
    drawWholeFrame(mBug, mShownBug, mBugX + mX + mDrawOffsetX, mBugY + mY + mDrawOffsetY);
}

void CDirectionalGyroGauge::DrawOverlay()
{
    CBitmapGauge::DrawOverlay();
    for (const SKnob* knob : { &mGyroKnob, &mBugKnob })
        drawWholeFrame(knob->set, knob->frame, knob->left + mDrawOffsetX, knob->top + mDrawOffsetY);
}

int CDirectionalGyroGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& handler)
{
    // A press elsewhere returns 0 and leaves handler untouched. On a knob the repeat is armed and
    // this gauge is handed back as the handler.
    if (!mBugKnob.IsHit(x, y) && !mGyroKnob.IsHit(x, y)) return 0;
    mRepeat.Press();
    handler = this;
    return 1;
}

int CDirectionalGyroGauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    // Button bit 2 turns a knob up, and without it the knob turns down. Polling happens just while
    // the pointer is over a knob, so moving off pauses the repeat. Both knobs share the one
    // counter.
    const bool up = (buttons & 2) != 0;
    if (mBugKnob.IsHit(x, y)) {
        if (const int32_t step = mRepeat.Poll(gFrameTime)) StepBug(step, up);
    } else if (mGyroKnob.IsHit(x, y)) {
        if (const int32_t step = mRepeat.Poll(gFrameTime)) StepGyro(step, up);
    }
    return 1;
}

// Works out the new heading and asks the autopilot to take it. mBugHeading is left alone here; it
// follows through a 'chan' message or the next RequestData.
void CDirectionalGyroGauge::StepBug(int32_t step, bool up)
{
    int64_t heading = 0;
    if (up) {
        mBugKnob.Forward();
        heading = static_cast<int64_t>(mBugHeading) + step;
        // Passing the end stops at 0 and does not carry the rest: 355 + 12 gives 0, not 7. Going
        // down, 3 - 12 gives 359. The sum is 64-bit since the heading came from a message and may
        // be any integer.
        if (heading >= 360) heading = 0;
    } else {
        mBugKnob.Back();
        heading = static_cast<int64_t>(mBugHeading) - step;
        if (heading < 0) heading = 359;
    }
    // The knob picture has already turned by now, so it moves even when there is no autopilot to
    // answer.
    if (!mBugMessage.GetReceiver()) return;
    mBugMessage.SetInt(static_cast<int32_t>(heading));
    mBugMessage.Send('setd');
}

void CDirectionalGyroGauge::StepGyro(int32_t step, bool up)
{
    if (up) mGyroKnob.Forward();
    else mGyroKnob.Back();
    // The size of the step is sent as a number of single changes: a step of 3 broadcasts 'setd'
    // three times, each carrying 'incr' or 'decr'.
    for (int32_t i = 0; i < step; ++i) {
        mGyroMessage.SetInt(up ? 'incr' : 'decr');
        mGyroMessage.Broadcast('setd', static_cast<int32_t>(mGyroGroup.getCode()), 0);
    }
}

int CDirectionalGyroGauge::MouseOver(int32_t x, int32_t y)
{
    if (mBugKnob.IsHit(x, y) || mGyroKnob.IsHit(x, y)) return CNeedleGauge::MouseOver(x, y);
    return 0;
}

void CDirectionalGyroGauge::ShowHelp(int32_t x, int32_t y)
{
    int32_t bug = 0;
    // Shows the number the message holds now, which StepBug may have just written, and not
    // mBugHeading. It stays 0 if the message has no integer.
    mBugMessage.GetInt(bug);
    char bugLine[64];
    char gyroLine[64];
    std::snprintf(bugLine, sizeof bugLine, "%d%c (%s)", bug, kHelpDegreeSign, lookupMessage("Autopilot"));
    std::snprintf(gyroLine, sizeof gyroLine, "%d%c (%s)", TruncateToInt32(mValue), kHelpDegreeSign,
        lookupMessage("Gyro"));
    const char* help = mHelpText.getText();
    // Over a knob the help shows that knob's value alone, and elsewhere on the gauge both lines.
    if (mBugKnob.IsHit(x, y)) DrawHelpText(help, bugLine, nullptr, nullptr, -1);
    else if (mGyroKnob.IsHit(x, y)) DrawHelpText(help, gyroLine, nullptr, nullptr, -1);
    else DrawHelpText(help, bugLine, gyroLine, nullptr, -1);
}

void CDirectionalGyroGauge::CollectArtFiles(StringList& files)
{
    CNeedleGauge::CollectArtFiles(files);
    addNamedArt(mBugName, files);
    addNamedArt(mBugKnob.name, files);
    addNamedArt(mGyroKnob.name, files);
}

void CDirectionalGyroGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    if (mBugKnob.set) mBugKnob.set->setBrightness(brightness);
    if (mGyroKnob.set) mGyroKnob.set->setBrightness(brightness);
    // The bug follows GetBrightness(), read after the base has taken the new value, while the
    // knobs take the value passed in.
    if (mBug) mBug->setBrightness(GetBrightness());
}

// ---------------------------------------------------------------- direction finder

CBasicADFGauge::CBasicADFGauge() = default;
CBasicADFGauge::~CBasicADFGauge() = default;

void CBasicADFGauge::SetCardHeading(float heading)
{
    if (!std::isfinite(heading)) {
        mCardHeading = 0.0f;
        return;
    }
    mCardHeading = static_cast<float>(WrapDegrees360(heading));
    // Narrowing to float can round up to a full turn: -0.000001 wraps to 359.999999, and the
    // nearest float is 360.
    if (mCardHeading >= 360.0f) mCardHeading = 0.0f;
}

int CBasicADFGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'comp':
        mCard = readSharedNeedle(stream);
        return kTagHandled;
    case 'hdng': {
        float heading = 0.0f;
        stream.ReadFloat(heading);
        // Goes through the setter so that a value from a file is brought into range before drawing
        // or the knob uses it.
        SetCardHeading(heading);
        return kTagHandled;
    }
    case 'knob':
        mKnob.ReadObject(stream, true);
        return kTagHandled;
    default:
        return CNeedleGauge::ReadTag(tag, stream);
    }
}

void CBasicADFGauge::WriteTags(CStream& stream)
{
    CNeedleGauge::WriteTags(stream);
    // The tag written below is the one ReadTag takes back as 'hdng'. Streams with another tag get
    // the base's data alone.
    if (stream.GetStreamTag() != STag('levl')) return;
    stream.WriteTag('hdng', "---- compass plate heading ----");
    stream.WriteFloat(mCardHeading);
}

int CBasicADFGauge::EndRead()
{
    const int result = CNeedleGauge::EndRead();
    // The knob's area is stored relative to the gauge, and the offset lets IsHit take panel
    // coordinates.
    mKnob.SetOffset(mX, mY);
    return result;
}

void CBasicADFGauge::RequestData()
{
    // The vehicle answers with its radio of the unit id (number 1), or none.
    EventMessage request(this);
    request.SetVoid(nullptr);
    request.SetUser(EventMessage::UNIT, 1);
    request.SetUser(EventMessage::HARDWARE, static_cast<int32_t>(mUnitId.getCode()));
    request.Broadcast('getd', 'radi', 'radi');
    void* answer = nullptr;
    // Cleared before the answer is looked at, so a missing or unsuitable radio leaves null and the
    // needle rests at 0.
    mRadio = nullptr;
    if (!request.GetVoid(answer) || !answer) return;
    // The cast from void relies on the answering side having stored a CRadio pointer. The type tag
    // is then compared before the narrower cast.
    auto* radio = static_cast<CRadio*>(answer);
    if (radio->GetTypeTag() == STag('adfr')) mRadio = dynamic_cast<CAutoDirectionFinder*>(radio);
}

void CBasicADFGauge::RequestNeedleValue()
{
    double value = 0.0;
    const auto* owner = dynamic_cast<const CModelObject*>(mOwner);
    const CBasicNavaid* station = mRadio ? mRadio->GetStation() : nullptr;
    // A station implies a radio, because station is null without one; that is why mRadio is not
    // tested again here.
    if (owner && station && mRadio->IsADFLamp()) {
        const SPolarVector v = owner->GetPosition().PolarVectorTo(station->GetPosition());
        // Both angles are in radians. A station at 10 degrees seen with the nose at 350 gives
        // -340, which wraps to 20 degrees right of the nose.
        const double r = WrapRadians2Pi(v.heading - owner->GetAngles().y);
        value = static_cast<float>(r) * (180.0 / kHeadingPi);
    }
    SetNeedleValue(value);
}

void CBasicADFGauge::DrawNeedles()
{
    if (mCard) {
        // The card's brightness is set at each draw because SetBrightness does not pass it on. The
        // card is drawn before the base call so that the needle lies over it, and it turns in
        // whole degrees.
        mCard->SetBrightness(GetBrightness());
        mCard->Draw(mX + mDrawOffsetX + mCentreX, mY + mDrawOffsetY + mCentreY, std::trunc(mCardHeading));
    }
    CNeedleGauge::DrawNeedles();
}

void CBasicADFGauge::DrawOverlay()
{
    CBitmapGauge::DrawOverlay();
    mKnob.Draw(mX + mDrawOffsetX, mY + mDrawOffsetY, -1);
}

int CBasicADFGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& handler)
{
    if (!mKnob.IsHit(x, y)) return 0;
    mRepeat.Press();
    handler = this;
    return 1;
}

int CBasicADFGauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    // Returns 1 even off the knob; the repeat just waits until the pointer comes back.
    if (!mKnob.IsHit(x, y)) return 1;
    const int32_t step = mRepeat.Poll(gFrameTime);
    if (!step) return 1;
    if (buttons & 2) {
        mCardHeading += static_cast<float>(step);
        // As with the bug, a step past the end stops there: 355 + 12 gives 0, and going down 5 -
        // 12 gives 359. Fractions from a file survive ordinary steps, so 10.5 becomes 11.5.
        if (mCardHeading >= 360.0f) mCardHeading = 0.0f;
        mKnob.NextFrame();
    } else {
        mCardHeading -= static_cast<float>(step);
        if (mCardHeading < 0.0f) mCardHeading = 359.0f;
        mKnob.PrevFrame();
    }
    return 1;
}

int CBasicADFGauge::MouseOver(int32_t x, int32_t y)
{
    return mKnob.IsHit(x, y) ? mKnob.SetMouseCursor(this) : 0;
}

void CBasicADFGauge::ShowHelp(int32_t x, int32_t y)
{
    char line[64];
    std::snprintf(line, sizeof line, "%d (%s)", TruncateToInt32(mCardHeading), lookupMessage("Heading"));
    VRKStr help;
    // The knob's own help text is preferred when the pointer is on it and the text is not empty;
    // otherwise the gauge's text is used with the same heading line.
    if (mKnob.IsHit(x, y) && mKnob.GetHelpText(help) && help.getLength() > 0)
        DrawHelpText(help.getText(), line, nullptr, nullptr, -1);
    else
        DrawHelpText(mHelpText.getText(), line, nullptr, nullptr, -1);
}

void CBasicADFGauge::CollectArtFiles(StringList& files)
{
    CNeedleGauge::CollectArtFiles(files);
    mKnob.CollectArtFiles(files);
}

void CBasicADFGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    mKnob.SetBrightness(brightness);
}

// ---------------------------------------------------------------- magnetic compass

CBasicCompassGauge::~CBasicCompassGauge() = default;

// The three numbers are the geometry compassWindowStart works with, all in pixels of the plate
// picture.
int CBasicCompassGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'comp':
        ReadSafeName(stream, mPlateName, "compass plate");
        return kTagHandled;
    case 'wind':
        mWindowWidth = ReadCoordinate(stream);
        return kTagHandled;
    case 'orgx':
        mNorthX = ReadCoordinate(stream);
        return kTagHandled;
    case 'nton':
        mTurnWidth = ReadCoordinate(stream);
        return kTagHandled;
    default:
        return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CBasicCompassGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    LoadPicture(mPlate, mPlateName);
    return result;
}

float CBasicCompassGauge::AskHeading()
{
    // Without a receiver, or with an answer that is not finite, the compass reads north. This
    // keeps a NaN out of the conversion to a column.
    if (!mRequest.GetReceiver()) return 0.0f;
    mRequest.Send('getd');
    const double value = messageNumber(mRequest);
    return std::isfinite(value) ? static_cast<float>(WrapDegrees360(value)) : 0.0f;
}

void CBasicCompassGauge::DrawNeedles()
{
    // Heading and window are worked out before the plate is tested, so their getters are up to
    // date even without a picture.
    mHeading = AskHeading();
    mWindowStart = compassWindowStart(mHeading, mTurnWidth, mNorthX, mWindowWidth);
    if (mPlate.isEmpty()) return;
    // Added in 64 bits and then capped, as a large window width from the file could overflow 32
    // bits.
    const int64_t right = static_cast<int64_t>(mWindowStart) + mWindowWidth;
    mPlate.drawRegion(mX + mDrawOffsetX, mY + mDrawOffsetY, mWindowStart, 0,
        static_cast<int32_t>(std::min<int64_t>(right, INT32_MAX)), mPlate.height() - 1);
}

void CBasicCompassGauge::ShowHelp(int32_t, int32_t)
{
    char line[32];
    // Asks for the heading anew, so the help can be a little ahead of the last drawn plate.
    std::snprintf(line, sizeof line, "%d%c", TruncateToInt32(AskHeading()), kHelpDegreeSign);
    DrawHelpText(mHelpText.getText(), line, nullptr, nullptr, -1);
}

void CBasicCompassGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    addNamedArt(mPlateName, files);
}

void CBasicCompassGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    if (!mPlate.isEmpty()) mPlate.setBrightness(GetBrightness());
}
