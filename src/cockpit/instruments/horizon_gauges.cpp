/*
 * Draws attitude instruments as stacked pictures, choosing a prepared frame for the bank angle and
 * shifting the card for pitch. The shared attitude base reads the art, finds the pitch and bank
 * sources in RequestAttitude and offers the card, flag and inner rim as separate steps. The
 * horizon and flight-director gauges call those steps in their own order and add their own layers,
 * because later drawing covers earlier. Angles pass through bankIndex and cardOffset before they
 * reach the art, which ignores frames out of range. The last two gauges are small: one fills its
 * face with a colour, the other reads three numbers.
 */
#include "cockpit/instruments/horizon_gauges.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "cockpit/art/needle.h"
#include "cockpit/art/packed_bitmap_manager.h"
#include "cockpit/instruments/instrument_art.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/draw2d.h"
#include "render/files/art_files.h"
#include "render/images/packed_bitmap_set.h"
#include "sim/airplane/aircraft_systems.h"
#include "systems/instruments/gyros.h"

namespace {

// π as the instruments' angle arithmetic takes it.
constexpr double kHorizonPi = 3.1415926535898;

// Draws the top left part of the picture, bounded by the given size, at the art's own offset from
// x and y. An empty picture draws nothing, so optional art needs no test by the caller.
void drawFixed(const SFixedArt& art, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!art.bitmap.isEmpty()) art.bitmap.drawRegion(x + art.x, y + art.y, 0, 0, width, height);
}

// A negative limit (bad input) allows no movement.
int32_t limited(int32_t value, int32_t limit)
{
    const int32_t bound = std::max(limit, 0);
    return std::max(-bound, std::min(value, bound));
}

} // namespace

// ---------------------------------------------------------------- rolling art

std::string edgeFileName(const char* name)
{
    // The last dot counts, so "a.b.c" becomes "a.b.aai". A name without a dot gives an empty
    // string, which Load takes as having no edge file.
    const char* dot = std::strrchr(name, '.');
    if (!dot) return {};
    return std::string(name, dot + 1) + "aai";
}

int32_t SRollingArt::FrameCount() const { return set ? set->numBitmaps() : 0; }

// edgeCount is the number of lists the edge file must hold; a negative value takes the set's own
// frame count. Edges are optional: if they are missing or do not match, the set still draws
// without them.
void SRollingArt::Load(int32_t edgeCount)
{
    // Both are reset first so that a second Load with an empty name leaves nothing of the earlier
    // art behind. The set belongs to the manager, so it is dropped here and not deleted.
    set = nullptr;
    edges.clear();
    if (name.getLength() == 0 || !gPackedBitmapManager) return;
    set = gPackedBitmapManager->GetBitmapSet(name.getText());
    const int32_t count = edgeCount < 0 ? FrameCount() : edgeCount;
    const std::string edgeName = edgeFileName(name.getText());
    if (edgeName.empty() || count <= 0) return;
    try {
        if (!edgeListFileMatches(edgeName.c_str(), count)) return;
        // The lists are read into a local vector and moved over at the end, so an exception midway
        // cannot leave edges half filled.
        std::vector<SEdgeList> lists(static_cast<size_t>(count));
        loadEdgeLists(edgeName.c_str(), lists.data(), count);
        edges = std::move(lists);
    } catch (const VRK_BasicException&) {
        edges.clear();
    }
}

void SRollingArt::DrawClipped(int32_t frame, int32_t px, int32_t py, int32_t left, int32_t top, int32_t right,
    int32_t bottom) const
{
    // This test also covers missing art: without a set FrameCount is 0, so frame 0 is turned away
    // before set is used.
    if (frame < 0 || frame >= FrameCount()) return;
    const CPackedBitmap* bitmap = set->getBitmap(frame);
    if (!bitmap || bitmap->isEmpty()) return;
    bitmap->drawInRect(px, py, left, top, right, bottom);
    // The number of edge lists can differ from the number of frames, so the index is checked on
    // its own. The edges go over the bitmap just drawn, with the set's brightness-scaled palette.
    if (static_cast<size_t>(frame) < edges.size())
        drawEdgeListInPalette(*bitmap, set->scaledPalette(), px, py, edges[static_cast<size_t>(frame)]);
}

// Like DrawClipped, but limited by a size counted from the art's own corner. It suits art that
// does not slide with pitch.
void SRollingArt::DrawRegion(int32_t frame, int32_t px, int32_t py, int32_t width, int32_t height) const
{
    if (frame < 0 || frame >= FrameCount()) return;
    const CPackedBitmap* bitmap = set->getBitmap(frame);
    if (!bitmap || bitmap->isEmpty()) return;
    bitmap->drawRegion(px, py, 0, 0, width, height);
    if (static_cast<size_t>(frame) < edges.size())
        drawEdgeListInPalette(*bitmap, set->scaledPalette(), px, py, edges[static_cast<size_t>(frame)]);
}

void SRollingArt::SetBrightness(float brightness)
{
    // The frame count doubles as the null test for set.
    if (FrameCount() > 0) set->setBrightness(brightness);
}

int32_t rollingFrame(int32_t frameCount, int32_t bankIndex)
{
    // Spreads the frames evenly over a turn: 180 frames at index 90 give frame 45. An index of 0
    // to 359 stays below frameCount, and an empty set gives 0, which the draw methods refuse.
    return TruncateToInt32(frameCount / 360.0 * bankIndex);
}

int32_t bankIndex(float bank)
{
    // Negative banks come round to the top of the range, so -10 gives 350. A result of 360 is
    // turned into 0 because a set of 360 frames ends at 359.
    const int32_t index = TruncateToInt32(WrapDegrees360(bank + 360.0));
    return index == 360 ? 0 : index;
}

// Splits the pitch shift along the banked axis. At 2 pixels a degree, pitch 10 with no bank gives
// dx 0 and dy -20; at bank 90 it gives dx 20 and dy 0. The two parts are limited separately, so a
// limit of 15 turns -20 into -15.
void cardOffset(float bank, float pitch, float pixelsPerDegree, int32_t limit, int32_t& dx, int32_t& dy)
{
    const double a = bank * (kHorizonPi / 180.0);
    dx = limited(TruncateToInt32(std::sin(a) * pixelsPerDegree * pitch), limit);
    dy = limited(TruncateToInt32(std::cos(a) * pixelsPerDegree * -pitch), limit);
}

// ---------------------------------------------------------------- attitude art

CAttitudeArtGauge::CAttitudeArtGauge()
{
    mPitch.SetSender(this);
    mBank.SetSender(this);
}

CAttitudeArtGauge::~CAttitudeArtGauge() = default;

// The order in the file is name, x, y, which the layered art of the derived gauges shares.
void CAttitudeArtGauge::ReadPlaced(CStream& stream, VRKStr& name, int32_t& x, int32_t& y, const char* what)
{
    ReadSafeName(stream, name, what);
    x = ReadCoordinate(stream);
    y = ReadCoordinate(stream);
}

int CAttitudeArtGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'foot':
        ReadPlaced(stream, mCard.name, mCard.x, mCard.y, "card");
        return kTagHandled;
    case 'irim':
        ReadPlaced(stream, mInnerRim.name, mInnerRim.x, mInnerRim.y, "inner rim");
        return kTagHandled;
    case 'horz':
        ReadPlaced(stream, mHorizon.name, mHorizon.x, mHorizon.y, "horizon");
        return kTagHandled;
    case 'flag':
        // The flag has just a name in the file, unlike the placed art above.
        ReadSafeName(stream, mFlag.name, "flag");
        return kTagHandled;
    case 'pixd':
        stream.ReadFloat(mPixelsPerDegree);
        return kTagHandled;
    case 'moff':
        mMaxOffset = ReadCoordinate(stream);
        return kTagHandled;
    default:
        return CBitmapGauge::ReadTag(tag, stream);
    }
}

int CAttitudeArtGauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    // The card and inner rim take an edge file of exactly 360 lists; with another count they are
    // drawn without edges.
    mCard.Load(360);
    mInnerRim.Load(360);
    LoadPicture(mHorizon.bitmap, mHorizon.name);
    LoadPicture(mFlag.bitmap, mFlag.name);
    return result;
}

// Run it before AskAttitude: the broadcast finds the units that the two messages then ask while
// drawing.
void CAttitudeArtGauge::RequestAttitude()
{
    for (auto [message, group] : { std::pair{ &mPitch, int32_t('pich') }, std::pair{ &mBank, int32_t('roll') } }) {
        // Starts from zero, so that an old reading is not carried into the new request.
        message->SetReal(0.0);
        message->SetHardwareEngine(mUser1, mUser2);
        message->Broadcast('getd', group, 0);
    }
    // Taken from whoever answered for pitch. Another kind of receiver, or none, gives null, and
    // IsFlagShown then keeps the flag hidden.
    mAttitudeUnit = dynamic_cast<CAttitudeIndicator*>(mPitch.GetReceiver());
}

void CAttitudeArtGauge::AskAttitude(float& pitch, float& bank)
{
    pitch = static_cast<float>(AskValue(mPitch, 'pich', 0));
    bank = static_cast<float>(AskValue(mBank, 'roll', 0));
}

bool CAttitudeArtGauge::IsFlagShown() const
{
    // With a known unit, either fault is enough to show the flag: the unit is not driven, or its
    // source is not running.
    return mAttitudeUnit && (!mAttitudeUnit->IsDriven() || !mAttitudeUnit->IsSourceRunning());
}

// r is the bank index from 0 to 359, not a frame number; rollingFrame turns it into one.
void CAttitudeArtGauge::DrawCard(int32_t r, int32_t dx, int32_t dy)
{
    const int32_t x0 = mX + mDrawOffsetX;
    const int32_t y0 = mY + mDrawOffsetY;
    // The pitch shift can push the card past the gauge, so it is clipped to the face. The right
    // and bottom edges are inclusive, hence the - 1.
    mCard.DrawClipped(rollingFrame(mCard.FrameCount(), r), x0 + mCard.x + dx, y0 + mCard.y + dy, x0, y0,
        x0 + mWidth - 1, y0 + mHeight - 1);
}

void CAttitudeArtGauge::DrawFlag()
{
    if (IsFlagShown()) drawFixed(mFlag, mX + mDrawOffsetX, mY + mDrawOffsetY, mWidth, mHeight);
}

// The rim turns with the bank but takes no pitch shift, so it stays at its place on the face.
void CAttitudeArtGauge::DrawInnerRim(int32_t r)
{
    mInnerRim.DrawRegion(rollingFrame(mInnerRim.FrameCount(), r), mX + mDrawOffsetX + mInnerRim.x,
        mY + mDrawOffsetY + mInnerRim.y, mWidth, mHeight);
}

void CAttitudeArtGauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    for (const VRKStr* name : { &mCard.name, &mInnerRim.name, &mHorizon.name, &mFlag.name }) addNamedArt(*name, files);
}

void CAttitudeArtGauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    // Read after the base call, so the art gets the gauge's resulting brightness and not the value
    // passed in.
    const float own = GetBrightness();
    mCard.SetBrightness(own);
    mInnerRim.SetBrightness(own);
    for (SFixedArt* art : { &mHorizon, &mFlag })
        if (!art->bitmap.isEmpty()) art->bitmap.setBrightness(own);
}

// ---------------------------------------------------------------- horizon

CHorizonGauge::~CHorizonGauge() = default;

int CHorizonGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'orim':
        ReadPlaced(stream, mOuterRim.name, mOuterRim.x, mOuterRim.y, "outer rim");
        return kTagHandled;
    case 'fron':
        ReadPlaced(stream, mFront.name, mFront.x, mFront.y, "front");
        return kTagHandled;
    case 'hoff':
        mHorizonOffset = ReadCoordinate(stream);
        return kTagHandled;
    case 'knob':
        mKnob.ReadObject(stream, true);
        return kTagHandled;
    default:
        return CAttitudeArtGauge::ReadTag(tag, stream);
    }
}

int CHorizonGauge::EndRead()
{
    const int result = CAttitudeArtGauge::EndRead();
    LoadPicture(mOuterRim.bitmap, mOuterRim.name);
    LoadPicture(mFront.bitmap, mFront.name);
    // Lets the knob's hit test take panel coordinates, while DrawOverlay passes the gauge's
    // position for drawing.
    mKnob.SetOffset(mX, mY);
    return result;
}

void CHorizonGauge::RequestData()
{
    CGauge::RequestData();
    // Needed besides the base request, because pitch and bank have messages of their own.
    RequestAttitude();
}

void CHorizonGauge::DrawNeedles()
{
    float pitch = 0.0f, bank = 0.0f;
    AskAttitude(pitch, bank);
    const int32_t r = bankIndex(bank);
    int32_t dx = 0, dy = 0;
    cardOffset(bank, pitch, mPixelsPerDegree, mMaxOffset, dx, dy);
    const int32_t x0 = mX + mDrawOffsetX;
    const int32_t y0 = mY + mDrawOffsetY;
    // The order is the stacking order: card, horizon bar, flag, inner rim, outer rim, front.
    // Changing it would let a lower layer cover a higher one.
    DrawCard(r, dx, dy);
    // The knob's offset moves the bar straight up or down, apart from the pitch, and leaves the
    // card where it is.
    drawFixed(mHorizon, x0, y0 + mHorizonOffset, mWidth, mHeight);
    DrawFlag();
    DrawInnerRim(r);
    drawFixed(mOuterRim, x0, y0, mWidth, mHeight);
    // The front is drawn at its own full size, not cut to the gauge's width and height as
    // drawFixed would do.
    if (!mFront.bitmap.isEmpty())
        mFront.bitmap.drawRegion(x0 + mFront.x, y0 + mFront.y, 0, 0, mFront.bitmap.width() - 1,
            mFront.bitmap.height() - 1);
}

void CHorizonGauge::DrawOverlay()
{
    CBitmapGauge::DrawOverlay();
    mKnob.Draw(mX + mDrawOffsetX, mY + mDrawOffsetY, -1);
}

int CHorizonGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& handler)
{
    if (!mKnob.IsHit(x, y)) return 0;
    // Remembered so that MouseHeld acts just for a press that began on the knob; MouseReleased
    // clears it.
    mActiveArea = &mKnob;
    handler = this;
    return 1;
}

int CHorizonGauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    if (!mActiveArea || !mActiveArea->IsHit(x, y)) return 1;
    // Frame time adds up until it passes 16384, then one pixel is stepped and the count starts
    // again. The pace is constant, however long the knob is held.
    mRepeatTimer += gFrameTime;
    if (mRepeatTimer <= 16384) return 1;
    mRepeatTimer = 0;
    // Button bit 1 moves the bar down the screen and bit 2 moves it up; with both held, bit 1
    // wins. At either limit the offset stops but the knob picture keeps turning.
    if (buttons & 1) {
        mHorizonOffset = std::min(mHorizonOffset + 1, kMaxHorizonOffset);
        mKnob.PrevFrame();
    } else if (buttons & 2) {
        mHorizonOffset = std::max(mHorizonOffset - 1, -kMaxHorizonOffset);
        mKnob.NextFrame();
    }
    return 1;
}

int CHorizonGauge::MouseReleased(int32_t, int32_t, int32_t)
{
    mActiveArea = nullptr;
    // Time left over from this press must not shorten the wait before the first step of the next
    // one.
    mRepeatTimer = 0;
    return 0;
}

int CHorizonGauge::MouseOver(int32_t x, int32_t y)
{
    if (mKnob.IsHit(x, y)) return mKnob.SetMouseCursor(this);
    return CAttitudeArtGauge::MouseOver(x, y);
}

void CHorizonGauge::ShowHelp(int32_t x, int32_t y)
{
    VRKStr help;
    // The knob's text is used if it has any; otherwise the call falls through to the gauge's own
    // help.
    if (mKnob.IsHit(x, y) && mKnob.GetHelpText(help) && help.getLength() > 0) {
        DrawHelpText(help.getText(), nullptr, nullptr, nullptr, -1);
        return;
    }
    CAttitudeArtGauge::ShowHelp(x, y);
}

void CHorizonGauge::CollectArtFiles(StringList& files)
{
    CAttitudeArtGauge::CollectArtFiles(files);
    addNamedArt(mOuterRim.name, files);
    addNamedArt(mFront.name, files);
    mKnob.CollectArtFiles(files);
}

void CHorizonGauge::SetBrightness(float brightness)
{
    CAttitudeArtGauge::SetBrightness(brightness);
    if (!mOuterRim.bitmap.isEmpty()) mOuterRim.bitmap.setBrightness(GetBrightness());
    // The front and the knob take the value passed in, while the outer rim follows
    // GetBrightness().
    if (!mFront.bitmap.isEmpty()) mFront.bitmap.setBrightness(brightness);
    mKnob.SetBrightness(brightness);
}

// ---------------------------------------------------------------- flight-director horizon

CFDHorizonGauge::~CFDHorizonGauge() = default;

int CFDHorizonGauge::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() != 'bars') return CAttitudeArtGauge::ReadTag(tag, stream);
    ReadPlaced(stream, mBars.name, mBars.x, mBars.y, "bars");
    return kTagHandled;
}

int CFDHorizonGauge::EndRead()
{
    const int result = CAttitudeArtGauge::EndRead();
    // -1 asks for as many edge lists as the bars set has frames, since its count is not fixed at
    // 360.
    mBars.Load(-1);
    return result;
}

void CFDHorizonGauge::RequestData()
{
    CGauge::RequestData();
    RequestAttitude();
    // The gauge's own request leads to the autopilot panel here. A receiver without that role
    // gives null, and the bars are then not drawn.
    if (mRequest.GetReceiver()) mAutopilotPanel = dynamic_cast<CAutopilotPanelRole*>(mRequest.GetReceiver());
}

// Frame 30 is wings level, with negative rolls before it and positive ones after. Truncation is
// toward zero, so -0.7 and 0.7 both give frame 30. The limit is applied before the conversion.
int32_t CFDHorizonGauge::BarsFrame(double bank)
{
    if (bank < -kMaxBarsBank) bank = -kMaxBarsBank;
    else if (bank > kMaxBarsBank) bank = kMaxBarsBank;
    return TruncateToInt32(bank) + 30;
}

void CFDHorizonGauge::DrawNeedles()
{
    float pitch = 0.0f, bank = 0.0f;
    AskAttitude(pitch, bank);
    const int32_t r = bankIndex(bank);
    int32_t dx = 0, dy = 0;
    cardOffset(bank, pitch, mPixelsPerDegree, mMaxOffset, dx, dy);
    const int32_t x0 = mX + mDrawOffsetX;
    const int32_t y0 = mY + mDrawOffsetY;
    // Here the fixed horizon picture comes after the inner rim, so it lies over card, flag and
    // rim, and the bars are drawn last of all.
    DrawCard(r, dx, dy);
    DrawFlag();
    DrawInnerRim(r);
    if (!mHorizon.bitmap.isEmpty())
        mHorizon.bitmap.drawRegion(x0 + mHorizon.x, y0 + mHorizon.y, 0, 0, mHorizon.bitmap.width() - 1,
            mHorizon.bitmap.height() - 1);

    // The on switch belongs to another base class, so a cross-cast is needed to reach it. A null
    // panel casts to null, so the first test below covers that too.
    auto* panel = dynamic_cast<CDependent*>(mAutopilotPanel);
    if (!panel || !panel->IsOn() || !mAutopilotPanel->IsFlightDirectorEngaged() || mBars.FrameCount() <= 0) return;
    const double commandPitch = mAutopilotPanel->GetFlightDirectorPitch();
    const int32_t frame = BarsFrame(mAutopilotPanel->GetFlightDirectorRoll());
    // The command is turned into pixels with the card's scale and limited by the same offset: 5
    // degrees at 2 pixels gives 10, or 8 if the limit is 8.
    const int32_t v = limited(TruncateToInt32(mPixelsPerDegree * commandPitch), mMaxOffset);
    // A frame beyond the end of a short set is refused inside DrawRegion, so nothing is drawn for
    // it.
    mBars.DrawRegion(frame, x0 + mBars.x, y0 + mBars.y + v, mWidth, mHeight);
}

void CFDHorizonGauge::CollectArtFiles(StringList& files)
{
    CAttitudeArtGauge::CollectArtFiles(files);
    addNamedArt(mBars.name, files);
}

// ---------------------------------------------------------------- attitude and ghost

void CAttitudeGauge::DrawNeedles()
{
    const int32_t x0 = mX + mDrawOffsetX;
    const int32_t y0 = mY + mDrawOffsetY;
    // The fill leaves a border of one pixel on all sides: a gauge 100 wide is filled from column 1
    // to 98.
    fillRect(x0 + 1, y0 + 1, x0 + mWidth - 2, y0 + mHeight - 2, kSkyColour);
}

int CGhostGauge::ReadTag(STag tag, CStream& stream)
{
    // The three integers must be read in the order they have in the file; other tags go to the
    // needle gauge.
    if (tag.getCode() != 'ghst') return CNeedleGauge::ReadTag(tag, stream);
    stream.ReadInt(mTickStep);
    stream.ReadInt(mTickCount);
    stream.ReadInt(mLabelDivisor);
    return kTagHandled;
}
