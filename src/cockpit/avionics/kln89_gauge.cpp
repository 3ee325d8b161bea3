/*
 * Puts a GPS receiver's face on the panel: it passes clicks on as button codes, lights the keys
 * and has the receiver draw its own screen. Update looks the receiver up afresh, and the drawing
 * and mouse methods work with that pointer, which may be null. The areas fall into index ranges,
 * and press, help, cursor and art each have their own ordered list of them. Keys 0 to 7 send their
 * code on release, the plain keys and both knobs on the press, and the knob 'ca09' repeats while
 * held.
 */
#include "cockpit/avionics/kln89_gauge.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/time/frame_time.h"
#include "gps/radio/kln89_radio.h"
#include "scenery/objects/world_object.h"
#include "sim/situation.h"
#include "sim/windows/window_classes.h"

namespace {

// Area indices.
constexpr int32_t kKlnKnob = 8;         // 'ca09'
constexpr int32_t kKlnScreen = 20;      // 'ca21'
constexpr int32_t kKlnPowerKnob = 21;   // 'ca22'
constexpr int32_t kKlnFirstPlain = 9;   // 'ca10' .. 'ca20'
constexpr int32_t kKlnLastPlain = 19;
constexpr int32_t kKlnFirstLitCode = 2;   // 'ca01' .. 'ca08' on release
constexpr int32_t kKlnFirstPlainCode = 15;
constexpr uint32_t kKlnLeftButton = 1, kKlnRightButton = 2;

// These lists are built at start-up from top to bottom of the file, so kKlnLit and kKlnPlain have
// to stay above the joined lists that copy them.
const std::vector<int32_t> kKlnLit = CFaceAreas::Range(0, 7);
const std::vector<int32_t> kKlnPlain = CFaceAreas::Range(kKlnFirstPlain, kKlnLastPlain);

std::vector<int32_t> klnJoined(std::initializer_list<std::vector<int32_t>> parts)
{
    std::vector<int32_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The screen comes last, so that a key overlapping it is tried first.
const std::vector<int32_t> kKlnPressOrder = klnJoined({ kKlnLit, { kKlnKnob, kKlnPowerKnob }, kKlnPlain, { kKlnScreen } });
const std::vector<int32_t> kKlnHelpOrder = klnJoined({ kKlnLit, kKlnPlain, { kKlnKnob, kKlnPowerKnob } });
const std::vector<int32_t> kKlnCursorOrder = klnJoined({ kKlnLit, kKlnPlain, { kKlnPowerKnob } });
const std::vector<int32_t> kKlnArtOrder = klnJoined({ CFaceAreas::Range(0, kKlnKnob), { kKlnPowerKnob } });

CStreamableObject* createKLN89Face() { return new (std::nothrow) CBKGPSKLN89Gauge; }

} // namespace

CBKGPSKLN89Gauge::CBKGPSKLN89Gauge() : mAreas(numberedAreaTags(kAreaCount)) { }

CBKGPSKLN89Gauge::~CBKGPSKLN89Gauge() = default;

int CBKGPSKLN89Gauge::ReadTag(STag tag, CStream& stream)
{
    if (mAreas.ReadArea(tag, stream) || mAddress.ReadTag(tag, stream)) return kTagHandled;
    return CBitmapGauge::ReadTag(tag, stream);
}

int CBKGPSKLN89Gauge::EndRead()
{
    const int result = CBitmapGauge::EndRead();
    mAreas.SetOffset(mX, mY);
    return result;
}

CKLN89GPSRadio* CBKGPSKLN89Gauge::LookUpReceiver()
{
    return dynamic_cast<CKLN89GPSRadio*>(mAddress.Find(mOwner));
}

void CBKGPSKLN89Gauge::SendCode(int32_t code)
{
    if (mReceiver) mReceiver->pressButton(code);
}

void CBKGPSKLN89Gauge::Update()
{
    CGauge::Update();
    // A lookup that finds nothing, or something other than this radio, gives null, and the methods
    // that use mReceiver test for that.
    mReceiver = LookUpReceiver();
}

void CBKGPSKLN89Gauge::DrawNeedles()
{
    if (!mReceiver) return;
    // A receiver not yet started has no pages to show.
    const bool lit = mReceiver->IsPowered() && mReceiver->getPowerOn() && mReceiver->isInitialized();
    const int32_t x0 = mX + mDrawOffsetX;
    const int32_t y0 = mY + mDrawOffsetY;
    for (const int32_t index : kKlnLit) mAreas.At(index).Draw(x0, y0, lit ? 1 : 0);
    // The knob follows the receiver's own switch alone, so it can stand at on while the keys are
    // dark for want of power or start-up.
    mAreas.At(kKlnPowerKnob).Draw(x0, y0, mReceiver->getPowerOn() ? 1 : 0);
    if (!lit) return;
    mReceiver->setDisplayScale(1);
    mReceiver->drawReceiver(x0 + kScreenX, y0 + kScreenY);
}

void CBKGPSKLN89Gauge::ShowHelp(int32_t x, int32_t y)
{
    if (!mAreas.ShowHelp(*this, kKlnHelpOrder, x, y)) CGauge::ShowHelp(x, y);
}

int CBKGPSKLN89Gauge::MouseOver(int32_t x, int32_t y)
{
    if (!mReceiver) return CGauge::MouseOver(x, y);
    CClickArea* area = mAreas.FirstHit(kKlnCursorOrder, x, y);
    return area ? area->SetMouseCursor(this) : 0;
}

void CBKGPSKLN89Gauge::CollectArtFiles(StringList& files)
{
    CBitmapGauge::CollectArtFiles(files);
    mAreas.CollectArtFiles(kKlnArtOrder, files);
}

void CBKGPSKLN89Gauge::SetBrightness(float brightness)
{
    CBitmapGauge::SetBrightness(brightness);
    // The lit keys take the level the base call has settled, the two knobs the raw argument, so
    // the base call must come first.
    for (const int32_t index : kKlnLit) mAreas.At(index).SetBrightness(GetBrightness());
    mAreas.At(kKlnKnob).SetBrightness(brightness);
    mAreas.At(kKlnPowerKnob).SetBrightness(brightness);
}

int CBKGPSKLN89Gauge::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    if (!mReceiver) return 0;
    mRepeat = kRepeatStart;
    CClickArea* area = mAreas.FirstHit(kKlnPressOrder, x, y);
    if (!area) {
        // A free part of the face: two presses there open the window too.
        if (mPresses.Note(nullptr)) OnDoubleClick(&mAreas.At(kKlnScreen));
        return 0;
    }
    const int32_t index = mAreas.IndexOf(area);
    // No code goes out yet: MouseReleased sends it, and only if the pointer is still on the same
    // key.
    if (index < kKlnKnob) {
        NotePress(area);
        mPressed = area;
        capture = this;
        return 1;
    }
    if (index == kKlnKnob) {
        NotePress(area);
        mPressed = area;
        const auto bits = static_cast<uint32_t>(buttons);
        // The left button wins when both are down; with neither, the knob is captured but sends
        // nothing.
        if (bits & kKlnLeftButton) SendCode(kCodeKnobLeft);
        else if (bits & kKlnRightButton) SendCode(kCodeKnobRight);
        capture = this;
        return 1;
    }
    if (index == kKlnPowerKnob) {
        NotePress(area);
        SendCode(kCodePower);
        return 0;
    }
    if (index == kKlnScreen) {
        NotePress(area);
        return 0;
    }
    // 'ca10', index 9, sends 15 and 'ca20', index 19, sends 25.
    SendCode(kKlnFirstPlainCode + (index - kKlnFirstPlain));
    return 0;
}

int CBKGPSKLN89Gauge::MouseHeld(int32_t x, int32_t y, int32_t)
{
    CClickArea& knob = mAreas.At(kKlnKnob);
    if (!mAreas.IsHit(kKlnKnob, x, y)) return 1;
    // Held without a receiver, the timer stops at the threshold.
    if (mRepeat <= kRepeatThreshold) mRepeat += gFrameTime;
    if (!mReceiver || mRepeat <= kRepeatThreshold) return 1;
    mRepeat = 0;
    const int32_t dx = knob.GetCentreOffset(x);
    // One code within a step of the centre line, one more per further step.
    const int32_t count = std::abs(dx) / kRepeatStep + 1;
    // The sign of dx sets the direction while held, whatever button is down. A dx of two and a
    // half steps gives three right codes; 0 counts as left.
    for (int32_t i = 0; i < count; ++i) SendCode(dx <= 0 ? kCodeKnobLeft : kCodeKnobRight);
    return 1;
}

int CBKGPSKLN89Gauge::MouseReleased(int32_t x, int32_t y, int32_t)
{
    if (mReceiver && mPressed && mPressed->IsHit(x, y)) {
        const int32_t index = mAreas.IndexOf(mPressed);
        // 'ca03', index 2, sends 4. The knob is excluded because its code went out at the press.
        if (index >= 0 && index < kKlnKnob) SendCode(kKlnFirstLitCode + index);
    }
    mPressed = nullptr;
    mRepeat = kRepeatStart;
    return 0;
}

void CBKGPSKLN89Gauge::NotePress(CClickArea* area)
{
    if (mPresses.Note(area)) OnDoubleClick(area);
}

void CBKGPSKLN89Gauge::OnDoubleClick(CClickArea* area)
{
    // A double press on a free part passes the screen's area in, so it gets by this tag test.
    if (!area || area->GetTag() != 'ca21' || !gSituation) return;
    if (CFloatingWindow* window = gSituation->FindWindowByTag(STag('gpwn'))) {
        gSituation->SetActiveWindow(window);
        return;
    }
    // The window of the receiver, on the vehicle that owns the panel.
    if (CFloatingWindow* window = createWindowOfClass('gpwn', dynamic_cast<CWorldObject*>(mOwner)))
        gSituation->AddWindow(window, true, true);
}

void installKLN89Gauge() { setTypeCreator('gage', 'kl89', &createKLN89Face); }
