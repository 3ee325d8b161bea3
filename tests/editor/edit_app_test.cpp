// The scenery editor's application started headless in a sample data folder:
// its start-up, its commands with their enable and tick rules, its idle
// passes and its view toggles.
#include "editor/app/edit_app.h"
#include "editor/app/editor_forms.h"
#include "editor/app/editor_screen.h"
#include "editor/dialogs/editor_file_dialog.h"
#include "editor/dialogs/info_dialogs.h"
#include "editor/objects/edit_object.h"
#include "editor/objects/object_to_move.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_tile.h"
#include "globe/ground_util.h"
#include "models/shared/model_install.h"
#include "platform/path.h"
#include "platform/video_window.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_bridge.h"
#include "shell/app/document.h"
#include "shell/app/main_frame.h"
#include "scenery/objects/scenery_manager.h"
#include "scenery/objects/world_globals.h"
#include "shell/startup/engine_startup.h"
#include "shell/startup/settings.h"
#include "sim/engine_subsystems.h"
#include "sim/globe_service.h"
#include "sim/near_list_service.h"
#include "sim/sample_world.h"
#include "sim/scenery_manager_service.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "support/editor_app_fixture.h"
#include "support/restored_value.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace {

using test_support::EditAppTest;

// A click of the left button at the middle of a place of the main window's
// client area.
void postClick(const platform::SRect& place)
{
    // Integer halves give the middle: for the place {10, 50, 12, 52} the click lands at 11, 51. A
    // place has to be given in client coordinates of the main window, so callers shift the bounds
    // of other windows first.
    const intptr_t at = platform::packPoint((place.left + place.right) / 2, (place.top + place.bottom) / 2);
    // The pair is only queued here. Callers have to pump messages before they look at any effect,
    // and several clicks posted in a row are handled in that order.
    platform::postMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at);
    platform::postMessage(platform::WM_LBUTTONUP, 0, at);
}

// Keys as the window system sends them: a key-down for the keys that are no
// characters, a character for the rest.
void postKeys(const std::string& text)
{
    // Return and Escape are the two keys sent as key-downs. The others go through unsigned char,
    // so a byte above 127 is not sign-extended into a huge message parameter.
    for (char c : text) {
        if (c == '\r' || c == 0x1B)
            platform::postMessage(platform::WM_KEYDOWN, static_cast<uintptr_t>(c == '\r' ? 0x0D : c));
        else
            platform::postMessage(platform::WM_CHAR, static_cast<unsigned char>(c));
    }
}

TEST_F(EditAppTest, StartsOnTheGroundAtItsOwnPlaceWithoutEitherFile)
{
    // An "art" folder made by the sample is reused for "Art".
    ASSERT_TRUE(std::filesystem::exists(mRoot / "data" / "art"));
    // The stored file has to be gone before Start, otherwise its position would win over the
    // defaults checked below.
    std::filesystem::remove(mRoot / "data" / "system" / "editor.sav");
    Start();
    ASSERT_NE(gCameraObject, nullptr);
    EXPECT_EQ(gCameraObject, mApp->GetEditObject());
    mApp->OnIdle(0);
    const SPosition at = gCameraObject->GetPosition();
    // The place is compared with fixed numbers, but the altitude with the globe's own elevation at
    // that place, so the check holds whatever ground the sample has there. The idle pass before it
    // gives the application the chance to put the camera on the ground.
    EXPECT_DOUBLE_EQ(at.latitude, 135428.0);
    EXPECT_DOUBLE_EQ(at.longitude.value(), 855450.0);
    EXPECT_DOUBLE_EQ(at.altitude, gGlobe->GetElevation(at, false));
    for (const std::string& folder : editorDataFolders()) {
        bool found = false;
        for (const auto& entry : std::filesystem::directory_iterator(mRoot / "data")) {
            std::string name = entry.path().filename().string();
            // The sizes are compared first because std::equal is given no end for the second name
            // and would read past a shorter one. Upper and lower case count as equal, so "art"
            // satisfies "Art".
            found = found || (name.size() == folder.size() &&
                              std::equal(name.begin(), name.end(), folder.begin(),
                                         [](char a, char b) { return std::tolower(a) == std::tolower(b); }));
        }
        EXPECT_TRUE(found) << folder;
    }
    // Here the exact spelling matters: where the file system tells case apart, an "Art" would be a
    // second folder made beside the sample's "art".
    EXPECT_FALSE(std::filesystem::exists(mRoot / "data" / "Art"));
    EXPECT_EQ(gZoom, 0x8000);
    EXPECT_FLOAT_EQ(gSituation->GetSlewSpeed(), 5.0f);
    EXPECT_EQ(gEditorMode, 1);
    EXPECT_EQ(mApp->GetActiveMode(), 0);
    // The tile window at the top beside the view, the ground window below it.
    ASSERT_NE(tileInformationWindow(), nullptr);
    ASSERT_NE(groundInformationWindow(), nullptr);
    EXPECT_EQ(tileInformationWindow()->bounds().top, 0);
    // The ground window's top depends on the tile window's height: were that 100 pixels, the top
    // would be at 235. A change to the tile window's layout therefore moves the ground window too.
    EXPECT_EQ(groundInformationWindow()->bounds().top, 2 * tileInformationWindow()->pixelHeight() + 35);
    // The sample's tile is a plain one: no sub-tile window.
    mApp->RefreshInfoWindows();
    EXPECT_FALSE(tileInformationWindow()->GetSubtile().isShown());
    // Nothing was wrong: no box.
    EXPECT_TRUE(platform::headlessMessageBoxes().shown().empty());
}

TEST_F(EditAppTest, TheStoredStartPositionWinsAndTheEditObjectsOwnPositionNever)
{
    // A description that stores a position far away.
    writeWorldFile("editobj.svh", "<bgno>\n<geop>\n10 00'00.0000\"N\n10 00'00.0000\"E\n0.0\n<endo>\n");
    // The description must be in place before Start. Its 10 degrees north and east lie far from
    // the sample's point, so the tolerance below cannot mistake one position for the other.
    Start();
    mApp->OnIdle(0);
    const SPosition sample = sampleWorldPoint();
    // As near as the file's text form of a position keeps it.
    EXPECT_NEAR(gCameraObject->GetPosition().latitude, sample.latitude, 0.05);
    EXPECT_NEAR(gCameraObject->GetPosition().longitude.value(), sample.longitude.value(), 0.05);
    EXPECT_TRUE(platform::headlessMessageBoxes().shown().empty());
}

TEST_F(EditAppTest, AMalformedEditObjectFileIsReportedOnceAndTheDefaultsApply)
{
    // The text breaks off after the position tag, with neither coordinates nor the closing tag, so
    // reading it has to fail halfway.
    writeWorldFile("editobj.svh", "<bgno>\n<geop>\n");
    // Without the stored start position, the latitude checked at the end can only be the edit
    // object's default.
    std::filesystem::remove(mRoot / "data" / "system" / "editor.sav");
    Start();
    const auto& boxes = platform::headlessMessageBoxes().shown();
    // Exactly one box is required, and the assertion also guards the indexing of the first box in
    // the lines below.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_NE(boxes[0].text.find("world\\editobj.svh"), std::string::npos) << boxes[0].text;
    auto* edit = mApp->GetEditObject();
    ASSERT_NE(edit, nullptr);
    EXPECT_DOUBLE_EQ(edit->GetTotalWeight(), 32.174);
    EXPECT_DOUBLE_EQ(edit->GetPosition().latitude, kEditObjectLatitude);
}

TEST_F(EditAppTest, EveryCommandFollowsItsEnableAndTickRule)
{
    Start();
    // The tick of 40065 depends on this threshold: the table expects it ticked, which the view
    // toggles test shows to be its state at 2. The value is set here because it is global and an
    // earlier test may have left another.
    setTextureDetailThreshold(2);
    // One row holds a command's state in three situations: scenery editing without an object to
    // move, the same with one, and editor mode 3. Ticks are compared in the first and the last.
    struct Case {
        int id;
        bool mode0, mode0Object, mode3;  // enabled
        bool tickedMode0, tickedMode3;
    };
    // Reading a row: 40078 is disabled until an object to move is set, then enabled, and disabled
    // again in mode 3. 40047 is the one command that stays enabled in mode 3, where it is also
    // ticked. 40055 and 40056 are off throughout because no stamping texture has been chosen yet.
    const Case cases[] = {
            {40039, true, true, false, false, false}, {57665, true, true, false, false, false},
            {40065, true, true, false, true, true},   {40036, true, true, false, true, true},
            {40066, true, true, false, true, true},   {40033, true, true, false, false, false},
            {40034, true, true, false, false, false}, {40035, true, true, false, true, true},
            {40020, true, true, false, false, false}, {40068, true, true, false, false, false},
            {40069, true, true, false, false, false}, {40070, true, true, false, false, false},
            {40040, true, true, false, false, false}, {40071, true, true, false, false, false},
            {40021, true, true, false, false, false}, {40022, true, true, false, false, false},
            {40057, true, true, false, false, false}, {40063, true, true, false, false, false},
            {40058, true, true, false, false, false}, {40054, true, true, false, false, false},
            {40055, false, false, false, false, false}, {40056, false, false, false, false, false},
            {40079, true, true, false, false, false}, {40024, true, true, false, false, false},
            {40072, true, true, false, false, false}, {40078, false, true, false, false, false},
            {40074, false, true, false, false, false}, {40076, false, true, false, false, false},
            {40075, false, true, false, false, false}, {40077, false, true, false, false, false},
            {40053, true, true, false, false, false}, {40030, true, true, false, false, false},
            {40031, true, true, false, false, false}, {40067, true, true, false, false, false},
            {40045, true, true, false, false, false}, {40060, true, true, false, false, false},
            {40062, true, true, false, false, false}, {40044, true, true, false, false, false},
            {40047, true, true, true, false, true},   {40059, true, true, false, false, false},
            {40046, true, true, false, false, false}, {40052, true, true, false, false, false},
            {40050, true, true, false, false, false}, {40080, true, true, false, false, false},
            {40081, false, false, false, false, false}, {40082, false, false, false, false, false},
            {40043, true, true, false, true, false},
            {40048, true, true, false, false, false}, {40049, true, true, false, false, false},
            {40051, true, true, false, false, false}, {40038, true, true, false, false, false},
    };
    // A command added to the editor without a row here fails at this line instead of going
    // unchecked.
    ASSERT_EQ(std::size(cases), editorCommands().size());
    auto state = [&](int id) { return *mApp->GetCommandState(static_cast<uint32_t>(id)); };
    CWorldObject object;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(state(c.id).enabled, c.mode0);
        EXPECT_EQ(state(c.id).checked, c.tickedMode0);
        // The object is lent for a single query and taken back at once, so that the mode 3 checks
        // below depend on the mode alone.
        gMoveObject = &object;
        EXPECT_EQ(state(c.id).enabled, c.mode0Object);
        gMoveObject = nullptr;
        mApp->SetActiveMode(3);
        EXPECT_EQ(state(c.id).enabled, c.mode3);
        EXPECT_EQ(state(c.id).checked, c.tickedMode3);
        // Back to scenery editing, since the next row starts with its mode 0 checks.
        mApp->SetActiveMode(0);
    }
    // A chosen stamping texture enables the stamp commands.
    gStampingTexture = "stamp.raw";
    EXPECT_TRUE(state(40055).enabled);
    EXPECT_TRUE(state(40056).enabled);
}

TEST_F(EditAppTest, IdlePassesRefreshTheToolWindowsOnlyWhenTheCameraMoved)
{
    Start();
    // This pass takes up whatever the start-up left to refresh. The counting windows are put in
    // only afterwards, so their counts start from a camera that has already been seen.
    mApp->OnIdle(0);
    RecordRefreshes();
    mApp->OnIdle(0);
    // Counts cannot be negative, so a sum of zero means that none of the three windows was
    // refreshed.
    EXPECT_EQ(mGroundFake.refreshes + mTileFake.refreshes + mSceneryFake.refreshes, 0);
    SPosition moved = gCameraObject->GetPosition();
    moved.latitude += 0.1;
    gCameraObject->SetPosition(moved);
    mApp->OnIdle(0);
    EXPECT_EQ(mGroundFake.refreshes, 1);
    EXPECT_EQ(mTileFake.refreshes, 1);
    EXPECT_EQ(mSceneryFake.refreshes, 1);
    // The pass after it may still see the ground it was put on; then the
    // windows are left alone.
    mApp->OnIdle(0);
    // The count may be 1 or 2 here, depending on whether the extra pass refreshed once more, so it
    // is read and not fixed. The two passes that follow must leave it as it is, and the scenery
    // window must have kept step with the ground window.
    const int settled = mGroundFake.refreshes;
    mApp->OnIdle(0);
    mApp->OnIdle(0);
    EXPECT_EQ(mGroundFake.refreshes, settled);
    EXPECT_EQ(mSceneryFake.refreshes, settled);
}

TEST_F(EditAppTest, TheObjectToMoveBlinksAndFollowsTheCamera)
{
    Start();
    mApp->OnIdle(0);
    auto* object = new CModelObject;
    object->SetPosition(gCameraObject->GetPosition());
    gSituation->AddWorldObject(object);
    gMoveObject = object;
    gMoveObjectOffset = SVector(0.0, 0.0, 500.0);
    bool visible[4];
    // Visibility is sampled once after each of four passes. A blink shows as a pattern such as on,
    // off, on, off.
    for (bool& shown : visible) {
        mApp->OnIdle(0);
        shown = object->TestGestalt(kGestaltVisible) != 0;
    }
    // Only the alternation is checked, not which state comes first, so the test does not depend on
    // the phase in which the blink starts.
    EXPECT_NE(visible[0], visible[1]);
    EXPECT_EQ(visible[0], visible[2]);
    EXPECT_NE(visible[2], visible[3]);
    EXPECT_NEAR(object->GetPosition().VectorFrom(gCameraObject->GetPosition()).z, 500.0, 1.0);
    // The blink can leave the object hidden at the moment it is dropped, so dropping has to make
    // it visible as well as clear the pointer.
    dropObjectToMove();
    EXPECT_TRUE(object->TestGestalt(kGestaltVisible));
    EXPECT_EQ(gMoveObject, nullptr);
}

TEST_F(EditAppTest, AnEditorModeStartsOnTheNextPassAndExitEndsTheLoop)
{
    Start();
    int launched = 0;
    // This stands in for the launcher of mode 3. It sets the active mode itself, which is what the
    // check after the idle pass sees. It holds the local counter by reference and is therefore
    // valid only while this test runs.
    gEditorModeLaunchers[3] = [&](CEditApp& app) {
        ++launched;
        app.SetActiveMode(3);
    };
    // The command merely records a request. The launcher runs in the next idle pass, which is why
    // the count is still 0 right after it.
    EXPECT_TRUE(mApp->OnCommand(40047));
    EXPECT_EQ(launched, 0);
    EXPECT_EQ(mApp->GetRequestedMode(), 3);
    mApp->OnIdle(0);
    EXPECT_EQ(launched, 1);
    EXPECT_EQ(mApp->GetActiveMode(), 3);
    // While it runs the scenery commands do nothing, Exit included.
    mApp->OnCommand(57665);
    EXPECT_EQ(gQuit, 0);
    // Back to scenery editing on the pass after the request.
    mApp->RequestMode(0);
    EXPECT_EQ(mApp->GetActiveMode(), 3);
    mApp->OnIdle(0);
    EXPECT_EQ(mApp->GetActiveMode(), 0);
    // The same Exit that had no effect in mode 3 now sets the quit flag, so the difference comes
    // from the active mode alone.
    mApp->OnCommand(57665);
    EXPECT_EQ(gQuit, 1);
}

TEST_F(EditAppTest, ViewTogglesChangeWhatTheGlobeDraws)
{
    Start();
    mApp->OnCommand(40033);
    EXPECT_EQ(textureDetailThreshold, 0);
    EXPECT_EQ(gGlobeDrawState.textureDetailSetting, 0);
    // The command moves between two levels: from 0 it goes to 2, where it is ticked, and from 2 to
    // 1. The final 1 is the value the settings file is searched for below.
    mApp->OnCommand(40065);
    EXPECT_EQ(textureDetailThreshold, 2);
    EXPECT_TRUE(mApp->GetCommandState(40065)->checked);
    mApp->OnCommand(40065);
    EXPECT_EQ(textureDetailThreshold, 1);
    // The editor's own switch, not the globe's option, which an earlier
    // editor in this process may have left otherwise.
    const int32_t outline = mApp->GetTileOutlines();
    mApp->OnCommand(40036);
    // The option is 0 or 1, so 1 - outline is the other state, and the second toggle has to bring
    // back the first.
    EXPECT_EQ(gGlobeDrawState.tileOutlineOption, 1 - outline);
    mApp->OnCommand(40036);
    EXPECT_EQ(gGlobeDrawState.tileOutlineOption, outline);
    // The hook's answer says whether a cross hair is to be drawn; the position is an output that
    // this test does not look at.
    SPosition cross;
    EXPECT_TRUE(gGlobeFrameHooks.crossHair(cross));
    mApp->OnCommand(40066);
    EXPECT_FALSE(gGlobeFrameHooks.crossHair(cross));
    // The threshold chosen is in the settings file after shut-down.
    mApp->ExitInstance();
    mApp.reset();
    EXPECT_NE(mTemp.read("data/system/zav.ini").find("textureDetailThreshold=1"), std::string::npos);
    // And in force at the next start.
    setTextureDetailThreshold(2);
    // The threshold was just set to 2 in memory, so the 1 found after this start can only have
    // come from the settings file.
    Start();
    EXPECT_EQ(textureDetailThreshold, 1);
    EXPECT_EQ(gGlobeDrawState.textureDetailSetting, 1);
}

TEST_F(EditAppTest, TheGlobesHooksAnswerForTheEditor)
{
    Start();
    EXPECT_TRUE(gGlobeHooks.editObjectExists());
    EXPECT_FALSE(gGlobeHooks.editorTilesChanged());
    gGlobeChanged = 1;
    EXPECT_TRUE(gGlobeHooks.editorTilesChanged());
    gGlobeChanged = 0;
    SPosition cursor;
    // The position is filled in by the hook, so the test stops here if the hook reports none,
    // before the value is compared.
    ASSERT_TRUE(gGlobeHooks.cursorPosition(cursor));
    EXPECT_EQ(cursor.latitude, gCameraObject->GetPosition().latitude);
    // The recording windows have to be in place before the hook is called, or the fill would reach
    // the real scenery window and not be counted.
    RecordRefreshes();
    gGlobeHooks.refreshSceneryDialog();
    EXPECT_EQ(mSceneryFake.fills, 1);
}

TEST_F(EditAppTest, TheTileWindowsCornerSpinsMoveTheCornerAndItsNeighboursFollow)
{
    Start();
    mApp->OnIdle(0);
    CTileInfoDialog* window = tileInformationWindow();
    ASSERT_NE(window, nullptr);
    CGroundTile* tile = gGlobe->GetGroundTile(gCameraObject->GetPosition());
    ASSERT_NE(tile, nullptr);
    SGroundTileInfo before;
    tile->GetTileInfo(before);
    // The expected text is made from the tile's own altitude in the window's format, at least five
    // characters with two decimals: 7.5 reads " 7.50" and 1234.5 reads "1234.50".
    EXPECT_EQ(window->text(kTileCornerControls[2].elevation), [&] {
        char text[32];
        std::snprintf(text, sizeof text, "%5.2f", before.corners[2].altitude);
        return std::string(text);
    }());
    // The upper arrow of a spin of the default range raises the corner by the delta.
    gGlobeChanged = 0;
    window->spin(kTileCornerControls[2].spin, 1);
    // The tile is asked for again instead of using the earlier pointer, so the comparison reads
    // what the globe holds after the edit.
    CGroundTile* changed = gGlobe->GetGroundTile(gCameraObject->GetPosition());
    SGroundTileInfo after;
    changed->GetTileInfo(after);
    EXPECT_DOUBLE_EQ(after.corners[2].altitude, before.corners[2].altitude + 100.0);
    EXPECT_DOUBLE_EQ(after.corners[0].altitude, before.corners[0].altitude);
    EXPECT_EQ(gGlobeChanged, 1);
    // The western neighbour's north-east corner is the same point.
    CGroundTile* west = gGlobe->GetGroundTileByIndex(after.x - 1, after.z);
    ASSERT_NE(west, nullptr);
    SGroundTileInfo westInfo;
    west->GetTileInfo(westInfo);
    // Adjoining tiles each store their own copy of a shared corner. If corner 2 here goes from 500
    // to 600, corner 3 of the tile one step west must read 600 too, or the ground would tear open
    // between them.
    EXPECT_DOUBLE_EQ(westInfo.corners[3].altitude, after.corners[2].altitude);
    // "D" takes the corner's elevation in whole feet as the delta.
    window->click(kTileCornerControls[1].button);
    // The cast drops the fraction and does not round: a corner at 1234.7 gives a delta of 1234.
    EXPECT_EQ(window->GetDelta(), static_cast<int>(after.corners[1].altitude));
    EXPECT_EQ(window->text(CTileInfoDialog::IDC_CURRENT), std::to_string(window->GetDelta()));
    // A delta past 1000 is not taken.
    window->type(CTileInfoDialog::IDC_DELTA, "1001");
    EXPECT_FALSE(window->TakeDelta());
    // Exactly -1000 is accepted, so the limit itself still belongs to the range, and negative
    // deltas are allowed.
    window->type(CTileInfoDialog::IDC_DELTA, "-1000");
    EXPECT_TRUE(window->TakeDelta());
}

// The half tile's files of a place (its terrain files "g<x><z>.*" in its
// globe tile's folder) and its scenery file, those that exist.
std::vector<std::filesystem::path> halfTileFiles(const SPosition& place)
{
    const int hx = CGlobe::GetHalfTileX(place);
    const int hz = CGlobe::GetHalfTileZ(place);
    char folder[32];
    // Two half tiles make one globe tile along each axis. For hx = 11 and hz = 15 the halves are 5
    // and 7, giving the folder D005007, and the odd remainders give the prefix "g11.". The mask
    // keeps each number within 0 to 255, so three digits are enough.
    std::snprintf(folder, sizeof folder, "DATA\\D%03d%03d", (hx / 2) & 255, (hz / 2) & 255);
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "g%d%d.", hx & 1, hz & 1);
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error code passed in, a folder that does not exist gives an empty listing instead
    // of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(platform::resolvePath(folder), error)) {
        const std::string name = entry.path().filename().string();
        // The prefix is four characters long with its dot. A longer name is required so that
        // something follows the dot, and case is ignored because the files may be spelled either
        // way on disk.
        if (entry.is_regular_file() && name.size() > 4 && strncasecmp(name.c_str(), prefix, 4) == 0)
            files.push_back(entry.path());
    }
    const std::filesystem::path scenery = platform::resolvePath(CSceneryManager::AreaFileName(hx, hz).getText());
    if (std::filesystem::exists(scenery)) files.push_back(scenery);
    return files;
}

TEST_F(EditAppTest, AfterATileEditIsSavedIdlePagingWritesNothingUntilTheNextEdit)
{
    // The flag is global, and this puts its value back when the test ends, even if an assertion
    // leaves the test early.
    test_support::RestoredValue<int> changed(gGlobeChanged);
    Start();
    mApp->OnIdle(0);
    CTileInfoDialog* window = tileInformationWindow();
    ASSERT_NE(window, nullptr);
    const SPosition place = gCameraObject->GetPosition();
    window->spin(kTileCornerControls[2].spin, 1);
    EXPECT_EQ(gGlobeChanged, 1);
    mApp->OnCommand(40039);
    EXPECT_EQ(gGlobeChanged, 0);
    const std::vector<std::filesystem::path> files = halfTileFiles(place);
    // An empty list would let every "nothing was written" check below pass without proof, so a
    // minimum number of files is demanded first.
    ASSERT_GE(files.size(), 5u);
    // Marked old, so that any write shows.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& file : files) std::filesystem::last_write_time(file, old);
    // Lists the files whose time no longer equals the old mark. Returning names and not a count
    // lets a failure show which file was written.
    const auto written = [&] {
        std::vector<std::string> names;
        for (const auto& file : files)
            if (std::filesystem::last_write_time(file) != old) names.push_back(file.filename().string());
        return names;
    };
    // Idle passes, each paging the globe as a change of visibility does.
    for (int pass = 0; pass < 30; ++pass) {
        // The distance differs in each pass, from 20000 up to 22900, so that every call is a real
        // change of visibility.
        gGlobe->SetVisibility(20000.0 + 100.0 * pass);
        mApp->OnIdle(0);
    }
    EXPECT_EQ(written(), std::vector<std::string>{});
    // The next edit is written when the globe next pages, once.
    window->spin(kTileCornerControls[2].spin, 1);
    // This value was not used in the loop, so it counts as a change again. The files are expected
    // to be written within this call, as no idle pass runs before the check.
    gGlobe->SetVisibility(30000.0);
    EXPECT_FALSE(written().empty());
    EXPECT_EQ(gGlobeChanged, 0);
    for (const auto& file : files) std::filesystem::last_write_time(file, old);
    gGlobe->SetVisibility(31000.0);
    mApp->OnIdle(0);
    EXPECT_EQ(written(), std::vector<std::string>{});
}

TEST_F(EditAppTest, WithoutATileUnderTheCameraTheTileWindowIsEmptyAndItsSpinsDoNothing)
{
    Start();
    mApp->OnIdle(0);
    CTileInfoDialog* window = tileInformationWindow();
    // Far from the sample's tiles nothing is in memory.
    gCameraObject->SetPosition(SPosition(-300000.0, 100000.0, 0.0));
    ASSERT_EQ(gGlobe->GetGroundTile(gCameraObject->GetPosition()), nullptr);
    // The window is refreshed directly because no idle pass follows the move of the camera, so it
    // would otherwise still show the old tile.
    window->Refresh();
    EXPECT_EQ(window->text(kTileCornerControls[0].latitude), "");
    EXPECT_EQ(window->text(CTileInfoDialog::IDC_KIND), "");
    gGlobeChanged = 0;
    window->spin(kTileCornerControls[0].spin, 1);
    EXPECT_EQ(gGlobeChanged, 0);
}

TEST_F(EditAppTest, TheMenuBarAndItsKeysReachTheCommandsThroughTheMainWindow)
{
    Start();
    ASSERT_TRUE(mApp->GetMainWindow() && mApp->GetMainWindow()->exists());
    toolkit::CMenuBar& bar = mApp->GetScreen().menuBar();
    const std::vector<std::string> titles = bar.titles();
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&View", "&Globe", "&Tile", "&Models", "&Goto", "&Editors", "F&ly"}));
    std::vector<int> ran;
    // The handlers of these three commands are replaced by ones that note their number, so the
    // test sees which command arrived without running it. The other commands chosen below keep
    // their real effect.
    for (int id : {40074, 40055, 40030})
        gEditorCommandHandlers[id] = [&ran, id](CEditApp&) { ran.push_back(id); };
    auto menuOf = [&](const char* title) {
        return static_cast<int>(std::find(titles.begin(), titles.end(), title) - titles.begin());
    };
    // A title opens its menu, an item runs its command, both by the mouse
    // through the window's messages.
    auto choose = [&](const char* title, int id) {
        postClick(bar.titleRect(menuOf(title)));
        // Both clicks are queued before either is handled, so the item's place is asked for while
        // its menu is still closed. The bar has to know that place without the menu being open.
        postClick(bar.itemRect(id));
        mApp->PumpMessage();
        EXPECT_EQ(bar.openMenu(), -1);
    };
    choose("&View", 40036);
    EXPECT_EQ(mApp->GetTileOutlines(), 0);
    EXPECT_EQ(gGlobeDrawState.tileOutlineOption, 0);
    choose("&View", 40066);
    EXPECT_EQ(gGroundCrosshair, 0);
    choose("&Goto", 40030);
    EXPECT_EQ(ran, std::vector<int>{40030});
    // A disabled item does nothing: no object to drop, no stamping texture.
    choose("&Models", 40074);
    choose("&Tile", 40055);
    // The list was not cleared after the Goto command, so finding it unchanged proves that neither
    // disabled item ran.
    EXPECT_EQ(ran, std::vector<int>{40030});

    // The accelerators want Ctrl held, and their command enabled.
    struct Case {
        uintptr_t key;
        bool control;
        bool object;
        std::string texture;
        std::vector<int> runs;
    };
    // Ctrl+D needs an object to move, and Ctrl with the space key needs a stamping texture. The
    // rows leave out either Ctrl or the other condition in turn, and then nothing may run.
    const Case cases[] = {
            {'D', true, true, "", {40074}},        {'D', false, true, "", {}},
            {'D', true, false, "", {}},            {0x20, true, false, "stamp.raw", {40055}},
            {0x20, true, false, "", {}},           {0x20, false, false, "stamp.raw", {}},
    };
    CWorldObject object;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " ctrl " << c.control << " object " << c.object);
        ran.clear();
        gMoveObject = c.object ? &object : nullptr;
        gStampingTexture = c.texture;
        // The key message carries only the key, so Ctrl is set through SDL's modifier state. That
        // state outlives the loop and is cleared after it, as is the pointer to the local object.
        SDL_SetModState(c.control ? KMOD_LCTRL : KMOD_NONE);
        platform::postMessage(platform::WM_KEYDOWN, c.key);
        mApp->PumpMessage();
        EXPECT_EQ(ran, c.runs);
    }
    gMoveObject = nullptr;
    SDL_SetModState(KMOD_NONE);

    // An editor of the Editors menu starts on the next pass; "E&xit" ends the program.
    choose("&Editors", 40047);
    EXPECT_EQ(mApp->GetRequestedMode(), 3);
    // The request for mode 3 is withdrawn before any idle pass could start that editor, so that
    // Exit is chosen in plain scenery editing.
    mApp->RequestMode(0);
    choose("&File", 57665);
    EXPECT_EQ(gQuit, 1);
}

TEST_F(EditAppTest, AClickInAToolWindowTakesTheKeyboardFromTheViewUntilTheViewIsClicked)
{
    Start();
    EXPECT_TRUE(mApp->WantsKeyboard());
    const toolkit::CStandardForm* ground = mApp->GetScreen().toolWindows().back();
    const platform::SRect inside = ground->bounds();
    // The tool windows lie to the right of the view, and their bounds count from there. With a
    // view 640 wide the shift is 642 across, and the view's top is added downwards.
    const int left = frameWidth() + 2;
    const int top = mApp->GetScreen().viewTop();
    postClick({left + inside.left, top + inside.top + 20, left + inside.left + 8, top + inside.top + 24});
    mApp->PumpMessage();
    EXPECT_FALSE(mApp->IsMainWindowActive());
    EXPECT_FALSE(mApp->WantsKeyboard());
    // The point clicked is 11 pixels from the left edge and 11 below the view's top, well inside
    // the view.
    postClick({10, top + 10, 12, top + 12});
    mApp->PumpMessage();
    EXPECT_TRUE(mApp->WantsKeyboard());
    // The view is the editor's screen size.
    EXPECT_EQ(frameWidth(), 640);
    EXPECT_EQ(frameHeight(), 480);
}

TEST_F(EditAppTest, TheFileDialogsRunOverTheWindowWithTheCallersFilters)
{
    Start();
    std::ofstream(mRoot / "data" / "Models" / "box.bin") << "b";
    std::ofstream(mRoot / "data" / "Models" / "notes.txt") << "n";
    std::vector<std::vector<std::string>> listed;
    // Stuck: the keys posted did not end the dialog.
    toolkit::gModalFormIdle = [&](toolkit::CStandardForm& form) { form.end(toolkit::IDCANCEL); };
    using Mode = toolkit::COpenFileDlg::EMode;
    const std::vector<toolkit::SFileFilter> models = {{"Model files (*.bin)", "*.bin"}, {"All files (*.*)", "*.*"}};
    struct Case {
        Mode mode;
        std::string keys;
        std::optional<std::string> chosen;
        std::vector<std::string> boxes;
    };
    // The dialog's answers are compared as text, so the expected folder is resolved in full first;
    // a temporary folder reached through a symbolic link would otherwise be spelled differently.
    const std::string folder = std::filesystem::canonical(mRoot / "data" / "Models").string();
    // Return on a missing file shows the box and leaves the dialog open, so the third row needs an
    // Escape to end it and yields no choice. The same kind of name is accepted without a box when
    // saving.
    const Case cases[] = {
            {Mode::kOpen, "box.bin\r", folder + "/box.bin", {}},
            {Mode::kOpen, "\x1B", std::nullopt, {}},
            {Mode::kOpen, "gone.bin\r\x1B", std::nullopt, {"gone.bin\nFile not found.\nPlease verify the correct file name was given."}},
            {Mode::kSave, "new.bin\r", folder + "/new.bin", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        platform::headlessMessageBoxes().clear();
        // The dialog call does not return until the dialog ends, so the keys have to be waiting in
        // the queue before it is opened.
        postKeys(c.keys);
        EXPECT_EQ(editorFileDialog(c.mode, models, "models\\"), c.chosen);
        std::vector<std::string> texts;
        for (const auto& box : platform::headlessMessageBoxes().shown()) {
            EXPECT_EQ(box.caption, "Error");
            texts.push_back(box.text);
        }
        EXPECT_EQ(texts, c.boxes);
    }
    // The program's file dialog is the editor's.
    postKeys("notes.txt\r");
    // A typed name is taken even though the filter offered first for this folder does not list it.
    EXPECT_EQ(gFileDialogHook(false, "models"), folder + "/notes.txt");

    // A model to place is opened from the models folder: model files are
    // offered first, all files next; anywhere else, and to save, all files.
    struct Offer {
        bool save;
        const char* folder;
        std::vector<std::string> filters;
        bool notesListed;  // the text file is listed at first
    };
    const std::vector<std::string> modelFirst = {"Model files (*.bin)", "All files (*.*)"};
    const Offer offers[] = {{false, "models\\", modelFirst, false},
                            {false, "Models/", modelFirst, false},
                            {true, "models\\", {"All files (*.*)"}, true}};
    for (const Offer& offer : offers) {
        SCOPED_TRACE(offer.folder);
        std::vector<std::string> filters;
        std::vector<std::string> listed;
        // This replaces the guard against a stuck dialog. It runs while the dialog is open, reads
        // what is offered and then cancels, which is why the call below returns no file.
        toolkit::gModalFormIdle = [&](toolkit::CStandardForm& form) {
            const std::string first = form.text(toolkit::COpenFileDlg::IDC_FILTER);
            // The rows are read before the filter button is touched, so they belong to the filter
            // offered first.
            for (const auto& row : form.rows(toolkit::COpenFileDlg::IDC_FILES)) listed.push_back(row[0]);
            // The filter button steps through the pairs back to the first.
            do {
                // With two filters the steps are: note the first, click, note the second, click,
                // and stop on seeing the first again. A single filter comes back to itself after
                // one click. The limit of five ends the loop if the first never returns.
                filters.push_back(form.text(toolkit::COpenFileDlg::IDC_FILTER));
                form.click(toolkit::COpenFileDlg::IDC_FILTER);
            } while (form.text(toolkit::COpenFileDlg::IDC_FILTER) != first && filters.size() < 5);
            form.end(toolkit::IDCANCEL);
        };
        EXPECT_EQ(gFileDialogHook(offer.save, offer.folder), std::nullopt);
        EXPECT_EQ(filters, offer.filters);
        const auto has = [&](const char* name) { return std::find(listed.begin(), listed.end(), name) != listed.end(); };
        EXPECT_TRUE(has("box.bin"));
        EXPECT_EQ(has("notes.txt"), offer.notesListed);
    }
}

TEST_F(EditAppTest, TheViewTakesTheEditorsScreenSizeAsFarAsTheDisplayShowsIt)
{
    const platform::SRect desktop = platform::desktopRect();
    struct Case {
        std::string width, height;
        int32_t frameWidth, frameHeight;
    };
    // A usable size is taken as it is, and zero or negative numbers fall back to 640 by 480.
    // Oversized ones are cut to the desktop, with the height also held to 1200: a desktop 1080
    // high gives 1080, one 1440 high gives 1200.
    const Case cases[] = {
            {"800", "600", 800, 600},
            {"-40", "0", 640, 480},
            {"100000", "100000", desktop.width(), std::min<int32_t>(desktop.height(), 1200)},
    };
    // The settings are read once and each case edits this untouched text. The keys are searched
    // together with their values 640 and 480, which would not be found in a file already changed
    // by the case before.
    const std::string ini = mTemp.read("data/system/zav.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width + " x " + c.height);
        std::string text = ini;
        for (const auto& [key, value] : {std::pair{std::string("editorScreenXSize=640"), "editorScreenXSize=" + c.width},
                                         std::pair{std::string("editorScreenYSize=480"), "editorScreenYSize=" + c.height}}) {
            const size_t at = text.find(key);
            // A key that is not found would leave its default in force and the case would test
            // nothing, so the test stops here.
            ASSERT_NE(at, std::string::npos);
            text.replace(at, key.size(), value);
        }
        mTemp.write("data/system/zav.ini", text);
        Start();
        EXPECT_EQ(frameWidth(), c.frameWidth);
        EXPECT_EQ(frameHeight(), c.frameHeight);
        // The application is shut down and released so that the next case starts afresh. Shutting
        // down writes the settings file, but the next case overwrites it before its own start.
        mApp->ExitInstance();
        mApp.reset();
    }
}

}  // namespace
