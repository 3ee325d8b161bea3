/*
 * Turns mouse events on the strip's buttons into calls on the owning window and keeps the timing
 * of a held zoom button. Setup must run first, since it stores the window and adds the buttons.
 * With a window set, an event passes through the base class, the click switch, the release step
 * and the zoom repeat in that order, then the zoom buttons are adjusted and a help flag is raised.
 * Buttons are recognised by address, and EButton values index both the buttons and their pictures.
 */
#include "avionics/map/vector_control_strip.h"

#include "avionics/map/vector_window.h"
#include "foundation/time/frame_time.h"
#include "platform/assertion.h"

// Indexed by EButton, not by place on the screen: Setup takes the order from kPlaces and reads
// kButtonFiles[place].
const char* const CVectorControlStrip::kButtonFiles[kButtonCount] = {
    "art\\vt_zin.pbg",  "art\\vt_zout.pbg",  "art\\vt_max.pbg",  "art\\vt_ap.pbg",
    "art\\vt_vor.pbg",  "art\\vt_ndb.pbg",   "art\\vt_grfx.pbg", "art\\vt_label.pbg",
    "art\\vt_comp.pbg", "art\\vt_crsr.pbg",  "art\\vt_optn.pbg",
};

namespace {

// Left to right on the screen: the compass plate comes before the labels
// and the graphics mode after them.
constexpr CVectorControlStrip::EButton kPlaces[CVectorControlStrip::kButtonCount] = {
    CVectorControlStrip::kZoomIn,       CVectorControlStrip::kZoomOut,  CVectorControlStrip::kMaximize,
    CVectorControlStrip::kAirports,     CVectorControlStrip::kVORs,     CVectorControlStrip::kNDBs,
    CVectorControlStrip::kCompassPlate, CVectorControlStrip::kLabels,   CVectorControlStrip::kGraphicsMode,
    CVectorControlStrip::kCursorInformation, CVectorControlStrip::kOptions,
};

}  // namespace

CVectorControlStrip::CVectorControlStrip() { Reset(); }

void CVectorControlStrip::Reset()
{
    ResetRepeat();
    held = 0;
    heldComponent = nullptr;
    window = nullptr;
}

void CVectorControlStrip::ResetRepeat()
{
    repeatCount = 0;
    repeatCountdown = kFirstCountdown;
    repeatElapsed = 0.0f;
}

void CVectorControlStrip::Setup(CVectorWindow* owner)
{
    Reset();
    VRK_CHECK(owner != nullptr);
    window = owner;
    buttons[kMaximize].SetStateCount(2);
    for (const EButton place : kPlaces) {
        buttons[place].LoadState(kButtonFiles[place], 0);
        if (place == kMaximize) buttons[place].LoadState(kRestoreFile, 1);
        AddButton(&buttons[place]);
    }
}

int CVectorControlStrip::IndexOf(const CComponent* component) const
{
    for (int i = 0; i < kButtonCount; ++i) {
        if (component == &buttons[i]) return i;
    }
    return -1;
}

// The count stays 0 until the first countdown is used up, so a shorter press zooms nothing. With
// dt 4096 the second step brings 8192 down to 0, finds repeatElapsed 0, raises the count to 1 and
// sets the countdown to 40960. A step that fires with 81920 elapsed gives a count of 2.
void CVectorControlStrip::StepRepeat(float dt)
{
    repeatCountdown -= dt;
    if (repeatCountdown > 0.0f) return;
    repeatCount = static_cast<int>(repeatElapsed / kCountStep);
    if (repeatCount < 1) repeatCount = 1;
    if (repeatCount > kMaxRepeatCount) repeatCount = kMaxRepeatCount;
    repeatCountdown = kCountStep - repeatElapsed;
    if (repeatCountdown < kFirstCountdown) repeatCountdown = kFirstCountdown;
    repeatElapsed += dt;
}

int CVectorControlStrip::OnMouseEvent(SComponentEvent& event)
{
    const int result = CControlStrip::OnMouseEvent(event);
    if (!VRK_CHECK(window != nullptr)) return result;
    if ((event.kind & kMouseButtonDown) && event.HasButton()) {
        held = 1;
        heldComponent = event.target;
    }
    const int index = IndexOf(event.target);
    if (event.IsSingleClick()) {
        switch (index) {
        case kMaximize: window->ToggleMaximize(); break;
        case kAirports: window->ToggleAirports(); break;
        case kVORs: window->ToggleVORs(); break;
        case kNDBs: window->ToggleNDBs(); break;
        case kGraphicsMode: window->ToggleGraphicsMode(); break;
        case kLabels: window->ToggleLabels(); break;
        case kCompassPlate: window->ToggleCompassPlate(); break;
        case kCursorInformation: window->ToggleCursorInformation(); break;
        case kOptions:
            window->ToggleOptions();
            // Reads the page state after the toggle has changed it. The options button is left out
            // so that the page can be closed again.
            for (int i = 0; i < kButtonCount; ++i) {
                if (i != kOptions) buttons[i].SetEnabled(!window->IsOptionsShown());
            }
            break;
        default: break;
        }
    }
    // Comes before the zoom loop, so the event that ends a hold does not zoom once more.
    if ((event.kind & kMouseButtonUp) && event.HasButton()) {
        ResetRepeat();
        held = 0;
        heldComponent = nullptr;
    }
    for (const EButton zoom : {kZoomIn, kZoomOut}) {
        // The pointer must still be on the button that was pressed; sliding off it pauses the
        // repeat without resetting it.
        if (!held || heldComponent != &buttons[zoom] || event.target != &buttons[zoom]) continue;
        StepRepeat(static_cast<float>(gFrameTime));
        if (window->IsOptionsShown()) continue;
        for (int i = 0; i < repeatCount; ++i) {
            if (zoom == kZoomIn) window->ZoomIn();
            else window->ZoomOut();
        }
    }
    // Runs after the zoom calls so that it sees their result. The value is a fraction: 1.0 turns
    // zoom in off, 0.0 zoom out. While the options page shows, this is skipped, or it would enable
    // the zoom buttons again.
    if (!window->IsOptionsShown()) {
        buttons[kZoomIn].SetEnabled(true);
        buttons[kZoomOut].SetEnabled(true);
        const float percent = window->GetZoomPercent();
        if (percent == 1.0f) buttons[kZoomIn].SetEnabled(false);
        if (percent == 0.0f) buttons[kZoomOut].SetEnabled(false);
    }
    // Member order is the window's help order.
    if (index >= 0) window->SetHelpFlag(index, 1);
    else if (event.target == &GetToggle()) window->SetHelpFlag(CVectorWindow::kHelpStripToggle, 1);
    return result;
}
