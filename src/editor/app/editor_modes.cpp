#include "editor/app/editor_modes.h"

#include "editor/app/edit_app.h"
#include "editor/map/weather_map.h"
#include "editor/objects/edit_object.h"
#include "editor/objects/object_to_move.h"
#include "editor/taxiways/taxiway_editor_entry.h"
#include "editor/terrain_editors/globe_editor.h"
#include "editor/terrain_editors/ground_type_editor.h"
#include "foundation/archives/flight_keg.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "globe/globe.h"
#include "models/artic/artic_model_editor.h"
#include "models/bsp/bsp_model_editor.h"
#include "models/objects/object_editor.h"
#include "models/palettes/palette_tool.h"
#include "models/parts/artic_part_editor.h"
#include "models/shape/shape_editor.h"
#include "platform/path.h"
#include "render/draw2d/bit_font.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/images/palette_manager.h"
#include "render/pipeline/span_fill.h"
#include "render/video/frame_buffer.h"
#include "render/video/windows_frame_buffer.h"
#include "scenery/database/database_editor.h"
#include "scenery/objects/scenery_manager.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/app/pump_functions.h"
#include "shell/controls/control_event_manager.h"
#include "shell/startup/global_fonts.h"
#include "shell/startup/settings.h"
#include "sim/situation.h"

#include <cstdio>

namespace {

// The world while an editor runs: a situation file of the world folder
// (the situation puts a bare name there).
constexpr const char* kKeptWorldFolder = "world";
constexpr const char* kKeptWorldFile = "edittemp.sit";
// The simulation's key bindings: flight (16), slew (32) and the third group
// (64). None of them may act while an editor has the keyboard.
constexpr int32_t kSimulationInputGroups = 112;
// The palette manager's room: texture names, and colours it collects.
constexpr int kPaletteManagerNames = 1024;
constexpr int kPaletteManagerColours = 1638400;

void runShapeEditorOnVGAPalette()
{
    // The shape editor draws in the VGA colours, and so must the fonts of
    // its screens.
    loadVGAPalette("vga.act");
    readLightTable("vga.lte");
    loadColorMap("vga.act");
    buildBlendTables();
    updateScreenPalette();
    reloadGlobalFonts();
    runShapeEditor();
}

void runArchiveFileManager()
{
    // Only the engine's own archive manager has the file system manager.
    if (auto* keg = dynamic_cast<CFlightKeg*>(gKegManager)) keg->runFileSystemManager();
}

void runPaletteManagerWithRoom()
{
    paletteManager manager(kPaletteManagerNames, kPaletteManagerColours);
    runPaletteManager();
}

// The reset before an editor deletes every object and the globe without
// paging the half tiles out, which is when the scenery's changes are
// otherwise written; the situation file keeps only the simulated objects.
// The scenery of the half tiles in memory is written now, so that placed
// objects come back with their half tiles.
void keepEditedScenery()
{
    if (!gGlobe || !gSceneryManager) return;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const SHalfTileEntry& entry = gGlobe->GetQuadrant(i, j);
            if (!entry.IsEmpty()) gSceneryManager->SaveArea(entry.x, entry.z);
        }
}

}  // namespace

void installEditorModes()
{
    gEditorModeLaunchers[1] = [](CEditApp&) { runShapeEditorOnVGAPalette(); };
    gEditorModeLaunchers[2] = [](CEditApp&) { runArchiveFileManager(); };
    gEditorModeLaunchers[3] = [](CEditApp&) { runArticulatedModelEditor(); };
    gEditorModeLaunchers[4] = [](CEditApp&) { runGlobeEditor(); };
    gEditorModeLaunchers[5] = [](CEditApp&) { runWeatherEditor(); };
    gEditorModeLaunchers[6] = [](CEditApp&) { runGroundTypeEditorMenu(); };
    gEditorModeLaunchers[7] = [](CEditApp&) { runObjectEditor(); };
    gEditorModeLaunchers[8] = [](CEditApp&) { runPaletteManagerWithRoom(); };
    gEditorModeLaunchers[9] = [](CEditApp&) { RunBSPModelEditor(); };
    gEditorModeLaunchers[10] = [](CEditApp&) { RunDatabaseEditor(); };
    gEditorModeLaunchers[11] = [](CEditApp&) { RunPartEditor(); };
    gEditorModeLaunchers[12] = [](CEditApp&) { runTaxiwayEditor(); };
}

void CEditApp::RunEditorMode(int mode)
{
    // An editor never starts from another editor.
    if (mActiveMode != 0) return;
    mActiveMode = mode;
    try {
        SuspendForEditor();
        if (const auto& launcher = gEditorModeLaunchers[static_cast<size_t>(mode)]) launcher(*this);
    } catch (...) {
        // The editor is gone; the program must not stay in its mode. When
        // the world could not even be kept, nothing was torn down and an
        // old edittemp.sit must not replace it.
        if (mWorldKept) {
            ResumeFromEditor();
        } else {
            mActiveMode = 0;
            gSituation->SetFileName(mKeptSituationName);
            OnSceneryMode();
            if (gControlEventManager && mKeptInputGroups) gControlEventManager->EnableGroups(*mKeptInputGroups);
            mKeptInputGroups.reset();
        }
        throw;
    }
    ResumeFromEditor();
}

void CEditApp::SuspendForEditor()
{
    assertEditorGlobal(theAppPtr != nullptr, "theAppPtr != NULL", __LINE__);
    assertEditorGlobal(gSituation != nullptr, "gSituation != NULL", __LINE__);
    mWorldKept = false;
    dropObjectToMove();
    keepEditedScenery();
    mKeptSituationName = gSituation->GetFileName();
    gSituation->GetTimeOfDay(mKeptTimeOfDay);
    gSituation->SaveSituationFile(kKeptWorldFile);
    mWorldKept = true;
    mKeptSimulateFlag = gSimulateFlag;
    gSituation->Reset(true);
    mEditObject = nullptr;
    gSituation->PauseObjects();
    CVRKApp::PauseSound();
    if (gControlEventManager) {
        mKeptInputGroups = gControlEventManager->GetGroupMask();
        gControlEventManager->DisableGroups(kSimulationInputGroups);
    }
}

void CEditApp::ResumeFromEditor()
{
    // However the way back ends, scenery editing is requested again and the
    // keyboard handed back: no editor is left running that nobody runs.
    struct SBackToScenery {
        CEditApp& app;
        ~SBackToScenery()
        {
            app.OnSceneryMode();
            app.CVRKApp::ResumeSound();
            if (gControlEventManager && app.mKeptInputGroups) gControlEventManager->EnableGroups(*app.mKeptInputGroups);
            app.mKeptInputGroups.reset();
        }
    } back{*this};
    mWorldKept = false;
    assertEditorGlobal(theAppPtr != nullptr, "theAppPtr != NULL", __LINE__);
    assertEditorGlobal(gSituation != nullptr, "gSituation != NULL", __LINE__);
    assertEditorGlobal(gLatLon != nullptr, "gLatLon != NULL", __LINE__);
    assertEditorGlobal(gGlobe != nullptr, "gGlobe != NULL", __LINE__);
    assertEditorGlobal(gTallThinFont != nullptr, "gTallThinFont != NULL", __LINE__);

    setViewport(0, 0, editorScreenXSize, editorScreenYSize);
    clearFrameBuffer();
    gTallThinFont->drawCenteredInWindow(gFrameBuffer.windowHeight / 2, 255, 0, "Restoring globe coordinates...");
    showFrameAndPumpMessages();

    gSituation->Reset(true);
    // The reset turns simulation on; the world comes back as it was kept
    // (in the editor, not simulated), and its loading sets the key groups
    // for that.
    gSimulateFlag = mKeptSimulateFlag;
    gSituation->LoadSituationFile(kKeptWorldFile, 1);
    // A load in the editor sets noon at the edit object's longitude, which
    // Goto or the keys may have moved since the world was last loaded: the
    // world comes back at the time it was kept with.
    gSituation->SetTimeOfDay(mKeptTimeOfDay);
    // Reloading the situation later means the user's file, not the one kept
    // for the editor.
    gSituation->SetFileName(mKeptSituationName);
    mEditObject = dynamic_cast<CEditObject*>(gCameraObject);
    if (gCameraObject) {
        const SPosition here = gCameraObject->GetPosition();
        gLatLon->SetOrigin(here);
        gGlobe->SetViewerPosition(here);
    }
    std::remove(platform::resolvePath(kegMakePath(kKeptWorldFolder, kKeptWorldFile)).c_str());
    loadWorldColours();
}

void loadWorldColours()
{
    loadVGAPalette("palbase.act");
    readFogTable("palbase.fog", gSituation->GetFogColourIndex());
    readLightTable("palbase.lte");
    loadColorMap("palbase.map");
    buildBlendTables();
    // The lighting is worked out again over the tables just read.
    CVRKTime time;
    gSituation->GetTimeOfDay(time);
    gSituation->SetTimeOfDay(time);
}
