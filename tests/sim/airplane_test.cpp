/*
 * Tests the airplane as a whole: its flight, its limits and warnings, its vehicle file and its
 * links to controls, weather, sounds and gear. Most tests compose a vehicle file as text from the
 * small helpers below, read it into a TestAirplane and let MakeAirplane give it mass, place and
 * speed before Initialize. They then run a single step or many frames and compare with figures
 * worked out from the file's data. Events go to the fixture's own manager, whose history serves as
 * the record of warnings. Speeds are in feet per second and the file's in knots, at 1.689 to one.
 */
#include "sim/airplane/airplane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "airplane_fakes.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "foundation/time/frame_time.h"
#include "scenery/objects/world_globals.h"
#include "shell/controls/controls.h"
#include "shell/events/event_manager.h"
#include "shell/startup/settings.h"
#include "sim/aero_part_manager.h"
#include "sim/air.h"
#include "sim/airplane/airplane_control.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/vehicle/black_box_entry.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather.h"
#include "sky/weather/weather_hooks.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"
#include "wheels_fixture.h"

namespace {

using airplane_test::TestAirplane;
using sim_test::readObject;
using sim_test::writeObject;

constexpr double kAirplanePi = 3.14159265358979323846;
constexpr double kAirplaneDegree = kAirplanePi / 180.0;
// In ft/s². Weights are given in pounds and divided by this to get the mass: 1000 lb makes about
// 31.08 slugs.
constexpr double kAirplaneG = 32.174;

// An airfoil named A: lift `slope` per radian, constant drag, maximum lift
// coefficient.
std::string airfoil(double slope, double drag, double maxLift)
{
    // std::to_string writes six decimals, so 0.05 becomes 0.050000, while anything under half a
    // millionth would come out as zero. Tiny values therefore have to be written into the text by
    // hand.
    return "<foil>\n<bgno>\n<name>\nA\n<lift>\n<bgno>\n<cof1>\n" + std::to_string(slope) +
           "\n<endo>\n<drag>\n<bgno>\n<ply1>\n<bgno>\n<coef>\n" + std::to_string(drag) +
           "\n<endo>\n<endo>\n<cLmx>\n" + std::to_string(maxLift) + "\n<samx>\n0.3\n<samn>\n-0.2\n<endo>\n";
}

// Refers to foil A, so the same file needs the text of airfoil() as well. `items` goes inside the
// wing's own block, which is where control surfaces, orientation and position belong.
std::string wingSection(const std::string& name, double area, const std::string& items = "")
{
    return "<wing>\n<bgno>\n<name>\n" + name + "\n<foil>\nA\n<area>\n" + std::to_string(area) + "\n" + items +
           "<endo>\n";
}

// `items` are the airplane's own entries and stand outside the wing group; `sections` holds foils
// and wings together inside it.
std::string airplaneFile(const std::string& items, const std::string& sections)
{
    return "<bgno>\n" + items + "<wing>\n<bgno>\n" + sections + "<endo>\n<endo>\n";
}

// The world of the rigid-body tests with an event manager that keeps what
// was posted.
class AirplaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installAirplanes();
        // Swapped for the fixture's manager, so that warnings land in a history that starts empty
        // for each test.
        previousEvents = gEventManager;
        gEventManager = &events;
        // TearDown puts these back by index, so a setting added here needs its place in both
        // lists.
        saved = {limitAirspeed, enableIcingMessage, iceWing, coupleRudderAileron, coupleAirBrake, autoMixture,
            minFrameRate, gFrameTime, gEditorMode};
    }
    void TearDown() override
    {
        // The global pointer must leave `events` before the fixture destroys it.
        gEventManager = previousEvents;
        limitAirspeed = saved[0];
        enableIcingMessage = saved[1];
        iceWing = saved[2];
        coupleRudderAileron = saved[3];
        coupleAirBrake = saved[4];
        autoMixture = saved[5];
        minFrameRate = saved[6];
        gFrameTime = saved[7];
        gEditorMode = saved[8];
    }

    // A user's airplane of the given weight at a height above the origin,
    // flying level at the speed.
    std::unique_ptr<TestAirplane> MakeAirplane(const std::string& file, double weight, double height = 10000.0,
        double speed = 0.0)
    {
        auto airplane = std::make_unique<TestAirplane>();
        readObject(*airplane, file, kVehicleStream);
        airplane->SetModel(new wheels_test::WheelModel);
        airplane->SetGestalt(kGestaltUserVehicle);
        // Everything from the model to the speed is in place before Initialize, which is the last
        // step.
        airplane->SetEmptyMass(weight / kAirplaneG);
        airplane->SetInertia(SVector(1000.0, 1000.0, 1000.0), SVector());
        airplane->SetPosition(body_test::kOrigin.OffsetBy(SVector(0.0, height, 0.0)));
        airplane->SetBodyVelocity(SVector(0.0, 0.0, speed));
        airplane->Initialize();
        return airplane;
    }

    // Reads the history, which keeps events after Update has moved on, so texts from a whole test
    // can be compared in order.
    std::vector<std::string> PostedTexts() const
    {
        std::vector<std::string> texts;
        for (const CEvent* event : events.history()) texts.push_back(event->text);
        return texts;
    }

    wheels_test::WheelWorld world;
    CEventManager events;
    CEventManager* previousEvents = nullptr;
    std::vector<int32_t> saved;
};

// The speed solves W = 0.5 * rho * V² * S * CLmax at sea-level density, although the airplane is
// at 10000 ft. With 2300 lb, 2 * 87 = 174 ft² and 1.4 this gives 89.13 ft/s. Thirty degrees of
// flap add 1.5 * 0.5236 = 0.785 to the coefficient and bring it down to 71.34. The fin, with
// orientation 1, must not count: its 40 ft² would lower the first figure to about 80.4.
TEST_F(AirplaneTest, StallSpeedFollowsTheMaximumLiftOfTheHorizontalSections)
{
    const std::string flap = "<ctrl>\nFLAP\n<flpL>\n<bgno>\n<cof1>\n1.5\n<endo>\n";
    struct Case {
        double flapDegrees;
        double speed;
    } cases[] = {{0.0, 89.130}, {30.0, 71.339}};
    for (const Case& c : cases) {
        auto airplane = MakeAirplane(airplaneFile("", airfoil(5.0, 0.05, 1.4) + wingSection("left", 87, flap) +
                                                          wingSection("right", 87, flap) +
                                                          wingSection("fin", 40, "<orei>\n1\n")),
            2300.0);
        airplane_test::FakeFlap flapSystem;
        flapSystem.angle = c.flapDegrees;
        airplane->Associate(&flapSystem);
        // PreStep takes the angle over from the flap system, turning degrees into the radians of
        // GetFlapDeflection. The stall speed is read after it so that the flap is included.
        airplane->PreStep();
        EXPECT_NEAR(airplane->GetFlapDeflection(), c.flapDegrees * kAirplaneDegree, 1e-9);
        EXPECT_NEAR(airplane->GetStallSpeed(), c.speed, 0.001) << c.flapDegrees;
    }
    // Without sections the figure of the file holds.
    auto simple = MakeAirplane("<bgno>\n<stal>\n50\n<endo>\n", 2300.0);
    // The file's 50 knots, or 84.45 ft/s.
    EXPECT_NEAR(simple->GetStallSpeed(), 50 * 1.689, 1e-9);
}

// With the nose held level the angle of attack equals the glide angle, so tan(gamma) = 0.05 / (5 *
// gamma). This holds at gamma = 0.0998 rad, or 5.72 degrees, where lift to drag is 5 * 0.0998 /
// 0.05 = 9.98.
TEST_F(AirplaneTest, ASteadyGlideSettlesAtTheLiftToDragAngle)
{
    gEditorMode = 0;
    limitAirspeed = 1;
    world.Situation().SetFrameSeconds(1.0f / 30.0f);
    auto airplane = MakeAirplane(airplaneFile("<048a>\n250\n", airfoil(5.0, 0.05, 1.4) + wingSection("w", 100)),
        1000.0, 10000.0, 150.0);
    ASSERT_TRUE(airplane->IsFullSimulation());
    // Two minutes of flight, for the glide to settle out of its level start at 150 ft/s.
    for (int frame = 0; frame < 120 * 30; ++frame) body_test::WorldFixture::RunFrame(*airplane);
    const SVector v = airplane->GetInertialVelocity();
    // Minus y makes a descent a positive angle.
    const double gamma = std::atan2(-v.y, std::hypot(v.x, v.z));
    EXPECT_NEAR(gamma / kAirplaneDegree, 5.720, 0.1);
    EXPECT_NEAR(airplane->GetAngles().x, 0.0, 1e-6) << "no moment, no pitch";
    EXPECT_NEAR(airplane->GetLiftToDrag(), 9.983, 9.983 * 0.02);
    CAir air;
    air.SetAltitude(airplane->GetCGAltitude());
    const double cl = 5.0 * gamma;
    // Lift balances the weight's part across the path, W * cos(gamma), and this is solved for
    // speed at the density of the height reached.
    const double expected = std::sqrt(2.0 * 1000.0 * std::cos(gamma) / (air.GetDensity() * 100.0 * cl));
    EXPECT_NEAR(airplane->GetSpeed(), expected, expected * 0.02);
    // The Vne of 250 knots lies far above the glide's speed, so no limit may have been reported.
    EXPECT_TRUE(PostedTexts().empty());
}

// The weather's wind is in knots: the glider, kept into its airflow by a
// fin, flies in a 20-kt wind of the global weather, which acts on it as
// 33.78 ft/s, and its wind component is positive from ahead.
TEST_F(AirplaneTest, TheWeathersWindActsInFeetPerSecond)
{
    gEditorMode = 0;
    limitAirspeed = 1;
    world.Situation().SetFrameSeconds(1.0f / 30.0f);
    // The world puts back the situation's and simulation's hooks; the
    // vehicles' weather hook is put back here.
    test_support::RestoredValue<SVehicleHooks> vehicleHooks{gVehicleHooks};
    installWeatherHooks();
    const SSituationService& service = gSituationServiceHooks[ESituationService::kWeather];
    ASSERT_NE(service.create, nullptr);
    constexpr double kWindFeetPerSecond = 20.0 * 1.689;
    struct Case {
        int32_t from;      // degrees
        double groundLess; // horizontal airspeed less ground speed (ft/s)
        double east;       // of the ground velocity less the air velocity (ft/s)
        double component;  // GetWindComponent of the heading north (ft/s)
        double fromSouth;  // and of the heading south
    };
    // Wind is named by where it comes from. From 360 it slows a northbound airplane over the
    // ground by 33.78 ft/s, and it is a tailwind of the same size when heading south. From 90 it
    // pushes west, so the east difference is negative and neither heading has a component. A
    // groundLess of -1 marks a case where that check is left out.
    const Case cases[] = {
        {360, kWindFeetPerSecond, 0.0, kWindFeetPerSecond, -kWindFeetPerSecond},
        {90, -1.0, -kWindFeetPerSecond, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // Creating the service also sets gWeather, through which the wind is given below.
        void* weather = service.create();
        ASSERT_NE(gWeather, nullptr);
        CWeatherStatus status;
        status.windSpeed = 20;
        status.windHeading = c.from;
        gWeather->SetWeatherStatus(status);
        auto airplane = MakeAirplane(airplaneFile("<048a>\n250\n", airfoil(5.0, 0.05, 1.4) + wingSection("w", 100) +
                                                                     wingSection("fin", 40, "<orei>\n1\n")),
            1000.0, 10000.0, 150.0);
        ASSERT_TRUE(airplane->IsFullSimulation());
        // One minute, long enough for the fin to turn the glider into the airflow and for its
        // airspeed to settle. The weather advances before the airplane in each frame.
        for (int frame = 0; frame < 60 * 30; ++frame) {
            gSituationHooks.advanceWeather(weather, 1.0f / 30.0f);
            body_test::WorldFixture::RunFrame(*airplane);
        }
        const SVector ground = airplane->GetInertialVelocity();
        const SVector air = airplane->GetInertialAirVelocity();
        if (c.groundLess > 0.0) {
            EXPECT_NEAR(std::hypot(air.x, air.z) - std::hypot(ground.x, ground.z), c.groundLess, 0.5);
        }
        EXPECT_NEAR(ground.x - air.x, c.east, 0.5);
        EXPECT_NEAR(airplane->GetWindSpeed(), kWindFeetPerSecond, 1e-6);
        EXPECT_NEAR(airplane->GetWindComponent(0.0), c.component, 1e-6);
        EXPECT_NEAR(airplane->GetWindComponent(180.0), c.fromSouth, 1e-6);
        // The airplane goes before the weather it flew in, and each case starts with a new
        // service.
        airplane.reset();
        service.destroy(weather);
    }
}

// The test goes from text to airplane, to text and back. Comparing the written texts covers every
// entry the writer puts out, while the getters check that units were converted on reading.
TEST_F(AirplaneTest, TheVehicleFileComesBackAsWritten)
{
    const std::string items =
        "<stal>\n55\n<000a>\n174\n<001a>\n36\n<002a>\n4.9\n<041a>\n<042a>\n<043a>\n120\n<044a>\n70\n<045a>\n700\n"
        "<048a>\n160\n<aoaC>\n6\n<aoaL>\n7.5\n<reac>\n3\n<iceR>\n0.01\n<posG>\n3.8\n<negG>\n-1.52\n<CEIL>\n14000\n"
        "<CLAS>\n3\n<USAG>\n5\n<bias>\n1.5\n<047a>\n"
        "<aprt>\n<bgno>\n<part>\n<bgno>\n<name>\nflap_l\n<dply>\nFLAP\n<rAng>\n30,0,0\n<endo>\n<endo>\n";
    const std::string sections =
        airfoil(5.0, 0.05, 1.4) +
        "<foil>\n<bgno>\n<name>\nB\n<lift>\n<bgno>\n<cof1>\n3\n<endo>\n<drag>\n<bgno>\n<cof1>\n0.02\n<endo>\n<endo>\n" +
        wingSection("flap", 40, "<ctrl>\nFLAP\n<flpL>\n<bgno>\n<cof1>\n1.5\n<endo>\n") +
        wingSection("spoiler", 30, "<splr>\nSPOILER\n<splD>\n<bgno>\n<cof1>\n0.4\n<endo>\n") +
        "<wing>\n<bgno>\n<name>\nfin\n<foil>\nB\n<orei>\n1\n<area>\n15\n<endo>\n";
    auto airplane = std::make_unique<TestAirplane>();
    readObject(*airplane, airplaneFile(items, sections), kVehicleStream);
    // Knots become ft/s, feet per minute become ft/s (700 / 60 = 11.67) and degrees become
    // radians, whereas the G limits stay as they are.
    EXPECT_NEAR(airplane->GetCruiseSpeed(), 120 * 1.689, 1e-9);
    EXPECT_NEAR(airplane->GetBestClimbRate(), 700.0 / 60.0, 1e-9);
    EXPECT_NEAR(airplane->GetClimbAngleOfAttack(), 6 * kAirplaneDegree, 1e-9);
    EXPECT_NEAR(airplane->GetNegativeGLimit(), -1.52, 1e-12);
    ASSERT_NE(airplane->GetMovableParts(), nullptr);
    // Counts the three wings; the two foils beside them are not sections.
    EXPECT_EQ(airplane->GetWingSections()->GetSectionCount(), 3);
    const std::string written = writeObject(*airplane, kVehicleStream);
    for (int32_t mode : sim_test::kModes) {
        TestAirplane copy;
        readObject(copy, writeObject(*airplane, kVehicleStream, mode), kVehicleStream, mode);
        // Whatever the mode the copy was read from, writing it in the default mode has to give the
        // first text again.
        EXPECT_EQ(writeObject(copy, kVehicleStream), written) << mode;
        EXPECT_NEAR(copy.GetApproachSpeed(), airplane->GetApproachSpeed(), 1e-9);
        EXPECT_NEAR(copy.GetNeverExceedSpeed(), 160 * 1.689, 1e-9);
        EXPECT_NEAR(copy.GetLandingAngleOfAttack(), 7.5 * kAirplaneDegree, 1e-9);
        EXPECT_EQ(copy.GetClassification(), 3);
        EXPECT_EQ(copy.GetUsage(), 5);
    }
    // The clone is compared through its own file text, so an entry missed in copying shows as a
    // difference.
    std::unique_ptr<CWorldObject> clone(airplane->Clone());
    EXPECT_EQ(writeObject(*clone, kVehicleStream), written);
    // A zero negative limit is no limit and is not written; '_Vne' is read as Vne.
    TestAirplane plain;
    readObject(plain, airplaneFile("<negG>\n0\n<_Vne>\n100\n", airfoil(5, 0.05, 1.4)), kVehicleStream);
    const std::string plainText = writeObject(plain, kVehicleStream);
    EXPECT_EQ(plainText.find("<negG>"), std::string::npos);
    EXPECT_NE(plainText.find("<048a> -- Velocity to Never Exceed (kts) --\n\t100"), std::string::npos) << plainText;
}

TEST_F(AirplaneTest, WingIceIsSeenAsTheWingFeelsIt)
{
    iceWing = 1;
    enableIcingMessage = 2;
    // In icing without de-icing, 0.3 is felt as 0.1 and 0.75 as 0.55, while 0.05 and 1.0 are felt
    // as they are. With de-icing on, or outside icing, the wing feels the full amount.
    struct Case {
        double ice;
        bool icing;
        int deicing;
        double seen;
    } cases[] = {{0.3, true, 0, 0.1}, {0.05, true, 0, 0.05}, {0.75, true, 0, 0.55}, {1.0, true, 0, 1.0},
        {0.75, true, 1, 0.75}, {0.3, false, 0, 0.3}};
    for (const Case& c : cases) {
        // Ice that hardly moves while the wing takes it.
        auto airplane =
            MakeAirplane(airplaneFile("<iceR>\n1e-9\n", airfoil(5.0, 0.05, 1.4) + wingSection("w", 100)), 1000.0);
        airplane->icing = c.icing;
        airplane->SetWingDeicing(c.deicing);
        airplane->SetIceAmount(c.ice);
        airplane->ComputeAppliedForces();
        EXPECT_NEAR(airplane->FindWingSection(VRKStr("w"))->GetIceAmount(), c.seen, 1e-12) << c.ice;
        // Each warning has been shown long enough before the next airplane.
        gFrameTime = 6 * 65536;
        events.Update();
    }
    // Five warnings for six cases, since ice of 0.05 gives none. The figure is a step and not the
    // amount itself: 0.75 is reported as 70%.
    EXPECT_EQ(PostedTexts(), (std::vector<std::string>{"Warning: Wing ice accumulation 30%",
                                  "Warning: Wing ice accumulation 70%", "Warning: Wing ice accumulation 100%",
                                  "Warning: Wing ice accumulation 70%", "Warning: Wing ice accumulation 30%"}));
}

TEST_F(AirplaneTest, LimitsRaiseTheirEventsOnce)
{
    struct Case {
        const char* items;
        double speed;
        double loadFactor;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"<048a>\n100\n", 100 * 1.689 * 0.99, 1.0, {}},
        {"<048a>\n100\n", 100 * 1.689 * 1.2, 1.0, {"Vne Exceeded"}},
        // Excessive overspeed begins above one and a half times Vne.
        {"<048a>\n100\n", 100 * 1.689 * 1.4, 1.0, {"Vne Exceeded"}},
        {"<048a>\n100\n", 100 * 1.689 * 1.48, 1.0, {"Vne Exceeded"}},
        {"<048a>\n100\n", 100 * 1.689 * 1.52, 1.0, {"Vne Exceeded", "Excessive Overspeed"}},
        {"<048a>\n100\n", 100 * 1.689 * 1.6, 1.0, {"Vne Exceeded", "Excessive Overspeed"}},
        // A Vne of 0 is no limit; nor are G limits of 0.
        {"", 400.0, 9.0, {}},
        {"<posG>\n3.8\n<negG>\n-1.5\n", 100.0, 4.0, {"Excessive Positive G Load"}},
        {"<posG>\n3.8\n<negG>\n-1.5\n", 100.0, -2.0, {"Excessive Negative G Load"}},
        {"<posG>\n3.8\n<negG>\n-1.5\n", 100.0, 3.5, {}},
    };
    for (const Case& c : cases) {
        // A manager of its own for each case, so the history holds just that airplane's events. It
        // is declared before the airplane and thus destroyed after it.
        CEventManager fresh;
        gEventManager = &fresh;
        auto airplane = MakeAirplane(airplaneFile(c.items, airfoil(5.0, 0.05, 1.4)), 1000.0, 0.0);
        airplane->SetAirspeed(c.speed);
        // Gravity below is -1000 lb on a 1000-lb airplane, so the load factor is the acceleration
        // in g plus one. For 4.0 the airplane accelerates at 3 * 32.174 = 96.5 ft/s², which passes
        // the limit of 3.8.
        airplane->SetBodyAcceleration(SVector(0.0, (c.loadFactor - 1.0) * kAirplaneG, 0.0));
        airplane->SetGravityForce(SVector(0.0, -1000.0, 0.0));
        airplane->CheckLimits();
        // The second call meets the same conditions and must add nothing to the history.
        airplane->CheckLimits();
        std::vector<std::string> texts;
        for (const CEvent* event : fresh.history()) texts.push_back(event->text);
        EXPECT_EQ(texts, c.texts) << c.items << " " << c.speed << " " << c.loadFactor;
        // Points away from `fresh` before it goes out of scope at the end of the pass.
        gEventManager = &events;
    }
}

// Vne is 150 knots, so the clamp sits at 200 knots indicated, or 337.8 ft/s.
TEST_F(AirplaneTest, OverspeedIsClampedFiftyKnotsAboveVne)
{
    limitAirspeed = 1;
    auto airplane =
        MakeAirplane(airplaneFile("<048a>\n150\n", airfoil(5.0, 0.05, 1.4) + wingSection("w", 100)), 1000.0, 0.0);
    airplane->SetBodyAirVelocity(SVector(0.0, -10.0, 600.0));
    airplane->ComputeAppliedForces();
    EXPECT_NEAR(airplane->TrueToIndicated(airplane->GetBodyAirVelocity().Length()), 200.0 * 1.689, 1e-6);
    // The direction is kept while the length shrinks: z becomes 337.8 * 600 / 600.08, about
    // 337.75, and does not lose its share to the sideways part.
    EXPECT_GT(airplane->GetBodyAirVelocity().z, 330.0);
    EXPECT_EQ(PostedTexts(), std::vector<std::string>{"Exceeded Maximum allowable airspeed"});
    // The same speed with the setting off stays untouched, which shows that the clamp depends on
    // it.
    limitAirspeed = 0;
    airplane->SetBodyAirVelocity(SVector(0.0, 0.0, 600.0));
    airplane->ComputeAppliedForces();
    EXPECT_NEAR(airplane->GetBodyAirVelocity().z, 600.0, 1e-9);
}

TEST_F(AirplaneTest, ADiveIsHeldOnlyByANeverExceedSpeedOfTheFile)
{
    gEditorMode = 0;
    limitAirspeed = 1;
    world.Situation().SetFrameSeconds(1.0f / 30.0f);
    struct Case {
        const char* items;
        double heldAt; // knots indicated; 0: not held
    };
    const Case cases[] = {{"", 0.0}, {"<048a>\n150\n", 200.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        // The event history runs on through both cases, so just the texts after this count belong
        // to the current airplane.
        const size_t posted = PostedTexts().size();
        // A wing of 10 ft² keeps drag low, so that without a limit the dive passes 250 knots
        // within its 20 seconds.
        auto airplane = MakeAirplane(airplaneFile(c.items, airfoil(5.0, 0.05, 1.4) + wingSection("w", 10)), 1000.0,
            30000.0, 140.0 * 1.689);
        // Nose 80 degrees down.
        airplane->SetAngles(SVector(80.0 * kAirplaneDegree, 0.0, 0.0));
        // The angles were changed after Initialize, so the airplane is told of its new placement
        // before the first frame.
        airplane->PlacementChanged();
        double fastest = 0.0;
        for (int frame = 0; frame < 20 * 30; ++frame) {
            body_test::WorldFixture::RunFrame(*airplane);
            // Keeps the highest speed of the whole dive, since the limit has to hold in every
            // frame and not just in the last.
            fastest = std::max(fastest, airplane->TrueToIndicated(airplane->GetSpeed()) / 1.689);
        }
        if (c.heldAt > 0.0) {
            EXPECT_NEAR(fastest, c.heldAt, 2.0);
        } else {
            EXPECT_GT(fastest, 250.0);
            const std::vector<std::string> texts = PostedTexts();
            EXPECT_EQ(std::count(texts.begin() + static_cast<long>(posted), texts.end(),
                          "Exceeded Maximum allowable airspeed"),
                0);
        }
    }
}

TEST_F(AirplaneTest, BelowTenFeetPerSecondTheWingsMakeNoForce)
{
    auto airplane = MakeAirplane(airplaneFile("", airfoil(5.0, 0.05, 1.4) + wingSection("w", 100)), 1000.0);
    // The speed is sqrt(25 + 64) = 9.43 ft/s, just under the threshold. Without it the angle of
    // attack would be atan(5 / 8), about 32 degrees, and not zero.
    airplane->SetBodyAirVelocity(SVector(0.0, -5.0, 8.0));
    airplane->ComputeAppliedForces();
    CAeroCenter* wing = airplane->FindWingSection(VRKStr("w"));
    EXPECT_EQ(wing->GetAngleOfAttack(), 0.0);
    EXPECT_EQ(wing->GetForce().LengthSquared(), 0.0);
    EXPECT_EQ(airplane->GetLiftToDrag(), 0.0) << "no drag, no ratio";
}

// Tags have to differ between airplanes and must not be 0.
TEST_F(AirplaneTest, EachAirplaneHasItsOwnControllerTag)
{
    auto a = MakeAirplane("<bgno>\n<endo>\n", 1000.0);
    auto b = MakeAirplane("<bgno>\n<endo>\n", 1000.0);
    ASSERT_NE(a->GetAirplaneControl(), nullptr);
    EXPECT_NE(a->GetAirplaneControl()->GetId().getCode(), b->GetAirplaneControl()->GetId().getCode());
    EXPECT_NE(a->GetAirplaneControl()->GetId().getCode(), 0u);
    EXPECT_EQ(a->GetAirplaneControl()->GetAirplane(), a.get());
    std::unique_ptr<CWorldObject> copy(a->Clone());
    auto* airplaneCopy = static_cast<CAirplane*>(copy.get());
    // A clone needs a control that points back at the clone; one still bound to the original would
    // steer the wrong airplane.
    EXPECT_EQ(airplaneCopy->GetAirplaneControl()->GetAirplane(), airplaneCopy);
    EXPECT_TRUE(gAirplaneHooks.isAirplane(a.get()));
}

TEST_F(AirplaneTest, SavingTheDefinitionWritesTheVehicleFileOrRefuses)
{
    TestAirplane airplane;
    readObject(airplane, airplaneFile("<043a>\n120\n", airfoil(5.0, 0.05, 1.4) + wingSection("w", 100)),
        kVehicleStream);
    test_support::TempFolder temp;
    // The definition is written to the "world" folder below the current folder, and SaveDefinition
    // does not create that folder, as the last check shows.
    std::filesystem::create_directory(temp.path() / "world");
    test_support::CurrentFolder current(temp.path());
    airplane.SaveDefinition("test.air");
    std::ifstream file(temp.path() / "world" / "test.air", std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, writeObject(airplane, kVehicleStream));
    // A name that leads out of the folder and a null name both end in an exception.
    EXPECT_THROW(airplane.SaveDefinition("..\\outside.air"), VRK_WinException);
    EXPECT_THROW(airplane.SaveDefinition(nullptr), VRK_WinException);
    // A folder that is not there is an error, not a crash.
    std::filesystem::remove_all(temp.path() / "world");
    EXPECT_THROW(airplane.SaveDefinition("test.air"), VRK_WinException);
}

TEST_F(AirplaneTest, WingDataThatMakesNoNumberMakesNoForce)
{
    auto airplane =
        MakeAirplane(airplaneFile("", airfoil(5.0, 0.05, 1.4) + wingSection("w", 1e300, "<bPos>\n0,0,1\n")), 1000.0);
    airplane->SetBodyAirVelocity(SVector(0.0, -10.0, 150.0));
    airplane->ComputeAppliedForces();
    EXPECT_TRUE(isFiniteVector(airplane->GetForceSum()));
    EXPECT_TRUE(isFiniteVector(airplane->GetMomentSum()));
}

TEST_F(AirplaneTest, RecordedStateCarriesTheDeflections)
{
    auto airplane = MakeAirplane(airplaneFile("", airfoil(5.0, 0.05, 1.4) + wingSection("w", 100)), 1000.0);
    airplane_test::FakeSurface<CAileronControlRole> aileron;
    aileron.angle = 10.0;
    airplane_test::FakeFlap flap;
    flap.angle = 20.0;
    airplane->Associate(&aileron);
    airplane->Associate(&flap);
    // Takes the angles over from the associated systems; RecordState then stores the airplane's
    // deflections in radians, the aileron as control 0 and the flap as control 3.
    airplane->PreStep();
    CBlackBoxBasicEntry entry;
    airplane->RecordState(entry);
    EXPECT_FLOAT_EQ(entry.controls[0], static_cast<float>(10 * kAirplaneDegree));
    EXPECT_FLOAT_EQ(entry.controls[3], static_cast<float>(20 * kAirplaneDegree));
    // This airplane has no aileron or flap system associated, so its deflections can come from the
    // entry alone. They are compared as floats because the entry stores floats.
    auto other = MakeAirplane(airplaneFile("", airfoil(5.0, 0.05, 1.4) + wingSection("w", 100)), 1000.0);
    other->ApplyRecordedState(entry);
    EXPECT_FLOAT_EQ(static_cast<float>(other->GetAileronDeflection()), entry.controls[0]);
    EXPECT_FLOAT_EQ(static_cast<float>(other->GetFlapDeflection()), entry.controls[3]);
}

} // namespace

namespace {

// Global so that the captureless lambda hooked in below can reach it.
CWorldObject* gAxisWindowFor = nullptr;

// Approach is 70 knots (118.2 ft/s) and cruise 120 knots (202.7 ft/s). A speed of 150 lies between
// them and is taken over. Both 300, above cruise, and 80, below approach, are replaced by the
// cruise speed, so a slow airplane is not merely raised to approach speed.
TEST_F(AirplaneTest, CopyingAnotherVehiclesStateKeepsWithinTheAirplanesSpeeds)
{
    struct Case {
        double otherSpeed;
        double expected;
    } cases[] = {{300.0, 120 * 1.689}, {150.0, 150.0}, {80.0, 120 * 1.689}};
    for (const Case& c : cases) {
        const std::string file = airplaneFile("<043a>\n120\n<044a>\n70\n", airfoil(5.0, 0.05, 1.4) + wingSection("w", 100));
        auto airplane = MakeAirplane(file, 1000.0);
        auto other = MakeAirplane(file, 1000.0, 3000.0, c.otherSpeed);
        other->SetAirspeed(c.otherSpeed);
        airplane_test::FakePanel panel(airplane.get());
        airplane->Associate(&panel);
        EXPECT_EQ(airplane->CopyState(*other), 1);
        EXPECT_NEAR(airplane->GetBodyAirVelocity().Length(), c.expected, 1e-6) << c.otherSpeed;
        // Copying the state also engages altitude and heading hold on the panel, once each.
        EXPECT_EQ(panel.altitudeHolds, 1);
        EXPECT_EQ(panel.headingHolds, 1);
        // The axis window opens at the next force step.
        EXPECT_EQ(airplane->GetAxisWindowRequest(), 1);
        gAxisWindowFor = nullptr;
        // Not restored here, since the fixture's world puts the situation's hooks back.
        gSituationHooks.addAxisWindow = [](CWorldObject* object) { gAxisWindowFor = object; };
        airplane->ComputeAppliedForces();
        EXPECT_EQ(gAxisWindowFor, airplane.get());
        // The request is used up by the force step, so the window is not opened again at the next
        // one.
        EXPECT_EQ(airplane->GetAxisWindowRequest(), 0);
    }
}

TEST_F(AirplaneTest, TheStickSpringStiffensWithDynamicPressure)
{
    struct Case {
        double speed;
        double coefficient;
    };
    // At Vne and above the spring is full; below, it softens with q.
    const double vne = 200.0 * 1.689;
    // The coefficient is (V / Vne)², capped at 1. With Vne at 337.8 ft/s, 300 gives 0.789 and 100
    // gives 0.088. The 400 of the first case is above Vne yet below the overspeed clamp at 422
    // ft/s, so it remains as set.
    const Case cases[] = {{400.0, 1.0}, {300.0, 300.0 * 300.0 / (vne * vne)}, {100.0, 100.0 * 100.0 / (vne * vne)}};
    for (const Case& c : cases) {
        // Catches the last two arguments in place of passing them to a stick. The start value of
        // -1 would show that no call was made.
        struct SpringAirplane : airplane_test::TestAirplane {
            void SetStickSpring(float, float, float roll, float pitch) override
            {
                rollSpring = roll;
                pitchSpring = pitch;
            }
            float rollSpring = -1.0f, pitchSpring = -1.0f;
        };
        SpringAirplane airplane;
        readObject(airplane, airplaneFile("<048a>\n200\n", airfoil(5.0, 0.05, 1.4) + wingSection("w", 100)),
            kVehicleStream);
        airplane.SetModel(new wheels_test::WheelModel);
        airplane.SetGestalt(kGestaltUserVehicle);
        airplane.SetEmptyMass(1000.0 / kAirplaneG);
        airplane.SetPosition(body_test::kOrigin);
        airplane.Initialize();
        airplane.SetBodyAirVelocity(SVector(0.0, 0.0, c.speed));
        airplane.ComputeAppliedForces();
        airplane.UpdateStickSpring();
        EXPECT_NEAR(airplane.rollSpring, c.coefficient, 1e-3) << c.speed;
        EXPECT_EQ(airplane.rollSpring, airplane.pitchSpring);
    }
}

} // namespace

namespace {

// A hint of 1 asks for full power even in a descent and -1 for half even in a climb. With 0 the
// climb rate decides: 1.0 climbing, 0.8 level, 0.5 down to a sink of 20 ft/s and 0.1 at 30.
// Standing still gives 0.05.
TEST_F(AirplaneTest, TrafficEnginesFollowThePowerTheFlightNeeds)
{
    struct Case {
        int32_t hint;
        double climb;
        double speed;
        double fraction;
    } cases[] = {
        {1, -30.0, 150.0, 1.0}, {-1, 10.0, 150.0, 0.5}, {0, 10.0, 150.0, 1.0}, {0, 0.0, 150.0, 0.8},
        {0, -10.0, 150.0, 0.5}, {0, -20.0, 150.0, 0.5}, {0, -30.0, 150.0, 0.1}, {0, 0.0, 0.0, 0.05},
    };
    for (const Case& c : cases) {
        auto airplane = std::make_unique<TestAirplane>();
        readObject(*airplane,
            "<bgno>\n<engm>\n<bgno>\n<engn>\nengC\n<bgno>\n<irpm>\n600\n<rrpm>\n2400\n<endo>\n<endo>\n<endo>\n",
            kVehicleStream);
        airplane->SetEmptyMass(1000.0 / kAirplaneG);
        airplane->SetPosition(body_test::kOrigin.OffsetBy(SVector(0.0, 3000.0, 0.0)));
        airplane->Initialize();
        // Neither a model nor the user gestalt was set, so this airplane gets the simple
        // simulation that SimulateSimple belongs to.
        ASSERT_TRUE(airplane->IsLoFidelitySim());
        airplane->SetEnginePowerHint(c.hint);
        // Four seconds of 0.1 s frames: enough for the fraction to settle.
        for (int frame = 0; frame < 40; ++frame) {
            // Set again before each step, so the demanded power rests on the same climb and speed
            // throughout.
            airplane->SetInertialAirVelocity(SVector(0.0, c.climb, c.speed));
            airplane->SimulateSimple();
        }
        EXPECT_NEAR(airplane->GetEnginePowerFraction(), c.fraction, 1e-9) << c.hint << " " << c.climb;
    }
}

// A controller whose goals name one file per pass.
class GoalFilesControl : public CPlaceholderAirplaneControl {
public:
    // The pass number goes into the name, so the list shows which passes asked and in what order.
    void AddGoalFiles(StringList& files, int pass) override
    {
        files.add(new VRKStr(("goals" + std::to_string(pass)).c_str()));
    }
};

TEST_F(AirplaneTest, SoundsGearAndFilesReachTheAirplanesOwnParts)
{
    // Sound effects come from the airplane's own creator, by its kind.
    static std::vector<uint32_t> kinds;
    // The vector is static for the captureless hook, so a repeated run in the same process would
    // otherwise start with old entries.
    kinds.clear();
    const SAirplaneSoundHooks savedSound = gAirplaneSoundHooks;
    gAirplaneSoundHooks.create = [](CAirplane&, uint32_t kind) -> CEquipment* {
        kinds.push_back(kind);
        return new CStreamableObject;
    };
    TestAirplane sounding;
    readObject(sounding, "<bgno>\n<sfxd>\npdjt\nnone.sfx\n<endo>\n", kVehicleStream);
    EXPECT_EQ(kinds, std::vector<uint32_t>{'pdjt'});
    TestAirplane copy;
    // Assignment asks the creator again, so the copy gets an effect of its own instead of sharing
    // the first one. That is why the kind is recorded twice.
    copy = sounding;
    EXPECT_EQ(kinds, (std::vector<uint32_t>{'pdjt', 'pdjt'}));
    gAirplaneSoundHooks = savedSound;

    // The gear position is the gear manager's; without one the gear is fixed.
    const SGearEntry savedGear = gVehicleEquipmentHooks.gear;
    gVehicleEquipmentHooks.gear.create = [](CVehicle&, STag) -> CEquipment* { return new CStreamableObject; };
    gVehicleEquipmentHooks.gear.position = [](CEquipment&, double* value) {
        *value = 0.25;
        return 1;
    };
    TestAirplane geared;
    // The gear block in the file is what makes the airplane create a gear manager, here through
    // the hook above.
    readObject(geared, "<bgno>\n<germ>\n<bgno>\n<endo>\n<endo>\n", kVehicleStream);
    double position = -1.0;
    EXPECT_EQ(geared.GetGearPosition(&position), 1);
    EXPECT_DOUBLE_EQ(position, 0.25);
    TestAirplane fixed;
    // The start value of -1 proves that fixed gear writes 0.0 to the output as well as returning
    // 0.
    position = -1.0;
    EXPECT_EQ(fixed.GetGearPosition(&position), 0);
    EXPECT_DOUBLE_EQ(position, 0.0);
    gVehicleEquipmentHooks.gear = savedGear;

    // Each add-files pass ends with the controller's goals.
    const CreationCallback savedControl = getTypeCreator('cont', CAirplaneControlRole::kType);
    setTypeCreator('cont', CAirplaneControlRole::kType, []() -> CStreamableObject* { return new GoalFilesControl; });
    TestAirplane planned;
    // The control is created in the constructor, so the ordinary creator can return as soon as the
    // airplane exists.
    setTypeCreator('cont', CAirplaneControlRole::kType, savedControl);
    ASSERT_NE(dynamic_cast<GoalFilesControl*>(planned.GetAirplaneControl()), nullptr);
    StringList files;
    planned.AddFiles(files);
    planned.AddFilesPass2(files);
    planned.AddFilesPass3(files);
    std::vector<std::string> names;
    StringIter walk(&files);
    while (const VRKStr* name = walk.next()) names.emplace_back(name->getText());
    EXPECT_EQ(names, (std::vector<std::string>{"goals1", "goals2", "goals3"}));
}

} // namespace
