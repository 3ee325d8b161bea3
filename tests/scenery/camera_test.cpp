// Cameras and the camera manager: sharing, keys, placements of the kinds,
// switching, the user cameras and "camera.sav".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/time/frame_time.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/crt_random.h"
#include "render/draw2d/draw2d.h"
#include "render/video/frame_buffer.h"
#include "render/images/packed_bitmap.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "scenery/cameras/camera_manager.h"
#include "scenery/cameras/cockpit_camera.h"
#include "scenery/objects/model_object.h"
#include "scenery/world_object_fakes.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key_state.h"
#include "shell/startup/settings.h"
#include "sim/sim_stream.h"
#include "support/temp_folder.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;

// Runs cameras and their manager against a fake globe, fake models and hooks, and compares eye
// positions, zoom settings and stream text with worked figures. CreateCamera hands out counted
// references, which Held gives back. Update places a camera from its target and publishes the view
// in globals, which SavedView restores after a test. Time comes from gFrameTime, 65536 to the
// second, and pans and distance zooms move by one frame's worth per call. Camera angles are in
// radians; this constant converts the degree figures used in the tests.
constexpr double kCameraDegree = kCameraPi / 180.0;

// Sets the frame length for one scope and puts the former value back, also when a failed assertion
// leaves the test early.
class FrameTime {
public:
    explicit FrameTime(int32_t value) : mPrevious(gFrameTime) { gFrameTime = value; }
    ~FrameTime() { gFrameTime = mPrevious; }

private:
    int32_t mPrevious;
};

// The view a camera publishes when it updates (zoom, angles and view
// offsets, matrices, eye), put back as it was: the drawing tests that run
// after these in the same process build on it.
class SavedView {
public:
    SavedView()
        : mZoom(gZoom),
          mPitch(gViewPitch),
          mBank(gViewBank),
          mHeading(gViewHeading),
          mPitchOffset(gViewPitchOffset),
          mHeadingOffset(gViewHeadingOffset),
          mEye(gEyePosition)
    {
        std::copy(std::begin(gViewMatrix), std::end(gViewMatrix), mMatrix);
        std::copy(std::begin(gInverseViewMatrix), std::end(gInverseViewMatrix), mInverse);
    }
    ~SavedView()
    {
        gZoom = mZoom;
        gViewPitch = mPitch;
        gViewBank = mBank;
        gViewHeading = mHeading;
        gViewPitchOffset = mPitchOffset;
        gViewHeadingOffset = mHeadingOffset;
        gEyePosition = mEye;
        std::copy(std::begin(mMatrix), std::end(mMatrix), gViewMatrix);
        std::copy(std::begin(mInverse), std::end(mInverse), gInverseViewMatrix);
    }
    // A copy would write the view back a second time at its own end, so copying is ruled out.
    SavedView(const SavedView&) = delete;
    SavedView& operator=(const SavedView&) = delete;

private:
    int32_t mZoom, mPitch, mBank, mHeading, mPitchOffset, mHeadingOffset;
    SPosition mEye;
    int32_t mMatrix[9];
    int32_t mInverse[9];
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
        // The ground is at 500 ft and the target below starts at 1000 ft; the altitudes expected
        // in the tests count from these two.
        world_test::GlobeInstalled::elevation = 500.0;
        world_test::FakeModelManager::boxMinimum[0] = -25600;
        world_test::FakeModelManager::boxMaximum[0] = 25600;  // 100 ft
        ASSERT_NE(target.LoadModel("cub.bin", 0, 0), nullptr);
        target.SetPosition(SPosition(3600.0 * 47.0, 3600.0 * 238.0, 1000.0));
    }
    void TearDown() override
    {
        // Hooks, the fake model box and the user camera records are shared by the process, so what
        // a test put there is cleared before the next one.
        gCameraHooks = SCameraHooks();
        world_test::FakeModelManager::boxMinimum[0] = 0;
        world_test::FakeModelManager::boxMaximum[0] = 0;
        for (CCameraPos& record : gUserCameras) record = CCameraPos();
    }

    // As the first member it is built before the fakes are installed and destroyed after they are
    // gone. SetUp, the test body and TearDown all fall in between, so the view from outside the
    // test is what comes back.
    SavedView view;
    world_test::ModelPartsInstalled parts;
    world_test::GlobeInstalled globe;
    CModelObject target;
};

// Releases a camera at the end of a scope.
struct Held {
    // Takes over the reference that CreateCamera returned and adds none, so reference counts stay
    // as the test made them. Null is accepted, since CreateCamera returns it for an unknown kind.
    explicit Held(CCamera* c) : camera(c) { }
    ~Held()
    {
        if (camera) camera->Release();
    }
    CCamera* camera;
};

TEST_F(CameraTest, ExteriorCamerasAreSharedAndCockpitCamerasAreNot)
{
    // Other cameras may already exist, so the count is taken relative to this one. Two calls for
    // 'spot' give one object with two references, two for 'cock' give two objects: three new
    // cameras.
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
    // A step is 4096: 32768 - 4096 = 28672. Six more calls reach 4096 and the remaining fourteen
    // change nothing. On the way out, 30 steps lead from 8192 to 131072 and the last ten do
    // nothing.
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
    // The tower camera has a zoom of its own, so the calls above left it at its start value: 4096
    // - 1024 = 3072. Two more steps reach 1024 and the rest stop there.
    tower->ZoomRatioIn();
    EXPECT_EQ(gTowerCamZoom, 3072);
    for (int i = 0; i < 5; ++i) tower->ZoomRatioIn();
    EXPECT_EQ(gTowerCamZoom, 1024);
    tower->ZoomRatioOut();
    EXPECT_EQ(gTowerCamZoom, 2048);
}

TEST_F(CameraTest, ZoomInStopsAtHalfTheTargetSizeAndPansAreLimited)
{
    // With a frame of a whole second, one key call moves by the full rate per second: 30 ft of
    // distance or 60 degrees of angle.
    FrameTime second(65536);
    Held spot(CreateCamera('spot'));
    auto* camera = dynamic_cast<CExteriorCam*>(spot.camera);
    camera->Update(&target);
    const double minimum = targetSize(&target) / 2.0;
    ASSERT_GT(minimum, 0.0);
    // At the default zoom the factor is 65536 / 32768 * 8 / 11 = 16 / 11, so a target of 110 ft
    // would be seen from 160 ft.
    EXPECT_NEAR(camera->GetPolar().distance, targetSize(&target) * 65536.0 * 8.0 / (11.0 * 32768.0), 1e-9);
    for (int i = 0; i < 100; ++i) camera->ZoomIn();
    EXPECT_DOUBLE_EQ(camera->GetPolar().distance, minimum);
    camera->ZoomOut();
    EXPECT_DOUBLE_EQ(camera->GetPolar().distance, minimum + 30.0);

    // From 20 degrees the first call gives 80 and the second stops at 90. Going down, the angles
    // are 30, -30 and -90, and the last two calls change nothing.
    for (int i = 0; i < 3; ++i) camera->PanUp();
    EXPECT_DOUBLE_EQ(camera->GetPolar().elevation, 90.0 * kCameraDegree);
    for (int i = 0; i < 5; ++i) camera->PanDown();
    EXPECT_DOUBLE_EQ(camera->GetPolar().elevation, -90.0 * kCameraDegree);

    // 90 + 6 × 60 degrees = 450: past 360 the azimuth starts again at 0.
    for (int i = 0; i < 6; ++i) camera->PanLeft();
    // The wrap keeps the excess: 150, 210, 270, 330, then 390 becomes 30, then 90. Going right, 30
    // is followed by -30, which becomes 330.
    EXPECT_NEAR(camera->GetPolar().azimuth, 90.0 * kCameraDegree, 1e-9);
    camera->PanRight();
    camera->PanRight();
    EXPECT_NEAR(camera->GetPolar().azimuth, 330.0 * kCameraDegree, 1e-9);
}

TEST_F(CameraTest, SpotCameraFollowsTheHeadingAndStaysAboveGround)
{
    FrameTime frame(4369);
    Held spot(CreateCamera('spot'));
    auto* camera = dynamic_cast<CExteriorCam*>(spot.camera);
    camera->Update(&target);
    EXPECT_EQ(gCurrentCamera, camera);
    EXPECT_DOUBLE_EQ(camera->GetPolar().elevation, 20.0 * kCameraDegree);
    EXPECT_DOUBLE_EQ(camera->GetPolar().azimuth, 90.0 * kCameraDegree);
    // Azimuth 90 degrees puts the eye to the west of a target heading north.
    const SVector offset = camera->GetPosition().VectorFrom(target.GetPosition());
    EXPECT_LT(offset.x, 0.0);
    EXPECT_NEAR(offset.z, 0.0, 1e-6);
    EXPECT_EQ(gEyePosition, camera->GetPosition());

    // A heading of pi / 2 is east. The eye keeps to the target's left, which is now north, so x
    // goes to 0 and z turns positive.
    target.SetAngles(SVector(0.0, kCameraPi / 2.0, 0.0));
    camera->Update(&target);
    const SVector turned = camera->GetPosition().VectorFrom(target.GetPosition());
    EXPECT_NEAR(turned.x, 0.0, 1e-6);
    EXPECT_GT(turned.z, 0.0);

    // Looking from below the ground, the eye stays 1 ft above it.
    SPolarOffset below = camera->GetPolar();
    // The polar offset alone would put the eye at 1000 - 5000 * sin 60, about -3330 ft, so the
    // expected 501 can come only from the ground limit.
    below.elevation = -60.0 * kCameraDegree;
    below.distance = 5000.0;
    camera->SetPolar(below);
    camera->Update(&target);
    EXPECT_DOUBLE_EQ(camera->GetPosition().altitude, 501.0);
}

TEST_F(CameraTest, DemoCameraPicksAnewEveryFiveSecondsOfRunningTime)
{
    // Static because the lambda below captures nothing; the test switches it between updates.
    static bool running = true;
    gCameraHooks.isSituationRunning = [] { return running; };
    FrameTime second(65536);
    Held demo(CreateCamera('demo'));
    auto* camera = dynamic_cast<CDemoCam*>(demo.camera);
    // A fixed seed makes the picks repeat from run to run, so the check that the azimuth changes
    // doesn't depend on luck.
    platform::crtSrand(7);
    camera->Update(&target);
    const SPolarOffset first = camera->GetPolar();
    EXPECT_EQ(camera->GetTimer(), 0);
    // Ten seconds of frames with the situation stopped must add nothing to the timer.
    running = false;
    for (int i = 0; i < 10; ++i) camera->Update(&target);
    EXPECT_EQ(camera->GetTimer(), 0);
    running = true;
    for (int i = 0; i < 5; ++i) camera->Update(&target);
    // 5 * 65536 = 327680 still keeps the placement. The new pick comes on the update that would go
    // past this value, and it sets the timer back to 0.
    EXPECT_EQ(camera->GetTimer(), 327680);
    EXPECT_DOUBLE_EQ(camera->GetPolar().azimuth, first.azimuth);
    camera->Update(&target);
    EXPECT_EQ(camera->GetTimer(), 0);
    EXPECT_NE(camera->GetPolar().azimuth, first.azimuth);
    EXPECT_GE(camera->GetPolar().elevation, -30.0 * kCameraDegree);
    EXPECT_LE(camera->GetPolar().elevation, 60.0 * kCameraDegree);
}

TEST_F(CameraTest, TowerCameraFallsBackBehindTheTargetAndFollowsItOutOfReach)
{
    Held towr(CreateCamera('towr'));
    CCamera* camera = towr.camera;
    // No airport hook is set here, so the camera finds a place from the target alone: 3038 ft away
    // along z, at 600 ft, which is 100 ft above the ground.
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
    // The list is static and outlives the test, while the towers put into it are locals, so both
    // must be removed before the test returns.
    static CWorldObjectList objects;
    CModelObject field;
    field.SetPosition(target.GetPosition().OffsetBy(SVector(5000.0, 0.0, 0.0)));
    // This tower comes first in the list but stands 7000 ft from the field, the other 3000 ft.
    // Taking the first control tower found would therefore fail the test.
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
    // The length of the offset and its height both equal the tower's size, which leaves no
    // sideways part: the eye is straight above the tower's position.
    EXPECT_NEAR(offset.Length(), targetSize(&tower), 1e-6);
    EXPECT_NEAR(offset.y, targetSize(&tower), 1e-6);
    towr.camera->SetActive(false);
    objects.remove(&farTower);
    objects.remove(&tower);
}

TEST_F(CameraTest, FlyByCameraWaitsAheadOfAMovingTarget)
{
    // Static for the lambda, which captures nothing: 100 ft/s along z, so the track runs north and
    // its right-hand side is positive x.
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
    // The velocity hook would answer for this target as well; without the simulated object gestalt
    // the eye still keeps its default position.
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
    // The update that first placed the eye also took its own second off the countdown; the one
    // that places it anew leaves the full lead time.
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
    // Angles count 65536 to a full turn, so -16384 is a quarter turn down. The range of 800 is
    // walked in eight steps of 100: 900, 800, 700, 600, 500, then 400 is below the ground and the
    // point stays at 500. The array is both the start and the result.
    spot.camera->GroundHitAlongView(-16384, 0, point, 800);
    EXPECT_EQ(point[1], 500);
    // Level: no step goes below; the eighth point stays.
    int32_t level[3] = {0, 1000, 0};
    spot.camera->GroundHitAlongView(0, 0, level, 800);
    EXPECT_EQ(level[1], 1000);
    // All eight steps are taken, and a view heading of 0 runs toward negative z.
    EXPECT_EQ(level[2], -800);
}

// ---------------------------------------------------------------- manager

TEST_F(CameraTest, NextCameraWrapsAndALockedManagerStays)
{
    CCameraManager manager;
    manager.AddCamera('spot', 0, nullptr);
    manager.AddCamera('obsv', 0, nullptr);
    manager.AddCamera('flyb', 0, nullptr);
    // Makes the first camera added the current one.
    manager.InitializeCameras();
    EXPECT_EQ(manager.GetCurrentCamera()->GetTag(), 'spot');
    // One entry more than a full round: after 'flyb' the list starts again at 'spot', and 'obsv'
    // shows that stepping goes on normally after the wrap.
    const uint32_t order[] = {'obsv', 'flyb', 'spot', 'obsv'};
    for (uint32_t tag : order) {
        EXPECT_TRUE(manager.NextCamera());
        manager.Activate(true);
        EXPECT_EQ(manager.GetCurrentCamera()->GetTag(), tag);
        EXPECT_TRUE(manager.GetCurrentCamera()->IsActive());
    }
    manager.SetLocked(true);
    // The refused calls must leave 'obsv' current, so that one step back after unlocking lands on
    // 'spot'.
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
    // An empty manager has no current camera, and both calls report that by throwing.
    EXPECT_THROW(manager.UpdateCamera(&target), VRK_WinException);
    EXPECT_THROW(manager.IsInteriorView(), VRK_WinException);
    manager.AddCamera('spot', 0, nullptr);
    manager.InitializeCameras();
    // With one camera there is nothing to switch to, so even a kind the manager holds is refused.
    EXPECT_FALSE(manager.SelectCamera('spot', 0));
    manager.AddCamera('cock', 0, nullptr);
    EXPECT_TRUE(manager.SelectCamera('cock', 0));
    EXPECT_EQ(manager.GetPreviousCamera()->GetTag(), 'spot');
    EXPECT_TRUE(manager.IsInteriorView());
    // Two more refusals: the camera that is already current, and a kind the manager doesn't hold.
    EXPECT_FALSE(manager.SelectCamera('cock', 0));
    EXPECT_FALSE(manager.SelectCamera('towr', 0));
    // A frozen manager doesn't even pass the target on, so it stays null until the first update
    // after the freeze.
    manager.SetFrozen(true);
    manager.UpdateCamera(&target);
    EXPECT_EQ(manager.GetCurrentCamera()->GetTarget(), nullptr);
    manager.SetFrozen(false);
    manager.UpdateCamera(&target);
    EXPECT_EQ(manager.GetCurrentCamera()->GetTarget(), &target);
}

TEST_F(CameraTest, TowerEntriesNeedTheSettingAndUnknownKindsArePassedOver)
{
    // An entry is a kind tag followed by its own block. The block of the unknown kind has another
    // one nested inside, so passing over it means matching <bgno> with <endo>; stopping at the
    // first <endo> would lose the entries that follow.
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
        // Of the four entries the unknown one is dropped, which leaves three with the setting on
        // and two with it off.
        ASSERT_EQ(manager.GetCount(), setting ? 3 : 2);
        EXPECT_EQ(manager.HasCamera('towr', 0), setting == 1);
        EXPECT_TRUE(manager.HasCamera('spot', 0));
        auto* cockpit = dynamic_cast<CCockpitCam*>(manager.FindCamera('cock'));
        ASSERT_NE(cockpit, nullptr);
        // The last three of the six <seat> numbers are the eye, so z is 3.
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
        // 0.1 has no exact binary form, so in text mode this holds only if enough digits are
        // written.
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
    // 131072 is two seconds at 65536 to the second.
    EXPECT_EQ(shown, "Camera Defined/131072");
    EXPECT_EQ(gUserCameras[2].defined, 1);
    EXPECT_EQ(gUserCameras[2].id.tag, 'spot');

    manager.SelectCamera('obsv', 0);
    // Changed while another camera is current, so the distance of 250 can come back only from the
    // stored record, and the recall also has to switch cameras.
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

    // The file goes into "system" under the current folder, which the temporary folder doesn't
    // have yet.
    std::filesystem::create_directories(folder.path() / "system");
    gUserCameras[0].defined = 1;
    gUserCameras[0].id = SCameraId{STag('spot'), 0};
    // The order is distance, elevation, azimuth, with the angles in radians.
    gUserCameras[0].polar = {120.0, 0.25, 2.5};
    gUserCameras[5].defined = 1;
    gUserCameras[5].id = SCameraId{STag('cock'), 0};
    gUserCameras[5].head.id = STag('pnl2');
    gUserCameras[5].head.scroll[1] = -40;
    writeSavedCameras();
    const std::string text = folder.read("system/camera.sav");
    // An undefined record still writes its pair of comment lines, with nothing between them.
    EXPECT_NE(text.find("<bgno> ========== User Defined Camera #2 ==========\r\n"
                        "<endo> ========== End Camera #2 ==========\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<bgno> ========== User Defined Camera #8 =========="), std::string::npos);
    EXPECT_NE(text.find("<defn> ---- camera defined ----"), std::string::npos);

    // Cleared first, so the values checked below can come only from the file.
    for (CCameraPos& record : gUserCameras) record = CCameraPos();
    readSavedCameras();
    EXPECT_EQ(gUserCameras[0].defined, 1);
    EXPECT_EQ(gUserCameras[0].id.tag, 'spot');
    EXPECT_DOUBLE_EQ(gUserCameras[0].polar.azimuth, 2.5);
    EXPECT_EQ(gUserCameras[5].head.id, 'pnl2');
    EXPECT_EQ(gUserCameras[5].head.scroll[1], -40);
    // The count proves that the empty blocks were read back as undefined records.
    int defined = 0;
    for (const CCameraPos& record : gUserCameras) defined += record.defined;
    EXPECT_EQ(defined, 2);
}

TEST_F(CameraTest, CockpitCameraGoesToItsNeighbours)
{
    // <pnls> names the neighbours, the left one first and the right one second, with NONE where
    // there is none. <main> marks the panel the camera starts on and returns to, and <hdg_> is in
    // degrees.
    const std::string file = "<bgno>\n<seat>\n0\n0\n0\n0\n4\n0\n"
                             "<panl>\n<bgno>\n<id__>\nmain\n<pnls>\nNONE\nrite\nNONE\nNONE\n<hdg_>\n0\n<main>\n<endo>\n"
                             "<panl>\n<bgno>\n<id__>\nrite\n<pnls>\nmain\nNONE\nNONE\nNONE\n<hdg_>\n90\n<endo>\n"
                             "<endo>\n";
    Held cock(CreateCamera('cock'));
    auto* camera = dynamic_cast<CCockpitCam*>(cock.camera);
    readObject(*camera, file, 'sveh');
    ASSERT_NE(camera->GetCurrentPanel(), nullptr);
    EXPECT_EQ(camera->GetCurrentPanel()->id, 'main');
    // The second panel gives no eye of its own and takes the height of 4 ft from <seat>.
    EXPECT_DOUBLE_EQ(camera->GetPanels()[1]->eyePosition.y, 4.0);
    camera->GoLeft();
    EXPECT_EQ(camera->GetCurrentPanel()->id, 'main');
    camera->GoRight();
    EXPECT_EQ(camera->GetCurrentPanel()->id, 'rite');
    // Changing panels turns the seat to the heading of the new one, 90 degrees in the file and
    // radians in the field.
    EXPECT_DOUBLE_EQ(camera->seatHeading, 90.0 * kCameraDegree);
    for (int i = 0; i < 12; ++i) camera->HeadPitchDown();
    // Twelve calls run into the limit: the head goes 45 degrees down and no further.
    EXPECT_DOUBLE_EQ(camera->GetCurrentPanel()->userPitch, 45.0 * kCameraDegree);
    camera->Home();
    EXPECT_EQ(camera->GetCurrentPanel()->id, 'main');

    // The eye rides in the target's seat.
    camera->Update(&target);
    // The target's 1000 ft plus the 4 ft of the seat.
    EXPECT_NEAR(camera->GetPosition().altitude, 1004.0, 1e-9);
    EXPECT_TRUE(camera->IsInterior());
    camera->ZoomIn();
    // For the spot camera ZoomIn shortened the distance; here it changes the zoom setting of the
    // interior cameras.
    EXPECT_EQ(interiorCamZoom, 36864);
}

// The eye arrows over a 640 x 480 frame in memory at each depth: a cockpit
// camera over the user's object, on a panel with neighbours to the right and
// below, "eyearrow.pbg" with four arrows of their own size and colour.
class EyeArrowTest : public CameraTest, public testing::WithParamInterface<int32_t> {
protected:
    static constexpr int32_t kWidth = 640;
    static constexpr int32_t kHeight = 480;

    void SetUp() override
    {
        CameraTest::SetUp();
        // The arrows are a global, so any that an earlier test loaded are dropped and this test's
        // own file is read.
        gEyeArrows.free();
        // The binding decides which modifier has to be held for the arrows to appear. Cell and
        // setting are shared with other tests, so both are kept for TearDown.
        previousCell = *bindingCell(STag('cplf'));
        previousSetting = drawCockpitArrows;
        *bindingCell(STag('cplf')) = makeBindingValue(75, kModControl | kGroupFlightAndSlew);
        drawCockpitArrows = 1;
        std::fill(std::begin(gKeyState), std::end(gKeyState), 0);
        gKeyState[kScanControl] = 1;
        gUserObject = &target;
    }
    void TearDown() override
    {
        // A test can end before it maps a buffer, so the flag tells whether there is anything to
        // unmap.
        if (mapped) unmapFrameBuffer();
        gEyeArrows.free();
        *bindingCell(STag('cplf')) = previousCell;
        drawCockpitArrows = previousSetting;
        std::fill(std::begin(gKeyState), std::end(gKeyState), 0);
        // The target is a member of the fixture and dies with it, so the global must not go on
        // pointing to it.
        gUserObject = nullptr;
        CameraTest::TearDown();
    }

    // Left and right arrows 6 x 10, up and down 10 x 6, each a triangle of
    // one colour on transparent 0.
    void WriteArrows()
    {
        std::string file;
        // The bitmap writer wants a C stream and the folder helper a string, so the file is built
        // in a temporary stream and read back from its start.
        std::FILE* out = std::tmpfile();
        // On failure this leaves the helper alone; the calling test goes on without an arrow file.
        ASSERT_NE(out, nullptr);
        writePBGHeader(4, out);
        for (int arrow = 0; arrow < 4; ++arrow) {
            const bool across = arrow < 2;
            const int32_t w = across ? 6 : 10;
            const int32_t h = across ? 10 : 6;
            std::vector<uint8_t> pixels(static_cast<size_t>(w * h), 0);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    // Arrows 0 and 1 widen from left to right, 2 and 3 from top to bottom.
                    // Doubling keeps the centre line between two pixels in whole numbers: with h =
                    // 10, side is 1 at rows 4 and 5 and 9 at rows 0 and 9. So two pixels are set
                    // at along 0, four at 1 and all ten from 4 on.
                    const int32_t along = across ? x : y;
                    const int32_t side = across ? std::abs(2 * y - h + 1) : std::abs(2 * x - w + 1);
                    if (side <= 2 * along + 1) pixels[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(40 + 40 * arrow);
                }
            CPackedBitmap bitmap;
            bitmap.load(pixels.data(), w, h, 0, 0);
            bitmap.write(out);
        }
        std::rewind(out);
        char buffer[512];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, out)) > 0) file.append(buffer, count);
        std::fclose(out);
        folder.write("art/eyearrow.pbg", file);
        std::string act(768, '\0');
        // The 768 bytes are 256 triples of red, green and blue. Setting the middle byte gives each
        // index its own green, so the colours 40, 80, 120 and 160 stay distinct at 16 and 32 bits
        // too.
        for (int i = 0; i < 256; ++i) act[static_cast<size_t>(i * 3 + 1)] = static_cast<char>(i);
        folder.write("art/eyearrow.act", act);
    }

    void Map(std::vector<uint8_t>& buffer)
    {
        if (mapped) unmapFrameBuffer();
        // GetParam is the depth in bits, so the frame takes 307200 bytes at 8 and 1228800 at 32.
        // The fill of 0x5a makes a stray write of 0, such as a transparent pixel, show up as a
        // difference.
        buffer.assign(static_cast<size_t>(kWidth * kHeight * GetParam() / 8), 0x5a);
        mapFrameBuffer(buffer.data(), kWidth, kHeight, GetParam(), 0);
        mapped = true;
        // The 3D view's own window, which the arrows must leave as it was.
        setViewport(100, 50, 400, 300);
    }

    // A cockpit camera on the panel "main", whose neighbours are to the right
    // and below, placed in the target.
    CCamera* Cockpit()
    {
        // The reference goes to the caller, which puts it into a Held.
        CCamera* camera = CreateCamera('cock');
        readObject(*camera,
                   "<bgno>\n<panl>\n<bgno>\n<id__>\nmain\n<pnls>\nNONE\nrite\nNONE\nbelo\n<main>\n<endo>\n<endo>\n",
                   'sveh');
        camera->Update(&target);
        return camera;
    }

    test_support::TempFolder folder;
    test_support::CurrentFolder inside{folder.path()};
    int32_t previousCell = 0;
    int32_t previousSetting = 1;
    bool mapped = false;
};

TEST_P(EyeArrowTest, NeighboursGetAnArrowAtTheMiddleOfTheirEdge)
{
    WriteArrows();
    std::vector<uint8_t> drawn;
    Map(drawn);
    Held cock(Cockpit());
    ASSERT_EQ(gEyeArrows.numBitmaps(), 4);
    // DrawOverlay has to reach the edges of the whole frame although the 3D window is smaller, so
    // the full viewport state is compared before and after.
    const SViewportState before = saveViewport();
    FrameTime frame(4096);
    cock.camera->DrawOverlay();
    const SViewportState after = saveViewport();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

    // The right arrow against the right edge, the lower one on the bottom
    // edge, both centred; nothing for the sides without a neighbour.
    std::vector<uint8_t> expected;
    // Mapping the second buffer unmaps the first, so "drawn" keeps what DrawOverlay made while the
    // reference picture is drawn into this one.
    Map(expected);
    const std::vector<uint8_t> background = expected;
    // The right arrow is 6 x 10: 640 - 6 = 634 and (480 - 10) / 2 = 235.
    gEyeArrows.getBitmap(kEyeArrowRight)->drawRows(634, 235);
    // The lower arrow is 10 x 6: (640 - 10) / 2 = 315 and 480 - 6 = 474.
    gEyeArrows.getBitmap(kEyeArrowDown)->drawRows(315, 474);
    // Guards the next check: if the arrows had left no mark, two untouched buffers would compare
    // equal.
    EXPECT_NE(expected, background);
    EXPECT_TRUE(drawn == expected);
}

TEST_P(EyeArrowTest, ArrowsBlinkWhileTheModifierIsHeld)
{
    // A Shift binding counts with either Shift key.
    *bindingCell(STag('cplf')) = makeBindingValue(75, kModShift | kGroupFlightAndSlew);
    gKeyState[kScanControl] = 0;
    gKeyState[kScanRightShift] = 1;
    WriteArrows();
    std::vector<uint8_t> drawn;
    Map(drawn);
    Held cock(Cockpit());
    // A frame of 4096 is a sixteenth of a second, so the arrows show for four frames and are off
    // for two; the seventh frame begins the next round.
    FrameTime frame(4096);
    std::string shown;
    for (int i = 0; i < 7; ++i) {
        cock.camera->DrawOverlay();
        shown += dynamic_cast<CCockpitCam*>(cock.camera)->AreArrowsShown() ? 'X' : '-';
    }
    // A quarter second on, an eighth off.
    EXPECT_EQ(shown, "XXXX--X");
}

TEST_P(EyeArrowTest, NothingIsDrawnUnlessEveryConditionHolds)
{
    // One row per condition: it breaks that one and keeps the others, so a failure points to the
    // condition named. A held value of 0 stands for no key.
    struct Case {
        const char* name;
        bool file;
        int32_t modifiers;
        int held;
        int32_t setting;
        bool user;
    };
    const Case cases[] = {
        {"no arrow file", false, kModControl, kScanControl, 1, true},
        {"modifier not held", true, kModControl, 0, 1, true},
        {"meta never counts", true, kModMeta, kScanControl, 1, true},
        {"setting off", true, kModControl, kScanControl, 0, true},
        {"not the user's object", true, kModControl, kScanControl, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded arrows and the files on disk are both removed between rows; either one left over
        // could supply arrows to a row that must have none.
        gEyeArrows.free();
        std::filesystem::remove_all(folder.path() / "art");
        if (c.file) WriteArrows();
        *bindingCell(STag('cplf')) = makeBindingValue(75, c.modifiers | kGroupFlightAndSlew);
        std::fill(std::begin(gKeyState), std::end(gKeyState), 0);
        if (c.held) gKeyState[c.held] = 1;
        drawCockpitArrows = c.setting;
        gUserObject = c.user ? &target : nullptr;
        std::vector<uint8_t> drawn;
        Map(drawn);
        const std::vector<uint8_t> background = drawn;
        Held cock(Cockpit());
        FrameTime frame(4096);
        // Three frames of a sixteenth of a second lie within the quarter second in which arrows
        // would show, so an untouched frame can't be due to the blinking.
        for (int i = 0; i < 3; ++i) cock.camera->DrawOverlay();
        EXPECT_FALSE(dynamic_cast<CCockpitCam*>(cock.camera)->AreArrowsShown());
        EXPECT_TRUE(drawn == background);
    }
}

// The values are bits per pixel, and each of the three TEST_P tests runs once at each depth.
INSTANTIATE_TEST_SUITE_P(Depths, EyeArrowTest, testing::Values(8, 16, 32));

} // namespace
