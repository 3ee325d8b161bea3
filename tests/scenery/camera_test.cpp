// Cameras and the camera manager: sharing, keys, placements of the kinds,
// switching, the user cameras and "camera.sav".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/frame_time.h"
#include "foundation/memory_stream.h"
#include "foundation/vrk_exception.h"
#include "platform/crt_random.h"
#include "scenery/camera_manager.h"
#include "scenery/model_object.h"
#include "scenery/world_object_fakes.h"
#include "shell/settings.h"
#include "sim/sim_stream.h"
#include "support/temp_folder.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;

constexpr double kDegree = kCameraPi / 180.0;

class FrameTime {
public:
    explicit FrameTime(int32_t value) : mPrevious(gFrameTime) { gFrameTime = value; }
    ~FrameTime() { gFrameTime = mPrevious; }

private:
    int32_t mPrevious;
};

// Camera kinds registered, zoom settings and hooks as at start, a flat globe
// at 500 ft and a target model object with a size.
class CameraTest : public testing::Test {
protected:
    void SetUp() override
    {
        registerCameraTypes();
        exteriorCamZoom = kDefaultExteriorZoom;
        interiorCamZoom = kDefaultInteriorZoom;
        gTowerCamZoom = kDefaultTowerZoom;
        gCameraHooks = SCameraHooks();
        world_test::GlobeInstalled::elevation = 500.0;
        world_test::FakeModelManager::boxMinimum[0] = -25600;
        world_test::FakeModelManager::boxMaximum[0] = 25600;  // 100 ft
        ASSERT_NE(target.LoadModel("cub.bin", 0, 0), nullptr);
        target.SetPosition(SPosition(3600.0 * 47.0, 3600.0 * 238.0, 1000.0));
    }
    void TearDown() override
    {
        gCameraHooks = SCameraHooks();
        world_test::FakeModelManager::boxMinimum[0] = 0;
        world_test::FakeModelManager::boxMaximum[0] = 0;
        for (CCameraPos& record : gUserCameras) record = CCameraPos();
    }

    world_test::ModelPartsInstalled parts;
    world_test::GlobeInstalled globe;
    CModelObject target;
};

// Releases a camera at the end of a scope.
struct Held {
    explicit Held(CCamera* c) : camera(c) { }
    ~Held()
    {
        if (camera) camera->Release();
    }
    CCamera* camera;
};

TEST_F(CameraTest, ExteriorCamerasAreSharedAndCockpitCamerasAreNot)
{
    const int before = existingCameraCount();
    Held a(CreateCamera('spot'));
    Held b(CreateCamera('spot'));
    ASSERT_NE(a.camera, nullptr);
    EXPECT_EQ(a.camera, b.camera);
    EXPECT_EQ(a.camera->GetReferenceCount(), 2);
    Held c(CreateCamera('cock'));
    Held d(CreateCamera('cock'));
    ASSERT_NE(c.camera, nullptr);
    EXPECT_NE(c.camera, d.camera);
    EXPECT_EQ(existingCameraCount(), before + 3);
    EXPECT_EQ(CreateCamera('zzzz'), nullptr);
}

TEST_F(CameraTest, ZoomRatioStepsAndStopsAtTheLimits)
{
    Held spot(CreateCamera('spot'));
    auto* camera = dynamic_cast<CExteriorCam*>(spot.camera);
    ASSERT_NE(camera, nullptr);
    camera->ZoomRatioIn();
    EXPECT_EQ(exteriorCamZoom, 28672);
    for (int i = 0; i < 20; ++i) camera->ZoomRatioIn();
    EXPECT_EQ(exteriorCamZoom, 4096);
    camera->ZoomRatioOut();
    EXPECT_EQ(exteriorCamZoom, 8192);
    for (int i = 0; i < 40; ++i) camera->ZoomRatioOut();
    EXPECT_EQ(exteriorCamZoom, 131072);

    // The tower camera goes below 4096 in steps of 1024, down to 1024.
    Held towr(CreateCamera('towr'));
    auto* tower = dynamic_cast<CExteriorCam*>(towr.camera);
    tower->ZoomRatioIn();
    EXPECT_EQ(gTowerCamZoom, 3072);
    for (int i = 0; i < 5; ++i) tower->ZoomRatioIn();
    EXPECT_EQ(gTowerCamZoom, 1024);
    tower->ZoomRatioOut();
    EXPECT_EQ(gTowerCamZoom, 2048);
}

TEST_F(CameraTest, ZoomInStopsAtHalfTheTargetSizeAndPansAreLimited)
{
    FrameTime second(65536);
    Held spot(CreateCamera('spot'));
    auto* camera = dynamic_cast<CExteriorCam*>(spot.camera);
    camera->Update(&target);
    const double minimum = targetSize(&target) / 2.0;
    ASSERT_GT(minimum, 0.0);
    EXPECT_NEAR(camera->GetPolar().distance, targetSize(&target) * 65536.0 * 8.0 / (11.0 * 32768.0), 1e-9);
    for (int i = 0; i < 100; ++i) camera->ZoomIn();
    EXPECT_DOUBLE_EQ(camera->GetPolar().distance, minimum);
    camera->ZoomOut();
    EXPECT_DOUBLE_EQ(camera->GetPolar().distance, minimum + 30.0);

    for (int i = 0; i < 3; ++i) camera->PanUp();
    EXPECT_DOUBLE_EQ(camera->GetPolar().elevation, 90.0 * kDegree);
    for (int i = 0; i < 5; ++i) camera->PanDown();
    EXPECT_DOUBLE_EQ(camera->GetPolar().elevation, -90.0 * kDegree);

    // 90 + 6 × 60 degrees = 450: past 360 the azimuth starts again at 0.
    for (int i = 0; i < 6; ++i) camera->PanLeft();
    EXPECT_NEAR(camera->GetPolar().azimuth, 90.0 * kDegree, 1e-9);
    camera->PanRight();
    camera->PanRight();
    EXPECT_NEAR(camera->GetPolar().azimuth, 330.0 * kDegree, 1e-9);
}

TEST_F(CameraTest, SpotCameraFollowsTheHeadingAndStaysAboveGround)
{
    FrameTime frame(4369);
    Held spot(CreateCamera('spot'));
    auto* camera = dynamic_cast<CExteriorCam*>(spot.camera);
    camera->Update(&target);
    EXPECT_EQ(gCurrentCamera, camera);
    EXPECT_DOUBLE_EQ(camera->GetPolar().elevation, 20.0 * kDegree);
    EXPECT_DOUBLE_EQ(camera->GetPolar().azimuth, 90.0 * kDegree);
    // Azimuth 90 degrees puts the eye to the west of a target heading north.
    const SVector offset = camera->GetPosition().VectorFrom(target.GetPosition());
    EXPECT_LT(offset.x, 0.0);
    EXPECT_NEAR(offset.z, 0.0, 1e-6);
    EXPECT_EQ(gEyePosition, camera->GetPosition());

    target.SetAngles(SVector(0.0, kCameraPi / 2.0, 0.0));
    camera->Update(&target);
    const SVector turned = camera->GetPosition().VectorFrom(target.GetPosition());
    EXPECT_NEAR(turned.x, 0.0, 1e-6);
    EXPECT_GT(turned.z, 0.0);

    // Looking from below the ground, the eye stays 1 ft above it.
    SPolarOffset below = camera->GetPolar();
    below.elevation = -60.0 * kDegree;
    below.distance = 5000.0;
    camera->SetPolar(below);
    camera->Update(&target);
    EXPECT_DOUBLE_EQ(camera->GetPosition().altitude, 501.0);
}

TEST_F(CameraTest, DemoCameraPicksAnewEveryFiveSecondsOfRunningTime)
{
    static bool running = true;
    gCameraHooks.isSituationRunning = [] { return running; };
    FrameTime second(65536);
    Held demo(CreateCamera('demo'));
    auto* camera = dynamic_cast<CDemoCam*>(demo.camera);
    platform::crtSrand(7);
    camera->Update(&target);
    const SPolarOffset first = camera->GetPolar();
    EXPECT_EQ(camera->GetTimer(), 0);
    running = false;
    for (int i = 0; i < 10; ++i) camera->Update(&target);
    EXPECT_EQ(camera->GetTimer(), 0);
    running = true;
    for (int i = 0; i < 5; ++i) camera->Update(&target);
    EXPECT_EQ(camera->GetTimer(), 327680);
    EXPECT_DOUBLE_EQ(camera->GetPolar().azimuth, first.azimuth);
    camera->Update(&target);
    EXPECT_EQ(camera->GetTimer(), 0);
    EXPECT_NE(camera->GetPolar().azimuth, first.azimuth);
    EXPECT_GE(camera->GetPolar().elevation, -30.0 * kDegree);
    EXPECT_LE(camera->GetPolar().elevation, 60.0 * kDegree);
}

TEST_F(CameraTest, TowerCameraFallsBackBehindTheTargetAndFollowsItOutOfReach)
{
    Held towr(CreateCamera('towr'));
    CCamera* camera = towr.camera;
    camera->Update(&target);
    SVector offset = camera->GetPosition().VectorFrom(target.GetPosition());
    EXPECT_NEAR(offset.x, 0.0, 1e-6);
    EXPECT_NEAR(offset.z, 3038.0, 1e-3);
    EXPECT_DOUBLE_EQ(camera->GetPosition().altitude, 600.0);

    // Within reach the eye stays; beyond 30380 ft it is placed anew.
    target.SetPosition(target.GetPosition().OffsetBy(SVector(20000.0, 0.0, 0.0)));
    camera->Update(&target);
    EXPECT_GT(camera->GetPosition().VectorFrom(target.GetPosition()).Length(), 20000.0);
    target.SetPosition(target.GetPosition().OffsetBy(SVector(20000.0, 0.0, 0.0)));
    camera->Update(&target);
    offset = camera->GetPosition().VectorFrom(target.GetPosition());
    EXPECT_NEAR(offset.z, 3038.0, 1e-3);
}

TEST_F(CameraTest, TowerCameraLooksFromTheAirportsTower)
{
    static CModelObject* airport = nullptr;
    static CWorldObjectList objects;
    CModelObject field;
    field.SetPosition(target.GetPosition().OffsetBy(SVector(5000.0, 0.0, 0.0)));
    CModelObject farTower;
    farTower.SetGestalt(kGestaltControlTower);
    farTower.SetPosition(field.GetPosition().OffsetBy(SVector(7000.0, 0.0, 0.0)));
    CModelObject tower;
    tower.SetGestalt(kGestaltControlTower);
    ASSERT_NE(tower.LoadModel("ctower.bin", 0, 0), nullptr);
    tower.SetPosition(field.GetPosition().OffsetBy(SVector(0.0, 0.0, 3000.0)));
    objects.add(&farTower);
    objects.add(&tower);
    airport = &field;
    gCameraHooks.nearestAirport = [](const SPosition&) -> CWorldObject* { return airport; };
    gCameraHooks.worldObjects = []() -> const CWorldObjectList* { return &objects; };

    Held towr(CreateCamera('towr'));
    towr.camera->SetActive(true);
    towr.camera->Update(&target);
    const SVector offset = towr.camera->GetPosition().VectorFrom(tower.GetPosition());
    EXPECT_NEAR(offset.Length(), targetSize(&tower), 1e-6);
    EXPECT_NEAR(offset.y, targetSize(&tower), 1e-6);
    towr.camera->SetActive(false);
    objects.remove(&farTower);
    objects.remove(&tower);
}

TEST_F(CameraTest, FlyByCameraWaitsAheadOfAMovingTarget)
{
    static SVector velocity(0.0, 0.0, 100.0);
    gCameraHooks.getVelocity = [](CWorldObject*, SVector& v) {
        v = velocity;
        return true;
    };
    FrameTime second(65536);
    Held flyb(CreateCamera('flyb'));
    auto* camera = dynamic_cast<CFlyByCam*>(flyb.camera);
    // Not a moving object: nothing happens.
    camera->Update(&target);
    EXPECT_EQ(camera->GetPosition(), SPosition());

    target.SetGestalt(kGestaltSimulatedObject);
    camera->SetActive(true);
    camera->Update(&target);
    const double d = 2.0 * targetSize(&target);
    const SVector offset = camera->GetPosition().VectorFrom(target.GetPosition());
    // 3 s ahead at 100 ft/s (at least d), d to the right of the track.
    EXPECT_NEAR(offset.z, std::max(300.0, d), 1e-3);
    EXPECT_NEAR(offset.x, d, 1e-3);
    EXPECT_EQ(camera->GetCountdown(), CFlyByCam::kLeadTime - 65536);
    // After the lead time past, the eye is placed anew.
    for (int i = 0; i < 6; ++i) camera->Update(&target);
    EXPECT_EQ(camera->GetCountdown(), CFlyByCam::kLeadTime);
    camera->SetActive(false);
}

TEST_F(CameraTest, GroundHitStopsAStepShortOfTheGround)
{
    Held spot(CreateCamera('spot'));
    spot.camera->SetPosition(SPosition(0.0, 0.0, 800.0));
    // Straight down (pitch -90 degrees) from 1000 over 800 ft of range: the
    // sixth step at 400 is the first below the ground at 500.
    int32_t point[3] = {0, 1000, 0};
    spot.camera->GroundHitAlongView(-16384, 0, point, 800);
    EXPECT_EQ(point[1], 500);
    // Level: no step goes below; the eighth point stays.
    int32_t level[3] = {0, 1000, 0};
    spot.camera->GroundHitAlongView(0, 0, level, 800);
    EXPECT_EQ(level[1], 1000);
    EXPECT_EQ(level[2], -800);
}

// ---------------------------------------------------------------- manager

TEST_F(CameraTest, NextCameraWrapsAndALockedManagerStays)
{
    CCameraManager manager;
    manager.AddCamera('spot', 0, nullptr);
    manager.AddCamera('obsv', 0, nullptr);
    manager.AddCamera('flyb', 0, nullptr);
    manager.InitializeCameras();
    EXPECT_EQ(manager.GetCurrentCamera()->GetTag(), 'spot');
    const uint32_t order[] = {'obsv', 'flyb', 'spot', 'obsv'};
    for (uint32_t tag : order) {
        EXPECT_TRUE(manager.NextCamera());
        manager.Activate(true);
        EXPECT_EQ(manager.GetCurrentCamera()->GetTag(), tag);
        EXPECT_TRUE(manager.GetCurrentCamera()->IsActive());
    }
    manager.SetLocked(true);
    EXPECT_FALSE(manager.NextCamera());
    EXPECT_FALSE(manager.PreviousCamera());
    EXPECT_FALSE(manager.SelectCamera('spot', 0));
    manager.SetLocked(false);
    EXPECT_TRUE(manager.PreviousCamera());
    manager.Activate(true);
    EXPECT_EQ(manager.GetCurrentCamera()->GetTag(), 'spot');
    manager.Activate(false);
}

TEST_F(CameraTest, SelectCameraNeedsTwoCamerasAndAnUpdateNeedsACurrentOne)
{
    CCameraManager manager;
    EXPECT_THROW(manager.UpdateCamera(&target), VRK_WinException);
    EXPECT_THROW(manager.IsInteriorView(), VRK_WinException);
    manager.AddCamera('spot', 0, nullptr);
    manager.InitializeCameras();
    EXPECT_FALSE(manager.SelectCamera('spot', 0));
    manager.AddCamera('cock', 0, nullptr);
    EXPECT_TRUE(manager.SelectCamera('cock', 0));
    EXPECT_EQ(manager.GetPreviousCamera()->GetTag(), 'spot');
    EXPECT_TRUE(manager.IsInteriorView());
    EXPECT_FALSE(manager.SelectCamera('cock', 0));
    EXPECT_FALSE(manager.SelectCamera('towr', 0));
    manager.SetFrozen(true);
    manager.UpdateCamera(&target);
    EXPECT_EQ(manager.GetCurrentCamera()->GetTarget(), nullptr);
    manager.SetFrozen(false);
    manager.UpdateCamera(&target);
    EXPECT_EQ(manager.GetCurrentCamera()->GetTarget(), &target);
}

TEST_F(CameraTest, TowerEntriesNeedTheSettingAndUnknownKindsArePassedOver)
{
    const std::string file = "<bgno>\n"
                             "<came>\ntowr\n<bgno>\n<endo>\n"
                             "<came>\nxxxx\n<bgno>\n<bgno>\n<endo>\n<endo>\n"
                             "<came>\nspot\n<bgno>\n<endo>\n"
                             "<came>\ncock\n<bgno>\n<seat>\n0\n0\n0\n1\n2\n3\n<endo>\n"
                             "<endo>\n";
    const int32_t previous = useTowerCamera;
    for (int32_t setting : {0, 1}) {
        useTowerCamera = setting;
        CCameraManager manager;
        readObject(manager, file, 'sveh');
        ASSERT_EQ(manager.GetCount(), setting ? 3 : 2);
        EXPECT_EQ(manager.HasCamera('towr', 0), setting == 1);
        EXPECT_TRUE(manager.HasCamera('spot', 0));
        auto* cockpit = dynamic_cast<CCockpitCam*>(manager.FindCamera('cock'));
        ASSERT_NE(cockpit, nullptr);
        EXPECT_DOUBLE_EQ(cockpit->seatEye.z, 3.0);
    }
    useTowerCamera = previous;
}

TEST_F(CameraTest, ManagerRoundTripsThroughTheVehicleStream)
{
    CCameraManager manager;
    manager.AddCamera('spot', 0, nullptr);
    auto* cockpit = dynamic_cast<CCockpitCam*>(manager.AddCamera('cock', 0, nullptr));
    cockpit->seatEye = SVector(1.5, 2.0, -3.0);
    cockpit->seatPitch = 0.1;
    for (int32_t mode : sim_test::kModes) {
        const std::string text = writeObject(manager, 'sveh', mode);
        CCameraManager copy;
        readObject(copy, text, 'sveh', mode);
        ASSERT_EQ(copy.GetCount(), 2);
        auto* read = dynamic_cast<CCockpitCam*>(copy.FindCamera('cock'));
        ASSERT_NE(read, nullptr);
        EXPECT_DOUBLE_EQ(read->seatEye.z, -3.0);
        EXPECT_DOUBLE_EQ(read->seatPitch, 0.1);
        if (mode == kTextStream) {
            EXPECT_NE(text.find("<came> ---- camera entry ----\n\tspot\n"), std::string::npos) << text;
        }
    }
}

TEST_F(CameraTest, UserCamerasStoreAndRecallPlacements)
{
    CCameraManager manager;
    manager.AddCamera('spot', 0, nullptr);
    manager.AddCamera('obsv', 0, nullptr);
    manager.InitializeCameras();
    static std::string shown;
    gCameraHooks.showMessage = [](const char* text, int32_t time) {
        shown = std::string(text) + "/" + std::to_string(time);
    };
    auto* spot = dynamic_cast<CExteriorCam*>(manager.GetCurrentCamera());
    spot->SetPolar({250.0, 0.5, 1.0});
    manager.DefineUserCamera(2);
    EXPECT_EQ(shown, "Camera Defined/131072");
    EXPECT_EQ(gUserCameras[2].defined, 1);
    EXPECT_EQ(gUserCameras[2].id.tag, 'spot');

    manager.SelectCamera('obsv', 0);
    spot->SetPolar({10.0, 0.0, 0.0});
    manager.RecallUserCamera(2);
    EXPECT_EQ(manager.GetCurrentCamera(), spot);
    EXPECT_DOUBLE_EQ(spot->GetPolar().distance, 250.0);

    // A record of a kind the manager lacks changes nothing; so does an
    // undefined one.
    gUserCameras[3].defined = 1;
    gUserCameras[3].id = SCameraId{STag('towr'), 0};
    manager.RecallUserCamera(3);
    manager.RecallUserCamera(4);
    EXPECT_EQ(manager.GetCurrentCamera(), spot);
    EXPECT_DOUBLE_EQ(spot->GetPolar().distance, 250.0);
}

TEST_F(CameraTest, SavedCamerasRoundTripWithTheirCommentLines)
{
    test_support::TempFolder folder;
    test_support::CurrentFolder inside(folder.path());
    // A missing file leaves every record undefined.
    readSavedCameras();
    for (const CCameraPos& record : gUserCameras) EXPECT_EQ(record.defined, 0);

    std::filesystem::create_directories(folder.path() / "system");
    gUserCameras[0].defined = 1;
    gUserCameras[0].id = SCameraId{STag('spot'), 0};
    gUserCameras[0].polar = {120.0, 0.25, 2.5};
    gUserCameras[5].defined = 1;
    gUserCameras[5].id = SCameraId{STag('cock'), 0};
    gUserCameras[5].head.id = STag('pnl2');
    gUserCameras[5].head.scroll[1] = -40;
    writeSavedCameras();
    const std::string text = folder.read("system/camera.sav");
    EXPECT_NE(text.find("<bgno> ========== User Defined Camera #2 ==========\r\n"
                        "<endo> ========== End Camera #2 ==========\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<bgno> ========== User Defined Camera #8 =========="), std::string::npos);
    EXPECT_NE(text.find("<defn> ---- camera defined ----"), std::string::npos);

    for (CCameraPos& record : gUserCameras) record = CCameraPos();
    readSavedCameras();
    EXPECT_EQ(gUserCameras[0].defined, 1);
    EXPECT_EQ(gUserCameras[0].id.tag, 'spot');
    EXPECT_DOUBLE_EQ(gUserCameras[0].polar.azimuth, 2.5);
    EXPECT_EQ(gUserCameras[5].head.id, 'pnl2');
    EXPECT_EQ(gUserCameras[5].head.scroll[1], -40);
    int defined = 0;
    for (const CCameraPos& record : gUserCameras) defined += record.defined;
    EXPECT_EQ(defined, 2);
}

TEST_F(CameraTest, CockpitCameraGoesToItsNeighbours)
{
    const std::string file = "<bgno>\n<seat>\n0\n0\n0\n0\n4\n0\n"
                             "<panl>\n<bgno>\n<id__>\nmain\n<pnls>\nNONE\nrite\nNONE\nNONE\n<hdg_>\n0\n<main>\n<endo>\n"
                             "<panl>\n<bgno>\n<id__>\nrite\n<pnls>\nmain\nNONE\nNONE\nNONE\n<hdg_>\n90\n<endo>\n"
                             "<endo>\n";
    Held cock(CreateCamera('cock'));
    auto* camera = dynamic_cast<CCockpitCam*>(cock.camera);
    readObject(*camera, file, 'sveh');
    ASSERT_NE(camera->GetCurrentPanel(), nullptr);
    EXPECT_EQ(camera->GetCurrentPanel()->id, 'main');
    EXPECT_DOUBLE_EQ(camera->GetPanels()[1]->eyePosition.y, 4.0);
    camera->GoLeft();
    EXPECT_EQ(camera->GetCurrentPanel()->id, 'main');
    camera->GoRight();
    EXPECT_EQ(camera->GetCurrentPanel()->id, 'rite');
    EXPECT_DOUBLE_EQ(camera->seatHeading, 90.0 * kDegree);
    for (int i = 0; i < 12; ++i) camera->HeadPitchDown();
    EXPECT_DOUBLE_EQ(camera->GetCurrentPanel()->userPitch, 45.0 * kDegree);
    camera->Home();
    EXPECT_EQ(camera->GetCurrentPanel()->id, 'main');

    // The eye rides in the target's seat.
    camera->Update(&target);
    EXPECT_NEAR(camera->GetPosition().altitude, 1004.0, 1e-9);
    EXPECT_TRUE(camera->IsInterior());
    camera->ZoomIn();
    EXPECT_EQ(interiorCamZoom, 36864);
}

} // namespace
