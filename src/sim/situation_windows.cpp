// The situation's floating windows: the list in stacking order, the active
// window, the main window and the menu bar.
#include <algorithm>
#include <utility>

#include "foundation/streams/tag.h"
#include "scenery/objects/world_globals.h"
#include "shell/controls/control_event_manager.h"
#include "shell/ui/container.h"
#include "shell/windows/popup_menu_bar.h"
#include "sim/situation.h"
#include "sim/status_overlay.h"
#include "sim/windows/main_window.h"
#include "sim/windows/window_classes.h"

namespace {

using S = ESituationService;

// The cascade of placed windows: the step, and the room a window needs.
constexpr int32_t kCascadeStep = 16;
// Room is counted from the window's top-left corner; the real size of the window is not looked at.
constexpr int32_t kCascadeWidth = 200;
constexpr int32_t kCascadeHeight = 150;
// Frames of whole-screen clearing after the main window stops covering it.
constexpr int32_t kSituationWindowsRefreshFrames = 8;

// Packs the first four characters with the first one highest, so "aiwn" becomes 0x6169776E and can
// be compared with a tag code. The text must have at least four readable bytes. The cast to
// uint8_t stops a negative char from spreading its sign over the higher bytes.
uint32_t windowTag(const CFloatingWindow* window)
{
    const char* text = window->GetWindowTag();
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i) code = (code << 8) | static_cast<uint8_t>(text[i]);
    return code;
}

bool isRadioWindow(CFloatingWindow* window)
{
    return gWindowClassHooks.isRadioWindow && gWindowClassHooks.isRadioWindow(window);
}

// The cascade position of the n-th window (n windows are open). The walk
// steps down, then right, back to the top-left corner whenever it leaves the
// screen; on a screen too small for any cascade the window goes to (0, 0),
// and a walk that comes round without settling (it can cycle on screens
// barely larger than that) ends at the first cascade place.
void cascadePosition(int32_t count, int32_t& x, int32_t& y)
{
    const int32_t w = screenWidth();
    const int32_t h = screenHeight();
    // No cascade fits on a screen up to 216 wide or 166 high.
    if (w <= kCascadeStep + kCascadeWidth || h <= kCascadeStep + kCascadeHeight) {
        x = 0;
        y = 0;
        return;
    }
    // Three open windows put the next one at (64, 64).
    x = y = kCascadeStep * (count + 1);
    // Every place the walk can reach, twice over.
    int64_t steps = 2 * (static_cast<int64_t>(w / kCascadeStep) + 2) * (h / kCascadeStep + 2) + 2 * count + 4;
    // On a 640 x 480 screen, 20 open windows start the walk at (336, 336). That is too low, so y
    // goes back to 16 and x on to 352, and (352, 16) fits.
    while (!(x + kCascadeWidth < w && y + kCascadeHeight < h)) {
        if (--steps < 0) {
            x = y = kCascadeStep;
            return;
        }
        // The row is moved down before the height test below, so one round can change both: from
        // (496, 496) on the same screen it passes (16, 512) and ends at (32, 16).
        if (x + kCascadeWidth >= w) {
            y += kCascadeStep;
            x = kCascadeStep;
        }
        if (y + kCascadeHeight >= h) {
            y = kCascadeStep;
            x += kCascadeStep;
        }
    }
}

} // namespace

// The service is held as a void pointer, so the create function of kMainWindow must return the
// address of a CMainWindow itself. Callers must expect null when the service is absent.
CMainWindow* CSituation::GetMainWindow() const { return static_cast<CMainWindow*>(GetService(S::kMainWindow)); }

void CSituation::DeactivateAllWindows()
{
    for (CFloatingWindow* window : mWindows) window->SetActive(0);
}

// mWindows runs from the bottom window to the top one, and a new window goes on top. Null and
// windows already in the list are ignored, so callers can pass on the result of a create function
// unchecked. Once added, the window is deleted by CloseWindow.
void CSituation::AddWindow(CFloatingWindow* window, bool place, bool deactivateOthers)
{
    if (!window || HasWindow(window)) return;
    if (place && window->WantsAutoPlacement()) {
        int32_t x = 0;
        int32_t y = 0;
        // The window is not in the list yet, so the size counts the others and the first one lands
        // at (16, 16).
        cascadePosition(static_cast<int32_t>(mWindows.size()), x, y);
        window->PlaceAt(x, y);
    }
    if (deactivateOthers) DeactivateAllWindows();
    mWindows.push_back(window);
    // Numbered after the insertion, so that the new window gets an index too.
    if (isRadioWindow(window)) NumberRadioWindows();
    if (deactivateOthers) {
        window->SetActive(1);
        mFrameDrawn = 0;
    }
}

// Takes the window off the stacking list, the list of closings and the list of subjects, but does
// not delete it. mDragWindow and mMenuBar are left to CloseWindow.
void CSituation::RemoveWindow(CFloatingWindow* window, bool activateNext)
{
    const auto found = std::find(mWindows.begin(), mWindows.end(), window);
    if (found == mWindows.end()) return;
    mWindows.erase(found);
    std::erase(mWindowsToClose, window);
    std::erase_if(mWindowSubjects, [&](const auto& entry) { return entry.first == window; });
    // Focus goes back to the user object, so that the event manager does not keep a pointer to a
    // window about to be deleted.
    if (gControlEventManager && gControlEventManager->GetFocusOwner() == window)
        gControlEventManager->SetFocusOwner(gUserObject);
    // After the removal the remaining radio windows close the gap in the numbering. The window
    // itself must still be alive for this test.
    if (isRadioWindow(window)) NumberRadioWindows();
    if (window->IsActive()) window->SetActive(0);
    if (activateNext && !mWindows.empty()) mWindows.back()->SetActive(1);
}

// Clears the situation's own pointers to the window before deleting it. The caller's pointer is
// dead afterwards, so a window that is still drawing has to use CloseWindowAfterDrawing.
void CSituation::CloseWindow(CFloatingWindow* window, bool activateNext)
{
    if (!window) return;
    if (mDragWindow == window) mDragWindow = nullptr;
    if (mMenuBar == window) mMenuBar = nullptr;
    RemoveWindow(window, activateNext);
    delete window;
}

void CSituation::CloseWindowsByTag(STag tag)
{
    // Closing may open or close others: the list is searched again each time.
    while (CFloatingWindow* window = FindWindowByTag(tag)) CloseWindow(window, true);
}

void CSituation::CloseWindowsOfSubject(const CWorldObject* subject)
{
    if (!subject) return;
    // Closing takes the window off both lists: search again each time.
    for (;;) {
        const auto found = std::find_if(mWindowSubjects.begin(), mWindowSubjects.end(),
                                        [&](const auto& entry) { return entry.second == subject; });
        if (found == mWindowSubjects.end()) return;
        // Copied out because the erase below invalidates found.
        CFloatingWindow* window = found->first;
        // RemoveWindow drops subject entries only for windows in the stacking list. Erasing here
        // makes the loop move on even for a window that is not in it.
        mWindowSubjects.erase(found);
        // Called here because CloseWindow does not call OnClose itself.
        window->OnClose();
        CloseWindow(window, true);
    }
}

// Searches from the bottom up, so of several windows with the tag the lowest is returned.
CFloatingWindow* CSituation::FindWindowByTag(STag tag) const
{
    for (CFloatingWindow* window : mWindows) {
        if (windowTag(window) == tag.getCode()) return window;
    }
    return nullptr;
}

int CSituation::CountWindowsByTag(STag tag) const
{
    return static_cast<int>(std::count_if(
        mWindows.begin(), mWindows.end(), [&](CFloatingWindow* w) { return windowTag(w) == tag.getCode(); }));
}

bool CSituation::HasWindow(const CFloatingWindow* window) const
{
    return std::find(mWindows.begin(), mWindows.end(), window) != mWindows.end();
}

// Indexes start at 0 with the lowest radio window. Adding or removing a radio window renumbers
// them; a change of stacking order does not.
void CSituation::NumberRadioWindows()
{
    int32_t index = 0;
    for (CFloatingWindow* window : mWindows) {
        if (!isRadioWindow(window)) continue;
        if (gWindowClassHooks.setRadioWindowIndex) gWindowClassHooks.setRadioWindowIndex(window, index);
        ++index;
    }
}

// Changes the order and not the activation, so callers that want both also call SetActiveWindow. A
// window that is not in the list is not added.
void CSituation::BringWindowToTop(CFloatingWindow* window)
{
    const auto found = std::find(mWindows.begin(), mWindows.end(), window);
    if (found == mWindows.end()) return;
    mWindows.erase(found);
    mWindows.push_back(window);
}

void CSituation::SendWindowToBottom(CFloatingWindow* window)
{
    const auto found = std::find(mWindows.begin(), mWindows.end(), window);
    if (found == mWindows.end()) return;
    mWindows.erase(found);
    // The front of the list is drawn first, so the other windows cover this one.
    mWindows.insert(mWindows.begin(), window);
}

CFloatingWindow* CSituation::GetActiveWindow() const
{
    for (CFloatingWindow* window : mWindows) {
        if (window->IsActive()) return window;
    }
    // With no active floating window the main window stands in, and the result is null when that
    // is absent too.
    return GetMainWindow();
}

void CSituation::SetActiveWindow(CFloatingWindow* window)
{
    // The window found may be the main one, which is then deactivated like any other. Passing null
    // just deactivates.
    if (CFloatingWindow* active = GetActiveWindow(); active && active != window) active->SetActive(0);
    if (window) window->SetActive(1);
}

void CSituation::RefreshMainWindow(bool applyViewport)
{
    CMainWindow* main = GetMainWindow();
    if (!main) return;
    if (main->IsPartial()) gScreenRefreshCount = kSituationWindowsRefreshFrames;
    if (applyViewport) main->ApplyViewport(false);
}

void CSituation::StartDrag(CFloatingWindow* window, int32_t x, int32_t y, int32_t mode)
{
    mDragWindow = window;
    // Remembers where inside the window it was grabbed: a pointer at 150 on a window at 100 gives
    // 50. The window must not be null.
    mDragOffsetX = x - window->GetX();
    mDragOffsetY = y - window->GetY();
    mDragMode = mode;
}

void CSituation::AddWindowAndDrag(CFloatingWindow* window)
{
    if (!window) return;
    SetCursor(GetArrowCursor());
    // Both flags are off, so the window gets no cascade place and the active window stays active.
    AddWindow(window, false, false);
    mDragWindow = window;
    mDragMode = 1;
}

void CSituation::ShowAirportInfo(CWorldObject* airport)
{
    for (CFloatingWindow* window : mWindows) {
        if (windowTag(window) == 'aiwn' && gWindowClassHooks.showsObject &&
            gWindowClassHooks.showsObject(window, airport)) {
            // Reorders mWindows while the loop walks it, which invalidates the loop's iterators.
            // The return must therefore follow without another step.
            BringWindowToTop(window);
            SetActiveWindow(window);
            return;
        }
    }
    AddWindow(createWindowOfClass('aiwn', airport), true, true);
}

// Reuses an open window that shows this navaid model; the overload below does the same for a
// CNavaid, with its own pair of hooks.
void CSituation::ShowNavaidInfo(CWorldObject* navaidModel)
{
    for (CFloatingWindow* window : mWindows) {
        if (windowTag(window) == 'niwn' && gWindowClassHooks.showsObject &&
            gWindowClassHooks.showsObject(window, navaidModel)) {
            BringWindowToTop(window);
            SetActiveWindow(window);
            return;
        }
    }
    AddWindow(createWindowOfClass('niwn', navaidModel), true, true);
}

void CSituation::ShowNavaidInfo(const CNavaid& navaid)
{
    for (CFloatingWindow* window : mWindows) {
        if (windowTag(window) == 'niwn' && gWindowClassHooks.showsNavaid && gWindowClassHooks.showsNavaid(window, navaid)) {
            BringWindowToTop(window);
            SetActiveWindow(window);
            return;
        }
    }
    // Without the create hook nothing opens.
    if (gWindowClassHooks.createNavaidWindow) AddWindow(gWindowClassHooks.createNavaidWindow(navaid), true, true);
}

void CSituation::ActivateMenuBar()
{
    if (mMenuBar) SetActiveWindow(mMenuBar);
}

void CSituation::ShowMenuBar()
{
    if (mMenuBar) return;
    mMenuBar = new CPopupMenuBar;
    // Added without cascade placement; the other windows are deactivated and the bar becomes
    // active.
    AddWindow(mMenuBar, false, true);
}

void CSituation::HideMenuBar()
{
    if (!mMenuBar) return;
    CloseWindow(mMenuBar, true);
    mMenuBar = nullptr;
}

void CSituation::DrawFloatingWindows()
{
    // A window may close itself while drawing: the walk uses a copy.
    const std::vector<CFloatingWindow*> windows = mWindows;
    for (CFloatingWindow* window : windows) {
        // The copy may hold pointers to windows deleted by an earlier one's drawing. HasWindow
        // only compares addresses, so it must come before the first call on the window.
        if (!HasWindow(window) || !window->IsWindowVisible()) continue;
        // A window's 3-D contents first: its frame and controls go over them.
        if (window->Has3DView()) window->Draw3DView();
        window->DrawWindow();
    }
    // Closing may ask for more closings: the list is taken whole each time.
    while (!mWindowsToClose.empty()) {
        // Emptying the member first keeps this walk safe: RemoveWindow erases from
        // mWindowsToClose, and requests made while closing wait there for the next round.
        const std::vector<CFloatingWindow*> closing = std::exchange(mWindowsToClose, {});
        for (CFloatingWindow* window : closing) {
            // An earlier closing in this round may already have deleted the window.
            if (HasWindow(window)) CloseWindow(window, true);
        }
    }
}

// Lets a window ask for its own closing from inside its drawing code, where deleting it would pull
// the object from under the running call. The request is carried out at the end of
// DrawFloatingWindows, and asking twice queues it once.
void CSituation::CloseWindowAfterDrawing(CFloatingWindow* window)
{
    if (!window || !HasWindow(window)) return;
    if (std::find(mWindowsToClose.begin(), mWindowsToClose.end(), window) == mWindowsToClose.end())
        mWindowsToClose.push_back(window);
}
