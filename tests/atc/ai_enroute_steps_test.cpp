// The en-route goal steps of the AI airplane control, flown by the kinematic
// airplane of the AI traffic world: dead reckoning's height rules and its
// range, time and radial-crossing ends; the radio legs' course test, steer
// fallback and distance ends; go-to's speeds and planning; random turns;
// teleport; and handing the airplane back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ai_world_fixture.h"
#include "avionics/radio/radio.h"
#include "atc/ai_goals/ai_fault_report.h"
#include "foundation/errors/app_hooks.h"
#include "foundation/math/math_util.h"
#include "platform/crt_random.h"
#include "scenery/navigation/navaid.h"

namespace {

constexpr double kEnrouteTestDeg = ai_world::kDegree;

// A navigation station: VOR type, its range 40 nm.
CNavaid* makeEnrouteStation(const SPosition& at, double frequency)
{
    SNavaidRecord record{};
    const double doubles[][2] = {{59, frequency}, {75, 1e-6}, {101, at.latitude}, {109, at.longitude.value()}};
    for (const auto& field : doubles) std::memcpy(record.bytes + static_cast<int>(field[0]), &field[1], 8);
    const int32_t ints[][2] = {{89, 1}, {117, 197}, {125, 40}};
    for (const auto& field : ints) std::memcpy(record.bytes + field[0], &field[1], 4);
    return new CNavaid(record);
}

// A navigation radio that receives one station on one frequency.
class EnrouteNavRadio : public CRadio {
public:
    explicit EnrouteNavRadio(CVehicle* owner) : CRadio(owner, STag('tnav')) { }
    SPosition stationAt;
    double stationFrequency = -1.0;
    double SetFrequency(double frequency) override
    {
        ReleaseStation();
        tunedFrequency = frequency;
        if (frequency != stationFrequency) return 0.0;
        HoldStation(makeEnrouteStation(stationAt, frequency), false);
        return frequency;
    }
};

// The radios the airplane's radio manager hands out: nav 1 and nav 2 and
// the direction finder, each when the set has it.
class EnrouteRadioSet : public CStreamableObject {
public:
    std::unique_ptr<EnrouteNavRadio> nav[2];
    std::unique_ptr<EnrouteNavRadio> adf;
    bool withNav = true;
    bool withADF = true;
};

class EnrouteStepsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        airplane().Place(world.threshold36, 3000.0, 0.0, ai_world::kCruise);
        setOtherExceptionReportHook([this](const char* text) { reports += text ? text : ""; });
        setAIFaultSink([this](const std::string& line) { reports += line; });
    }
    void TearDown() override
    {
        setAIFaultSink(nullptr);
        setOtherExceptionReportHook(nullptr);
        if (mRadioHooksSet) gVehicleEquipmentHooks.radio = mSavedRadioEntry;
    }
    ai_world::AIAirplane& airplane() { return *world.airplane; }
    CAirplaneControl& control() { return *world.control; }
    CGoalManager& goals() { return world.Goals(); }
    CAirplaneAutopilotManager& autopilot() { return control().GetAutopilotManager(); }
    void Step() { control().RunGoals(); }
    double Target(uint32_t loop) { return autopilot().GetTarget(STag(loop)); }
    bool Engaged(uint32_t loop) { return autopilot().IsEngaged(STag(loop)) != 0; }
    CGoal* Yielded() { return goals().GetYieldedGoal(); }

    // The airplane reads a radio set: the nav radios and the direction
    // finder as asked.
    EnrouteRadioSet* Equip(ai_world::AIAirplane& plane, bool nav, bool adf)
    {
        if (!mRadioHooksSet) {
            mRadioHooksSet = true;
            mSavedRadioEntry = gVehicleEquipmentHooks.radio;
            gVehicleEquipmentHooks.radio = SRadioEntry();
            gVehicleEquipmentHooks.radio.get = [](CEquipment& item, int32_t kind, int32_t index) -> void* {
                auto& set = static_cast<EnrouteRadioSet&>(item);
                if (kind == static_cast<int32_t>(CRadio::kDirectionFinder))
                    return index == 1 && set.withADF ? static_cast<CRadio*>(set.adf.get()) : nullptr;
                if (!(kind & 2) || index < 1 || index > 2 || !set.withNav) return nullptr;
                return static_cast<CRadio*>(set.nav[index - 1].get());
            };
            gVehicleEquipmentHooks.radio.create = [](CVehicle& owner, STag) -> CEquipment* {
                auto* set = new EnrouteRadioSet;
                for (auto& radio : set->nav) radio = std::make_unique<EnrouteNavRadio>(&owner);
                set->adf = std::make_unique<EnrouteNavRadio>(&owner);
                sMadeRadios = set;
                return set;
            };
        }
        sMadeRadios = nullptr;
        plane.ReadRadioManager();
        if (sMadeRadios) {
            sMadeRadios->withNav = nav;
            sMadeRadios->withADF = adf;
        }
        return sMadeRadios;
    }
    // Nav 1 and nav 2 receive a station at the position on its frequency.
    void GiveRadios(const SPosition& nav1At, double nav1Frequency, const SPosition& nav2At, double nav2Frequency)
    {
        if (!mRadios) mRadios = Equip(airplane(), true, true);
        ASSERT_NE(mRadios, nullptr);
        mRadios->nav[0]->stationAt = nav1At;
        mRadios->nav[0]->stationFrequency = nav1Frequency;
        mRadios->nav[1]->stationAt = nav2At;
        mRadios->nav[1]->stationFrequency = nav2Frequency;
    }
    // The direction finder receives a beacon at the position on its
    // frequency (kHz).
    void GiveDirectionFinder(const SPosition& at, double frequency)
    {
        if (!mRadios) GiveRadios(SPosition(), -1.0, SPosition(), -1.0);
        ASSERT_NE(mRadios, nullptr);
        mRadios->adf->stationAt = at;
        mRadios->adf->stationFrequency = frequency;
    }
    EnrouteNavRadio& DirectionFinder() const { return *mRadios->adf; }

    ai_world::AIWorld world;
    std::string reports;
    static inline EnrouteRadioSet* sMadeRadios = nullptr;

private:
    bool mRadioHooksSet = false;
    EnrouteRadioSet* mRadios = nullptr;
    SRadioEntry mSavedRadioEntry;
};

} // namespace

// ---------------------------------------------------------------- dead reckoning

TEST_F(EnrouteStepsTest, DeadReckoningKeepsAboveTheGroundAndDescendsSteeply)
{
    struct Case {
        double height;     // above the ground
        double aboveGoal;  // the airplane's altitude over the goal's
        bool descends;
        double goalAfter;  // over the airplane's altitude
    };
    const Case cases[] = {
        {300.0, 0.0, false, 500.0},    // raised to 500 ft over where it is
        {300.0, 600.0, false, 500.0},  // the floor comes first: no descent
        {499.0, -2000.0, false, 500.0},
        {3000.0, 600.0, true, -600.0},
        {3000.0, 500.0, false, -500.0},
        {3000.0, -1000.0, false, 1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height) + ", over the goal " + std::to_string(c.aboveGoal));
        control().ResetManagers();
        autopilot().DisengageAll();
        airplane().Place(world.threshold36, c.height, 0.0, ai_world::kCruise);
        auto& goal = world.AddGoal<CAGoalDeadReckon>('drkn');
        goal.mode = 2;
        goal.range = 10000.0;
        goal.speed = ai_world::kCruise;
        goal.altitude = airplane().GetAltitude() - c.aboveGoal;
        Step();
        EXPECT_NEAR(goal.altitude - airplane().GetAltitude(), c.goalAfter, 1e-6);
        EXPECT_EQ(Engaged('zvrh'), c.descends);
        EXPECT_EQ(Engaged('zalt'), !c.descends);
        if (c.descends) EXPECT_EQ(Target('zvrh'), -20.0);
        else EXPECT_EQ(Target('zalt'), goal.altitude);
        EXPECT_NEAR(Target('zhdg'), 1e-6 * kEnrouteTestDeg, 1e-12);
    }
}

TEST_F(EnrouteStepsTest, RangeIsCountedOnlyOnceTheTrackIsOnCourse)
{
    for (double off : {3.1, -3.1, 2.9, -2.9}) {
        SCOPED_TRACE("track off by " + std::to_string(off));
        control().ResetManagers();
        airplane().Place(world.threshold36, 3000.0, off, ai_world::kCruise);
        auto& goal = world.AddGoal<CAGoalDeadReckon>('drkn');
        goal.mode = 2;
        goal.range = 1000.0;
        goal.altitude = airplane().GetAltitude();
        goal.speed = ai_world::kCruise;
        Step();
        const bool counts = std::fabs(off) < 3.0;
        EXPECT_EQ(goal.phase, counts ? 2 : 1);
        EXPECT_EQ(goal.waypoint == airplane().GetPosition(), counts);
    }
}

TEST_F(EnrouteStepsTest, RangeEndsThatFarFromWhereTheTrackCameOnCourse)
{
    auto& goal = world.AddGoal<CAGoalDeadReckon>('drkn');
    goal.mode = 2;
    goal.range = 3000.0;
    goal.altitude = airplane().GetAltitude();
    goal.speed = ai_world::kCruise;
    world.Frame();
    ASSERT_EQ(goal.phase, 2);
    const SPosition start = goal.waypoint;
    int frames = 1;
    while (goal.phase == 2 && frames < 1000) {
        world.Frame();
        ++frames;
    }
    // The step measures before the frame's motion: at most one frame's
    // flight past the range, then that frame's.
    const double frame = ai_world::kCruise * 0.1;
    const double flown = airplane().GetPosition().VectorFrom(start).z - frame;
    EXPECT_GE(flown, 3000.0);
    EXPECT_LT(flown, 3000.0 + frame + 0.01);
    world.Frame();
    EXPECT_TRUE(control().HasNoGoals());
}

TEST_F(EnrouteStepsTest, TimeRunsOutAfterItsDecrementsAndTheGoalEndsTheFrameAfter)
{
    auto& goal = world.AddGoal<CAGoalDeadReckon>('drkn');
    goal.mode = 5;
    goal.time = 30.0;
    goal.altitude = airplane().GetAltitude();
    goal.speed = ai_world::kCruise;
    world.Frame();
    ASSERT_EQ(goal.phase, 2);
    EXPECT_EQ(goal.time, 30.0);
    for (int decrement = 1; decrement <= 299; ++decrement) world.Frame();
    EXPECT_GE(goal.time, 0.0);
    EXPECT_EQ(goal.phase, 2);
    world.Frame();
    EXPECT_LT(goal.time, 0.0);
    EXPECT_EQ(goal.phase, 3);
    EXPECT_FALSE(control().HasNoGoals());
    world.Frame();
    EXPECT_TRUE(control().HasNoGoals());
}

TEST_F(EnrouteStepsTest, ACrossingRadialEndsTheLegOnceTheSideFlips)
{
    // The crossing station 20,000 ft north; its 180 radial runs south from
    // it through the threshold, and the leg crosses it eastbound.
    const SPosition station = world.threshold36.OffsetBy(SVector(0.0, 0.0, 20000.0));
    GiveRadios(SPosition(), -1.0, station, 113.9);
    const auto placeEast = [&](double east) {
        airplane().Place(world.threshold36.OffsetBy(SVector(east, 0.0, 0.0)), 3000.0, 90.0, ai_world::kCruise);
    };
    placeEast(-2000.0);
    auto& goal = world.AddGoal<CAGoalDeadReckon>('drkn');
    goal.mode = 3;
    goal.bearing = 90.0;
    goal.crossingFrequency = 113.9;
    goal.crossingBearing = 180.0;
    goal.altitude = airplane().GetAltitude();
    goal.speed = ai_world::kCruise;
    Step();
    ASSERT_EQ(goal.phase, 2);
    EXPECT_EQ(goal.side, -1);
    for (double east : {-100.0, -1.0}) {
        placeEast(east);
        Step();
        EXPECT_EQ(goal.phase, 2);
    }
    placeEast(1.0);
    Step();
    EXPECT_EQ(goal.phase, 3);
    Step();
    EXPECT_EQ(goal.phase, 4);
    Step();
    EXPECT_TRUE(control().HasNoGoals());
    EXPECT_EQ(reports, "");
}

TEST_F(EnrouteStepsTest, ACrossingWithoutASecondRadioIsAFaultOfTheGoal)
{
    auto& goal = world.AddGoal<CAGoalDeadReckon>('drkn');
    goal.mode = 3;
    goal.crossingFrequency = 113.9;
    goal.altitude = airplane().GetAltitude();
    Step();
    EXPECT_NE(reports.find("Invalid Frequency?"), std::string::npos) << reports;
    EXPECT_TRUE(control().HasNoGoals());
}

TEST_F(EnrouteStepsTest, ImpossibleModesAndPhasesAreFaultsOfTheGoal)
{
    struct Case {
        uint32_t type;
        int32_t mode;
        int32_t phase;
        const char* message;
    };
    const Case cases[] = {
        {'drkn', 4, 1, "Invalid Dead Reckoning Mode"},
        {'drkn', 2, 0, "bad phase"},
        {'drkn', 5, 99, "bad phase"},
        {'goto', 0, -1, "bad phase"},
        {'arnd', 0, 3, "invalid phase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(STag(c.type).getText());
        reports.clear();
        control().ResetManagers();
        CGoal* goal = goals().AddGoal(c.type, 0, 0);
        goal->mode = c.mode;
        goal->phase = c.phase;
        goal->altitude = airplane().GetAltitude();
        goal->waypoint = airplane().GetPosition().OffsetBy(SVector(0.0, 0.0, 5000.0));
        goal->range = 5000.0;
        Step();
        EXPECT_NE(reports.find(c.message), std::string::npos) << reports;
        EXPECT_TRUE(control().HasNoGoals());
    }
}

// ---------------------------------------------------------------- radio legs

TEST_F(EnrouteStepsTest, AVORCourseOffByAnyAmountIsSteeredOntoAgain)
{
    const SPosition station = world.threshold36.OffsetBy(SVector(0.0, 0.0, 30000.0));
    GiveRadios(station, 113.9, SPosition(), -1.0);
    const auto addLeg = [&] {
        auto& goal = world.AddGoal<CAGoalVORNav>('vorn');
        goal.frequency = 113.9;
        goal.bearing = 0.0;
        goal.mode = 1;
        goal.altitude = airplane().GetAltitude();
        goal.speed = ai_world::kCruise;
    };
    // The first step finds no course: the steer goal builds it.
    addLeg();
    Step();
    ASSERT_NE(Yielded(), nullptr);
    EXPECT_EQ(Yielded()->GetType(), STag('vors'));
    ASSERT_EQ(world.Segments().GetEntryCount(), 1);
    const CSegment* built = world.Segments().GetAt(0);
    EXPECT_EQ(built->GetKind(), VORSegment);
    EXPECT_NEAR(built->GetEndPoint(1).VectorFrom(station).Length(), 0.0, 1e-6);
    // Off by less than a hundredth of a degree the leg flies; off by more it
    // is steered again.
    for (double offDegrees : {0.0, 0.0099, -0.0099, 0.0101, -0.0101, 1.0}) {
        SCOPED_TRACE("off by " + std::to_string(offDegrees));
        control().ResetManagers();
        const double off = offDegrees * kEnrouteTestDeg;
        CSegment course(station, SPolarVector(40 * 6076.0, 0.0, control().MagneticToTrue(0.0) + off), true);
        course.SetKind(VORSegment);
        world.Segments().AppendAndSelect(course);
        addLeg();
        Step();
        ASSERT_NE(Yielded(), nullptr);
        EXPECT_EQ(Yielded()->GetType(), STag(std::fabs(offDegrees) < 0.01 ? 'vorn' : 'vors'));
    }
}

// A leg's course is the course at its station's end, taken from its two
// ends: the same for a leg the steer goal built and for that leg written
// into a situation and read back (whose heading is then its near end's),
// on a radial as long as the sample VOR's range, inbound and outbound.
TEST_F(EnrouteStepsTest, ARadialReadBackFromASituationIsStillInPlace)
{
    const SPosition station = world.threshold36.OffsetBy(SVector(0.0, 0.0, 30000.0));
    GiveRadios(station, 113.9, SPosition(), -1.0);
    for (int32_t from : {0, 1}) {
        for (int32_t mode : {kTextStream, kBinaryStream}) {
            SCOPED_TRACE(std::string(from ? "outbound" : "inbound") + (mode == kTextStream ? ", text" : ", binary"));
            control().ResetManagers();
            const double course = control().MagneticToTrue(328.0);
            CSegment radial(station, SPolarVector(140 * 6076.0, 0.0, course), from == 0);
            radial.SetKind(VORSegment);
            world.Segments().AppendAndSelect(radial);
            CMemoryStream written(1 << 16, STag('levl'), true, mode);
            world.Segments().WriteObject(written);
            CMemoryStream reading(written.GetBuffer(), written.GetPosition(), STag('levl'), false, mode);
            world.Segments().DeleteAll();
            world.Segments().ReadObject(reading, true);
            ASSERT_EQ(world.Segments().GetEntryCount(), 1);
            // Inbound, the heading now is the near end's, a degree off the
            // course over 140 nm.
            if (from == 0) {
                EXPECT_GT(std::fabs(WrapRadiansPi(world.Segments().GetCurrentHeading() - course)), 0.01);
            }
            auto& goal = world.AddGoal<CAGoalVORNav>('vorn');
            goal.frequency = 113.9;
            goal.bearing = 328.0;
            goal.from = from;
            goal.mode = 1;
            goal.altitude = airplane().GetAltitude();
            goal.speed = ai_world::kCruise;
            Step();
            ASSERT_NE(Yielded(), nullptr);
            EXPECT_EQ(Yielded()->GetType(), STag('vorn'));
            EXPECT_EQ(world.Segments().GetEntryCount(), 1);
        }
    }
}

TEST_F(EnrouteStepsTest, SteerGoalsWithoutAStationFlyFiveMilesOnTheirBearing)
{
    // The radios are there, but nothing transmits on the frequency.
    GiveRadios(SPosition(), 110.0, SPosition(), 110.0);
    GiveDirectionFinder(SPosition(), 338.0);
    for (uint32_t type : {'vorn', 'ndbn', 'rnvn', 'vors', 'ndbs', 'rnvs'}) {
        SCOPED_TRACE(STag(type).getText());
        control().ResetManagers();
        CGoal* goal = goals().AddGoal(type, 0, 0);
        goal->frequency = 113.9;
        goal->bearing = 40.0;
        goal->mode = 1;
        goal->altitude = airplane().GetAltitude() + 1000.0;
        goal->speed = ai_world::kCruise;
        Step();
        CGoal* leg = Yielded();
        ASSERT_NE(leg, nullptr);
        EXPECT_EQ(leg->GetType(), STag('drkn'));
        EXPECT_EQ(leg->mode, 2);
        EXPECT_EQ(leg->range, 30380.0);
        EXPECT_EQ(leg->bearing, 40.0);
        EXPECT_EQ(leg->altitude, goal->altitude);
        EXPECT_EQ(leg->speed, ai_world::kCruise);
    }
}

// A leg whose radio the airplane lacks cannot be flown: it is told once
// for the airplane and that radio, and the goal ends in the frame (the next
// goal runs) instead of dead-reckoning legs flown away for ever. Nav 1 for
// the VHF legs, the direction finder for the NDB legs.
TEST_F(EnrouteStepsTest, ALegWithoutItsRadioIsToldOnceAndEnds)
{
    struct Case {
        uint32_t type;
        bool nav;
        bool adf;
        const char* told;  // null: the leg flies
    };
    const Case cases[] = {
        {'vorn', false, true, "nav 1 radio"}, {'vors', false, true, "nav 1 radio"},
        {'rnvn', false, true, "nav 1 radio"}, {'rnvs', false, true, "nav 1 radio"},
        {'ndbn', true, false, "ADF"}, {'ndbs', true, false, "ADF"},
        {'ndbn', false, true, nullptr}, {'vorn', true, false, nullptr},
    };
    const SPosition station = world.threshold36.OffsetBy(SVector(0.0, 0.0, 30000.0));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(STag(c.type).getText()) + (c.nav ? " nav" : "") + (c.adf ? " adf" : ""));
        // A new airplane each case: each tells its lack once.
        std::unique_ptr<ai_world::AIAirplane> plane = world.MakeAirplane();
        EnrouteRadioSet* radios = Equip(*plane, c.nav, c.adf);
        ASSERT_NE(radios, nullptr);
        for (auto& radio : radios->nav) {
            radio->stationAt = station;
            radio->stationFrequency = 113.9;
        }
        radios->adf->stationAt = station;
        radios->adf->stationFrequency = 338.0;
        plane->Place(world.threshold36, 3000.0, 0.0, ai_world::kCruise);
        CAirplaneControl& ai = *ai_world::AIWorld::ControlOf(*plane);
        CGoalManager& legs = *ai.GetGoalManager();
        // Two legs of the kind, then dead reckoning.
        for (int k = 0; k < 2; ++k) {
            CGoal* leg = legs.AddGoal(c.type, 0, 0);
            leg->frequency = c.type == 'ndbn' || c.type == 'ndbs' ? 338.0 : 113.9;
            leg->mode = 1;
            leg->altitude = plane->GetAltitude();
            leg->speed = ai_world::kCruise;
        }
        CGoal* after = legs.AddGoal('drkn', 0, 0);
        after->mode = 2;
        after->range = 6076.0;
        // The lack is told through the AI fault report, which the fixture
        // collects.
        reports.clear();
        ai.RunGoals();
        ai.RunGoals();
        const std::string told = reports;
        reports.clear();
        ASSERT_NE(legs.GetYieldedGoal(), nullptr);
        if (!c.told) {
            EXPECT_EQ(told, "");
            EXPECT_EQ(legs.GetYieldedGoal()->GetType(), STag(c.type == 'ndbn' ? 'ndbs' : 'vors'));
            continue;
        }
        EXPECT_EQ(legs.GetEntryCount(), 1);
        EXPECT_EQ(legs.GetYieldedGoal(), after);
        const std::string line = std::string("AI airplane NO-NAME has no ") + c.told + " for its goal \"" +
            std::unique_ptr<CGoal>(CreateGoal(c.type))->GetLabel() + "\"; the goal ends";
        EXPECT_EQ(told, line);
    }
    EXPECT_EQ(reports, "");
}

TEST_F(EnrouteStepsTest, DistanceModeEndsByTheRangeFromTheStation)
{
    struct Case {
        int32_t from;    // outbound
        double startNorth; // of the station
        int framesAtLeast;
    };
    // 202.68 ft/s: 20.27 ft a frame. Outbound from 1000 ft past the station,
    // the range of 5000 ft is reached after about 4000 ft; inbound from
    // 9000 ft before it, after about 4000 ft too.
    const Case cases[] = {{1, 1000.0, 190}, {0, -9000.0, 190}};
    const SPosition station = world.threshold36.OffsetBy(SVector(0.0, 0.0, 30000.0));
    GiveRadios(station, 113.9, SPosition(), -1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from ? "outbound" : "inbound");
        control().ResetManagers();
        airplane().Place(station.OffsetBy(SVector(0.0, 0.0, c.startNorth)), 3000.0, 0.0, ai_world::kCruise);
        auto& goal = world.AddGoal<CAGoalVORNav>('vorn');
        goal.frequency = 113.9;
        goal.bearing = 0.0;
        goal.from = c.from;
        goal.mode = 2;
        goal.range = 5000.0;
        goal.altitude = airplane().GetAltitude();
        goal.speed = ai_world::kCruise;
        int frames = 0;
        double distance = 0.0;
        while (goal.phase == 1 && frames < 1000) {
            world.Frame();
            ++frames;
            distance = std::fabs(airplane().GetPosition().VectorFrom(station).z);
        }
        EXPECT_GE(frames, c.framesAtLeast);
        if (c.from) EXPECT_GT(distance, 5000.0);
        else EXPECT_LT(distance, 5000.0);
        // The step measures before the frame's motion.
        EXPECT_NEAR(distance, 5000.0, 2 * ai_world::kCruise * 0.1);
        while (!control().HasNoGoals() && frames < 1100) {
            world.Frame();
            ++frames;
        }
        EXPECT_TRUE(control().HasNoGoals());
        EXPECT_EQ(world.Segments().GetEntryCount(), 0);
    }
    EXPECT_EQ(reports, "");
}

TEST_F(EnrouteStepsTest, HomingAndDirectLegsEndOncePastTheirPoint)
{
    struct Case {
        uint32_t type;
        SVector point; // from the station
        double frequency;
    };
    // RNAV: 10,000 ft east of the station (bearing 90) on nav 1; NDB: the
    // station, on the direction finder.
    const Case cases[] = {{'rnvn', SVector(10000.0, 0.0, 0.0), 113.9}, {'ndbn', SVector(), 338.0}};
    const SPosition station = world.threshold36.OffsetBy(SVector(0.0, 0.0, 20000.0));
    GiveRadios(station, 113.9, SPosition(), -1.0);
    GiveDirectionFinder(station, 338.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(STag(c.type).getText());
        control().ResetManagers();
        airplane().Place(world.threshold36, 3000.0, 0.0, ai_world::kCruise);
        CGoal* goal = goals().AddGoal(c.type, 0, 0);
        goal->mode = 4;
        goal->frequency = c.frequency;
        goal->bearing = 90.0;
        goal->range = 10000.0;
        goal->altitude = airplane().GetAltitude();
        goal->speed = ai_world::kCruise;
        const SPosition point = station.OffsetBy(c.point);
        double nearest = 1e9;
        int frames = 0;
        while (!control().HasNoGoals() && frames < 3000) {
            world.Frame();
            ++frames;
            SVector off = airplane().GetPosition().VectorFrom(point);
            off.y = 0.0;
            nearest = std::min(nearest, off.Length());
        }
        EXPECT_TRUE(control().HasNoGoals());
        EXPECT_LT(nearest, 100.0);
        EXPECT_EQ(world.Segments().GetEntryCount(), 0);
    }
    // Without the station the leg ends at once.
    DirectionFinder().stationFrequency = 339.0;
    DirectionFinder().SetFrequency(200.0);
    control().ResetManagers();
    CGoal* lost = goals().AddGoal('ndbn', 0, 0);
    lost->mode = 4;
    lost->frequency = 338.0;
    Step();
    EXPECT_TRUE(control().HasNoGoals());
    EXPECT_EQ(reports, "");
}

// Homing begun while flying away from the beacon (a takeoff's heading):
// the airplane turns to it, passes over it and only then ends the leg.
TEST_F(EnrouteStepsTest, HomingBegunFlyingAwayTurnsBackToTheBeacon)
{
    const SPosition beacon = world.threshold36.OffsetBy(SVector(0.0, 0.0, -20000.0));
    GiveDirectionFinder(beacon, 338.0);
    airplane().Place(world.threshold36, 3000.0, 0.0, ai_world::kCruise);
    CGoal* goal = goals().AddGoal('ndbn', 0, 0);
    goal->mode = 4;
    goal->frequency = 338.0;
    goal->altitude = airplane().GetAltitude();
    goal->speed = ai_world::kCruise;
    double nearest = 1e9;
    int frames = 0;
    while (!control().HasNoGoals() && frames < 6000) {
        world.Frame();
        ++frames;
        SVector off = airplane().GetPosition().VectorFrom(beacon);
        off.y = 0.0;
        nearest = std::min(nearest, off.Length());
    }
    EXPECT_TRUE(control().HasNoGoals());
    EXPECT_LT(nearest, 300.0);
    EXPECT_EQ(reports, "");
}

// ---------------------------------------------------------------- go to

TEST_F(EnrouteStepsTest, GoToRollsUpToItsPointSlowerTheNearer)
{
    struct Case {
        double distance;
        double noseOff; // degrees
        double speed;
    };
    const Case cases[] = {{3000.0, 0.0, 50.0}, {100.0, 0.0, 10.0}, {30.0, 0.0, 5.0}, {3000.0, 8.0, 10.0},
        {3000.0, 4.0, 50.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("distance " + std::to_string(c.distance) + ", nose off " + std::to_string(c.noseOff));
        control().ResetManagers();
        airplane().Place(world.threshold36, 0.0, c.noseOff, 0.0);
        airplane().contactState = 3;
        auto& goal = world.AddGoal<CAGoalGoTo>('goto');
        goal.waypoint = world.threshold36.OffsetBy(SVector(0.0, 0.0, c.distance));
        goal.range = c.distance;
        goal.phase = 3;
        goal.speed = 100.0;
        Step();
        EXPECT_EQ(goal.phase, 3);
        EXPECT_NEAR(Target('zspd'), c.speed, 1e-9);
        EXPECT_NEAR(WrapRadiansPi(Target('zhdg')), 0.0, 1e-6);
    }
    // With all wheels on the ground (or none) the goal's speed holds.
    airplane().contactState = 2;
    control().ResetManagers();
    auto& goal = world.AddGoal<CAGoalGoTo>('goto');
    goal.waypoint = world.threshold36.OffsetBy(SVector(0.0, 0.0, 100.0));
    goal.range = 100.0;
    goal.phase = 3;
    goal.speed = 100.0;
    Step();
    EXPECT_EQ(Target('zspd'), 100.0);
}

TEST_F(EnrouteStepsTest, GoToPlansHalfAnHourAheadAndAgainWhileFartherThanItsBudget)
{
    airplane().Place(world.threshold36, 3000.0, 0.0, 168.9);
    auto& goal = world.AddGoal<CAGoalGoTo>('goto');
    goal.waypoint = world.threshold36.OffsetBy(SVector(0.0, 0.0, 400000.0));
    goal.altitude = airplane().GetAltitude();
    goal.speed = 168.9;
    world.Frame();
    EXPECT_EQ(goal.phase, 2);
    EXPECT_NEAR(goal.range, 304020.0, 1e-6);
    // Radians, unlike the other goals' bearings.
    EXPECT_NEAR(WrapRadiansPi(goal.bearing), 0.0, 1e-6);
    for (int frame = 0; frame < 20; ++frame) {
        // Half an hour at the speed of the frame's goal work: the loops
        // that fly the airplane move it by a hair.
        const double speed = airplane().GetSpeed();
        world.Frame();
        EXPECT_EQ(goal.phase, 2);
        EXPECT_NEAR(goal.range, speed * 1800.0, 1e-6);
        EXPECT_NEAR(goal.range, 304020.0, 5.0);
    }
}

// In the air a go-to without an altitude or a speed keeps the airplane's,
// and it never holds lower than 500 ft above the ground (the goal file's
// "goto" of a circuit, flown after the takeoff, flew into the ground).
TEST_F(EnrouteStepsTest, GoToInTheAirKeepsTheAirplanesAltitudeAndSpeed)
{
    struct Case {
        double height;        // ft above the ground
        double goalAltitude;  // 0: none
        double goalSpeed;     // 0: none
        double holdsHeight;   // the altitude held, above the ground
        double holdsSpeed;
    };
    const double cruise = ai_world::kCruise;
    const Case cases[] = {
        {2000.0, 0.0, 0.0, 2000.0, cruise},
        {2000.0, ai_world::kGround + 3000.0, 150.0, 3000.0, 150.0},
        {2000.0, 0.0, 150.0, 2000.0, 150.0},
        {300.0, 0.0, 0.0, 500.0, cruise},
        {2000.0, ai_world::kGround + 100.0, 0.0, 500.0, cruise},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height) + ", goal altitude " + std::to_string(c.goalAltitude) +
            ", goal speed " + std::to_string(c.goalSpeed));
        control().ResetManagers();
        airplane().Place(world.threshold36, c.height, 0.0, cruise);
        auto& goal = world.AddGoal<CAGoalGoTo>('goto');
        goal.waypoint = world.threshold36.OffsetBy(SVector(0.0, 0.0, 60000.0));
        goal.altitude = c.goalAltitude;
        goal.speed = c.goalSpeed;
        for (int frame = 0; frame < 50; ++frame) {
            world.Frame();
            ASSERT_NEAR(Target('zalt'), ai_world::kGround + c.holdsHeight, 1e-6) << frame;
            ASSERT_NEAR(Target('zspd'), c.holdsSpeed, 1e-6) << frame;
        }
        EXPECT_EQ(goal.phase, 3);
        EXPECT_GT(airplane().GetHeightAboveGround(), std::min(c.height, c.holdsHeight) - 1.0);
    }
}

// A level leg flown west out of a VOR ends at its range from the station:
// east-west distances count with the cosine of the latitude (37.6 degrees
// here, where a degree of longitude is only 0.79 of one of latitude).
TEST_F(EnrouteStepsTest, AWestboundDistanceLegEndsAtItsRange)
{
    const SPosition station = world.threshold36.OffsetBy(SVector(3.0 * 6076.0, 0.0, 0.0));
    GiveRadios(station, 113.9, SPosition(), -1.0);
    airplane().Place(station.OffsetBy(SVector(-500.0, 0.0, 0.0)), 3000.0, 270.0, ai_world::kCruise);
    auto& goal = world.AddGoal<CAGoalVORNav>('vorn');
    goal.frequency = 113.9;
    goal.bearing = 270.0;
    goal.from = 1;
    goal.mode = 2;
    goal.range = 6.0 * 6076.0;
    goal.altitude = airplane().GetAltitude();
    goal.speed = ai_world::kCruise;
    int frames = 0;
    SPosition ended;
    while (!control().HasNoGoals() && frames < 3000) {
        const bool legFlying = goal.phase == 1 && Yielded() == &goal;
        world.Frame();
        ++frames;
        if (legFlying && goal.phase != 1) ended = airplane().GetPosition();
    }
    EXPECT_TRUE(control().HasNoGoals());
    ASSERT_TRUE(ended.IsSet());
    EXPECT_NEAR(station.DistanceTo(ended) / 6076.0, 6.0, 0.05);
    EXPECT_EQ(reports, "");
}

TEST_F(EnrouteStepsTest, GoToWithinItsBudgetEndsAtThePoint)
{
    auto& goal = world.AddGoal<CAGoalGoTo>('goto');
    const SPosition point = airplane().GetPosition().OffsetBy(SVector(0.0, 0.0, 4000.0));
    goal.waypoint = point;
    goal.altitude = airplane().GetAltitude();
    goal.speed = ai_world::kCruise;
    world.Frame();
    EXPECT_EQ(goal.phase, 3);
    EXPECT_NEAR(goal.range, 4000.0, 1e-6);
    int frames = 1;
    while (!control().HasNoGoals() && frames < 1000) {
        world.Frame();
        ++frames;
    }
    // It ends the frame after its budget ran out: up to three frames past.
    EXPECT_NEAR(airplane().GetPosition().VectorFrom(point).z, 0.0, 3 * ai_world::kCruise * 0.1);
    EXPECT_EQ(reports, "");
}

// ---------------------------------------------------------------- random, teleport, hand back

TEST_F(EnrouteStepsTest, RandomGoesOnBeyondItsPointAtAQuarterTurnOrMore)
{
    platform::crtSrand(1);
    auto& goal = world.AddGoal<CAGoalRandom>('arnd');
    const SPosition point = airplane().GetPosition().OffsetBy(SVector(0.0, 0.0, 10000.0));
    goal.waypoint = point;
    goal.range = 5000.0;
    goal.altitude = airplane().GetAltitude();
    goal.speed = ai_world::kCruise;
    Step();
    EXPECT_EQ(goal.phase, 2);
    CGoal* leg = Yielded();
    ASSERT_NE(leg, nullptr);
    ASSERT_EQ(leg->GetType(), STag('goto'));
    const double turn = 90.2252266 * kEnrouteTestDeg;
    const SPosition expected = point.OffsetBy(SVector(5000.0 * std::sin(turn), 0.0, 5000.0 * std::cos(turn)));
    EXPECT_NEAR(leg->waypoint.VectorFrom(expected).Length(), 0.0, 0.001);
    EXPECT_EQ(leg->speed, ai_world::kCruise);
}

TEST_F(EnrouteStepsTest, TeleportMovesAtOnceAndEndsFiveSecondsLater)
{
    airplane().Place(world.threshold36, 0.0, 0.0, 0.0);
    const SPosition target = world.threshold36.OffsetBy(SVector(500.0, 0.0, 800.0));
    auto& goal = world.AddGoal<CAGoalTeleport>('tele');
    goal.targetLatitude = target.latitude;
    goal.targetLongitude = target.longitude.value();
    goal.targetAltitude = 197.0;
    goal.bearing = 45.0;
    world.Frame();
    EXPECT_NEAR(airplane().GetPosition().VectorFrom(target).Length(), 0.0, 1e-6);
    EXPECT_NEAR(airplane().GetAltitude(), 197.0, 1e-9);
    EXPECT_NEAR(airplane().GetAngles().y / kEnrouteTestDeg, 45.0, 1e-9);
    for (int frame = 2; frame < 50; ++frame) world.Frame();
    EXPECT_FALSE(control().HasNoGoals());
    world.Frame();
    EXPECT_TRUE(control().HasNoGoals());
}

TEST_F(EnrouteStepsTest, SelfTerminationHandsTheAirplaneBack)
{
    world.AddGoal<CAGoalSelfTerminate>('aEnd');
    autopilot().HoldSpeed(100.0);
    ASSERT_TRUE(Engaged('zspd'));
    Step();
    EXPECT_EQ(airplane().GetAIPilot(), 0);
    EXPECT_FALSE(Engaged('zspd'));
    EXPECT_TRUE(control().HasNoGoals());
}
