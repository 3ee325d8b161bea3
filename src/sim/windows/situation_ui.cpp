#include "sim/windows/situation_ui.h"

#include "scenery/objects/world_globals.h"
#include "shell/devices/mouse_device.h"
#include "shell/startup/settings.h"
#include "shell/ui/container.h"
#include "shell/windows/cursor_manager.h"
#include "shell/windows/window_manager_hooks.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/status_overlay.h"
#include "sim/windows/main_window.h"
#include "sim/windows/situation_cursors.h"
#include "sim/windows/window_classes.h"

namespace {

using S = ESituationService;

CMainWindow* mainWindow() { return gSituation ? gSituation->GetMainWindow() : nullptr; }

// Opens a tool window of the tag on the object through the class table.
void openToolWindow(uint32_t tag, CWorldObject* subject)
{
    if (!gSituation) return;
    if (CFloatingWindow* window = createWindowOfClass(tag, subject)) gSituation->AddWindow(window, true, true);
}

void installWindowManagerHooks()
{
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
    gSituationHooks.addMapViewWindow = [] { openToolWindow('mvwn', nullptr); };
    gSituationHooks.addVectorWindow = [](CWorldObject* vehicle) { openToolWindow('vcwn', vehicle); };
    gSituationHooks.addAxisWindow = [](CWorldObject* airplane) { openToolWindow('axis', airplane); };
    gSituationHooks.reopenToolWindows = [](CSituation& situation) {
        static constexpr uint32_t kToolTags[] = {'cvwn', 'mvwn', 'vcwn', 'axis'};
        for (uint32_t tag : kToolTags) {
            if (!situation.FindWindowByTag(STag(tag))) continue;
            situation.CloseWindowsByTag(STag(tag));
            openToolWindow(tag, tag == 'mvwn' ? nullptr : gUserObject);
        }
    };
}

void installServices()
{
    SSituationService& main = gSituationServiceHooks[S::kMainWindow];
    main.create = []() -> void* { return new CMainWindow; };
    main.destroy = [](void* service) { delete static_cast<CMainWindow*>(service); };
    SSituationService& cursors = gSituationServiceHooks[S::kCursors];
    cursors.create = []() -> void* {
        auto* set = new SSituationCursors;
        set->arrow = gCursorManager.GetCursor(kArrowCursorFile);
        set->cross = gCursorManager.GetCursor(kCrossCursorFile);
        set->range = gCursorManager.GetCursor(kRangeCursorFile);
        return set;
    };
    cursors.destroy = [](void* service) { delete static_cast<SSituationCursors*>(service); };
}

} // namespace

void installSituationUi()
{
    installWindowManagerHooks();
    installSituationHooks();
    installServices();
    gSettingsHooks.readSituationSettings = [] {
        if (gSituation) gSituation->LoadSettings();
    };
    gSettingsHooks.writeSituationSettings = [] {
        if (gSituation) gSituation->SaveSettings();
    };
    gStatusOverlayHooks.getTimeOfDay = [](CVRKTime& time) {
        if (!gSituation) return false;
        gSituation->GetTimeOfDay(time);
        return true;
    };
    gStatusOverlayHooks.getSituationMilliseconds = [] { return gSituation ? gSituation->GetSituationClock() : 0; };
}
