/*
 * Connects the program's global hook tables to the current situation and its windows. The hooks
 * look up gSituation, or are handed a situation, when they are called, so they can stay installed
 * while situations come and go. Tool windows are made through the class table: a hook names a tag,
 * the table's create function builds the window, and the situation takes it over. A window whose
 * construction raises a VRK_BasicException becomes a null pointer, which the opening code skips.
 */
#include "sim/windows/situation_ui.h"

#include <cstdio>

#include "foundation/errors/vrk_exception.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/navaid.h"
#include "globe/ground_util.h"
#include "scenery/cameras/camera.h"
#include "scenery/objects/world_globals.h"
#include "shell/devices/mouse_device.h"
#include "shell/startup/settings.h"
#include "shell/ui/container.h"
#include "shell/windows/cursor_manager.h"
#include "shell/windows/window_manager_hooks.h"
#include "sim/body/simulation_hooks.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/status_overlay.h"
#include "sim/vehicle/vehicle.h"
#include "sim/windows/airport_info_window.h"
#include "sim/windows/axis_indicator_window.h"
#include "sim/windows/camera_view_window.h"
#include "sim/windows/checklist_window.h"
#include "sim/windows/main_window.h"
#include "sim/windows/map_view_window.h"
#include "sim/windows/navaid_info_window.h"
#include "sim/windows/situation_cursors.h"
#include "sim/windows/window_classes.h"

namespace {

using S = ESituationService;

// Null without a situation, so the viewport and drawing hooks test the result before use.
CMainWindow* mainWindow() { return gSituation ? gSituation->GetMainWindow() : nullptr; }

// Opens a tool window of the tag on the object through the class table.
void openToolWindow(uint32_t tag, CWorldObject* subject)
{
    // Tested before anything is made, since without a situation there would be nobody to hand the
    // window to.
    if (!gSituation) return;
    // The table gives null for an unknown tag or a window that could not be built, and then
    // nothing is added. The two flags ask for automatic placement and activation.
    if (CFloatingWindow* window = createWindowOfClass(tag, subject)) gSituation->AddWindow(window, true, true);
}

void installWindowManagerHooks()
{
    // The clock reads 0 while there is no situation.
    gWindowManagerHooks.situationTime = [] {
        return gSituation ? static_cast<uint32_t>(gSituation->GetSituationClock()) : 0u;
    };
    gWindowManagerHooks.addWindow = [](CFloatingWindow* window, bool autoPlace, bool activate) {
        if (gSituation) gSituation->AddWindow(window, autoPlace, activate);
    };
    gWindowManagerHooks.removeWindow = [](CFloatingWindow* window, bool activateNext) {
        if (gSituation) gSituation->RemoveWindow(window, activateNext);
    };
    gWindowManagerHooks.closeWindow = [](CFloatingWindow* window, bool activateNext) {
        if (gSituation) gSituation->CloseWindow(window, activateNext);
    };
    gWindowManagerHooks.setCursor = [](CMouseCursor* cursor, CFloatingWindow* window) {
        if (gSituation) gSituation->ChooseCursor(cursor, window);
    };
    gWindowManagerHooks.restoreDefaultCursor = [] {
        if (gSituation) gSituation->SetDefaultCursor();
    };
    gWindowManagerHooks.closeMenuBar = [] {
        if (gSituation) gSituation->HideMenuBar();
    };
}

void installSituationHooks()
{
    // Does its work only when a request is pending, and clears it. setMainViewport below applies
    // the viewport unconditionally and leaves a pending request standing.
    gSituationHooks.updateMainViewport = [] {
        if (CMainWindow* main = mainWindow(); main && main->HasViewportRequest()) main->ApplyViewport(true);
    };
    gSituationHooks.setMainViewport = [] {
        if (CMainWindow* main = mainWindow()) main->ApplyViewport(false);
    };
    gSituationHooks.drawMainWindow = [] {
        if (CMainWindow* main = mainWindow()) main->DrawWindow();
    };
    gSituationHooks.drawFloatingWindows = [] {
        if (gSituation) gSituation->DrawFloatingWindows();
    };
    gSituationHooks.drawOverlay = [](CSituation& situation) { situation.DrawOverlay(); };
    gSituationHooks.showProgress = [](int32_t maximum) {
        if (gSituation) gSituation->ShowProgress(maximum);
    };
    gSituationHooks.updateProgress = [](const char* text) {
        if (gSituation) gSituation->UpdateProgress(text);
    };
    gSituationHooks.hideProgress = [] {
        if (gSituation) gSituation->HideProgress();
    };
    gSituationHooks.createMouseDevice = &CSituation::CreateMouseDevice;
    gSituationHooks.centreMouse = [] {
        // Integer halves of the screen: 1024 by 768 gives 512, 384.
        if (gMouseInputDevice) gMouseInputDevice->SetPosition(screenWidth() / 2, screenHeight() / 2);
    };
    gSituationHooks.drawCursor = [] {
        if (gSituation) gSituation->DrawCursor();
    };
    gSituationHooks.showCursor = [] {
        if (gSituation) gSituation->ShowCursor();
    };
    gSituationHooks.processMouse = [](CSituation& situation) { situation.ProcessMouse(); };
    gSituationHooks.releaseMouse = [](CSituation& situation) { situation.ReleaseMouse(); };
    gSituationHooks.addCameraViewWindow = [](CWorldObject* view) { openToolWindow('cvwn', view); };
    // The map takes no subject, because it looks up the user's vehicle or the camera object each
    // time it draws.
    gSituationHooks.addMapViewWindow = [] { openToolWindow('mvwn', nullptr); };
    gSituationHooks.addVectorWindow = [](CWorldObject* vehicle) { openToolWindow('vcwn', vehicle); };
    gSituationHooks.addAxisWindow = [](CWorldObject* airplane) { openToolWindow('axis', airplane); };
    gSituationHooks.reopenToolWindows = [](CSituation& situation) {
        static constexpr uint32_t kToolTags[] = {'cvwn', 'mvwn', 'vcwn', 'axis'};
        for (uint32_t tag : kToolTags) {
            // Only tools that are open now are remade; the others stay closed.
            if (!situation.FindWindowByTag(STag(tag))) continue;
            // Closing must come before opening: the close goes by tag and would take the new
            // window down as well. It can close several windows of a tag, but only one is opened
            // again.
            situation.CloseWindowsByTag(STag(tag));
            // The new window is built on the present gUserObject, whatever the old one showed.
            openToolWindow(tag, tag == 'mvwn' ? nullptr : gUserObject);
        }
    };
}

void installServices()
{
    // A service travels as void*, so create and destroy must agree on the exact type; casting back
    // to another class would be undefined.
    SSituationService& main = gSituationServiceHooks[S::kMainWindow];
    main.create = []() -> void* { return new CMainWindow; };
    main.destroy = [](void* service) { delete static_cast<CMainWindow*>(service); };
    SSituationService& cursors = gSituationServiceHooks[S::kCursors];
    cursors.create = []() -> void* {
        auto* set = new SSituationCursors;
        // The cursors come from gCursorManager and the set merely points to them, so destroy
        // deletes the set and not the cursors.
        set->arrow = gCursorManager.GetCursor(kArrowCursorFile);
        set->cross = gCursorManager.GetCursor(kCrossCursorFile);
        set->range = gCursorManager.GetCursor(kRangeCursorFile);
        return set;
    };
    cursors.destroy = [](void* service) { delete static_cast<SSituationCursors*>(service); };
}

// The rigid bodies' collision rays, the vehicles' icing test and the main
// view's camera report go to the situation while there is one.
void installPickingHooks()
{
    gSimulationHooks.pick = [](const SPosition& from, const SPosition& to, int32_t mask, SPickHit& hit,
                                CWorldObject* ignore, int useNearList) {
        // Without a situation the default pick answers, so bodies can still be simulated.
        if (!gSituation) return defaultPick(from, to, mask, hit, ignore, useNearList);
        SGroundRay ray;
        // A miss returns before hit is written, so its fields are meaningful only when the result
        // is 1.
        if (!gSituation->Pick(from, to, mask, ray, ignore, useNearList != 0)) return 0;
        hit.fraction = ray.hitFraction;
        hit.normal = ray.hitNormal;
        // This is the altitude of the point that was hit, also when that point lies on an object.
        hit.groundHeight = ray.hitPosition.altitude;
        hit.object = static_cast<CWorldObject*>(ray.hitObject);
        // A hit without an object counts as terrain.
        hit.terrain = hit.object ? 0 : 1;
        return 1;
    };
    // Without a situation the answer is 0, meaning no solid object near.
    gVehicleHooks.isNearSolidObject = [](const SPosition& position, CWorldObject* vehicle) {
        return gSituation ? gSituation->IsNearSolidObject(position, vehicle) : 0;
    };
    // The unnamed vector is not passed on; UpdateCamera takes only the eye, the orientation and
    // the target.
    gCameraHooks.viewerMoved = [](CCamera* camera, const SPosition& eye, const SVector& orientation, const SVector&,
                                   CWorldObject* target) {
        if (gSituation) gSituation->UpdateCamera(camera, eye, orientation, target);
    };
}

// A window whose pictures cannot be loaded is not made: its error is told
// once and the key press that asked for it goes on.
template <class Make> CFloatingWindow* makeWindow(Make make)
{
    // Catches only VRK_BasicException; any other exception passes through to the caller. The
    // callers take null to mean that there is no window.
    try {
        return make();
    } catch (const VRK_BasicException& error) {
        std::fprintf(stderr, "%s\n", error.getMessage());
        return nullptr;
    }
}

// The camera and map views, the information windows, the axis indicator and
// the checklists, and the situation's questions about them.
void installPilotWindows()
{
    // The outer lambda captures nothing, because Create is a plain function pointer. The inner one
    // may capture by reference, since makeWindow calls it before returning.
    registerWindowClass(CCameraViewWindow::kWindowTag, [](CWorldObject* target) {
        return makeWindow([&]() -> CFloatingWindow* { return new CCameraViewWindow(target); });
    });
    registerWindowClass(CMapViewWindow::kWindowTag, [](CWorldObject*) {
        return makeWindow([]() -> CFloatingWindow* { return new CMapViewWindow; });
    });
    registerWindowClass(CAirportInfoWindow::kWindowTag, [](CWorldObject* subject) {
        // The cast gives null for a null subject or one that is not an airport, and then no window
        // is made.
        auto* airport = dynamic_cast<CAirport*>(subject);
        return makeWindow([&]() -> CFloatingWindow* { return airport ? new CAirportInfoWindow(0, 0, *airport) : nullptr; });
    });
    // A world object names no navaid until navaid models exist.
    registerWindowClass(CNavaidInfoWindow::kWindowTag, [](CWorldObject*) -> CFloatingWindow* { return nullptr; });
    registerWindowClass(CAxisIndicatorWindow::kWindowTag, [](CWorldObject* aircraft) {
        return makeWindow([&]() -> CFloatingWindow* { return new CAxisIndicatorWindow(aircraft); });
    });
    registerWindowClass(CChecklistWindow::kWindowTag, [](CWorldObject* vehicle) {
        // Unlike the airport page, the checklist window is built even when the object is no
        // CVehicle; it then receives null.
        return makeWindow([&]() -> CFloatingWindow* { return new CChecklistWindow(0, 0, dynamic_cast<CVehicle*>(vehicle)); });
    });
    // Airports are matched by the text of their keys, so another object with the same key counts
    // as the one shown. The std::string forces a comparison of characters, not of pointers.
    gWindowClassHooks.showsObject = [](CFloatingWindow* window, CWorldObject* object) {
        auto* shown = dynamic_cast<CAirportInfoWindow*>(window);
        auto* airport = dynamic_cast<CAirport*>(object);
        return shown && airport && std::string(shown->GetAirport().GetKey().getText()) == airport->GetKey().getText();
    };
    // Navaids have a hook of their own because the table's create functions accept only a world
    // object.
    gWindowClassHooks.createNavaidWindow = [](const CNavaid& navaid) {
        return makeWindow([&]() -> CFloatingWindow* { return new CNavaidInfoWindow(0, 0, navaid); });
    };
    gWindowClassHooks.showsNavaid = [](CFloatingWindow* window, const CNavaid& navaid) {
        auto* shown = dynamic_cast<CNavaidInfoWindow*>(window);
        // A window of another class fails the cast and answers false.
        return shown && shown->Shows(navaid);
    };
    // The frame pictures once the art folder is there; without them windows
    // have no title bar or close box.
    gSituationHooks.loadWindowArt = [] {
        // True means that the pictures were loaded by this very call. False covers both pictures
        // already present and a failed load, so it is no sign of an error by itself.
        if (CFloatingWindow::TitleBitmap()) return false;
        try {
            CFloatingWindow::LoadWindowBitmaps();
            return true;
        } catch (const VRK_BasicException& error) {
            std::fprintf(stderr, "%s\n", error.getMessage());
            return false;
        }
    };
    gSituationHooks.releaseWindowArt = &CFloatingWindow::ReleaseWindowBitmaps;
    gSituationHooks.addWindowArtFiles = [](StringList& files) {
        CFloatingWindow::AddWindowArtFiles(files);
        // The map's icon art is listed along with the frames, so one call names the files of both.
        AddMapIconArtFiles(files);
    };
}

} // namespace

// Only fills hooks and table entries and makes no window or service itself. Calling it again would
// assign the same values, as registerWindowClass replaces the entry of a known tag.
void installSituationUi()
{
    installWindowManagerHooks();
    installSituationHooks();
    installServices();
    installPickingHooks();
    installPilotWindows();
    gSettingsHooks.readSituationSettings = [] {
        if (gSituation) gSituation->LoadSettings();
    };
    gSettingsHooks.writeSituationSettings = [] {
        if (gSituation) gSituation->SaveSettings();
    };
    gStatusOverlayHooks.getTimeOfDay = [](CVRKTime& time) {
        // On false the caller's time is left untouched, so it must test the result before reading
        // it.
        if (!gSituation) return false;
        gSituation->GetTimeOfDay(time);
        return true;
    };
    gStatusOverlayHooks.getSituationMilliseconds = [] { return gSituation ? gSituation->GetSituationClock() : 0; };
}
