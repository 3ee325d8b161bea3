// The pilot's windows on the sample art: the camera and map views, the
// airport and navaid information pages with their frequencies, the axis
// indicator's holds and the checklists' scrolling.
#include "situation_ui_fixture.h"

#include <algorithm>
#include <map>

#include "atc/radio_window.h"
#include "avionics/radio/comm_radio.h"
#include "render/images/color_tables.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/cameras/camera_manager.h"
#include "scenery/database/record_builder.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/navaid.h"
#include "scenery/objects/model_object.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/key_manager.h"
#include "shell/controls/key_state.h"
#include "shell/startup/sample_data.h"
#include "foundation/text/string_list.h"
#include "shell/windows/popup_menu.h"
#include "sim/map/map_viewer.h"
#include "sim/situation_services.h"
#include "sim/windows/airport_info_window.h"
#include "sim/windows/axis_indicator_window.h"
#include "sim/windows/camera_view_window.h"
#include "sim/windows/checklist_window.h"
#include "sim/windows/map_view_window.h"
#include "sim/windows/navaid_info_window.h"
#include "sim_stream.h"
#include "support/restored_value.h"
#include "vehicle_fakes.h"

namespace {

using namespace situation_ui_test;

// A radio of the user's vehicle as the fakes behind the radio entry see it.
struct SUserRadio {
    // The radio is looked up by kind and unit together. Kind is the number the windows ask with: 1
    // for the comm radio, 2 for the navigation radio and 64 for the direction finder in the tests
    // below.
    int32_t kind;
    int32_t unit;
    // The band the radio takes, both ends included, in the unit of the page's frequencies: 118.0
    // to 136.975 for the comm radios here.
    double low, high;
};
// The radio entry hands out addresses of these elements, so the list must not grow or shrink
// between a lookup and the use of its result. The tests change it before they build or click a
// window.
std::vector<SUserRadio> gUserRadios;
// One line per tuning request, in the order of the requests, so a test can compare both which
// radio was chosen and that nothing else was tuned.
std::vector<std::string> gTunedRadios;

// Checklists the systems entry hands out: names with their item texts.
std::vector<std::pair<std::string, std::vector<std::string>>> gVehicleChecklists;

// Adds to the situation fixture what the pilot's windows need: art on disk, a user vehicle that
// can be equipped with fake radios and checklists, and the saved window settings. A test that
// needs the vehicle calls FlyFakeAirplane itself; without that call no user airplane is set here.
class PilotWindowsTest : public SituationUiTest {
protected:
    void SetUp() override
    {
        SituationUiTest::SetUp();
        std::filesystem::create_directories("Data");
        const auto* palette = reinterpret_cast<const uint8_t*>(gPalette);
        // The art has to be on disk before the shared window bitmaps are loaded on the next line.
        // A failed write ends SetUp here.
        ASSERT_TRUE(writeSampleScreenArt(std::vector<uint8_t>(palette, palette + 768)));
        CFloatingWindow::LoadWindowBitmaps();
        // These lists are globals and outlive a test, while the fixture object is made anew for
        // each one. Without the clearing, radios or checklists of an earlier test would show up in
        // the next.
        gUserRadios.clear();
        gTunedRadios.clear();
        gVehicleChecklists.clear();
        // The whole hook table is copied, so TearDown can put back the airplane question that
        // FlyFakeAirplane replaces.
        mAirplaneHooks = gAirplaneHooks;
    }
    void TearDown() override
    {
        // The user object may be the fixture's own vehicle, which dies with the fixture. The
        // global pointer is dropped before the base class takes the rest down.
        gUserObject = nullptr;
        gAirplaneHooks = mAirplaneHooks;
        SituationUiTest::TearDown();
    }

    static int32_t TitleHeight() { return CFloatingWindow::TitleBitmap()->height(); }
    // The palette index a colour is drawn in.
    static uint8_t IndexOf(int red, int green, int blue)
    {
        // Two steps: the colour's components give a slot of the colour map, and the slot holds the
        // palette index. Tests compare pixels with this value, for example blue as IndexOf(0, 0,
        // 255).
        return gColorMap[colorMapIndex(red, green, blue)];
    }
    // A user airplane whose radio manager hands out the fake radios and
    // whose systems hand out the fake checklists.
    void FlyFakeAirplane()
    {
        // A reference to the global table, so the assignments below take effect at once. The
        // lambdas capture nothing and read the file's global lists when they are called; a test
        // may therefore change the radios after this method has run.
        SVehicleEquipmentHooks& h = gVehicleEquipmentHooks;
        // The first radio with both the kind and the unit wins, and null means the vehicle has
        // none. Callers hand the pointer back to the two entries below, which cast it to the same
        // type again.
        h.radio.get = [](CEquipment&, int32_t kind, int32_t unit) -> void* {
            for (SUserRadio& radio : gUserRadios)
                if (radio.kind == kind && radio.unit == unit) return &radio;
            return nullptr;
        };
        h.radio.accepts = [](void* radio, double frequency) {
            // Both limits belong to the band: with 118.0 to 136.975 the frequency 118.0 is taken,
            // while 99.0 and 140.0 are refused.
            const auto* fake = static_cast<SUserRadio*>(radio);
            return fake->low <= frequency && frequency <= fake->high;
        };
        h.radio.tune = [](void* radio, double frequency, int32_t kind) {
            const auto* fake = static_cast<SUserRadio*>(radio);
            // The number after "as" is the kind the caller passed and not the radio's own, so a
            // mismatch between the two would be visible. Two decimals are written: 110.3 on unit 1
            // of kind 2 gives "tune 2/1 110.30 as 2".
            char line[64];
            std::snprintf(line, sizeof line, "tune %d/%d %.2f as %d", fake->kind, fake->unit, frequency, kind);
            gTunedRadios.push_back(line);
        };
        h.systems.checklistCount = [](CEquipment&) { return static_cast<int32_t>(gVehicleChecklists.size()); };
        h.systems.checklistAt = [](CEquipment&, int32_t index, VRKStr& name, StringList& items) {
            // An index outside the list answers false and leaves the name and the items untouched.
            // The size is cast to a signed number so that a negative index compares correctly.
            if (index < 0 || index >= static_cast<int32_t>(gVehicleChecklists.size())) return false;
            name = gVehicleChecklists[static_cast<size_t>(index)].first.c_str();
            for (const std::string& text : gVehicleChecklists[static_cast<size_t>(index)].second)
                items.add(new VRKStr(text.c_str()));
            return true;
        };
        // The vehicle gets its systems by being read from a stream: an elec system whose block
        // holds an rdmn entry. The bgno and endo pairs must stay balanced, since they delimit the
        // nested blocks.
        sim_test::readObject(mVehicle, "<bgno>\n<elec>\nelec\n<bgno>\n<endo>\n<rdmn>\n<bgno>\n<endo>\n<endo>\n",
                             kVehicleStream);
        gUserObject = &mVehicle;
        // Compares with the global at the time of the call, so the vehicle just made the user
        // object counts as an airplane and other objects do not.
        gAirplaneHooks.isAirplane = [](const CWorldObject* object) { return object == gUserObject; };
    }

    // Declared before the vehicle, so it is constructed earlier and destroyed later than the
    // vehicle.
    vehicle_test::RecordingEquipment mEquipment;
    CVehicle mVehicle;
    SAirplaneHooks mAirplaneHooks;
    // Opening, moving, sizing and closing the windows writes these global settings, and some tests
    // set them directly. Holding them as members ties them to one test's fixture; a further
    // setting that a test changes belongs in this list too.
    test_support::RestoredValue<int32_t> mCameraX{cameraWinXPos}, mCameraY{cameraWinYPos}, mCameraW{cameraWinXSize},
        mCameraH{cameraWinYSize}, mCameraOpen{cameraWinOpen}, mMapX{mapWinXPos}, mMapY{mapWinYPos},
        mMapW{mapWinXSize}, mMapH{mapWinYSize}, mMapOpen{mapWinOpen}, mAxisX{axisWinXPos}, mAxisY{axisWinYPos},
        mAxisW{axisWinXSize}, mAxisH{axisWinYSize}, mAxisOpen{axisWinOpen}, mTower{useTowerCamera};
    test_support::RestoredValue<STag> mCameraMode{cameraWinMode};
    test_support::RestoredValue<int32_t> mFrameTime{gFrameTime};
};

// ---------------------------------------------------------------- camera and map views

TEST_F(PilotWindowsTest, CameraViewStartsOnTheSavedCameraOrTheSpotCamera)
{
    // A saved camera is used if the window has it, and the spot camera stands in otherwise. 'towr'
    // is shown with the tower camera enabled and becomes 'spot' without it; 'xyzw' names no camera
    // and becomes 'spot' even with the tower enabled.
    const struct Case {
        uint32_t saved;
        int32_t tower;
        uint32_t shown;
    } cases[] = {
        {'spot', 0, 'spot'}, {'flyb', 0, 'flyb'}, {'towr', 1, 'towr'}, {'towr', 0, 'spot'}, {'xyzw', 1, 'spot'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(STag(c.saved).getCode());
        // Both settings have to be in place before the window is constructed, because the
        // constructor picks the camera and builds the list: three cameras with the tower, two
        // without.
        cameraWinMode = c.saved;
        useTowerCamera = c.tower;
        CCameraViewWindow window(nullptr);
        EXPECT_EQ(window.GetCameras().GetCount(), c.tower ? 3 : 2);
        EXPECT_EQ(window.GetCameras().GetCurrentCamera()->GetTag(), STag(c.shown));
        EXPECT_EQ(cameraWinOpen, 1);
    }
}

TEST_F(PilotWindowsTest, CameraNextStepsTheViewOnlyWhileTheWindowIsActive)
{
    cameraWinMode = 'spot';
    auto* window = new CCameraViewWindow(nullptr);
    gSituation->AddWindow(window, true, false);
    // The lower 16 bits of the key cell are the index into the key state table; the upper bits are
    // masked off. Taking the key from the manager keeps the test free of a fixed key assignment.
    const int32_t key = *gKeyManager.FindCellById(STag('camn')) & 0xFFFF;
    // A complete key stroke: one dispatch sees the key down, a second sees it up again. The
    // release has to be dispatched as well, so that the next press starts from a key at rest. The
    // pass counter is put to 0 before both dispatches to give them the same starting point.
    const auto press = [&] {
        gKeyState[key] = 1;
        gControlEventManager->SetPassCounter(0);
        gControlEventManager->Dispatch();
        gKeyState[key] = 0;
        gControlEventManager->SetPassCounter(0);
        gControlEventManager->Dispatch();
    };
    // The same stroke is sent twice. While the window is inactive the camera stays 'spot'; once
    // the window is active it steps to 'flyb', the next in the list.
    window->SetActive(0);
    press();
    EXPECT_EQ(window->GetCameras().GetCurrentCamera()->GetTag(), STag('spot'));
    gSituation->SetActiveWindow(window);
    press();
    EXPECT_EQ(window->GetCameras().GetCurrentCamera()->GetTag(), STag('flyb'));
    // Closing keeps the camera shown last for the next opening.
    window->OnClose();
    gSituation->CloseWindow(window, true);
    EXPECT_EQ(cameraWinMode, STag('flyb'));
    EXPECT_EQ(cameraWinOpen, 0);
}

TEST_F(PilotWindowsTest, TheCameraViewGivesTheMainViewsEyeBack)
{
    CModelObject target;
    target.SetPosition(SPosition(144000.0, 1000000.0, 3000.0));
    // The eye differs from the target in latitude, longitude and altitude, so a coordinate left
    // over from the camera view would show in one of the three comparisons.
    const SPosition mainEye(144100.0, 1000100.0, 500.0);
    gEyePosition = mainEye;
    CCameraViewWindow window(&target);
    window.Draw3DView();
    EXPECT_EQ(gEyePosition.latitude, mainEye.latitude);
    EXPECT_EQ(gEyePosition.longitude.value(), mainEye.longitude.value());
    EXPECT_EQ(gEyePosition.altitude, mainEye.altitude);
    // The window was the drawing window only while it drew.
    EXPECT_EQ(gSituation->GetDrawingWindow(), nullptr);
}

// Where the window's scene draws nothing, the view is filled: no pixel of
// what lay on the screen before (the main view) is left inside it.
TEST_F(PilotWindowsTest, TheCameraViewLeavesNothingOfTheScreenBelowIt)
{
    CModelObject target;
    target.SetPosition(SPosition(144000.0, 1000000.0, 3000.0));
    CCameraViewWindow window(&target);
    // The count below takes a pixel with this value for a leftover, so the marker has to be a
    // value that the view itself does not draw.
    const uint8_t marker = 0xAB;
    for (int32_t row = 0; row < frameRows(); ++row)
        std::memset(gFrameBuffer.rows[row], marker, static_cast<size_t>(gFrameBuffer.xSize * gFrameBuffer.bitsPerPixel / 8));
    window.Draw3DView();
    // Bytes per pixel, needed to step through a row. The first byte of a pixel stands for the
    // whole pixel in the count.
    const int32_t bytes = gFrameBuffer.bitsPerPixel / 8;
    int32_t marked = 0;
    for (int32_t y = window.GetY(); y < window.GetY() + window.height(); ++y)
        for (int32_t x = window.GetX(); x < window.GetX() + window.width(); ++x)
            marked += gFrameBuffer.rows[y][x * bytes] == marker;
    EXPECT_EQ(marked, 0);
    // Outside the view the screen is untouched.
    EXPECT_EQ(gFrameBuffer.rows[window.GetY() + window.height() + 1][0], marker);
}

TEST_F(PilotWindowsTest, ViewsStopShrinkingAtTheirMinimum)
{
    // Width and height are limited separately, at 50 for the camera view and 150 for the map view.
    // 49 x 80 becomes 50 x 80 with the height kept, and 151 x 150 passes unchanged because the
    // minimum itself is allowed.
    const struct Case {
        uint32_t tag;
        int32_t width, height;
        int32_t shownWidth, shownHeight;
    } cases[] = {
        {'cvwn', 10, 10, 50, 50}, {'cvwn', 49, 80, 50, 80}, {'cvwn', 60, 51, 60, 51},
        {'mvwn', 100, 20, 150, 150}, {'mvwn', 149, 300, 150, 300}, {'mvwn', 151, 150, 151, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The factory returns a plain pointer. These windows are not handed to the situation, so
        // the test owns them and frees them at the end of the case.
        std::unique_ptr<CFloatingWindow> window(createWindowOfClass(c.tag, nullptr));
        ASSERT_NE(window, nullptr);
        window->SetSize(c.width, c.height);
        EXPECT_EQ(window->width(), c.shownWidth);
        EXPECT_EQ(window->height(), c.shownHeight);
    }
}

TEST_F(PilotWindowsTest, AViewReopensWhereItWasClosedWithItsSize)
{
    CModelObject viewed;
    // The views are opened by the situation's toggles, which take no object, so the viewed object
    // is supplied through this global. It points to a local and is cleared again at the end of the
    // test.
    gCameraObject = &viewed;
    for (uint32_t tag : {'cvwn', 'mvwn'}) {
        SCOPED_TRACE(STag(tag).getCode());
        // One call opens the window if it is closed and closes it if it is open, so the order of
        // the calls matters: open, close, reopen, and a last close that leaves things as they were
        // for the next class.
        const auto toggle = [tag] {
            if (tag == 'cvwn')
                gSituation->ToggleCameraWindow();
            else
                gSituation->ToggleMapWindow();
        };
        toggle();
        CFloatingWindow* window = gSituation->FindWindowByTag(STag(tag));
        ASSERT_NE(window, nullptr);
        window->SetPosition(123, 77);
        // Larger than the minimum of both classes, 50 and 150, so the size is not adjusted and can
        // be compared exactly after the reopening.
        window->SetSize(210, 160);
        toggle();
        EXPECT_EQ(gSituation->FindWindowByTag(STag(tag)), nullptr);
        EXPECT_EQ(tag == 'cvwn' ? cameraWinOpen : mapWinOpen, 0);
        toggle();
        // The window has to be looked up again: the toggle made a new one, and the earlier pointer
        // belongs to the window that was closed.
        window = gSituation->FindWindowByTag(STag(tag));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetX(), 123);
        EXPECT_EQ(window->GetY(), 77);
        EXPECT_EQ(window->width(), 210);
        EXPECT_EQ(window->height(), 160);
        EXPECT_EQ(tag == 'cvwn' ? cameraWinOpen : mapWinOpen, 1);
        toggle();
    }
    gCameraObject = nullptr;
}

// A moving map that records what the window asks of it.
class PanRecordingViewer : public CMapViewer {
public:
    // The scroll is a constant and does not follow SetScroll. The expected numbers therefore rest
    // on the position 300,200 throughout the drag.
    void GetScroll(int32_t& x, int32_t& y) const override
    {
        x = 300;
        y = 200;
    }
    void SetScroll(int32_t x, int32_t y) override { gLog.push_back("scroll " + std::to_string(x) + "," + std::to_string(y)); }
    void BeginMeasure(int32_t x, int32_t y) override
    {
        gLog.push_back("press " + std::to_string(x) + "," + std::to_string(y));
    }
    void UpdateMeasure(int32_t x, int32_t y) override
    {
        gLog.push_back("drag " + std::to_string(x) + "," + std::to_string(y));
    }
    void SetFollow(int32_t flag) override { gLog.push_back("follow " + std::to_string(flag)); }
};

TEST_F(PilotWindowsTest, ShiftDragPansAndTheRestOfTheDragGoesToTheViewer)
{
    // A situation whose shared viewer is the recording one.
    delete gSituation;
    // The hooks are replaced after the old situation is gone and before the new one is made. The
    // old situation thus ends with the entries it was running with, and the new one creates its
    // viewer through these.
    gSituationServiceHooks[ESituationService::kMapViewer].create = []() -> void* { return new PanRecordingViewer; };
    gSituationServiceHooks[ESituationService::kMapViewer].destroy = [](void* viewer) {
        delete static_cast<CMapViewer*>(viewer);
    };
    // The new situation provides the map viewer as a service, so the window borrows it instead of
    // making its own, as the next check confirms.
    gSituation = new CSituation;
    auto* window = new CMapViewWindow;
    EXPECT_FALSE(window->OwnsViewer());
    gSituation->AddWindow(window, false, true);
    window->PlaceAt(100, 100);
    window->SetSize(200, 200);
    // Placing and sizing may also reach the viewer. Clearing the log here leaves just the requests
    // caused by the mouse.
    gLog.clear();
    CEventHandler* handler = nullptr;
    gKeyState[kScanLeftShift] = 1;
    // With Shift held, the press starts a pan: it turns following off, which would otherwise pull
    // the map back, and no measuring starts in the viewer.
    EXPECT_EQ(window->OnMouseDown(150, 160, 1, handler), 1);
    window->OnMouseDrag(140, 150, 1);
    window->OnMouseDrag(130, 155, 1);
    gKeyState[kScanLeftShift] = 0;
    window->OnMouseDrag(120, 170, 1);
    // The pan is reckoned from the press at 150,160 and not from the previous drag. Dragging to
    // 140,150 gives 300 + 10 and 200 + 10; dragging to 130,155 gives 300 + 20 and 200 + 5. Once
    // Shift is up, the drag to 120,170 is passed on with its own coordinates.
    const std::vector<std::string> expected = {"follow 0", "scroll 310,210", "scroll 320,205", "drag 120,170"};
    EXPECT_EQ(gLog, expected);
    gSituation->CloseWindow(window, true);

    // Without Shift a press measures; a left-Control double click centres
    // again without telling the viewer of the press.
    window = new CMapViewWindow;
    // A fresh window carries no pan over from the first part; the situation and its recording
    // viewer stay the same.
    gSituation->AddWindow(window, false, true);
    window->PlaceAt(100, 100);
    window->SetSize(200, 200);
    gLog.clear();
    window->OnMouseDown(150, 160, 1, handler);
    // Control goes down after the first press, so that press is still logged as a measurement. The
    // second press at the same place yields "follow 1" and no second "press" line.
    gKeyState[kScanControl] = 1;
    window->OnMouseDown(150, 160, 1, handler);
    gKeyState[kScanControl] = 0;
    EXPECT_EQ(gLog, (std::vector<std::string>{"press 150,160", "follow 1"}));
}

TEST_F(PilotWindowsTest, MapOptionsCentreAndBlend)
{
    // No viewer service is installed for this situation, in contrast to the test above, so the
    // window makes and owns a viewer.
    CMapViewWindow window;
    CMapViewer* viewer = window.GetViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(window.OwnsViewer());
    CPopupMenu* menu = window.GetOptionsMenu();
    EXPECT_EQ(menu->GetItemCount(), 5);
    EXPECT_EQ(std::string(menu->GetTitle().getText()), "Map Options");
    const struct Case {
        // The choices act on one window in turn, so a row's result builds on the rows before it.
        // Item 0 flips following, to 0 in the first row and back to 1 in the fifth. Items 2, 3 and
        // 4 set the blend to 100, 60 and 25 percent, and item 1 leaves both values alone.
        int32_t item;
        int32_t follow;
        int32_t blend;
    } cases[] = {{0, 0, 100}, {3, 0, 60}, {1, 0, 60}, {4, 0, 25}, {0, 1, 25}, {2, 1, 100}};
    for (const Case& c : cases) {
        window.OnMenuChoice(menu, c.item);
        EXPECT_EQ(viewer->IsFollowing(), c.follow) << c.item;
        EXPECT_EQ(window.GetBlendPercent(), c.blend) << c.item;
    }
    // Another menu's choice is not the options'.
    CPopupMenu other(&window, "Other", STag('othr'));
    // Item 0 of the options menu would flip following to 0. That it stays 1 shows that the window
    // compares the menu and not just the item number.
    window.OnMenuChoice(&other, 0);
    EXPECT_EQ(viewer->IsFollowing(), 1);
}

TEST_F(PilotWindowsTest, AMapViewWithoutAChartSaysSoInColour255)
{
    CMapViewWindow window;
    window.PlaceAt(40, 30);
    window.SetSize(200, 150);
    window.DrawWindow();
    // The window's vertical middle is 105, so the text has to lie in rows 75 to 135. The scan
    // covers the full height, title included: a pixel of colour 255 elsewhere in the scanned
    // columns would fail as well.
    const int32_t middle = 30 + 150 / 2;
    // Rows with text pixels around each of the three lines' tops.
    int32_t rows = 0;
    for (int32_t y = 30; y < 30 + 150; ++y) {
        bool ink = false;
        // The scan runs from column 42 to 237 and leaves out two columns at either side of the
        // window, which spans 40 to 239.
        for (int32_t x = 42; x < 40 + 198; ++x) ink = ink || Pixel(x, y) == 255;
        rows += ink ? 1 : 0;
        if (ink) {
            EXPECT_GE(y, middle - 30);
            EXPECT_LE(y, middle + 30);
        }
    }
    // Guards against a pass by an empty window: with nothing drawn, the checks in the loop above
    // would not run at all.
    EXPECT_GT(rows, 10);
}

// ---------------------------------------------------------------- information windows

CComm* makeFacility(int32_t services, const char* name, std::vector<double> frequencies)
{
    // Builds the facility from a raw record, since the frequencies are read from there. The name
    // lies at byte 24, the services at 44, and the frequencies follow from 48 as doubles of 8
    // bytes, so the third starts at 64.
    CRecordBuilder record(kCommRecordSize);
    record.text(24, name).i32(44, services);
    for (size_t i = 0; i < frequencies.size(); ++i) record.f64(48 + 8 * static_cast<int32_t>(i), frequencies[i]);
    auto* made = new CComm(record.as<SCommRecord>());
    // A record's CTAF is read as multicom; the services are the test's.
    made->SetType(services);
    return made;
}

// One runway for makeAirport. {"09", "27", 110.3, 0.0, 5000.0f} is a runway with a localizer on
// the 09 end and none on the 27 end.
struct SRunwayMade {
    const char* base;
    const char* reciprocal;
    double baseILS;  // 0: none
    double reciprocalILS;
    float length;
};

// Makes an airport with a fixed name and FAA identifier; the caller chooses the ICAO identifier
// and the city and may leave them empty to see how the page copes. The runways and facilities are
// added in the given order, which the page's lines depend on.
std::unique_ptr<CAirport> makeAirport(const char* icao, const char* city, std::vector<SRunwayMade> runways,
                                  std::vector<CComm*> facilities)
{
    auto made = std::make_unique<CAirport>();
    made->mKey = "K1";
    made->mICAOIdentifier = icao;
    made->mFAAIdentifier = "SMP";
    made->mName = "SAMPLE FIELD";
    made->mCity = city;
    for (const SRunwayMade& runwayMade : runways) {
        auto* runway = new CRunway(made.get());
        runway->GetBaseEnd().identifier = runwayMade.base;
        runway->GetReciprocalEnd().identifier = runwayMade.reciprocal;
        runway->length = runwayMade.length;
        // Both ends go through the same steps, each paired with its own frequency. The ends are
        // held as pointers so that the localizer lands in the runway and not in a copy.
        for (auto [end, frequency] : {std::pair{&runway->GetBaseEnd(), runwayMade.baseILS},
                                      std::pair{&runway->GetReciprocalEnd(), runwayMade.reciprocalILS}}) {
            // An end without a frequency keeps its localizer pointer null, which makes the page
            // show the bare identifier, as in "09 (110.30)/27".
            if (frequency == 0.0) continue;
            end->localizer = std::make_unique<CILS>();
            end->localizer->SetFrequency(frequency);
        }
        made->AddRunway(runway);
    }
    // The test's facilities, in its order.
    for (CComm* comm : facilities) const_cast<CCommList&>(made->GetComms()).add(comm);
    return made;
}

// A line of the page consists of pieces, because a frequency is a separate clickable piece. They
// are joined here so that a test can compare the line as the pilot reads it.
std::vector<std::string> pageLinesOf(const CInfoWindow& window)
{
    std::vector<std::string> lines;
    for (const CInfoWindow::SLine& line : window.GetLines()) {
        std::string text;
        for (const CInfoWindow::SPiece& piece : line.pieces) text += piece.text;
        lines.push_back(text);
    }
    return lines;
}

// The whole line has to match. A frequency too many or a missing service name makes the search
// fail, which a search for a part of the text would miss.
bool pageHasLine(const CInfoWindow& window, const std::string& wanted)
{
    const std::vector<std::string> lines = pageLinesOf(window);
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

TEST_F(PilotWindowsTest, FacilitiesListTheFrequenciesTheRadioTakes)
{
    // The services are bits, and the page names those that are set, with the facility's own name
    // used when none is. With a radio of 118.0 to 136.975, {99.0, 119.1, 140.0} shrinks to 119.10,
    // and a facility with no usable frequency loses its line. Without a radio nothing is filtered
    // by band, but the empty entry 0.0 is still dropped.
    const struct Case {
        int32_t services;
        const char* name;
        std::vector<double> frequencies;
        bool withRadio;
        const char* line;  // null: left out
    } cases[] = {
        {0x100, "", {122.8}, true, "CTAF - 122.80"},
        {0x001 | 0x004 | 0x080, "", {118.3, 121.9}, true, "TOWER\\GROUND\\ATIS - 118.30  121.90"},
        {0x400 | 0x020 | 0x200, "", {121.5}, true, "MULTICOM\\FSS\\EMERGENCY - 121.50"},
        {0, "UNICOM", {123.0}, true, "UNICOM - 123.00"},
        {0x001, "", {99.0, 140.0, 150.0, 160.0, 170.0}, true, nullptr},
        {0x001, "", {99.0, 119.1, 140.0}, true, "TOWER - 119.10"},
        {0x001, "", {99.0, 0.0, 140.0}, false, "TOWER - 99.00  140.00"},
    };
    // Called once for all the cases: the hooks read the list of radios when asked, so refilling it
    // in the loop is enough. It must be refilled before the window is made, since the page is
    // composed then.
    FlyFakeAirplane();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "left out");
        gUserRadios.clear();
        if (c.withRadio) gUserRadios.push_back({1, 1, 118.0, 136.975});
        const auto shown = makeAirport("KSMP", "SPRINGFIELD", {}, {makeFacility(c.services, c.name, c.frequencies)});
        CAirportInfoWindow window(0, 0, *shown);
        if (c.line) {
            EXPECT_TRUE(pageHasLine(window, c.line)) << window.GetPageText();
        } else {
            // A facility that was left out must leave neither a clickable frequency nor the
            // separator that stands between names and frequencies.
            EXPECT_EQ(window.GetClickAreas().size(), 0u) << window.GetPageText();
            EXPECT_FALSE(window.GetPageText().find(" - ") != std::string::npos) << window.GetPageText();
        }
    }
}

// The 760 channels of 25 kHz from 118.000 to 136.975 read alike on the
// airport page, the label of the radio window that shows what was heard (its
// frequency a float) and the comm radio: the last digit dropped, never
// rounded up into the next channel's name.
TEST_F(PilotWindowsTest, EveryChannelReadsAlikeOnThePageTheRadioWindowAndTheRadio)
{
    // Each channel is computed from whole thousandths and divided once, so no error adds up over
    // the steps: k = 1 gives 118.025 and k = 759 gives 118000 + 18975, which is 136.975.
    std::vector<double> channels;
    for (int k = 0; k < 760; ++k) channels.push_back((118000 + 25 * k) / 1000.0);
    std::vector<CComm*> facilities;
    // A facility holds a limited number of frequencies, so the channels are dealt out in slices of
    // that size. The last slice is a full one too, so the number of channels must be a multiple of
    // kCommFrequencyCount.
    for (size_t first = 0; first < channels.size(); first += kCommFrequencyCount)
        facilities.push_back(makeFacility(0x001, "", std::vector<double>(channels.begin() + static_cast<long>(first),
                                                                         channels.begin() + static_cast<long>(first) + kCommFrequencyCount)));
    const auto shown = makeAirport("KSMP", "", {}, facilities);
    CAirportInfoWindow page(0, 0, *shown);
    std::vector<std::string> pageTexts;
    // Collects the frequency pieces in page order, which is the order of the channels, so index k
    // means the same channel in both lists. The size check below protects the indexing in the
    // loop.
    for (const CInfoWindow::SLine& line : page.GetLines())
        for (const CInfoWindow::SPiece& piece : line.pieces)
            if (piece.frequency) pageTexts.push_back(piece.text);
    ASSERT_EQ(pageTexts.size(), channels.size());
    int differ = 0;
    CCommRadio radio;
    for (size_t k = 0; k < channels.size(); ++k) {
        radio.SetCommFrequency(channels[k], 1);
        VRKStr onRadio;
        radio.GetCommFrequencyText(onRadio, 1);
        // The narrowing to float is the hard part: 118.1 becomes about 118.099998, and plainly
        // cutting that off after two decimals would read "118.09". The label has to agree with the
        // page's "118.10" all the same.
        const CRadioWindow heard(static_cast<float>(channels[k]));
        const bool same = pageTexts[k] == onRadio.getText() && pageTexts[k] == heard.GetLabel();
        // The count goes up for each channel that differs, while just the first three are reported
        // in detail. The order of the two conditions matters, since the increment must not run for
        // channels that agree.
        if (!same && ++differ <= 3)
            ADD_FAILURE() << channels[k] << ": page " << pageTexts[k] << ", radio window " << heard.GetLabel()
                          << ", radio " << onRadio.getText();
    }
    EXPECT_EQ(differ, 0);
    // 118.025 loses its 5 and reads 118.02; 118.075 reads 118.07, where rounding up would give
    // 118.08; 118.100 stays 118.10.
    EXPECT_EQ(pageTexts[1], "118.02");
    EXPECT_EQ(pageTexts[3], "118.07");
    EXPECT_EQ(pageTexts[4], "118.10");
}

TEST_F(PilotWindowsTest, TheAirportPageNamesItsIdentifierRunwaysAndElevation)
{
    // The first runway has a localizer at the 09 end and the second has none, and its length of
    // 2500.5 is shown without the half foot. There is no elevation set, which the page shows as 0.
    const auto shown = makeAirport("", "SPRINGFIELD", {{"09", "27", 110.3, 0.0, 5000.0f}, {"18", "36", 0.0, 0.0, 2500.5f}}, {});
    CAirportInfoWindow window(0, 0, *shown);
    const std::vector<std::string> lines = pageLinesOf(window);
    ASSERT_GE(lines.size(), 7u);
    // Without an ICAO identifier the FAA one heads the page.
    EXPECT_EQ(lines[0], "SMP");
    EXPECT_EQ(lines[1], "SAMPLE FIELD");
    EXPECT_EQ(lines[2], "SPRINGFIELD");
    EXPECT_TRUE(pageHasLine(window, "09 (110.30)/27 [5000 FT.]")) << window.GetPageText();
    EXPECT_TRUE(pageHasLine(window, "18/36 [2500 FT.]")) << window.GetPageText();
    EXPECT_TRUE(pageHasLine(window, "0 FT. MSL")) << window.GetPageText();
    // The localizer's 110.30 is the one frequency on this page, so there is a single click area;
    // the runway without a localizer adds none.
    EXPECT_EQ(window.GetClickAreas().size(), 1u);
    EXPECT_GE(window.width(), CInfoWindow::kMinimumWidth);
}

TEST_F(PilotWindowsTest, ClicksTuneTheRadioOfTheButtonsUnit)
{
    // Two navigation radios and two comm radios with equal bands, so the unit is chosen by the
    // mouse button and not by which radio would accept the frequency.
    gUserRadios = {{2, 1, 108.0, 117.95}, {2, 2, 108.0, 117.95}, {1, 1, 118.0, 136.975}, {1, 2, 118.0, 136.975}};
    FlyFakeAirplane();
    const auto shown = makeAirport("KSMP", "", {{"09", "27", 110.3, 0.0, 5000.0f}}, {makeFacility(0x001, "", {118.3})});
    // Button value 1 tunes unit 1 and value 2 tunes unit 2. With 3, both bits set, unit 1 wins,
    // and 4 tunes nothing. The frequency's area decides between the navigation and the comm radio.
    const struct Case {
        STag tag;
        int32_t buttons;
        const char* tuned;  // null: nothing
    } cases[] = {
        {STag('nav '), 1, "tune 2/1 110.30 as 2"}, {STag('nav '), 2, "tune 2/2 110.30 as 2"},
        {STag('nav '), 3, "tune 2/1 110.30 as 2"}, {STag('nav '), 4, nullptr},
        {STag('comm'), 1, "tune 1/1 118.30 as 1"}, {STag('comm'), 2, "tune 1/2 118.30 as 1"},
    };
    auto* window = new CAirportInfoWindow(0, 0, *shown);
    gSituation->AddWindow(window, true, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.buttons));
        gTunedRadios.clear();
        const CClickArea* area = nullptr;
        // The page has one area per tag here, 110.30 for the navigation radio and 118.30 for the
        // comm radio, so searching by tag is unambiguous.
        for (const auto& candidate : window->GetClickAreas())
            if (candidate->GetTag() == c.tag) area = candidate.get();
        ASSERT_NE(area, nullptr);
        CEventHandler* handler = nullptr;
        // Areas are stored relative to the window's corner, while the mouse comes in screen
        // coordinates, hence the added window position. One pixel inward keeps the click off the
        // edge.
        EXPECT_EQ(window->OnMouseDown(window->GetX() + area->Left() + 1, window->GetY() + area->Top() + 1, c.buttons,
                                      handler),
                  0);
        EXPECT_EQ(gTunedRadios, c.tuned ? std::vector<std::string>{c.tuned} : std::vector<std::string>{});
    }
}

TEST_F(PilotWindowsTest, AnNdbTheNavigationRadioRefusesTunesTheDirectionFinder)
{
    gUserRadios = {{2, 1, 108.0, 117.95}, {64, 1, 190.0, 1750.0}};
    FlyFakeAirplane();
    CNavaid beacon;
    beacon.SetType(8);
    beacon.SetFrequency(350.0);
    // The beacon's type stays 8, an NDB, and just the frequency changes. 350.0 is beyond the
    // navigation radio's 117.95 and goes to the radio of kind 64; 113.9 is accepted by the
    // navigation radio, which is asked first; 50.0 fits neither band and tunes nothing.
    const struct Case {
        double frequency;
        const char* tuned;
    } cases[] = {{350.0, "tune 64/1 350.00 as 64"}, {113.9, "tune 2/1 113.90 as 2"}, {50.0, nullptr}};
    for (const Case& c : cases) {
        beacon.SetFrequency(c.frequency);
        // A new window for each frequency, because the page and its click area are composed when
        // the window is made.
        auto* window = new CNavaidInfoWindow(0, 0, beacon);
        gSituation->AddWindow(window, true, true);
        gTunedRadios.clear();
        const CClickArea& area = *window->GetClickAreas().front();
        CEventHandler* handler = nullptr;
        // The click lands on the left and bottom edge of the area, which shows that the edges
        // count as inside.
        window->OnMouseDown(window->GetX() + area.Left(), window->GetY() + area.Bottom(), 1, handler);
        EXPECT_EQ(gTunedRadios, c.tuned ? std::vector<std::string>{c.tuned} : std::vector<std::string>{}) << c.frequency;
        gSituation->CloseWindow(window, true);
    }
}

TEST_F(PilotWindowsTest, NavaidCodesNameTheTypeAndClassOrNothing)
{
    // The same code is put to both functions, and a code may have one name, two or none: 1 is
    // "VOR" and "HIGH", 2 just "LOW", 6 nothing. An unnamed code has to yield an empty string and
    // not null, since the comparison tells the two apart.
    const struct Case {
        int32_t code;
        const char* type;
        const char* classification;
    } cases[] = {{1, "VOR", "HIGH"}, {2, "", "LOW"}, {3, "", "HIGH/LOW"}, {4, "", "TERMINAL"}, {5, "VORTAC", "RNAV"},
                 {6, "", ""}, {8, "NDB", ""}, {17, "VOR/DME", ""}, {24, "NDB/DME", ""}, {0, "", ""}};
    for (const Case& c : cases) {
        EXPECT_STREQ(CNavaidInfoWindow::TypeName(c.code), c.type) << c.code;
        EXPECT_STREQ(CNavaidInfoWindow::ClassName(c.code), c.classification) << c.code;
    }
}

// Every click area lies over the blue frequency that Draw writes, and the
// window holds its last line.
TEST_F(PilotWindowsTest, ClickAreasLieOverTheFrequenciesDrawn)
{
    // Four pages of different make-up: an airport with a city line and one without, a navaid, and
    // a localizer on its own. A missing line moves those below it up, and the click areas have to
    // move along.
    CNavaid vor;
    vor.SetType(1);
    vor.SetFrequency(113.9);
    vor.SetRange(40.0f);
    CILS localizer;
    localizer.SetFrequency(109.5);
    const auto withLocation = makeAirport("KSMP", "SPRINGFIELD", {{"09", "27", 110.3, 111.1, 5000.0f}},
                                      {makeFacility(0x001, "", {118.3, 121.9})});
    const auto withoutLocation = makeAirport("KSMP", "", {{"09", "27", 110.3, 0.0, 5000.0f}},
                                         {makeFacility(0x100, "", {122.8})});
    std::vector<std::unique_ptr<CInfoWindow>> windows;
    windows.push_back(std::make_unique<CAirportInfoWindow>(0, 0, *withLocation));
    windows.push_back(std::make_unique<CAirportInfoWindow>(0, 0, *withoutLocation));
    windows.push_back(std::make_unique<CNavaidInfoWindow>(0, 0, vor));
    windows.push_back(std::make_unique<CNavaidInfoWindow>(0, 0, localizer));
    const uint8_t blue = IndexOf(0, 0, 255);
    for (const auto& window : windows) {
        SCOPED_TRACE(window->GetPageText());
        window->PlaceAt(20, 10);
        // The frame is wiped before each window, since blue pixels of the previous page would
        // otherwise be counted as this one's.
        std::fill(mFrame.begin(), mFrame.end(), 0);
        window->DrawWindow();
        ASSERT_FALSE(window->GetClickAreas().empty());
        for (const auto& area : window->GetClickAreas()) {
            int32_t inside = 0;
            // The area's edges are inclusive, so the loops run up to and including Bottom and
            // Right. The offsets 20 and 10 are the window's place, as areas are relative to its
            // corner.
            for (int32_t y = area->Top(); y <= area->Bottom(); ++y)
                for (int32_t x = area->Left(); x <= area->Right(); ++x) inside += Pixel(20 + x, 10 + y) == blue;
            EXPECT_GT(inside, 10) << area->Left() << "," << area->Top();
        }
        const CInfoWindow::SLine& last = window->GetLines().back();
        EXPECT_LE(last.y + CFloatingWindow::TitleBitmap()->height(), window->height());
        EXPECT_LE(last.y + 32, window->height());
    }
}

// ---------------------------------------------------------------- axis indicator

TEST_F(PilotWindowsTest, IndicatorsStandWhereTheControlsAre)
{
    using Controls = CAxisIndicatorWindow::SControls;
    // The marks rest at 64 across and 42 down and travel 40 to either side. The third value at 1.0
    // moves the aileron mark to 104, while the second at 1.0 moves the rudder mark the other way,
    // to 24. With 0.33 the travel is cut to whole pixels: 64 + 13 = 77 for the aileron and 24 + 26
    // = 50 for the rudder.
    const struct Case {
        Controls controls;
        int32_t rudderX, aileronX, elevatorY, rudderTrimX, aileronTrimX, elevatorTrimY;
    } cases[] = {
        {Controls{}, 64, 64, 42, 64, 64, 42},
        {Controls{0.0, 0.0, 1.0, 0.0, 0.0, 0.0}, 64, 104, 42, 64, 64, 42},
        {Controls{0.0, 1.0, 0.0, 0.0, 0.0, 0.0}, 24, 64, 42, 64, 64, 42},
        {Controls{-1.0, -1.0, -1.0, 1.0, -1.0, 1.0}, 104, 24, 2, 104, 104, 82},
        // Truncated toward zero: 40 x 0.33 = 13.2, 40 - 40 x 0.33 = 26.8.
        {Controls{0.0, 0.33, 0.33, 0.0, 0.0, 0.0}, 50, 77, 42, 64, 64, 42},
    };
    for (const Case& c : cases) {
        const CAxisIndicatorWindow::SIndicators at = CAxisIndicatorWindow::IndicatorPlaces(c.controls);
        EXPECT_EQ(at.rudderX, c.rudderX);
        EXPECT_EQ(at.aileronX, c.aileronX);
        EXPECT_EQ(at.elevatorY, c.elevatorY);
        EXPECT_EQ(at.rudderTrimX, c.rudderTrimX);
        EXPECT_EQ(at.aileronTrimX, c.aileronTrimX);
        EXPECT_EQ(at.elevatorTrimY, c.elevatorTrimY);
    }
}

// An aircraft whose subsystems are a table of values: 'getd' answers the
// data tags it holds, 'setd' stores; every request is logged.
class HoldingAircraft : public CVehicle {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        // Requests other than the two data messages, and calls without a message, are left to the
        // real vehicle.
        if (!message || (id != 'getd' && id != 'setd')) return CVehicle::ReceiveMessage(id, group, message);
        const uint32_t tag = static_cast<uint32_t>(message->GetUser(EventMessage::DATATAG));
        // Spells the tag as its four characters, highest byte first, so that the log reads "gAlt"
        // and not a number.
        std::string name(STag(tag).getCode() ? std::string{char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)}
                                             : std::string());
        const auto found = values.find(tag);
        // A tag missing from the table stands for a subsystem the aircraft lacks: the request is
        // logged, 0 is returned and the message is left without a receiver. Setting a value does
        // not create the entry either.
        if (found == values.end()) {
            log.push_back((id == 'getd' ? "getd " : "setd ") + name + " unanswered");
            return 0;
        }
        if (id == 'getd') {
            log.push_back("getd " + name);
            // The answer is given in the type the asker requested; a whole number drops the
            // fraction of the stored value.
            if (message->GetDataType() == EventMessage::kTypeReal)
                message->SetReal(found->second, this);
            else
                message->SetInt(static_cast<int32_t>(found->second), this);
            return 1;
        }
        int32_t value = 0;
        message->GetInt(value);
        found->second = value;
        log.push_back("setd " + name + " " + std::to_string(value));
        // Marks the message as answered. The window's holds are told apart by this receiver, as
        // the test below checks.
        message->SetReceiver(this);
        return 1;
    }
    // The data tags this aircraft answers, filled by the test before the window is made.
    std::map<uint32_t, double> values;
    std::vector<std::string> log;
};

TEST_F(PilotWindowsTest, AHoldButtonFlipsItsAnsweredHoldAndIgnoresAnUnansweredOne)
{
    HoldingAircraft aircraft;
    // Just the altitude hold and the aileron have an answering subsystem. The other holds and
    // controls stay unanswered.
    aircraft.values = {{'gAlt', 0.0}, {'ailr', 1.0}};
    axisWinXPos = 100;
    axisWinYPos = 60;
    CAxisIndicatorWindow window(&aircraft);
    EXPECT_EQ(window.width(), 128);
    EXPECT_EQ(window.height(), 100);
    EXPECT_EQ(axisWinXSize, 128);
    EXPECT_EQ(window.GetFrameFlags(), CFloatingWindow::kShowClose);
    // The constructor has already asked for the holds: the altitude hold's message came back with
    // a receiver, the heading hold's without one.
    EXPECT_NE(window.Hold(CAxisIndicatorWindow::kAltitude).message.GetReceiver(), nullptr);
    EXPECT_EQ(window.Hold(CAxisIndicatorWindow::kHeading).message.GetReceiver(), nullptr);
    EXPECT_EQ(window.ReadControls().aileron, 1.0);
    // The rudder is not in the table, so an unanswered control reads as 0.0, its rest position.
    EXPECT_EQ(window.ReadControls().rudder, 0.0);

    // Drops the requests made by the constructor and by ReadControls, so that the log shows just
    // what the click sends.
    aircraft.log.clear();
    CEventHandler* handler = nullptr;
    // "alti" spans 28..67 x 29..46 from the corner, edges included.
    EXPECT_EQ(window.OnMouseDown(100 + 67, 60 + 29, 1, handler), 0);
    // A click sends the opposite of the present value, 1 for 0, and then asks for it again. The
    // button thus shows what the aircraft reports and not what was requested.
    EXPECT_EQ(aircraft.log, (std::vector<std::string>{"setd gAlt 1", "getd gAlt"}));
    EXPECT_EQ(window.Hold(CAxisIndicatorWindow::kAltitude).value, 1);
    // "wing" has no answering subsystem: consumed, nothing sent, frame 0.
    aircraft.log.clear();
    EXPECT_EQ(window.OnMouseDown(100 + 69, 60 + 30, 1, handler), 0);
    EXPECT_TRUE(aircraft.log.empty());
    EXPECT_EQ(window.Hold(CAxisIndicatorWindow::kHeading).value, 0);
    // The areas follow the window.
    window.SetPosition(10, 20);
    EXPECT_EQ(axisWinXPos, 10);
    // At the new corner the click has the offset 30,30, inside the altitude button, and flips the
    // hold from 1 back to 0. Areas fixed to the old place would have missed it.
    EXPECT_EQ(window.OnMouseDown(10 + 30, 20 + 30, 1, handler), 0);
    EXPECT_EQ(window.Hold(CAxisIndicatorWindow::kAltitude).value, 0);
}

// ---------------------------------------------------------------- checklists

TEST_F(PilotWindowsTest, HoldingTheDownArrowScrollsEveryEighthOfASecondToTheLastPage)
{
    // A checklist without a name is left out altogether, and so is an item without text. That
    // leaves two entries, the second with three of its four items.
    gVehicleChecklists = {{"BEFORE START", {"Brakes", "Fuel", "Mixture"}}, {"", {"skipped"}},
                   {"RUNUP", {"Magnetos", "", "Carb heat", "Trim"}}};
    FlyFakeAirplane();
    auto* window = new CChecklistWindow(0, 0, &mVehicle);
    gSituation->AddWindow(window, false, true);
    ASSERT_EQ(window->GetEntries().size(), 2u);
    EXPECT_EQ(window->GetEntries()[1]->items.size(), 3u);
    // Collapsed entries take one line each, their heading.
    EXPECT_EQ(window->GetTotalLines(), 2);
    const int32_t lineHeight = CChecklistWindow::LineHeight();
    // Expand both checklists: 2 + 3 + 3 lines.
    CEventHandler* handler = nullptr;
    for (int entry = 0; entry < 2; ++entry) {
        // Expanding the first checklist pushes the second heading down: one heading and three
        // items lie above it, so it is on the fifth line, four line heights down.
        const int32_t y = TitleHeight() + 1 + (entry == 0 ? 0 : 4) * lineHeight + 1;
        EXPECT_EQ(window->OnMouseDown(window->GetX() + 9, window->GetY() + y, 1, handler), 0);
    }
    ASSERT_EQ(window->GetTotalLines(), 8);
    // Makes the window too small for the eight lines, so that there is something to scroll: five
    // lines are visible, and the first line can go up to 8 - 5 = 3.
    window->SetSize(window->width(), TitleHeight() + 5 + 6 * lineHeight);
    ASSERT_EQ(window->GetVisibleLines(), 5);

    // The time of one frame. Three frames add up to 6552 and four to 8736, with an eighth of a
    // second in between, so a held arrow steps with every fourth drag.
    gFrameTime = 2184;
    const int32_t downX = window->GetX() + window->width() - 2;
    const int32_t downY = window->GetY() + window->height() - 2;
    handler = nullptr;
    EXPECT_EQ(window->OnMouseDown(downX, downY, 1, handler), 1);
    EXPECT_EQ(handler, window);
    EXPECT_EQ(window->GetArrowFlags(), CChecklistWindow::kDownPressed);
    EXPECT_EQ(window->GetFirstLine(), 2);
    const int32_t expected[] = {2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    for (int32_t first : expected) {
        window->OnMouseDrag(downX, downY, 1);
        EXPECT_EQ(window->GetFirstLine(), first);
    }
    // Letting go clears the pressed arrow, so no step can follow from it.
    EXPECT_EQ(window->OnMouseUp(downX, downY, 1), 0);
    EXPECT_EQ(window->GetArrowFlags(), 0u);

    // The tick box drawn on the window's first line is that of line 3: the
    // first checklist's second item.
    const int32_t tickX = window->GetX() + 8 + 9 + 4 + 1;
    EXPECT_EQ(window->OnMouseDown(tickX, window->GetY() + TitleHeight() + 2, 1, handler), 0);
    const auto& items = window->GetEntries()[0]->items;
    EXPECT_EQ(items[0]->flags & CChecklistWindow::kTicked, 0u);
    EXPECT_EQ(items[1]->flags & CChecklistWindow::kTicked, CChecklistWindow::kTicked);
    EXPECT_EQ(items[2]->flags & CChecklistWindow::kTicked, 0u);
}

TEST_F(PilotWindowsTest, TheThumbStaysOnItsTrack)
{
    const struct Case {
        int32_t first, total, visible, freeTrack, offset;
    } cases[] = {
        {1, 8, 5, 40, 0}, {2, 8, 5, 40, 20}, {3, 8, 5, 40, 40},
        // The divisor total - visible - 1 is 0 or below: the thumb stays up.
        {2, 6, 5, 40, 0}, {3, 4, 5, 40, 0},
        // Past the end after a collapse: no further than the bottom.
        {6, 8, 5, 40, 40}, {1, 8, 5, -3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CChecklistWindow::ThumbOffset(c.first, c.total, c.visible, c.freeTrack), c.offset)
            << c.first << " of " << c.total;
}

TEST_F(PilotWindowsTest, ACollapseWhileScrolledPullsTheListBackAtTheNextResize)
{
    gVehicleChecklists = {{"A", {"1", "2", "3", "4", "5", "6"}}, {"B", {"1", "2", "3", "4", "5", "6"}}};
    FlyFakeAirplane();
    auto* window = new CChecklistWindow(0, 0, &mVehicle);
    gSituation->AddWindow(window, false, true);
    const int32_t lineHeight = CChecklistWindow::LineHeight();
    CEventHandler* handler = nullptr;
    const int32_t firstLineY = window->GetY() + TitleHeight() + 2;
    // Tall enough to show both checklists expanded, so that both headings can be clicked without
    // scrolling.
    window->SetSize(window->width(), TitleHeight() + 5 + 17 * lineHeight);
    window->OnMouseDown(window->GetX() + 9, firstLineY, 1, handler);
    // "A" is open by now and takes seven lines, its heading and six items, so the heading of "B"
    // is seven line heights below the first line.
    window->OnMouseDown(window->GetX() + 9, firstLineY + 7 * lineHeight, 1, handler);
    ASSERT_EQ(window->GetTotalLines(), 14);
    window->SetSize(window->width(), TitleHeight() + 5 + 6 * lineHeight);
    ASSERT_EQ(window->GetVisibleLines(), 5);
    const int32_t downX = window->GetX() + window->width() - 2;
    const int32_t downY = window->GetY() + window->height() - 2;
    for (int i = 0; i < 7; ++i) {
        window->OnMouseDown(downX, downY, 1, handler);
        window->OnMouseUp(downX, downY, 1);
    }
    ASSERT_EQ(window->GetFirstLine(), 8);
    // "B" is drawn on the top line; collapsing it leaves 8 lines.
    window->OnMouseDown(window->GetX() + 9, firstLineY, 1, handler);
    EXPECT_EQ(window->GetTotalLines(), 8);
    // The collapse alone does not move the list. The first line stays 8 although the last page now
    // begins at 3, and the window has to be able to draw in this state.
    EXPECT_EQ(window->GetFirstLine(), 8);
    EXPECT_EQ(window->GetEntries()[1]->flags & CChecklistWindow::kExpanded, 0u);
    window->DrawWindow();
    // The size is the same as before; it is the call that brings the first line back into range,
    // to 8 - 5 = 3.
    window->SetSize(window->width(), window->height());
    EXPECT_EQ(window->GetFirstLine(), 3);
}

// ---------------------------------------------------------------- the class table

TEST_F(PilotWindowsTest, AClassWhosePicturesAreMissingMakesNoWindow)
{
    // SetUp has just written these pictures, so they are missing for this test alone. They are
    // removed before the windows are made, as the windows look for them then.
    std::filesystem::remove("art/axisback.pbm");
    std::filesystem::remove("art/infonav.pbm");
    HoldingAircraft aircraft;
    EXPECT_EQ(createWindowOfClass('axis', &aircraft), nullptr);
    CNavaid vor;
    vor.SetType(1);
    EXPECT_EQ(gWindowClassHooks.createNavaidWindow(vor), nullptr);
    // The situation has to cope with the factory returning null: no window is added, and none is
    // found under the navaid page's tag.
    gSituation->ShowNavaidInfo(vor);
    EXPECT_EQ(gSituation->FindWindowByTag(STag('niwn')), nullptr);
}

TEST_F(PilotWindowsTest, ANavaidShownTwiceHasOneWindow)
{
    CNavaid vor;
    vor.SetType(1);
    vor.SetFrequency(113.9);
    vor.SetPosition(SPosition(144000.0, 1000000.0, 500.0));
    gSituation->ShowNavaidInfo(vor);
    gSituation->ShowNavaidInfo(vor);
    int32_t shown = 0;
    for (CFloatingWindow* window : gSituation->GetWindows()) shown += std::string(window->GetWindowTag()) == "niwn";
    EXPECT_EQ(shown, 1);
    // A copy with the same type and frequency, moved by 1.0 in latitude. It counts as another
    // station and gets a window of its own next to the first.
    CNavaid elsewhere(vor);
    elsewhere.SetPosition(SPosition(144001.0, 1000000.0, 500.0));
    gSituation->ShowNavaidInfo(elsewhere);
    shown = 0;
    for (CFloatingWindow* window : gSituation->GetWindows()) shown += std::string(window->GetWindowTag()) == "niwn";
    EXPECT_EQ(shown, 2);
}

} // namespace
