// What lies under the mouse: the line of sight through a screen point, the
// picking of the terrain and of model objects along it, clicks in the 3-D
// view, and the camera report that the sound listener follows.
#include "situation_ui_fixture.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "globe/ground_util.h"
#include "foundation/text/message_lookup.h"
#include "globe/image_db_fixtures.h"
#include "render/pipeline/view_transform.h"
#include "scenery/world_object_fakes.h"
#include "scenery/cameras/camera.h"
#include "scenery/navigation/navaid.h"
#include "scenery/navigation/nearby_list.h"
#include "scenery/objects/model_object.h"
#include "sim/body/simulation_hooks.h"
#include "sim/near_list_service.h"
#include "sim/vehicle/vehicle.h"
#include "support/restored_value.h"

namespace {

using namespace situation_ui_test;

// Level ground at altitude 0 everywhere.
class FlatGlobe : public CGlobe {
public:
    int IntersectSegment(const SPosition& start, const SPosition& end, SGroundRay& ray) override
    {
        if (start.altitude < 0.0 || end.altitude >= 0.0) return 0;
        const double fraction = start.altitude / (start.altitude - end.altitude);
        if (fraction >= ray.hitFraction) return 0;
        ray.hit = 1;
        ray.hitFraction = fraction;
        ray.hitPosition = start.OffsetBy(end.VectorFrom(start) * fraction);
        return 1;
    }
};

// A model object that is a ball of a radius in feet.
class Ball : public CModelObject {
public:
    Ball(const SPosition& at, double radius, bool solid = false) : mRadius(radius)
    {
        SetPosition(at);
        if (solid) SetGestalt(kGestaltSolid);
    }
    int32_t GetDrawRadius() override { return static_cast<int32_t>(mRadius * 256.0); }
    bool IsInteriorView() const override { return interior; }
    int IntersectSegment(const SPosition& start, const SPosition& end, SGroundRay& ray) override
    {
        const SVector d = end.VectorFrom(start);
        const SVector c = GetPosition().VectorFrom(start);
        const double length2 = d.x * d.x + d.y * d.y + d.z * d.z;
        const double along = (c.x * d.x + c.y * d.y + c.z * d.z) / length2;
        const SVector miss = c - d * along;
        const double off2 = miss.x * miss.x + miss.y * miss.y + miss.z * miss.z;
        if (off2 > mRadius * mRadius) return 0;
        // From inside the ball the segment meets it at once.
        const double fraction = std::max(0.0, along - std::sqrt((mRadius * mRadius - off2) / length2));
        if (along < 0.0 && c.Length() > mRadius) return 0;
        if (fraction >= ray.hitFraction) return 0;
        ray.hit = 1;
        ray.hitFraction = fraction;
        ray.hitPosition = start.OffsetBy(d * fraction);
        ray.hitObject = this;
        return 1;
    }
    bool interior = false;

private:
    double mRadius;
};

// The camera 1,000 ft over the ground looking north and level, near the
// equator where flat-earth offsets east and north keep their lengths.
const SPosition kEye(10.0, 300000.0, 1000.0);

SPosition north(double feet, double altitude) { return kEye.OffsetBy(SVector(0.0, altitude - 1000.0, feet)); }

class SituationPickingTest : public SituationUiTest {
protected:
    void SetUp() override
    {
        SituationUiTest::SetUp();
        buildSinCosTables();
        buildViewMatrix(0, 0, 0);
        gEyePosition = kEye;
        gSituation->SetSituationClock(10000);
    }
    void TearDown() override
    {
        mGlobe.reset();
        gAltitudeImageCache.SetDatabase(nullptr);
        gSelected.clear();
        gMovedTo.clear();
        SituationUiTest::TearDown();
    }
    // The ground as level terrain at altitude 0.
    void InstallGround()
    {
        CGlobe::BuildLatitudeBands();
        render_test::writeFile("data/tileType.pck", bytes(globetest::PckBuilder(6, 6, 512, 512, 1).Build()));
        render_test::writeFile("data/alt.pck", bytes(globetest::PckBuilder(6, 6, 512, 512, 2).Build()));
        render_test::writeFile("data/gentiles.txt", bytes("<bgno>\n<schm>\n<<1>><<2>><<3>>s<<4>>.raw\n<tile>\n<bgno>\n"
                                                        "<pixl>\n0\n<txti>\n3\n<tilc>\n1\n<endo>\n<endo>\n"));
        mGlobe = std::make_unique<FlatGlobe>();
        gGlobe = mGlobe.get();
        gGlobe->SetViewerPosition(kEye);
    }
    static std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }
    // A click of the left button at a point, the clock moved on by `later` ms first.
    void Click(int32_t x, int32_t y, int32_t later)
    {
        gSituation->SetSituationClock(gSituation->GetSituationClock() + later);
        MouseFrame(x, y, 1);
        MouseFrame(x, y, 0);
    }
    // A ball straight ahead of the camera (at the centre of the screen).
    Ball* AddBallAhead(double feet, double radius, bool solid = false)
    {
        auto* ball = new Ball(north(feet, 1000.0), radius, solid);
        gSituation->AddWorldObject(ball);
        return ball;
    }

    static inline std::vector<CWorldObject*> gSelected;
    static inline std::vector<SPosition> gMovedTo;
    std::unique_ptr<FlatGlobe> mGlobe;
};

TEST_F(SituationPickingTest, ScreenRayReachesTwentyMilesThroughTheProjection)
{
    // View axes equal to world axes: no aspect or zoom correction.
    const int32_t identity[9] = {65536, 0, 0, 0, 65536, 0, 0, 0, 65536};
    std::copy(identity, identity + 9, gInverseViewMatrix);
    struct Case {
        int32_t x, y;
        double east, up, north;
    };
    const Case cases[] = {
        {kWidth / 2, kHeight / 2, 0.0, 0.0, 105600.0},
        // Half a screen right of the centre the eye vector is 45 degrees off.
        {kWidth / 2 + kWidth / 2, kHeight / 2, 74670.0, 0.0, 74670.0},
        {kWidth / 2 - kWidth / 2, kHeight / 2, -74670.0, 0.0, 74670.0},
        {kWidth / 2, kHeight / 2 - kHeight / 2, 0.0, 74670.0, 74670.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        SPosition start;
        SPosition end;
        gSituation->ScreenRay(c.x, c.y, start, end);
        EXPECT_EQ(start, kEye);
        const SVector along = end.VectorFrom(start);
        EXPECT_NEAR(along.x, c.east, 1.0);
        EXPECT_NEAR(along.y, c.up, 1.0);
        EXPECT_NEAR(along.z, c.north, 1.0);
    }
}

TEST_F(SituationPickingTest, MasksChooseTerrainOrdinaryOrSolidObjects)
{
    InstallGround();
    Ball* ordinary = AddBallAhead(500.0, 20.0);
    Ball* solid = AddBallAhead(800.0, 20.0, true);
    // Straight down the ray meets the ground 1,000 ft below, behind neither ball.
    const SPosition down = kEye.OffsetBy(SVector(0.0, -2000.0, 0.0));
    const SPosition ahead = north(5000.0, 1000.0);
    struct Case {
        const char* name;
        SPosition to;
        int32_t mask;
        int hit;
        CWorldObject* object;
    };
    const Case cases[] = {
        {"terrain only", down, kPickTerrain, 1, nullptr},
        {"terrain misses level", ahead, kPickTerrain, 0, nullptr},
        {"ordinary objects", ahead, kPickObjects, 1, ordinary},
        {"solid objects", ahead, kPickSolidObjects, 1, solid},
        {"objects of both kinds: the nearer", ahead, kPickObjects | kPickSolidObjects, 1, ordinary},
        {"objects are not terrain", down, kPickObjects | kPickSolidObjects, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SGroundRay hit;
        EXPECT_EQ(gSituation->Pick(kEye, c.to, c.mask, hit, nullptr, false), c.hit);
        EXPECT_EQ(hit.hitObject, c.object);
    }
    // The ignored object is passed over.
    SGroundRay hit;
    EXPECT_EQ(gSituation->Pick(kEye, ahead, kPickObjects | kPickSolidObjects, hit, ordinary, false), 1);
    EXPECT_EQ(hit.hitObject, solid);
}

TEST_F(SituationPickingTest, ObjectsBeyondTheirRadiusPlusTheRayAreNotAsked)
{
    // A ball whose own test would hit anything, placed beyond reach.
    class Greedy : public Ball {
    public:
        using Ball::Ball;
        int IntersectSegment(const SPosition&, const SPosition&, SGroundRay& ray) override
        {
            ray.hit = 1;
            ray.hitFraction = 0.5;
            ray.hitObject = this;
            return 1;
        }
    };
    struct Case {
        double distance;
        int hit;
    };
    // The ray is 1,000 ft long and the ball 10 ft big.
    for (const Case c : {Case{1009.0, 1}, Case{1011.0, 0}}) {
        SCOPED_TRACE(c.distance);
        auto* ball = new Greedy(kEye.OffsetBy(SVector(c.distance, 0.0, 0.0)), 10.0);
        gSituation->AddWorldObject(ball);
        SGroundRay hit;
        EXPECT_EQ(gSituation->Pick(kEye, north(1000.0, 1000.0), kPickObjects, hit, nullptr, false), c.hit);
        gSituation->RemoveWorldObject(ball, true);
    }
}

TEST_F(SituationPickingTest, NearListPathTestsOnlyTheObjectsNearTheIgnoredOne)
{
    installNearListService();
    delete gSituation;
    gSituation = new CSituation;
    auto* owner = new Ball(kEye, 5.0);
    gSituation->AddWorldObject(owner);
    const test_support::RestoredValue<CWorldObject*> user {gUserObject};
    gUserObject = owner;
    // Within the near distance of the owner, and far from it.
    auto* nearBall = new Ball(north(20.0, 1000.0), 5.0);
    auto* farBall = new Ball(north(3000.0, 1000.0), 5.0, true);
    gSituation->AddWorldObject(nearBall);
    gSituation->AddWorldObject(farBall);
    const SPosition ahead = north(5000.0, 1000.0);
    SGroundRay hit;
    EXPECT_EQ(gSituation->Pick(kEye, ahead, kPickObjects | kPickSolidObjects, hit, owner, true), 1);
    EXPECT_EQ(hit.hitObject, nearBall);
    // The far ball is left out even when it is the only one the mask names.
    SGroundRay solidOnly;
    EXPECT_EQ(gSituation->Pick(kEye, ahead, kPickSolidObjects, solidOnly, owner, true), 0);
    EXPECT_EQ(gSituation->PickInList(kEye, ahead, kPickObjects, CWorldObjectList(), solidOnly), 0);

    // The vehicles' icing test asks through the program's hook: inside a
    // solid object's radius only, and only among the near objects.
    gSituation->RemoveWorldObject(nearBall, true);
    auto* solidNear = new Ball(north(20.0, 1000.0), 10.0, true);
    gSituation->AddWorldObject(solidNear);
    gSituation->ResetNearObjects();
    ASSERT_NE(gVehicleHooks.isNearSolidObject, nullptr);
    EXPECT_EQ(gVehicleHooks.isNearSolidObject(north(25.0, 1000.0), owner), 1);
    EXPECT_EQ(gVehicleHooks.isNearSolidObject(north(31.0, 1000.0), owner), 0);
    EXPECT_EQ(gVehicleHooks.isNearSolidObject(north(3000.0, 1000.0), owner), 0);
}

// Only the user's object keeps a near list: another object's pick through
// the near list meets no objects, only the terrain, and takes no entry of
// the cache, which holds few owners; its icing test finds no solid object.
TEST_F(SituationPickingTest, OnlyTheUserObjectHasNearObjects)
{
    installNearListService();
    delete gSituation;
    gSituation = new CSituation;
    InstallGround();
    const test_support::RestoredValue<CWorldObject*> user {gUserObject};
    auto* owner = new Ball(kEye, 5.0);
    auto* other = new Ball(north(3000.0, 1000.0), 5.0);
    // A solid ball right below each, between it and the ground.
    gSituation->AddWorldObject(owner);
    gSituation->AddWorldObject(other);
    Ball* belowOwner = new Ball(north(0.0, 990.0), 2.0, true);
    Ball* belowOther = new Ball(north(3000.0, 990.0), 2.0, true);
    gSituation->AddWorldObject(belowOwner);
    gSituation->AddWorldObject(belowOther);
    gUserObject = owner;
    auto* cache = static_cast<CNearListCache*>(gSituation->GetService(ESituationService::kNearObjects));
    ASSERT_NE(cache, nullptr);
    const struct {
        Ball* asking;
        Ball* below;
        bool user;
    } cases[] = {{owner, belowOwner, true}, {other, belowOther, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user ? "user object" : "other object");
        const SPosition from = c.asking->GetPosition();
        const SPosition to = from.OffsetBy(SVector(0.0, -2000.0, 0.0));
        SGroundRay hit;
        ASSERT_EQ(gSituation->Pick(from, to, kPickTerrain | kPickObjects | kPickSolidObjects, hit, c.asking, true), 1);
        EXPECT_EQ(hit.hitObject, c.user ? c.below : nullptr);
        EXPECT_NEAR(hit.hitPosition.altitude, c.user ? 992.0 : 0.0, 0.01);
        EXPECT_EQ(cache->FindEntry(c.asking) >= 0, c.user);
        ASSERT_NE(gVehicleHooks.isNearSolidObject, nullptr);
        EXPECT_EQ(gVehicleHooks.isNearSolidObject(north(c.user ? 0.0 : 3000.0, 991.0), c.asking), c.user ? 1 : 0);
    }
}

TEST_F(SituationPickingTest, RigidBodiesPickThroughTheSituation)
{
    InstallGround();
    Ball* ball = AddBallAhead(500.0, 20.0, true);
    ASSERT_NE(gSimulationHooks.pick, nullptr);
    SPickHit hit;
    ASSERT_EQ(gSimulationHooks.pick(kEye, north(5000.0, 1000.0), kPickSolidObjects, hit, nullptr, 0), 1);
    EXPECT_EQ(hit.object, ball);
    EXPECT_EQ(hit.terrain, 0);
    EXPECT_NEAR(hit.fraction, 480.0 / 5000.0, 1e-6);
    SPickHit ground;
    ASSERT_EQ(gSimulationHooks.pick(kEye, kEye.OffsetBy(SVector(0.0, -2000.0, 0.0)), kPickTerrain, ground, nullptr, 0),
        1);
    EXPECT_EQ(ground.terrain, 1);
    EXPECT_EQ(ground.object, nullptr);
    EXPECT_NEAR(ground.groundHeight, 0.0, 1e-6);
}

TEST_F(SituationPickingTest, ScreenToGroundAnswersOnlyInTheViewOverTheTerrain)
{
    InstallGround();
    // Looking 45 degrees down, the centre of the screen sees the ground
    // 1,000 ft ahead.
    buildViewMatrix(8192, 0, 0);
    SPosition ground;
    ASSERT_EQ(gSituation->ScreenToGround(kWidth / 2, kHeight / 2, ground), 1);
    const SVector along = ground.VectorFrom(kEye);
    EXPECT_NEAR(std::fabs(along.z), 1000.0, 2.0);
    EXPECT_NEAR(along.y, -1000.0, 1e-6);
    // A level look at the horizon finds no ground.
    buildViewMatrix(0, 0, 0);
    EXPECT_EQ(gSituation->ScreenToGround(kWidth / 2, kHeight / 2, ground), 0);
    buildViewMatrix(8192, 0, 0);
    // A main window made smaller leaves the rest of the screen outside the view.
    CMainWindow* main = gSituation->GetMainWindow();
    main->SetPosition(0, 0);
    main->SetSize(200, 200);
    EXPECT_EQ(gSituation->ScreenToGround(kWidth / 2, kHeight / 2, ground), 0);
}

TEST_F(SituationPickingTest, ClicksSelectOpenInfoOnADoubleClickAndMoveTheSelection)
{
    InstallGround();
    UseWindowMouse();
    registerWindowClass('aiwn', &makeFake<'aiwn'>);
    gSituationHooks.selectClickedObject = [](CWorldObject* object) { gSelected.push_back(object); };
    gSituationHooks.moveSelectedObjectTo = [](const SPosition& position) { gMovedTo.push_back(position); };
    Ball* airport = AddBallAhead(2000.0, 50.0);
    airport->SetType(STag('airp'));
    const int32_t cx = kWidth / 2;
    const int32_t cy = kHeight / 2;

    Click(cx, cy, 0);
    EXPECT_EQ(gSelected, std::vector<CWorldObject*>{airport});
    EXPECT_EQ(gSituation->GetLastClickedObject(), airport);
    EXPECT_EQ(gSituation->GetLastClickTime(), 10000u);
    // 500 ms is still the same click; 501 a new one.
    Click(cx, cy, 500);
    EXPECT_EQ(gLog, std::vector<std::string>{"open aiwn"});
    EXPECT_EQ(gSituation->GetLastClickTime(), 0u);
    EXPECT_EQ(gSelected.size(), 1u);
    Click(cx, cy, 600);
    EXPECT_EQ(gSelected.size(), 2u);
    Click(cx, cy, 501);
    EXPECT_EQ(gSelected.size(), 3u);
    EXPECT_EQ(gSituation->CountWindowsByTag(STag('aiwn')), 1);

    // Below the horizon the ground: the selection moves there and the last
    // click is forgotten, so the next click on the airport is a single one.
    Click(cx, kHeight - 20, 10);
    ASSERT_EQ(gMovedTo.size(), 1u);
    EXPECT_NEAR(gMovedTo[0].altitude, 0.0, 1e-6);
    EXPECT_GT(gMovedTo[0].VectorFrom(kEye).z, 0.0);
    EXPECT_EQ(gSituation->GetLastClickedObject(), nullptr);
    Click(cx, cy, 10);
    EXPECT_EQ(gSelected.size(), 4u);

    // From inside its own object (an interior view) the ray passes the
    // object the view is in.
    auto* cabin = new Ball(kEye, 30.0);
    gSituation->AddWorldObject(cabin);
    gCameraObject = cabin;
    cabin->interior = true;
    Click(cx, cy, 1000);
    EXPECT_EQ(gSelected.back(), airport);
    cabin->interior = false;
    Click(cx, cy, 1000);
    EXPECT_EQ(gSelected.back(), cabin);
    gCameraObject = nullptr;
    // A click of the view never holds the mouse.
    EXPECT_FALSE(gSituation->IsPressHandled());
}

TEST_F(SituationPickingTest, CameraReportFeedsTheListenerOnlyForTheMainViewAndWithSound)
{
    gSituationHooks.beginListenerUpdate = [] { gLog.push_back("begin"); };
    gSituationHooks.setListenerPosition = [](double x, double y, double z) {
        gLog.push_back("position " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
            std::to_string(int(z)));
    };
    gSituationHooks.setListenerOrientation = [](double x, double y, double z) {
        gLog.push_back("orientation " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
            std::to_string(int(z)));
    };
    gSituationHooks.setListenerVelocity = [](double x, double y, double z) {
        gLog.push_back("velocity " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
            std::to_string(int(z)));
    };
    gSituationHooks.endListenerUpdate = [] { gLog.push_back("end"); };
    Ball viewed(SPosition(100.0, 200.0, 300.0), 1.0);
    const SPosition listener(10.0, 20.0, 30.0);
    const SVector vector(1.0, 2.0, 3.0);
    ASSERT_NE(gCameraHooks.viewerMoved, nullptr);

    // Another window's view says nothing.
    gSituation->SetDrawingWindow(nullptr);
    gCameraHooks.viewerMoved(nullptr, listener, vector, SVector(), &viewed);
    EXPECT_TRUE(gLog.empty());

    gSituation->SetDrawingWindow(gSituation->GetMainWindow());
    // A situation loaded earlier in the run may have left sound suspended.
    gSoundSuspended = 0;
    gCameraHooks.viewerMoved(nullptr, listener, vector, SVector(), &viewed);
    EXPECT_EQ(gLog, (std::vector<std::string>{"begin", "position 20 10 30", "orientation 2 0 3", "velocity 0 0 0",
                        "end"}));
    SPosition position;
    SVector stored;
    gSituation->GetCameraPosition(position, stored);
    EXPECT_EQ(position, viewed.GetPosition());
    EXPECT_EQ(stored.z, 3.0);

    gLog.clear();
    gSoundSuspended = 1;
    gCameraHooks.viewerMoved(nullptr, listener, SVector(4.0, 5.0, 6.0), SVector(), &viewed);
    gSoundSuspended = 0;
    EXPECT_TRUE(gLog.empty());
    gSituation->GetCameraVector(stored);
    EXPECT_EQ(stored.x, 4.0);
    gSituation->SetDrawingWindow(nullptr);
}

} // namespace

namespace {

using namespace situation_ui_test;

// A labelled ball with a model 99 ft tall.
class Tower : public Ball {
public:
    explicit Tower(const SPosition& at) : Ball(at, 20.0)
    {
        auto* manager = new world_test::FakeModelManager;
        manager->file = "tower.mdl";
        mModelManager = manager;
        SetName("TOWER");
        SetGestalt(kGestaltNameLabel);
    }
};

struct SLines {
    bool shown = false;
    std::string a, b, c;
};

SLines describe(int32_t x, int32_t y)
{
    char a[CSituation::kRangeLineSize];
    char b[CSituation::kRangeLineSize];
    char c[CSituation::kRangeLineSize];
    SLines lines;
    lines.shown = gSituation->DescribePoint(x, y, a, b, c);
    lines.a = a;
    lines.b = b;
    lines.c = c;
    return lines;
}

using SituationRangeFinderTest = SituationPickingTest;

TEST_F(SituationRangeFinderTest, AnObjectIsNamedMeasuredAndItsDistanceGiven)
{
    world_test::FakeModelManager::boxMinimum[1] = 0;
    world_test::FakeModelManager::boxMaximum[1] = 99 * 256;
    Ball view(kEye, 1.0);
    gCameraObject = &view;
    gSituation->AddWorldObject(new Tower(north(6096.0, 1000.0)));
    const SLines lines = describe(kWidth / 2, kHeight / 2);
    EXPECT_TRUE(lines.shown);
    EXPECT_EQ(lines.a, "TOWER");
    // 99 ft of box is a height of 100; the view is level with the tower's foot.
    EXPECT_EQ(lines.b, "100 ft. height (-100 ft. clearance)");
    // The ball is met 20 ft short of its centre.
    EXPECT_EQ(lines.c, "1.0 nautical miles");
    EXPECT_EQ(gSituation->GetCursorHideCountdown(), 0x50000);

    // A translated text asking for other arguments is not used.
    struct Case {
        const char* translation;
        const char* shown;
    };
    const Case cases[] = {
        {"%d Fuss hoch (%d Fuss frei)", "100 Fuss hoch (-100 Fuss frei)"},
        {"%s hoch (%d frei)", "100 ft. height (-100 ft. clearance)"},
        {"%d hoch", "100 ft. height (-100 ft. clearance)"},
    };
    for (const Case& c : cases) {
        setMessageTable({{"%d ft. height (%d ft. clearance)", c.translation}});
        EXPECT_EQ(describe(kWidth / 2, kHeight / 2).b, c.shown);
    }
    setMessageTable({});
    gCameraObject = nullptr;
    world_test::FakeModelManager::boxMaximum[1] = 0;
}

TEST_F(SituationRangeFinderTest, TheSkyAnswersWhereNothingIsHit)
{
    static int sun = 0;
    static int moon = 0;
    static const char* star = nullptr;
    gSituationHooks.sunAt = [](int32_t, int32_t, double& km) {
        km = 149597870.7;
        return sun != 0;
    };
    gSituationHooks.moonAt = [](int32_t, int32_t, double& km) {
        km = 384400.0;
        return moon != 0;
    };
    gSituationHooks.starAt = [](int32_t, int32_t) { return star; };
    struct Case {
        int sun, moon;
        const char* star;
        SLines lines;
    };
    const Case cases[] = {
        {1, 1, "Vega", {true, "The Sun", "", "149597871 km"}},
        {0, 1, "Vega", {true, "The Moon", "", "384400 km"}},
        {0, 0, "Vega", {true, "Star: Vega", "", ""}},
        {0, 0, nullptr, {false, "", "", ""}},
    };
    for (const Case& c : cases) {
        sun = c.sun;
        moon = c.moon;
        star = c.star;
        const SLines lines = describe(kWidth / 2, kHeight / 2);
        EXPECT_EQ(lines.shown, c.lines.shown);
        EXPECT_EQ(lines.a, c.lines.a);
        EXPECT_EQ(lines.b, c.lines.b);
        EXPECT_EQ(lines.c, c.lines.c);
    }
}

} // namespace

namespace {

// The navaid windows made, with the navaid's position each shows.
std::vector<std::pair<CFloatingWindow*, SPosition>> gNavaidWindows;

}  // namespace

// The moving map hands over a navaid of the lists, not a model: one window a
// navaid, brought forward when it is asked for again.
TEST_F(SituationPickingTest, ANavaidOfTheListsHasOneInformationWindow)
{
    gNavaidWindows.clear();
    gWindowClassHooks.createNavaidWindow = [](const CNavaid& navaid) -> CFloatingWindow* {
        auto* window = new FakeToolWindow(STag('niwn'), nullptr);
        gNavaidWindows.emplace_back(window, navaid.GetPosition());
        return window;
    };
    gWindowClassHooks.showsNavaid = [](CFloatingWindow* window, const CNavaid& navaid) {
        for (const auto& [made, position] : gNavaidWindows)
            if (made == window) return position == navaid.GetPosition();
        return false;
    };
    CNavaid first, second;
    first.SetPosition(SPosition(100.0, 200.0, 0.0));
    second.SetPosition(SPosition(300.0, 400.0, 0.0));
    gSituation->ShowNavaidInfo(first);
    gSituation->ShowNavaidInfo(second);
    ASSERT_EQ(gNavaidWindows.size(), 2u);
    EXPECT_EQ(gSituation->GetWindows().back(), gNavaidWindows[1].first);
    gSituation->ShowNavaidInfo(first);
    EXPECT_EQ(gNavaidWindows.size(), 2u);
    EXPECT_EQ(gSituation->GetWindows().back(), gNavaidWindows[0].first);
    EXPECT_EQ(gSituation->CountWindowsByTag(STag('niwn')), 2);
}
