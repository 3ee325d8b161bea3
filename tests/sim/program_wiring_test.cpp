// The subsystems joined as the program joins them: the engine started
// headless on the sample world with the services zavedit installs, its
// situation started on world\startup.sit, and what one subsystem asks of
// another answered by the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/text/string_list.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "render/pipeline/matrix_stack.h"
#include "avionics/radio/nav_radio.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/airports/runway_figure_set.h"
#include "scenery/cameras/camera.h"
#include "scenery/database/database_key.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/scenery_manager.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/vrk_app.h"
#include "shell/events/event_manager.h"
#include "shell/startup/engine_globals.h"
#include "shell/startup/engine_startup.h"
#include "shell/startup/settings.h"
#include "sim/engine_subsystems.h"
#include "sim/globe_service.h"
#include "sim/near_list_service.h"
#include "sim/map/map_file.h"
#include "sim/sample_airport.h"
#include "sim/sample_world.h"
#include "sim/scenery_manager_service.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/situation_time.h"
#include "sim/vehicle/vehicle.h"
#include "sim/status_overlay.h"
#include "sim/windows/window_classes.h"
#include "shell/windows/floating_window.h"
#include "scenery/navigation/navaid.h"
#include "sky/effects/lens_flare.h"
#include "sky/sky/sky.h"
#include "sky/sky/sky_hooks.h"
#include "support/headless_app.h"

namespace {

class QuitAtOnce : public CVRKApp {
public:
    void OnFrame() override { gQuit = 1; }
};

class ProgramWiringTest : public test_support::HeadlessAppTest {
protected:
    void SetUp() override
    {
        HeadlessAppTest::SetUp();
        std::string error;
        ASSERT_TRUE(writeSampleWorld((mRoot / "data").string(), &error)) << error;
        mStartup = gEngineStartupHooks;
        mServices = gSituationServiceHooks;
        mHooks = gSituationHooks;
        mClasses = gWindowClassHooks;
        mSetViewPosition = gSetViewPositionHook;
        mSetVertex = gSetVertexHook;
        installEngineSubsystems();
        installNearListService();
        installGlobeService();
        installSceneryManagerService();
        mLightHooks = gSituationLightHooks;
        installSkyHooks();
        gEditorMode = 1;
        ASSERT_TRUE(mApp.InitInstance());
        ASSERT_NE(gSituation, nullptr);
        gSituation->Start("startup");
        for (int i = 0; i < 3; ++i) {
            if (gGlobe && gCameraObject) gGlobe->SetViewerPosition(gCameraObject->GetPosition());
            gSituation->RunFrame();
        }
    }
    void TearDown() override
    {
        gQuit = 0;
        mApp.Run();
        gEditorMode = 0;
        gEngineStartupHooks = mStartup;
        gSituationServiceHooks = mServices;
        gSituationHooks = mHooks;
        gWindowClassHooks = mClasses;
        gSituationLightHooks = mLightHooks;
        gGlobeHooks = SGlobeHooks();
        gLensFlareHooks = SLensFlareHooks();
        gSetViewPositionHook = mSetViewPosition;
        gSetVertexHook = mSetVertex;
        HeadlessAppTest::TearDown();
    }

    // The sample airport as the situation holds it.
    CAirport* SampleAirport() const
    {
        CWorldObjectIter walk(gSituation->GetAirportList());
        while (CWorldObject* object = walk.next()) {
            auto* airport = dynamic_cast<CAirport*>(object);
            if (airport && std::strcmp(airport->mFAAIdentifier.getText(), "SMP") == 0) return airport;
        }
        return nullptr;
    }

    static CVRKTime At(int hour)
    {
        CVRKTime time;
        time.SetDate(6, 21, 2000);
        time.SetTime(hour, 0, 0, 0);
        return time;
    }

    QuitAtOnce mApp;
    SEngineStartupHooks mStartup;
    SSituationServiceHooks mServices;
    SSituationHooks mHooks;
    SWindowClassHooks mClasses;
    SSituationLightHooks mLightHooks;
    SetViewPositionHook mSetViewPosition = nullptr;
    SetVertexHook mSetVertex = nullptr;
};

TEST_F(ProgramWiringTest, ThePilotWindowsAreInstalledWithTheirFramePictures)
{
    for (uint32_t tag : {'cvwn', 'mvwn', 'aiwn', 'niwn', 'axis', 'chek'}) {
        bool registered = false;
        for (const SWindowClassHooks::SEntry& entry : gWindowClassHooks.classes)
            registered = registered || (entry.tag == tag && entry.create);
        EXPECT_TRUE(registered) << STag(tag).getCode();
    }
    EXPECT_NE(gWindowClassHooks.showsObject, nullptr);
    EXPECT_NE(gWindowClassHooks.createNavaidWindow, nullptr);
    EXPECT_NE(gWindowClassHooks.showsNavaid, nullptr);
    // The situation's start loaded the frame: windows have a title bar.
    EXPECT_NE(CFloatingWindow::TitleBitmap(), nullptr);
    CNavaid vor;
    vor.SetType(1);
    vor.SetFrequency(113.9);
    gSituation->ShowNavaidInfo(vor);
    gSituation->ShowNavaidInfo(vor);
    EXPECT_EQ(gSituation->CountWindowsByTag(STag('niwn')), 1);
}

TEST_F(ProgramWiringTest, TheSampleAirportComesFromTheNavigationListsWithItsFigures)
{
    // The lists were loaded while the world was prepared and handed the
    // airport of the viewer's half tile over.
    ASSERT_NE(gNavDataManager, nullptr);
    const SPosition point = sampleAirportPoint();
    EXPECT_TRUE(gNavDataManager->IsHalfTileLoaded(CGlobe::GetHalfTileX(point), CGlobe::GetHalfTileZ(point)));
    EXPECT_EQ(gNavDataManager->GetPendingCount(), 0);
    const CAirport* airport = SampleAirport();
    ASSERT_NE(airport, nullptr);
    ASSERT_EQ(airport->GetRunwayCount(), 1);
    EXPECT_STREQ(airport->GetRunways().first()->GetBaseEnd().identifier.getText(), "36");
    // Its tower, ATIS, clearance delivery and flight service.
    EXPECT_EQ(airport->GetComms().count(), 4);
    // Its designator figures are loaded with the situation.
    EXPECT_FALSE(gRunwayFigureSet.Empty());
    for (const char* tag : CRunwayFigureSet::kTags) EXPECT_NE(gRunwayFigureSet.Find(tag), nullptr) << tag;

    // The files of the scene list the runways' art.
    StringList files;
    gSituation->CollectFiles(files);
    for (const char* name : {"art\\runasph.raw", "art\\white.raw", "art\\solidwht.raw"})
        EXPECT_GT(files.indexOf(VRKStr(name)), 0) << name;

    // The scenery manager's copy comes from the lists and is its own object.
    ASSERT_NE(gSceneryManagerHooks.copyAirport, nullptr);
    CWorldObject* copy = gSceneryManagerHooks.copyAirport("SMP");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, airport);
    EXPECT_STREQ(static_cast<CAirport*>(copy)->mFAAIdentifier.getText(), "SMP");
    delete copy;
    EXPECT_EQ(gSceneryManagerHooks.copyAirport("XYZ"), nullptr);
}

TEST_F(ProgramWiringTest, TheSampleFieldsStationsComeFromTheNavigationLists)
{
    ASSERT_NE(gNavDataManager, nullptr);
    const SPosition field = sampleAirportPoint();
    struct Case {
        double frequency;
        int32_t mask;
        const char* identifier;
        double nearerThanNm;
    } cases[] = {
        {113.9, kNavaidTypeVOR, "SMP", 3.5},
        {338.0, kNavaidTypeNDB, "SP", 5.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        double distance = -1.0;
        std::unique_ptr<CNavaid> station(gNavDataManager->FindNearestNavaidOnFrequency(field, c.frequency, distance, c.mask));
        ASSERT_NE(station, nullptr);
        EXPECT_STREQ(station->GetIdentifier().getText(), c.identifier);
        EXPECT_LT(distance, c.nearerThanNm * 6076.0);
        // Its variation is the model's at its place.
        EXPECT_NE(station->GetMagneticVariation(), 0.0f);
    }
    // Runway 36's ILS: the localizer on 110.10, its glide slope and two
    // markers found by their runway.
    double distance = -1.0;
    std::unique_ptr<CILS> localizer(gNavDataManager->FindILSOnFrequency(field, 110.1, distance));
    ASSERT_NE(localizer, nullptr);
    EXPECT_STREQ(localizer->GetRunwayIdentifier().getText(), "36");
    EXPECT_STREQ(localizer->GetKey().getText(), "SMP36L");
    std::vector<int32_t> types;
    CILSIter walk(gNavDataManager->GetILSList());
    while (CILS* part = walk.next()) types.push_back(part->GetType());
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<int32_t>{kILSLocalizer, kILSGlideSlope, kILSMiddleMarker, kILSOuterMarker}));
}

// An airplane on runway 36's final tunes 110.10: its receiver holds the
// localizer wherever it is on the final, the glide slope comes with it, and
// the needle measures the angle about the localizer's antenna beyond the
// far end. A marker on the frequency would be the farther of the nearest two
// from inside the outer marker, and the deflection 0.1 nm off at 3 nm would
// read +0.47 about the middle marker where the localizer gives +0.31.
TEST_F(ProgramWiringTest, TuningTheSampleILSOnTheFinalHoldsTheLocalizer)
{
    class FinalVehicle : public CVehicle {
    public:
        void PlaceAt(const SPosition& at) { mPosition = mCGPosition = at; }
    };
    CAirport* airport = SampleAirport();
    ASSERT_NE(airport, nullptr);
    const CRunway* runway = CRunwayIter(airport->GetRunways()).next();
    ASSERT_NE(runway, nullptr);
    const SPosition threshold = runway->GetBaseEnd().position;
    const auto loaded = [](const char* key) -> const CILS* {
        CILSIter walk(gNavDataManager->GetILSList());
        while (const CILS* part = walk.next())
            if (std::strcmp(part->GetKey().getText(), key) == 0) return part;
        return nullptr;
    };
    ASSERT_NE(loaded("SMP36L"), nullptr);
    ASSERT_NE(loaded("SMP36M"), nullptr);
    const struct Case {
        double milesOut;
        double milesEast;
        double deflection;  // about the localizer antenna
    } cases[] = {{8.0, 0.0, 0.0}, {3.0, 0.0, 0.0}, {1.5, 0.0, 0.0}, {3.0, 0.1, 0.31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.milesOut << " nm out, " << c.milesEast << " nm east");
        FinalVehicle airplane;
        airplane.PlaceAt(threshold.OffsetBy(SVector(c.milesEast * 6076.0, 1000.0, -c.milesOut * 6076.0)));
        CNavRadio receiver(&airplane, STag('navi'));
        ASSERT_EQ(receiver.SetFrequency(110.1), 110.1);
        ASSERT_NE(receiver.GetStation(), nullptr);
        EXPECT_STREQ(receiver.GetStation()->GetKey().getText(), "SMP36L");
        ASSERT_NE(receiver.GetILSRecord(), nullptr);
        EXPECT_EQ(receiver.GetILSRecord()->GetType(), kILSGlideSlope);
        const auto deflection = [&](const CBasicNavaid* station, const CILS* localizer) {
            double distance, to, from, glide, course;
            int32_t flag, glideFlag, courseFlag;
            airplane.ComputeNavIndications(station, localizer, nullptr, 0, distance, to, from, flag, glide,
                                           glideFlag, course, courseFlag);
            return course;
        };
        const double shown = deflection(receiver.GetStation(), receiver.GetStationILS());
        EXPECT_NEAR(shown, c.deflection, 0.02);
        EXPECT_DOUBLE_EQ(shown, deflection(loaded("SMP36L"), loaded("SMP36L")));
        if (c.milesEast > 0.0) {
            EXPECT_GT(deflection(loaded("SMP36M"), loaded("SMP36M")), shown + 0.1);
        }
    }
}

TEST_F(ProgramWiringTest, TheSampleChartHoldsTheFieldWithItsTiles)
{
    CMapFile chart;
    ASSERT_NO_THROW(chart.Load("maps\\sample.map"));
    const SPosition field = sampleAirportPoint();
    ASSERT_TRUE(chart.Contains(field));
    int32_t x = -1, y = -1;
    chart.PositionToPixel(field, x, y);
    EXPECT_GT(x, 0);
    EXPECT_LT(x, chart.width);
    EXPECT_GT(y, 0);
    EXPECT_LT(y, chart.height);
    chart.UpdateTiles(x, y);
    for (int32_t row = 0; row < chart.tilesDown; ++row)
        for (int32_t column = 0; column < chart.tilesAcross; ++column) {
            const CMapTile* tile = chart.FindTile(column, row);
            ASSERT_NE(tile, nullptr) << column << "," << row;
            EXPECT_EQ(tile->bitmap.width(), chart.GetTileSize());
        }
    EXPECT_TRUE(chart.badTiles.empty());
}

TEST_F(ProgramWiringTest, TheTowerIsAttendedByTheSituationsTimeAndItsLightsFollow)
{
    CAirport* airport = SampleAirport();
    ASSERT_NE(airport, nullptr);
    airport->mLightingFlags = kLightsWhenAttended;
    const CRunway* runway = airport->GetRunways().first();
    // Attended from 07:00 to 21:00.
    const struct {
        int hour;
        bool attended;
    } cases[] = {{12, true}, {3, false}, {7, true}, {21, true}, {22, false}, {6, false}};
    for (const auto& c : cases) {
        gSituation->SetTimeOfDay(At(c.hour));
        EXPECT_EQ(airport->IsAttended(), c.attended) << c.hour;
        EXPECT_EQ(runway->lightsOn, c.attended ? 1 : 0) << c.hour;
    }

    // The situation's state pair of an airport is its pilot-controlled lighting.
    airport->mLightingFlags = kLightsPilotControlled;
    gSituation->SetAirportState("SMP", 2, 3);
    EXPECT_EQ(airport->GetPilotLightingLevel(), 3);
    EXPECT_EQ(airport->mPilotLightingTime, 2 * 3932160);
    gSituation->SetAirportState("XYZ", 5, 1);
    EXPECT_EQ(airport->GetPilotLightingLevel(), 3);
}

TEST_F(ProgramWiringTest, TheSkyFollowsTheSituation)
{
    // Loaded with the situation: the star catalogue and the sun's flare.
    EXPECT_EQ(gSky.mStarCount, 32);
    EXPECT_EQ(gSky.mSunFlare.mLayerCount, 7);
    EXPECT_STREQ(gSky.mStars[0].name, "Sirius");
    // Its clock is the situation's, its place the geographic origin's.
    ASSERT_NE(gCameraObject, nullptr);
    gLatLon->SetOrigin(gCameraObject->GetPosition());
    gSituation->SetTimeOfDay(At(19));
    EXPECT_DOUBLE_EQ(gSky.mJulianDay, At(19).GetJulianDay());
    EXPECT_GT(gSky.mSunAltitude, 1.2);  // local noon at midsummer
    EXPECT_EQ(globeLightState(), 1);     // the ground in daylight
    gSituation->SetTimeOfDay(At(7));
    EXPECT_LT(gSky.mSunAltitude, -0.4);  // midnight
    EXPECT_EQ(globeLightState(), 3);     // the ground takes its night textures
    // Its files are the scene's.
    StringList files;
    gSituation->CollectFiles(files);
    for (const char* name : {"data\\sun.txt", "art\\woksky.raw", "art\\moon0016.raw", "art\\suncram.raw"})
        EXPECT_GT(files.indexOf(VRKStr(name)), 0) << name;
}

TEST_F(ProgramWiringTest, UnloadingAHalfTileForgetsItsNavigationData)
{
    const SPosition point = sampleAirportPoint();
    const int hx = CGlobe::GetHalfTileX(point), hz = CGlobe::GetHalfTileZ(point);
    ASSERT_TRUE(gNavDataManager->IsHalfTileLoaded(hx, hz));
    ASSERT_NE(gSceneryManager, nullptr);
    ASSERT_NE(gSceneryManagerHooks.navigationLoadsPending, nullptr);
    EXPECT_FALSE(gSceneryManagerHooks.navigationLoadsPending());
    const auto inMemory = [&] {
        for (int i = 0; i < gNavDataManager->GetLoadedCount(); ++i) {
            const CNavDataManager::SHalfTile& tile = gNavDataManager->GetLoaded(i);
            if (tile.column == hx && tile.row == hz) return tile.inMemory;
        }
        return false;
    };
    ASSERT_TRUE(inMemory());
    gEditorMode = 0;
    gSceneryManager->UnloadArea(hx, hz);
    // The airport left the situation with its half tile, and the lists know
    // that the situation no longer holds what they handed over ...
    EXPECT_EQ(SampleAirport(), nullptr);
    EXPECT_FALSE(inMemory());
    // ... so loading the half tile again hands the airport over once more.
    gNavDataManager->LoadHalfTile(hx, hz);
    EXPECT_NE(SampleAirport(), nullptr);
    EXPECT_TRUE(inMemory());
}

// Models are drawn where their objects stand: placing the eye at an object
// puts the viewer, in the drawing frame, where it is seen from the object.
TEST_F(ProgramWiringTest, PlacingTheEyeAtAPositionMovesTheDrawingFrameThere)
{
    const SIntVector savedEye = gModelEye;
    const SIntVector savedView = getViewPosition();
    const SPosition viewer = gLatLon->GetOrigin();
    gLatLon->SetEyePosition(viewer.OffsetBy(SVector(200.0, 0.0, 600.0)));
    EXPECT_NEAR(gModelEye.x, -200 * 256, 2);
    EXPECT_NEAR(gModelEye.y, 0, 2);
    EXPECT_NEAR(gModelEye.z, -600 * 256, 2);
    EXPECT_EQ(getViewPosition().x, gModelEye.x);
    EXPECT_EQ(getViewPosition().z, gModelEye.z);
    // The frame's zero point, set from the position, is the renderer's vertex.
    EXPECT_EQ(gLatLon->TransformFromPosition(3, viewer), &gEngineVertices[3]);
    gModelEye = savedEye;
    setViewPosition(savedView.x, savedView.y, savedView.z);
}

TEST_F(ProgramWiringTest, ShownEventsReachTheOverlay)
{
    ASSERT_NE(gEventManager, nullptr);
    // A camera's name, as a camera change posts it.
    gEventManager->CreateEvent("Tower View", 2, nullptr, 0, 5);
    EXPECT_STREQ(gTimedMessage, "Tower View");
    EXPECT_EQ(gTimedMessageTime, 5 * 65536);
    // A log book that cannot be written is told once on the screen.
    gEventManager->SetLogBookName("no such folder/x/Default.log");
    gEventManager->WriteEvent(CEvent());
    EXPECT_STREQ(gTimedMessage, "Log Book no such folder/x/Default.log could not be opened.  Events will not be saved.");
    // An event of code 0 is kept but not shown.
    gEventManager->CreateEvent("Kept", 0, nullptr, 0, 5);
    EXPECT_STRNE(gTimedMessage, "Kept");
}

TEST_F(ProgramWiringTest, WorldObjectsAskTheSituation)
{
    ASSERT_NE(gCameraObject, nullptr);
    ASSERT_TRUE(gCameraObject->TestGestalt(kGestaltModelObject));
    auto* viewer = static_cast<CModelObject*>(gCameraObject);
    // Without a camera the view looks north.
    ASSERT_EQ(viewer->GetCurrentCamera(), nullptr);
    ASSERT_NE(gWorldSituationHooks.getViewHeading, nullptr);
    EXPECT_EQ(gWorldSituationHooks.getViewHeading(), 0.0);
    viewer->SetAngles(SVector(0.0, 1.0, 0.0));
    viewer->CreateDefaultCameras();
    viewer->ActivateCameras(1);
    const CCamera* camera = static_cast<CModelObject*>(gCameraObject)->GetCurrentCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(camera->GetViewHeading(), 0);
    EXPECT_NEAR(gWorldSituationHooks.getViewHeading(), camera->GetViewHeading() * 3.141592653589793 / 32768.0, 1e-12);

    ASSERT_NE(gWorldSituationHooks.isDayMode, nullptr);
    EXPECT_TRUE(gWorldSituationHooks.isDayMode());
    gSituation->SetDayPhase(3);
    EXPECT_FALSE(gWorldSituationHooks.isDayMode());
    gSituation->SetDayPhase(1);

    ASSERT_NE(gWorldSituationHooks.areShadowsOn, nullptr);
    const int32_t shadows = airShadowFlag;
    for (int32_t flag : {0, 1, 2}) {
        airShadowFlag = flag;
        EXPECT_EQ(gWorldSituationHooks.areShadowsOn(), flag != 0) << flag;
    }
    airShadowFlag = shadows;
}

}  // namespace
