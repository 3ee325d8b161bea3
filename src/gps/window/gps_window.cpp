/*
 * Draws the aircraft's receiver over a picture of its face and passes mouse input on to it. Each
 * draw places the receiver at the window's current position and lets it paint itself. A mouse
 * event goes first to the receiver's display, in the display's own coordinates, and then, if its
 * target is a key, may become a button press. Drawing and mouse handling share overKey: a move
 * event over a key sets it, OnMouseMove shows the finger while it is set, and DrawWindow clears
 * it.
 */
#include "gps/window/gps_window.h"

#include <new>

#include "avionics/radio/radio.h"
#include "gps/radio/gps_check.h"
#include "gps/radio/kln89_radio.h"
#include "render/files/art_files.h"
#include "shell/windows/cursor_manager.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"

namespace {

constexpr uint32_t kFrameBitsCleared = CFloatingWindow::kShowTitle | CFloatingWindow::kShowGrip |
    CFloatingWindow::kShowBorder;
using gps_face::kKeys;
using gps_face::kKnob;
constexpr int32_t kKnobLeftCode = CKLN89GPSRadio::kButtonLeft;
constexpr int32_t kKnobRightCode = CKLN89GPSRadio::kButtonRight;
constexpr int32_t kLeftButton = 1;
constexpr int32_t kRightButton = 2;

} // namespace

CGPSWindow::CGPSWindow(CKLN89GPSRadio* radio, int32_t x, int32_t y, int32_t width, int32_t height, CVehicle* aircraft)
    : CFloatingWindow(x, y, width, height, STag(kWindowTag))
    , owner(aircraft)
    , gpsRadioPtr(radio)
{
    // A null owner is reported but construction goes on; FindReceiver answers null for it.
    if (!owner) GPS_REPORT("owner != NULL");
    SetResizable(false);
    SetFrameFlags(GetFrameFlags() & ~kFrameBitsCleared);
    fingerCursor = gCursorManager.GetCursor("mpfinger.csr");
    SetSize(kWidth, kHeight);
    for (int i = 0; i < kKeyCount; ++i) {
        AddChild(&keys[i]);
        // The layout's right and bottom edges grow by one for SetRect: a key with left 10 and
        // right 19 is passed as 10 and 20.
        keys[i].SetRect(kKeys[i].left, kKeys[i].top, kKeys[i].right + 1, kKeys[i].bottom + 1);
    }
    offBitmap.loadPBM(kOffPicture, true);
    onBitmap.loadPBM(kOnPicture, true);
    if (gpsRadioPtr) gpsRadioPtr->SetPosition(kDisplayX, kDisplayY);
    SetMinSize(kWidth, kHeight);
    SetMaxSize(kWidth, kHeight);
}

// The situation deletes its windows itself when it closes them: a window
// that goes while still listed only leaves the list.
CGPSWindow::~CGPSWindow()
{
    if (gSituation && gSituation->HasWindow(this)) gSituation->RemoveWindow(this, true);
}

void CGPSWindow::AddArtFiles(StringList& files)
{
    addArtFiles(kOffPicture, files);
    addArtFiles(kOnPicture, files);
}

CKLN89GPSRadio* CGPSWindow::FindReceiver(const CVehicle* aircraft)
{
    if (!aircraft) return nullptr;
    auto* radio = static_cast<CRadio*>(aircraft->FindRadio(1, STag('gpsr').getCode(), 0));
    // The cast turns a radio of another class into null, just as it keeps a null result null.
    return dynamic_cast<CKLN89GPSRadio*>(radio);
}

void CGPSWindow::DrawWindow()
{
    if (!owner) GPS_REPORT("owner != NULL");
    BeginScreenDraw();
    const int32_t right = mX + width() - 1;
    const int32_t bottom = mY + height() - 1;
    offBitmap.drawInRect(mX, mY, mX, mY, right, bottom);
    gpsRadioPtr = FindReceiver(owner);
    if (gpsRadioPtr && gpsRadioPtr->IsPowered() && gpsRadioPtr->getPowerOn())
        onBitmap.drawInRect(mX, mY, mX, mY, right, bottom);
    if (gpsRadioPtr) {
        gpsRadioPtr->SetPosition(mX + kDisplayX, mY + kDisplayY);
        // The scale must be set before drawReceiver, which sizes the display by it and at scale 1
        // clips to the half-size rectangle. Setting 0 also puts the shared text mode back to
        // large.
        gpsRadioPtr->setDisplayScale(0);
        gpsRadioPtr->drawReceiver(mX + kDisplayX, mY + kDisplayY);
    }
    EndScreenDraw();
    CFloatingWindow::DrawWindow();
    overKey = 0;
}

int CGPSWindow::OnMouseEvent(SComponentEvent& event)
{
    // The receiver may have gone with its aircraft's systems since the last
    // draw: it is looked up again, and without one the event is ignored.
    gpsRadioPtr = FindReceiver(owner);
    if (!gpsRadioPtr) return 0;
    // A copy is shifted, so the original event keeps its window coordinates. The display's answer
    // is ignored and the key test runs either way.
    SComponentEvent onDisplay = event;
    onDisplay.x -= kDisplayX;
    onDisplay.y -= kDisplayY;
    gpsRadioPtr->handleMouse(onDisplay);
    int keyIndex = -1;
    for (int i = 0; i < kKeyCount; ++i) {
        if (event.target == &keys[i]) keyIndex = i;
    }
    if (keyIndex < 0) return 0;
    if (event.kind == kMouseMove) {
        overKey = 1;
        return 1;
    }
    if (!(event.kind & kMouseClick) || event.count != 1) return 0;
    if (keyIndex == kKnob) {
        // With both buttons held the left one wins; a click with neither presses nothing but still
        // counts as handled.
        if (event.buttons & kLeftButton) gpsRadioPtr->pressButton(kKnobLeftCode);
        else if (event.buttons & kRightButton) gpsRadioPtr->pressButton(kKnobRightCode);
        return 1;
    }
    gpsRadioPtr->pressButton(kKeys[keyIndex].code);
    return 1;
}

int CGPSWindow::OnMouseMove(int32_t x, int32_t y)
{
    const int handled = CFloatingWindow::OnMouseMove(x, y);
    if (!overKey || !gSituation) return handled;
    gSituation->SetCursor(fingerCursor);
    return 1;
}

CFloatingWindow* createGPSWindow(CWorldObject* subject)
{
    auto* aircraft = dynamic_cast<CVehicle*>(subject);
    if (!aircraft) return nullptr;
    auto* receiver = dynamic_cast<CKLN89GPSRadio*>(static_cast<CRadio*>(aircraft->GetRadio(CRadio::kGPS, 1)));
    if (!receiver) return nullptr;
    // The 100 by 100 is replaced by the face's size in the constructor. A failed allocation gives
    // null, like an unsuitable subject.
    return new (std::nothrow) CGPSWindow(receiver, 0, 0, 100, 100, aircraft);
}
