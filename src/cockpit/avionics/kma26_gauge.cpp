/*
 * Draws the audio selector's face from the state of a CAudioPanelRadio and turns clicks into calls
 * on it. Update looks the radio up again and stores it in mRadio; while that is null nothing is
 * drawn and presses are refused. DrawNeedles works out one frame per area, keeps it in
 * mDrawnFrames and draws from there. A press only remembers its area in mPressed and takes the
 * mouse capture; the radio is changed in MouseReleased.
 */
#include "cockpit/avionics/kma26_gauge.h"

#include <algorithm>
#include <new>
#include <vector>

#include "avionics/radio/audio_panel.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/time/frame_time.h"

namespace {

// Area indices count from 0, one less than the number in the tag, so the knob 'ca15' is index 14.
constexpr int32_t kKmaSelectionCount = 10;  // 'ca01' .. 'ca10'
constexpr int32_t kKmaFirstLamp = 10;       // 'ca11' .. 'ca13'
constexpr int32_t kKmaModeKnob = 14;        // 'ca15'
constexpr uint32_t kKmaLeftButton = 1;

// The selection of button n (0 for 'ca01'): its report, and its setter
// called with -1, which flips it.
bool kmaIsSelected(const CAudioPanelRadio& radio, int32_t n)
{
    switch (n) {
    case 0: return radio.IsCom1();
    case 1: return radio.IsCom2();
    case 2: return radio.IsCom3();
    case 3: return radio.IsNav1();
    case 4: return radio.IsNav2();
    case 5: return radio.IsMkr1();
    case 6: return radio.IsDme1();
    case 7: return radio.IsAdf1();
    case 8: return radio.IsAux();
    case 9: return radio.IsMonitor();
    default: return false;
    }
}

void kmaFlipSelection(CAudioPanelRadio& radio, int32_t n)
{
    switch (n) {
    case 0: radio.SetCom1(-1); break;
    case 1: radio.SetCom2(-1); break;
    case 2: radio.SetCom3(-1); break;
    case 3: radio.SetNav1(-1); break;
    case 4: radio.SetNav2(-1); break;
    case 5: radio.SetMkr1(-1); break;
    case 6: radio.SetDme1(-1); break;
    case 7: radio.SetAdf1(-1); break;
    case 8: radio.SetAux(-1); break;
    case 9: radio.SetMonitor(-1); break;
    default: break;
    }
}

// The outer, middle and inner marker lamps.
bool kmaIsLampLit(const CAudioPanelRadio& radio, int32_t lamp)
{
    switch (lamp) {
    case 0: return radio.IsOuterLamp();
    case 1: return radio.IsMiddleLamp();
    case 2: return radio.IsInnerLamp();
    default: return false;
    }
}

// The areas a press may take: the buttons and the knob, not the lamps.
const std::vector<int32_t> kKmaPressable = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16 };
const std::vector<int32_t> kKmaAll = CFaceAreas::Range(0, CBKAudioKMA26Gauge::kAreaCount - 1);

// Gives null rather than throwing when memory runs out.
CStreamableObject* createKMA26Face() { return new (std::nothrow) CBKAudioKMA26Gauge; }

} // namespace

CBKAudioKMA26Gauge::CBKAudioKMA26Gauge() : mAreas(numberedAreaTags(kAreaCount)) { }

CBKAudioKMA26Gauge::~CBKAudioKMA26Gauge() = default;

int CBKAudioKMA26Gauge::ReadTag(STag tag, CStream& stream)
{
    // The areas are asked first, then the radio address; a tag that either takes never reaches the
    // base class.
    if (mAreas.ReadArea(tag, stream) || mAddress.ReadTag(tag, stream)) return kTagHandled;
    return CBitmapGauge::ReadTag(tag, stream);
}

int CBKAudioKMA26Gauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    // Done after the whole read, so the order of position and area tags in the stream does not
    // matter.
    mAreas.SetOffset(mX, mY);
    return result;
}

CAudioPanelRadio* CBKAudioKMA26Gauge::LookUpRadio()
{
    // Null both when nothing is found and when the radio found is of another kind.
    return dynamic_cast<CAudioPanelRadio*>(mAddress.Find(mOwner));
}

void CBKAudioKMA26Gauge::Update()
{
    CGauge::Update();
    mRadio = LookUpRadio();
}

int32_t CBKAudioKMA26Gauge::ModeFrame(int32_t mode)
{
    switch (mode) {
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    case 16: return 4;
    default: return 0;
    }
}

void CBKAudioKMA26Gauge::DrawNeedles()
{
    // Cleared before the radio is tested, so GetDrawnFrame reports -1 everywhere once the radio is
    // gone. Indices 13, 15 and 16 get no frame below and stay -1.
    std::fill(std::begin(mDrawnFrames), std::end(mDrawnFrames), -1);
    if (!mRadio) return;
    for (int32_t i = 0; i < kKmaSelectionCount; ++i) mDrawnFrames[i] = kmaIsSelected(*mRadio, i) ? 1 : 0;
    // The timers run whether or not a beacon is received. With 4096 units a frame, the outer lamp
    // (0x7000 = 28672) stands at exactly 28672 after seven frames, which is not yet past the
    // period, and changes phase on the eighth. A negative frame time counts as 0.
    for (int32_t lamp = 0; lamp < kLampCount; ++lamp) {
        // Clamped so that a long frame cannot carry the timer past its range.
        mTimers[lamp] += std::max(0, std::min(gFrameTime, kBlinkPeriods[lamp] + 1));
        if (mTimers[lamp] > kBlinkPeriods[lamp]) {
            mTimers[lamp] = 0;
            mPhases[lamp] ^= 1;
        }
    }
    // A lamp shows frame 1 only while the radio reports it lit and its own phase is 1.
    for (int32_t lamp = 0; lamp < kLampCount; ++lamp)
        mDrawnFrames[kKmaFirstLamp + lamp] = kmaIsLampLit(*mRadio, lamp) && mPhases[lamp] ? 1 : 0;
    mDrawnFrames[kKmaModeKnob] = ModeFrame(mRadio->GetSpeakerLevel());
    const int32_t x0 = mX + mDrawOffsetX;
    const int32_t y0 = mY + mDrawOffsetY;
    for (int32_t i = 0; i < kAreaCount; ++i)
        if (mDrawnFrames[i] >= 0) mAreas.At(i).Draw(x0, y0, mDrawnFrames[i]);
}

void CBKAudioKMA26Gauge::ShowHelp(int32_t x, int32_t y)
{
    if (!mAreas.ShowHelp(*this, kKmaAll, x, y)) CGauge::ShowHelp(x, y);
}

int CBKAudioKMA26Gauge::MouseOver(int32_t x, int32_t y)
{
    // With a radio, a point outside the pressable areas gives 0 and does not go on to the base
    // class.
    if (!mRadio) return CGauge::MouseOver(x, y);
    CClickArea* area = mAreas.FirstHit(kKmaPressable, x, y);
    return area ? area->SetMouseCursor(this) : 0;
}

void CBKAudioKMA26Gauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    mAreas.CollectArtFiles(kKmaAll, files);
}

void CBKAudioKMA26Gauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    // The areas take the value the base class reports after its own change, not the raw argument.
    for (size_t i = 0; i < mAreas.Count(); ++i) mAreas.At(i).SetBrightness(GetBrightness());
}

int CBKAudioKMA26Gauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    if (!mRadio) return 0;
    CClickArea* area = mAreas.FirstHit(kKmaPressable, x, y);
    if (!area) return 0;
    NotePress(area);
    mPressed = area;
    capture = this;
    return 1;
}

int CBKAudioKMA26Gauge::MouseReleased(int32_t, int32_t, int32_t buttons)
{
    // The radio is tested again because Update may have cleared it since the press. Releasing
    // 'ca03' (index 2), for example, flips COM 3.
    if (mPressed && mRadio) {
        const int32_t index = mAreas.IndexOf(mPressed);
        if (index >= 0 && index < kKmaSelectionCount) {
            kmaFlipSelection(*mRadio, index);
        } else if (index == kKmaModeKnob) {
            // The radio keeps the mode within 1 .. 16.
            if (static_cast<uint32_t>(buttons) & kKmaLeftButton) mRadio->SpeakerDown();
            else mRadio->SpeakerUp();
        }
    }
    mPressed = nullptr;
    return 0;
}

void CBKAudioKMA26Gauge::NotePress(CClickArea* area)
{
    if (mPresses.Note(area)) OnDoubleClick(area);
}

void installKMA26Gauge() { setTypeCreator('gage', 'kma2', &createKMA26Face); }
