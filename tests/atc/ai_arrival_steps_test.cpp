// The arrival steps of the AI airplane control, each run on the kinematic
// airplane of the AI world: the landing goal's choice of pattern or
// approach, the approach modes and what follows a landing, the visual
// approach's height floor, gear, flare and go-around, the pattern's legs and
// turns, and the procedure turn.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "atc/ai_world_fixture.h"
#include "atc/ai_goals/ai_fault_report.h"
#include "foundation/errors/app_hooks.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/type_registry.h"
#include "platform/assertion.h"
#include "shell/events/event_manager.h"

namespace {

constexpr double kArrivalTestDeg = ai_world::kDegree;

// The airplanes of these tests carry no radio: whether nav 1 takes an ILS
// frequency is the case's choice.
class ArrivalTestControl : public CAirplaneControl {
public:
    bool TuneRadioForILS(STag, double) override { return ilsTunes; }
    // False unless a case sets it, so an ILS or localizer approach falls back to the visual one by
    // default.
    bool ilsTunes = false;
};

// The texts of failed checks and of contained step failures, in place of the
// world's throwing check handler.
class ArrivalReports {
public:
    // The check handler is a plain function and cannot capture this object, so Record finds the
    // list through the static sTexts. The other two hooks take lambdas that hold this. One object
    // may be alive at a time: a second would take over sTexts and the hooks.
    ArrivalReports() : mPrevious(platform::setAssertionHandler(&Record))
    {
        sTexts = &texts;
        setOtherExceptionReportHook([this](const char* text) { texts.emplace_back(text ? text : ""); });
        setAIFaultSink([this](const std::string& line) { texts.push_back(line); });
    }
    ~ArrivalReports()
    {
        // The two report hooks are cleared rather than put back; only the check handler has an
        // earlier value to return to. All of them must be released here, because they point into
        // this object.
        setOtherExceptionReportHook(nullptr);
        setAIFaultSink(nullptr);
        platform::setAssertionHandler(mPrevious);
        sTexts = nullptr;
    }
    ArrivalReports(const ArrivalReports&) = delete;
    ArrivalReports& operator=(const ArrivalReports&) = delete;

    // Looks for a part of a text, so a case can name a fragment of a check's expression or of a
    // longer report line.
    bool Holds(const std::string& text) const
    {
        for (const std::string& each : texts)
            if (each.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> texts;

private:
    static void Record(const char* expression, const char*, int)
    {
        if (sTexts) sTexts->emplace_back(expression ? expression : "");
    }
    static inline std::vector<std::string>* sTexts = nullptr;
    platform::AssertionHandler mPrevious;
};

class AIArrivalTest : public ::testing::Test {
protected:
    AIArrivalTest()
    {
        // This creator has to be registered before MakeAirplane, because the cast below expects
        // the airplane to come with an ArrivalTestControl. The airport is set last, once the
        // control is known.
        setTypeCreator('cont', CAirplaneControlRole::kType, createOfType<ArrivalTestControl>);
        plane = world.MakeAirplane();
        registerAIAirplaneControl();
        control = dynamic_cast<ArrivalTestControl*>(plane->GetAirplaneControl());
        control->SetAirport(*world.airport);
    }

    CGoalManager& Goals() const { return *control->GetGoalManager(); }
    CSegmentManager& Segments() const { return *control->GetSegmentManager(); }
    // The cast is to a reference, so a type code that does not belong to TGoal throws
    // std::bad_cast at once instead of giving a null to trip over later.
    template <class TGoal> TGoal& Add(uint32_t type) { return dynamic_cast<TGoal&>(*Goals().AddGoal(type, 0, 0)); }
    // The goal of the link at the position (from 1), or null.
    CGoal* GoalAt(int position) const
    {
        CGoalLink* link = Goals().GetLink(position);
        return link ? link->goal.get() : nullptr;
    }
    double Target(uint32_t loop) const
    {
        const CAutopilot* found = control->GetAutopilotManager().Find(loop);
        // NAN for a missing loop makes any EXPECT_NEAR on it fail, since no comparison with NAN
        // holds.
        return found ? found->GetTarget() : NAN;
    }
    bool Engaged(uint32_t loop) const { return control->GetAutopilotManager().IsEngaged(loop) != 0; }
    // East and north of threshold 36, ft.
    SPosition Field(double east, double north) const
    {
        return world.threshold36.OffsetBy(SVector(east, 0.0, north));
    }
    // On the current glide slope, `before` ft short of its touchdown point
    // and `deviation` ft above the path, flying down it.
    void OnFinal(double before, double deviation, double speed)
    {
        // The current segment must already be the glide slope, so ApproachTo has to run before
        // this.
        const CSegment& glide = *Segments().GetCurrent();
        const SPosition touchdown = glide.GetEndPoint(1);
        // The reciprocal of the final course, along which the point lies `before` ft back from
        // touchdown.
        const double back = glide.GetHeading() + ai_world::kPi;
        SPosition at = touchdown.OffsetBy(SVector(std::sin(back) * before, 0.0, std::cos(back) * before));
        at.altitude = touchdown.altitude + before * std::tan(3.0 * kArrivalTestDeg);
        // The 3-degree height above is only a first guess. Each round adds the difference that is
        // left between the wanted deviation and the one the segment measures, which settles on the
        // segment's own idea of its path.
        for (int i = 0; i < 20; ++i) at.altitude += deviation - glide.GetVerticalDeviation(at);
        plane->Place(at, at.altitude - ai_world::kGround, glide.GetHeading() / kArrivalTestDeg, speed);
    }
    // An approach goal with the landing and glide-slope segments of the end.
    CAGoalApproach& ApproachTo(const char* end, int32_t mode, int32_t phase)
    {
        // An EXPECT and not an ASSERT, because ASSERT returns without a value and this helper
        // returns a reference. The runway end comes before the glide slope, which is laid for the
        // chosen end.
        EXPECT_TRUE(control->ChooseRunwayEnd(end));
        control->AddGlideSlopeSegment();
        auto& goal = Add<CAGoalApproach>('apro');
        goal.mode = mode;
        goal.phase = phase;
        goal.speed = ai_world::kApproach;
        goal.altitude = 1197.0;
        return goal;
    }
    // A pattern goal for runway 18 at the phase, its downwind leg (and, from
    // phase 7 on, its glide slope) current.
    CAGoalStandardLandingPattern& PatternAt(int32_t phase)
    {
        EXPECT_TRUE(control->ChooseRunwayEnd("18"));
        auto& goal = Add<CAGoalStandardLandingPattern>('stnd');
        EXPECT_EQ(control->BuildPatternSegments(*goal.path), 1);
        // First only rewinds the path; the first Next reaches the downwind leg and a second one
        // the glide slope, in the order BuildPatternSegments lays them.
        goal.path->First();
        goal.path->Next();
        if (phase >= 7) goal.path->Next();
        // The goal's path and the control's own segments are separate managers, so the leg has to
        // be put into the latter to become the one being flown.
        Segments().AppendAndSelect(*goal.path->GetCurrent());
        goal.phase = phase;
        goal.turnDirection = 1;
        return goal;
    }

    // Declared before plane so that it is destroyed after it. control is not owned here: it points
    // at the control that belongs to plane.
    ai_world::AIWorld world;
    std::unique_ptr<ai_world::AIAirplane> plane;
    ArrivalTestControl* control = nullptr;
};

// ---------------------------------------------------------------- land

std::vector<SPosition> gArrivalElevationAsked;

TEST_F(AIArrivalTest, LandTakesThePatternWithoutATowerAndElseAnApproachFromTheFinalFix)
{
    // The ground is 1500 ft high wherever it is asked for, and the positions asked are kept so
    // that the test can see which point the goal looked at.
    gWorldGlobeHooks.getElevation = [](const SPosition& at, bool) {
        gArrivalElevationAsked.push_back(at);
        return 1500.0;
    };
    struct Case {
        uint8_t services;
        uint32_t pushed;
    };
    // No services, the tower alone, and everything but the tower: the third case shows that the
    // other service bits do not lead to an approach.
    for (const Case c : {Case{0, 'stnd'}, Case{kAirportATC, 'apro'}, Case{0xFF & ~kAirportATC, 'stnd'}}) {
        SCOPED_TRACE(static_cast<int>(c.services));
        control->ResetManagers();
        CAirport field;
        field.CopyFrom(*world.airport);
        field.mServiceFlags = c.services;
        // The changed copy goes in before the runway end is chosen, so the end belongs to the
        // airport whose services are being tried.
        control->SetAirport(field);
        ASSERT_TRUE(control->ChooseRunwayEnd("36"));
        plane->Place(Field(0.0, -30000.0), 3000.0, 0.0, ai_world::kApproach);
        Add<CAGoalLand>('land');
        gArrivalElevationAsked.clear();
        control->RunGoals();
        // The pushed goal stands at position 1, where the landing goal was: landing is replaced by
        // the way it chose and does not wait behind it.
        ASSERT_NE(GoalAt(1), nullptr);
        EXPECT_EQ(GoalAt(1)->GetType(), STag(c.pushed));
        if (c.pushed != 'apro') continue;
        const CGoal& approach = *GoalAt(1);
        EXPECT_EQ(approach.mode, 0);
        EXPECT_NEAR(approach.speed, ai_world::kApproach, 1e-9);
        // The ground 19,081.14 ft short of the threshold, not the runway, is
        // 100 ft below the approach.
        EXPECT_NEAR(approach.altitude, 1600.0, 1e-9);
        ASSERT_FALSE(gArrivalElevationAsked.empty());
        const SPolarVector fromThreshold = world.threshold36.PolarVectorTo(gArrivalElevationAsked.front());
        // The range is along the slant, so the cosine of the pitch gives the flat distance.
        // 19,081.14 ft is 1000 / tan(3 degrees), the point where a 3-degree path stands 1000 ft
        // above its foot.
        EXPECT_NEAR(fromThreshold.range * std::cos(fromThreshold.pitch), 19081.14, 0.05);
        // South of the threshold the heading may come out as 180 or -180, which are the same
        // direction; the absolute value accepts both.
        EXPECT_NEAR(std::fabs(WrapDegrees180(fromThreshold.heading / kArrivalTestDeg)), 180.0, 0.001);
    }
}

TEST_F(AIArrivalTest, LandWithoutARunwayEndTakesTheEndFacingTheWayInOrGivesUp)
{
    // After a takeoff, which forgets its end, from north of the field.
    plane->Place(Field(0.0, 20000.0), 2000.0, 180.0, ai_world::kCruise);
    // Without this the end chosen earlier would answer the question. From 20,000 ft north and
    // flying south, the end that faces the airplane is 18.
    control->ClearRunwayChoice();
    Add<CAGoalLand>('land');
    control->RunGoals();
    ASSERT_NE(control->GetRunwayEnd(), nullptr);
    EXPECT_STREQ(control->GetRunwayEnd()->identifier.getText(), "18");
    ASSERT_NE(GoalAt(1), nullptr);
    EXPECT_EQ(GoalAt(1)->GetType(), STag('stnd'));

    // No airport loaded and none near: reported, and the goal is done.
    ArrivalReports reports;
    control->ResetManagers();
    // An empty airport leaves the goal no runway end to find. The report expected below is the
    // text of the failed check, caught by Record.
    control->SetAirport(CAirport());
    Add<CAGoalLand>('land');
    control->RunGoals();
    EXPECT_TRUE(reports.Holds("runwayEnd"));
    EXPECT_TRUE(control->HasNoGoals());
}

// A landing that names no end lands into the wind when there is one, as the
// tower takes its runway, whichever end faces the airplane's way in; in calm
// air it takes the end facing its way in.
TEST_F(AIArrivalTest, LandWithoutARunwayEndLandsIntoTheWind)
{
    struct Case {
        double north;  // of threshold 36, ft
        double knots;
        double from;
        const char* end;
    };
    // The first and third rows tell the two rules apart: by bearing alone they would give 18 and
    // 36, as the two calm rows show, but the wind turns both around.
    const Case cases[] = {
        {20000.0, 8.0, 360.0, "36"},  // the sample's wind, from north of the field
        {-20000.0, 8.0, 360.0, "36"},
        {-20000.0, 8.0, 170.0, "18"},
        {20000.0, 2.0, 190.0, "18"},  // light, but wind
        {20000.0, 0.0, 0.0, "18"},    // calm: by bearing
        {-20000.0, 0.0, 0.0, "36"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.north) + " ft north, " + std::to_string(c.knots) + " kt from " +
            std::to_string(c.from));
        control->ResetManagers();
        control->ClearRunwayChoice();
        // The airplane always points at the field, so its way in depends just on the side it
        // starts from.
        plane->Place(Field(0.0, c.north), 2000.0, c.north > 0.0 ? 180.0 : 0.0, ai_world::kCruise);
        plane->SetWindFrom(c.knots, c.from);
        Add<CAGoalLand>('land');
        control->RunGoals();
        ASSERT_NE(control->GetRunwayEnd(), nullptr);
        EXPECT_STREQ(control->GetRunwayEnd()->identifier.getText(), c.end);
    }
}

// ---------------------------------------------------------------- approach

TEST_F(AIArrivalTest, ApproachFaultsAreReportedAndTheGoalDropped)
{
    struct Case {
        const char* name;
        int32_t mode;
        int32_t phase;
        const char* airport;
        const char* runway;
        double deviation;  // ft above the path of 36
        const char* report;
    };
    // Mode 0 is the visual approach, 1 the localizer, 2 the ILS and 3 an approach by identifiers;
    // 4 and -1 lie just outside that range. For the ILS in phase 1, a millionth of a foot above
    // the path is already a fault, while an airplane below it holds its altitude, as the next test
    // shows.
    const Case cases[] = {
        {"ILS on the path", 2, 1, "", "", 1e-6, "YAINPTSF"},
        {"ILS above the path", 2, 1, "", "", 40.0, "YAINPTSF"},
        {"unknown airport", 3, 1, "XYZ", "36", 0.0, "Airport not found"},
        {"unknown runway", 3, 1, "SMP", "09", 0.0, "Runway not found"},
        {"mode 4", 4, 1, "", "", 0.0, "Invalid Approach Mode"},
        {"mode -1", -1, 1, "", "", 0.0, "Invalid Approach Mode"},
        {"visual phase 10", 0, 10, "", "", 0.0, "bad phase"},
        {"ILS phase 0", 2, 0, "", "", 0.0, "bad phase"},
        {"localizer phase 5", 1, 5, "", "", 0.0, "bad phase"},
    };
    // With a radio that does not tune, the ILS and localizer rows would turn into visual
    // approaches and never reach the faults they are meant to show.
    control->ilsTunes = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each row, so a text left by an earlier row cannot satisfy this one.
        ArrivalReports reports;
        control->ResetManagers();
        control->SetAirport(*world.airport);
        auto& goal = ApproachTo("36", c.mode, c.phase);
        goal.airportId = c.airport;
        goal.runwayId = c.runway;
        OnFinal(15000.0, c.deviation, ai_world::kApproach);
        control->RunGoals();
        EXPECT_TRUE(reports.Holds(c.report));
        EXPECT_TRUE(control->HasNoGoals());
    }
    // Without a runway end no approach can be flown.
    ArrivalReports reports;
    control->ResetManagers();
    control->ClearRunwayChoice();
    // Added directly, because ApproachTo would choose a runway end and so remove the fault.
    Add<CAGoalApproach>('apro');
    control->RunGoals();
    EXPECT_TRUE(reports.Holds("No runway"));
}

// Flies the airplane level from 100 ft under the glide slope until the path, which descends
// towards the runway, reaches it. Phase 2 is the waiting; phase 3 or later means the path was met.
TEST_F(AIArrivalTest, AnILSApproachBelowThePathHoldsItsAltitudeUntilThePathComesDown)
{
    control->ilsTunes = true;
    auto& goal = ApproachTo("36", 2, 1);
    OnFinal(20000.0, -100.0, ai_world::kApproach);
    // The goal is told to hold exactly the height the airplane already has, so any climb or
    // descent while waiting shows up as an error.
    goal.altitude = plane->GetPosition().altitude;
    control->RunGoals();
    EXPECT_EQ(goal.phase, 2);
    EXPECT_NEAR(Target('zalt'), goal.altitude, 1e-9);
    int frames = 0;
    // The limit of 600 frames ends the loop even if the goal never leaves phase 2; the check after
    // it then fails.
    while (goal.phase == 2 && frames < 600) {
        ai_world::AIWorld::Frame(*plane);
        ++frames;
        ASSERT_NEAR(plane->GetPosition().altitude, goal.altitude, 15.0) << frames;
    }
    EXPECT_GE(goal.phase, 3);
    // The path came down to the airplane: about 100 ft / tan(3 degrees) on.
    EXPECT_NEAR(Segments().GetVerticalDeviation(plane->GetPosition()), 0.0, 3.0);
    // 100 / tan(3 degrees) is about 1908 ft, some 16 seconds at approach speed. Far fewer frames
    // would mean that the goal left the level stretch before the path had come down.
    EXPECT_GT(frames, 140);
}

TEST_F(AIArrivalTest, AnApproachWhoseRadioDoesNotTuneFallsBackToVisualInTheSameFrame)
{
    for (const int32_t mode : {2, 1}) {
        SCOPED_TRACE(mode);
        control->ResetManagers();
        auto& goal = ApproachTo("36", mode, 1);
        // ApproachTo has just laid a glide slope. It is removed here so that finding one
        // afterwards proves that the visual approach laid its own.
        Segments().DeleteAll();
        plane->Place(Field(0.0, -12000.0), 1000.0, 0.0, ai_world::kApproach);
        control->RunGoals();
        EXPECT_EQ(goal.mode, 0);
        // The visual approach laid its glide slope and saw the field.
        EXPECT_EQ(Segments().GetCurrentKind(), GlideSlopeSegment);
        EXPECT_EQ(goal.phase, 2);
        // The same goal object flies on: the fallback changes its mode in place and pushes no new
        // goal.
        EXPECT_EQ(Goals().GetYieldedGoal(), &goal);
    }
}

TEST_F(AIArrivalTest, AnApproachByIdentifiersHandsOverToTheAfterApproachActionAtOnce)
{
    struct Case {
        int32_t action;
        uint32_t pushed;  // 0: none
    };
    // Actions 0 and 1 both lead to a taxi goal and 2 to a takeoff. 3 and the negative value lead
    // to nothing, and the approach is simply finished.
    for (const Case c : {Case{0, 'ttpk'}, Case{1, 'ttpk'}, Case{2, 'tkof'}, Case{3, 0}, Case{-5, 0}}) {
        SCOPED_TRACE(c.action);
        control->ResetManagers();
        control->ClearRunwayChoice();
        // Standing on the runway, at height 0 and speed 0. The next test shows that the same
        // approach hands over to no taxi when it is run in the air.
        plane->Place(Field(0.0, 1000.0), 0.0, 0.0, 0.0);
        auto& goal = Add<CAGoalApproach>('apro');
        goal.mode = 3;
        goal.airportId = "SMP";
        goal.runwayId = "36";
        goal.afterApproach = c.action;
        control->RunGoals();
        ASSERT_NE(control->GetRunwayEnd(), nullptr);
        EXPECT_STREQ(control->GetRunwayEnd()->identifier.getText(), "36");
        if (!c.pushed) {
            EXPECT_TRUE(control->HasNoGoals());
            continue;
        }
        ASSERT_GE(Goals().GetEntryCount(), 2);
        // Phase -1 marks an approach that has handed over. It stays in the list as the parent of
        // the goal it pushed, which is why the new goal is at position 2.
        EXPECT_EQ(goal.phase, -1);
        EXPECT_EQ(Goals().GetLink(2)->parent, Goals().GetLink(1));
        EXPECT_EQ(GoalAt(2)->GetType(), STag(c.pushed));
    }
}

// An approach by identifiers only chooses its runway: flown in the air, it
// hands over to no taxi to park there (which would stop the airplane and its
// engines in the air); the file's next goal flies on at the airplane's speed.
TEST_F(AIArrivalTest, AnApproachByIdentifiersInTheAirTaxisNowhere)
{
    auto& goal = Add<CAGoalApproach>('apro');
    goal.mode = 3;
    goal.airportId = "SMP";
    goal.runwayId = "36";
    // Queued behind the approach. If the approach ends without a successor of its own, this is the
    // goal that must be flying by the end of the first frame.
    auto& next = Add<CAGoalDeadReckon>('drkn');
    next.mode = 2;
    next.range = 30000.0;
    next.bearing = 90.0;
    next.speed = ai_world::kCruise;
    plane->Place(Field(0.0, 20000.0), 500.0, 0.0, ai_world::kCruise);
    const double altitude = plane->GetAltitude();
    ai_world::AIWorld::Frame(*plane);
    ASSERT_NE(control->GetRunwayEnd(), nullptr);
    EXPECT_STREQ(control->GetRunwayEnd()->identifier.getText(), "36");
    ASSERT_NE(Goals().GetYieldedGoal(), nullptr);
    EXPECT_EQ(Goals().GetYieldedGoal(), &next);
    EXPECT_EQ(Goals().GetEntryCount(), 1);
    // A taxi goal might act only after some frames, so the speed, the height and the engines are
    // looked at again after 100 more.
    for (int frame = 0; frame < 100; ++frame) ai_world::AIWorld::Frame(*plane);
    EXPECT_EQ(Goals().GetYieldedGoal(), &next);
    EXPECT_NEAR(plane->GetSpeed(), ai_world::kCruise, 1.0);
    EXPECT_GT(plane->GetAltitude(), altitude - 50.0);
    EXPECT_TRUE(engineManagerOf(*plane)->AreEnginesAllRunning());
}

// ---------------------------------------------------------------- the visual approach

TEST_F(AIArrivalTest, AVisualApproachKeepsAKinematicAirplane100FtUpUntilNearTouchdown)
{
    struct Case {
        double before;  // ft short of touchdown
        double height;  // ft above the ground
        double after;
    };
    // The floor is 100 ft and ends where a 3-degree path is itself 100 ft up: 100 / tan(3 degrees)
    // = 1908.1 ft before touchdown. The first two rows lie on either side of that distance. The
    // third shows that the floor only lifts and never pulls an airplane down.
    const Case cases[] = {
        {1908.2, 50.0, 100.0},
        {1908.0, 50.0, 50.0},
        {5000.0, 100.5, 100.5},
        {5000.0, 0.0, 100.0},
        {500.0, 20.0, 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        control->ResetManagers();
        ApproachTo("36", 0, 1);
        const CSegment& glide = *Segments().GetCurrent();
        const SPosition touchdown = glide.GetEndPoint(1);
        const SPosition at = touchdown.OffsetBy(SVector(0.0, 0.0, -c.before));
        plane->Place(at, c.height, 0.0, ai_world::kApproach);
        // Makes sure the point really lies on the intended side of 1908.1 ft; the rows are just
        // 0.2 ft apart.
        ASSERT_NEAR(glide.GetFlatDistanceFromEnd(plane->GetPosition(), 0), c.before, 0.01);
        control->RunGoals();
        EXPECT_NEAR(plane->GetHeightAboveGround(), c.after, 1e-6);
    }
}

TEST_F(AIArrivalTest, TheGearComesDownAlignedOrAtTheLatest500FtAboveTouchdown)
{
    struct Case {
        const char* name;
        int32_t phase;
        double before;   // ft short of touchdown
        double up;       // ft above touchdown; NAN: on the path
        double offLine;  // ft east of the final course
        int32_t gear;
    };
    // Phase 6 wants the airplane aligned and with a good part of the path still ahead. In phase 8
    // being off the line no longer matters, and the last two rows enclose the 500 ft limit from
    // both sides.
    const Case cases[] = {
        {"aligned near the path's start", 6, 18000.0, NAN, 0.0, 1},
        {"off the line", 6, 18000.0, NAN, 400.0, 0},
        {"short final, aligned", 6, 800.0, NAN, 0.0, 0},
        {"flare, 3 nm from the start", 8, 18000.0, NAN, 400.0, 1},
        {"flare, 499 ft up", 8, 600.0, 499.0, 0.0, 1},
        {"flare, 501 ft up", 8, 600.0, 501.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control->ResetManagers();
        auto& goal = ApproachTo("36", 0, c.phase);
        OnFinal(c.before, 0.0, ai_world::kApproach);
        // East is square to the final course of runway 36, so the shift changes the distance from
        // the line and hardly the distance to touchdown.
        SPosition at = plane->GetPosition().OffsetBy(SVector(c.offLine, 0.0, 0.0));
        if (!std::isnan(c.up)) at.altitude = Segments().GetCurrent()->GetEndPoint(1).altitude + c.up;
        plane->Place(at, at.altitude - ai_world::kGround, 0.0, ai_world::kApproach);
        control->RunGoals();
        EXPECT_EQ(goal.gearDown, c.gear);
    }
}

TEST_F(AIArrivalTest, TheFlareEasesTheAngleOfAttackBelowThePathAndClimbsBackFarBelow)
{
    struct Case {
        double deviation;
        double angle;  // degrees; NAN: a climb
    };
    // Down to 10 ft below the path the full 5 degrees stay. From there to 50 ft below the angle
    // falls evenly to 0, as 5 x (50 + deviation) / 40: -30 gives 2.5 and -40 gives 1.25. It stays
    // at 0 until 100 ft below, and beyond that the airplane climbs.
    const Case cases[] = {
        {20.0, 5.0}, {0.0, 5.0}, {-9.9, 5.0}, {-30.0, 2.5}, {-40.0, 1.25},
        {-50.0, 0.0}, {-99.999, 0.0}, {-100.001, NAN}, {-150.0, NAN}, {-300.0, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviation);
        control->ResetManagers();
        auto& goal = ApproachTo("36", 0, 8);
        goal.gearDown = 1;
        OnFinal(8000.0, c.deviation, ai_world::kApproach);
        // Clears the loops the previous row engaged; otherwise an old 'zaoa' could still be on in
        // a row that expects a climb.
        control->DisengageAutopilot();
        control->RunGoals();
        EXPECT_EQ(goal.phase, 8);
        if (std::isnan(c.angle)) {
            EXPECT_FALSE(Engaged('zaoa'));
            // Taking the deviation off the airplane's altitude gives the height of the path above
            // it, which is where the climb has to lead.
            EXPECT_NEAR(Target('zalt'), plane->GetPosition().altitude - c.deviation, 1e-6);
            // 33.78 ft/s is 20 knots at 1.689 ft/s each, added for the climb back.
            EXPECT_NEAR(Target('zspd'), ai_world::kApproach + 33.78, 1e-9);
        } else {
            EXPECT_TRUE(Engaged('zaoa'));
            EXPECT_NEAR(Target('zaoa') / kArrivalTestDeg, c.angle, 1e-5);
        }
    }
}

TEST_F(AIArrivalTest, PassingTouchdownHighAbortsTheLandingOnce)
{
    CEventManager events;
    // The goal reports the abort through this global, so it has to point at the local manager
    // while the frames run and be cleared before that manager goes out of scope.
    gEventManager = &events;
    auto& goal = ApproachTo("36", 0, 8);
    goal.gearDown = 1;
    const CSegment glide = *Segments().GetCurrent();
    // Kept before the frames run, because the abort takes the glide slope off the current segment.
    const double heading = glide.GetHeading();
    // 100 ft past the touchdown point, 200 ft up, along the runway.
    plane->Place(glide.GetEndPoint(1).OffsetBy(SVector(0.0, 0.0, 100.0)), 200.0, heading / kArrivalTestDeg,
        ai_world::kApproach);
    for (int frame = 0; frame < 5 && !control->HasNoGoals(); ++frame) ai_world::AIWorld::Frame(*plane);
    // Read as soon as the goal is gone, since the climb target is 1000 ft above the height at the
    // abort and the airplane is already rising from there.
    const double altitude = plane->GetPosition().altitude;
    ASSERT_TRUE(control->HasNoGoals());
    // These frames run after the goal has ended, so an abort sent again by anything left behind
    // would raise the count above 1.
    for (int frame = 0; frame < 10; ++frame) ai_world::AIWorld::Frame(*plane);
    int aborts = 0;
    for (const CEvent* event : events.history()) {
        if (event->type != 'abrt') continue;
        ++aborts;
        EXPECT_EQ(event->text, "Landing Aborted");
        EXPECT_EQ(event->target, plane.get());
    }
    EXPECT_EQ(aborts, 1);
    EXPECT_NEAR(Target('zhdg'), heading, 1e-9);
    EXPECT_NEAR(Target('zalt'), altitude + 1000.0, 15.0);
    EXPECT_NEAR(Target('zspd'), ai_world::kCruise, 1e-9);
    EXPECT_NE(Segments().GetCurrentKind(), GlideSlopeSegment);
    gEventManager = nullptr;
}

// ---------------------------------------------------------------- the pattern

TEST_F(AIArrivalTest, ThePatternLiesOneMileLeftOfTheRunway)
{
    ASSERT_TRUE(control->ChooseRunwayEnd("18"));
    // Built into a manager of its own, so the control's current segments play no part in what is
    // measured.
    CSegmentManager pattern;
    ASSERT_EQ(control->BuildPatternSegments(pattern), 1);
    ASSERT_EQ(pattern.GetEntryCount(), 3);
    const CSegment& downwind = *pattern.GetAt(0);
    const CSegment& glide = *pattern.GetAt(1);
    const CSegment& runway = *pattern.GetAt(2);
    EXPECT_EQ(downwind.GetKind(), DownwindSegment);
    EXPECT_EQ(glide.GetKind(), GlideSlopeSegment);
    EXPECT_EQ(runway.GetKind(), LandingSegment);
    EXPECT_NEAR(downwind.GetRelativeCourse() / kArrivalTestDeg, -90.0, 1e-9);
    EXPECT_NEAR(glide.GetRelativeCourse() / kArrivalTestDeg, -90.0, 1e-9);
    EXPECT_EQ(runway.GetRelativeCourse(), 0.0);
    // Gives a point as feet east and north of threshold 36, the frame in which the expected
    // numbers below are written.
    const auto offset = [&](const SPosition& at) {
        const SVector v = at.VectorFrom(world.threshold36);
        return std::pair<double, double>(v.x, v.z);
    };
    const auto d1 = offset(downwind.GetEndPoint(0));
    const auto d2 = offset(downwind.GetEndPoint(1));
    // 6076 ft is one nautical mile. Landing on 18 means flying south, so a leg to the east lies on
    // the left.
    EXPECT_NEAR(d1.first, 6076.0, 0.05);
    EXPECT_NEAR(d1.second, -0.68, 0.05);
    EXPECT_NEAR(d2.first, 6076.0, 0.05);
    EXPECT_NEAR(d2.second, 22356.64, 0.05);
    // Downwind runs almost due north, against the landing direction, from abeam threshold 36 to
    // abeam the start of the glide slope.
    EXPECT_NEAR(downwind.GetHeading() / kArrivalTestDeg, 0.0128, 0.0005);
    const auto g = offset(glide.GetEndPoint(0));
    EXPECT_NEAR(g.second, 22357.32, 0.05);
    EXPECT_NEAR(glide.GetEndPoint(0).altitude, 1197.0, 1e-6);
    EXPECT_NEAR(offset(runway.GetEndPoint(0)).second, 4000.0, 0.05);

    ArrivalReports reports;
    control->ClearRunwayChoice();
    CSegmentManager none;
    EXPECT_EQ(control->BuildPatternSegments(none), 0);
    // A failed build must leave the manager empty, so that no caller flies a half-laid pattern.
    EXPECT_EQ(none.GetEntryCount(), 0);
    EXPECT_TRUE(reports.Holds("runway"));
}

TEST_F(AIArrivalTest, ThePatternsDeadReckoningLegsCarryMagneticBearings)
{
    // A station with a declination of 10 degrees east beside the field.
    const SPosition beside = Field(4000.0, 4000.0);
    // The magnetic bearing is the true one less the easterly declination: true 180 becomes 170 and
    // true 0 becomes 350. The station has to live through the whole loop, because the airplane's
    // variation comes from it.
    vehicle_test::NearbyStation station(beside, 10.0f);
    struct Case {
        double north;   // ft north of the downwind's start
        double height;  // ft above the ground
        double range;
        double bearing;
        int32_t phase;
    };
    // The legs stop short of the downwind's start: the high one by 12,152 ft (two miles), the low
    // and far one by 18,228 ft (three miles). The low and near one does not head for the start at
    // all but flies one mile in the landing direction to gain room.
    const Case cases[] = {
        {30000.0, 2303.0, 30000.0 - 12152.0, 170.0, 3},  // high: towards the start
        {-30000.0, 1003.0, 30000.0 - 18228.0, 350.0, 2}, // low and far
        {-10000.0, 1003.0, 6076.0, 170.0, 2},            // low and near: along the runway
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.north);
        control->ResetManagers();
        ASSERT_TRUE(control->ChooseRunwayEnd("18"));
        auto& goal = Add<CAGoalStandardLandingPattern>('stnd');
        // A second copy of the pattern, built just to learn where the downwind starts; the goal
        // has not laid its own path yet.
        CSegmentManager probe;
        control->BuildPatternSegments(probe);
        const SPosition start = probe.GetAt(0)->GetEndPoint(0);
        // Heading 90 matches none of the expected bearings, so a leg that merely kept the
        // airplane's heading would fail.
        plane->Place(start.OffsetBy(SVector(0.0, 0.0, c.north)), c.height, 90.0, ai_world::kCruise);
        ASSERT_NEAR(plane->GetMagneticVariation(), 10.0, 0.01);
        control->RunGoals();
        EXPECT_EQ(goal.phase, c.phase);
        ASSERT_EQ(Goals().GetEntryCount(), 2);
        const CGoal& leg = *GoalAt(2);
        EXPECT_EQ(leg.GetType(), STag('drkn'));
        EXPECT_EQ(leg.mode, 2);
        EXPECT_NEAR(leg.range, c.range, 1.0);
        EXPECT_NEAR(leg.bearing, c.bearing, 0.01);
        EXPECT_NEAR(leg.altitude, 2247.0, 1e-9);
        EXPECT_NEAR(leg.speed, ai_world::kCruise, 1e-9);
        EXPECT_EQ(Goals().GetYieldedGoal(), &leg);
    }
}

TEST_F(AIArrivalTest, TheDescendingTurnLevelsOutWhereA20FtPerSecondDescentMeetsThePattern)
{
    struct Case {
        const char* name;
        double before;   // ft short of the downwind's start
        double altitude;
        double heading;  // degrees
        double speed;
        int32_t phase;
    };
    // 20,000 ft short at 202.68 ft/s: 1197 + 20 x 20,000 / 202.68 = 3170.55.
    const Case cases[] = {
        {"above the profile", 20000.0, 3171.5, 0.0, ai_world::kCruise, 4},
        {"on it, aligned", 20000.0, 3169.5, 0.0, ai_world::kCruise, 5},
        {"on it, 45 degrees off", 20000.0, 3169.5, 45.0, ai_world::kCruise, 4},
        {"on it, 29 degrees off", 20000.0, 3169.5, 29.0, ai_world::kCruise, 5},
        {"at the start, standing", 0.0, 1187.0, 0.0, 0.0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control->ResetManagers();
        auto& goal = PatternAt(4);
        const SPosition start = Segments().GetCurrent()->GetEndPoint(0);
        plane->Place(start.OffsetBy(SVector(0.0, 0.0, -c.before)), c.altitude - ai_world::kGround, c.heading, c.speed);
        ASSERT_NEAR(Segments().GetFlatDistanceFromStart(plane->GetPosition()), c.before, 1.0);
        control->RunGoals();
        EXPECT_EQ(goal.phase, c.phase);
        if (c.phase == 4) {
            EXPECT_NEAR(Target('zvrh'), -20.0, 1e-9);
            // The heading asked for is always 90 degrees ahead of the present one, to the right
            // for turnDirection 1, so the turn goes on until the phase changes.
            EXPECT_NEAR(Target('zhdg'), WrapRadiansPi((c.heading + 90.0) * kArrivalTestDeg), 1e-9);
        }
    }
}

TEST_F(AIArrivalTest, TheBaseLegTurnsFinalAtTheTurnAnticipationDistance)
{
    struct Case {
        double east;  // ft east of the final course
        int32_t phase;
    };
    // 135.12 ft/s, a 90-degree turn at 30 degrees of bank: 1117.99 ft.
    for (const Case c : {Case{1118.5, 7}, Case{1117.5, 8}, Case{300.0, 8}}) {
        SCOPED_TRACE(c.east);
        control->ResetManagers();
        auto& goal = PatternAt(7);
        // A value other than the default taxi, so that it can be recognized when the visual
        // approach takes it over.
        goal.afterApproach = 2;
        const CSegment& glide = *Segments().GetCurrent();
        const SPosition onFinal = glide.GetEndPoint(1).OffsetBy(SVector(0.0, 0.0, 8000.0));
        // 16.89 ft/s is 10 knots: the base leg is flown that much above approach speed.
        plane->Place(onFinal.OffsetBy(SVector(c.east, 0.0, 0.0)), 1000.0, 270.0, ai_world::kApproach + 16.89);
        ASSERT_NEAR(glide.GetCrossTrackDistance(plane->GetPosition()), c.east, 0.05);
        control->RunGoals();
        EXPECT_EQ(goal.phase, c.phase);
        if (c.phase == 7) {
            EXPECT_NEAR(Target('zhdg') / kArrivalTestDeg, -90.0, 1e-6);
            EXPECT_NEAR(Target('zspd'), ai_world::kApproach + 16.89, 1e-9);
            EXPECT_NEAR(Target('zalt'), 1197.0, 1e-9);
            continue;
        }
        // The next frame the visual approach takes over with the pattern's
        // action.
        control->RunGoals();
        // The pattern stays in the list as the finished parent, with phase -1, and the approach it
        // pushed is behind it at position 2.
        EXPECT_EQ(goal.phase, -1);
        ASSERT_EQ(Goals().GetEntryCount(), 2);
        auto* approach = dynamic_cast<CAGoalApproach*>(GoalAt(2));
        ASSERT_NE(approach, nullptr);
        EXPECT_EQ(approach->mode, 0);
        EXPECT_EQ(approach->afterApproach, 2);
        EXPECT_NEAR(approach->speed, ai_world::kApproach, 1e-9);
        EXPECT_NEAR(approach->altitude, 1197.0, 1e-9);
        EXPECT_EQ(Segments().GetCurrentKind(), GlideSlopeSegment);
    }
}

TEST_F(AIArrivalTest, APatternWithoutARunwayEndOrLegsGivesUp)
{
    struct Case {
        const char* end;  // null: none chosen
        int32_t phase;
        const char* report;
    };
    // A pattern read back from a situation has neither its runway end nor,
    // unless the file held them, its legs.
    const Case cases[] = {{nullptr, 1, "runwayEnd"}, {nullptr, 6, "runwayEnd"}, {"18", 8, "leg >= 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        ArrivalReports reports;
        control->ResetManagers();
        control->ClearRunwayChoice();
        // The end is cleared for every row and chosen again only where the row names one, so the
        // last row fails for its missing legs and not for its runway.
        if (c.end) {
            ASSERT_TRUE(control->ChooseRunwayEnd(c.end));
        }
        // The phase is set without building a path, which is the state a goal is in when it was
        // read back without its legs.
        Add<CAGoalStandardLandingPattern>('stnd').phase = c.phase;
        control->RunGoals();
        EXPECT_TRUE(control->HasNoGoals());
        EXPECT_TRUE(reports.Holds(c.report));
    }
}

// ---------------------------------------------------------------- the procedure turn

TEST_F(AIArrivalTest, ProcedureTurnModesWithoutStepsFinishAtOnce)
{
    struct Case {
        int32_t mode;
        const char* report;  // null: none
    };
    // Modes 1 and 2 are accepted and end silently; 0 and 4 lie outside the known modes and end
    // with a report. Either way the goal goes away within the one call.
    for (const Case c : {Case{1, nullptr}, Case{2, nullptr}, Case{0, "Invalid Procedure Turn"},
                         Case{4, "Invalid Procedure Turn"}}) {
        SCOPED_TRACE(c.mode);
        ArrivalReports reports;
        control->ResetManagers();
        Add<CAGoalProcedureTurn>('ptrn').mode = c.mode;
        // A second goal shows that the procedure turn removes itself alone and leaves what stands
        // behind it in the list.
        Add<CGoal>('fuel');
        control->RunGoals();
        // Only the monitor behind it is left.
        ASSERT_EQ(Goals().GetEntryCount(), 1);
        EXPECT_EQ(GoalAt(1)->GetType(), STag('fuel'));
        if (c.report) EXPECT_TRUE(reports.Holds(c.report));
        else EXPECT_TRUE(reports.texts.empty());
    }
}

TEST_F(AIArrivalTest, AProcedureTurnWithoutItsOwnAltitudeFliesTheGoals)
{
    struct Case {
        double second;
        double expected;
    };
    // Zero counts as not given: the goal's own 3000 ft is then copied into secondAltitude. A value
    // that was given stays, even though it is lower than the goal's.
    for (const Case c : {Case{0.0, 3000.0}, Case{2500.0, 2500.0}}) {
        control->ResetManagers();
        auto& turn = Add<CAGoalProcedureTurn>('ptrn');
        turn.mode = 3;
        turn.altitude = 3000.0;
        turn.secondAltitude = c.second;
        turn.speed = 300.0;
        turn.waypoint = Field(0.0, -40000.0);
        plane->Place(Field(20000.0, -60000.0), 2500.0, 0.0, 300.0);
        control->RunGoals();
        EXPECT_EQ(turn.phase, 2);
        EXPECT_NEAR(turn.secondAltitude, c.expected, 1e-9);
    }
}

TEST_F(AIArrivalTest, TheOutboundLegIsTimedAtMost230KnotsOnTheReciprocal)
{
    struct Case {
        double speed;
        double limited;
    };
    // At 1.689 ft/s to the knot, 422.25 ft/s is 250 knots and is cut to 230, or 388.47; 337.8 ft/s
    // is 200 knots and passes unchanged.
    for (const Case c : {Case{422.25, 388.47}, Case{337.8, 337.8}}) {
        SCOPED_TRACE(c.speed);
        control->ResetManagers();
        auto& turn = Add<CAGoalProcedureTurn>('ptrn');
        turn.mode = 3;
        turn.phase = 3;
        turn.speed = c.speed;
        turn.bearing = 0.0;
        turn.altitude = turn.secondAltitude = 2197.0;
        turn.waypoint = Field(0.0, -40000.0);
        // Abeam the fix, crossing the inbound course.
        plane->Place(Field(3000.0, -40000.0), 2000.0, 270.0, c.speed);
        control->RunGoals();
        // The one call starts in phase 3 and ends in phase 5 with the outbound leg already pushed;
        // phase 5 is the wait for the return to the fix.
        EXPECT_EQ(turn.phase, 5);
        EXPECT_EQ(Segments().GetCurrentKind(), ProcedureTurnSegment);
        ASSERT_EQ(Goals().GetEntryCount(), 2);
        const CGoal& leg = *GoalAt(2);
        EXPECT_EQ(leg.GetType(), STag('drkn'));
        EXPECT_EQ(leg.mode, 5);
        EXPECT_NEAR(leg.speed, c.limited, 1e-9);
        // The inbound bearing is 0, so the outbound leg flies 180. Its time comes out just under
        // half a minute.
        EXPECT_NEAR(leg.bearing, 180.0, 1e-4);
        EXPECT_NEAR(leg.altitude, 2197.0, 1e-9);
        EXPECT_GT(leg.time, 29.0);
        EXPECT_LE(leg.time, 30.0);
    }
}

TEST_F(AIArrivalTest, AReturnToTheFixOffInAltitudeOrSpeedFliesAnotherLeg)
{
    struct Case {
        double high;    // ft above the turn's altitude
        double faster;  // ft/s above the leg's speed
        bool done;
    };
    // The limits are 50 ft either way and 10 knots, which is 16.89 ft/s: 16.8 still passes and
    // 16.95 does not. One value out of bounds is enough for another leg.
    const Case cases[] = {
        {0.0, 0.0, true}, {49.5, 0.0, true}, {-49.5, 0.0, true}, {50.5, 0.0, false},
        {-50.5, 0.0, false}, {0.0, 16.8, true}, {0.0, -16.8, true}, {0.0, 16.95, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.high) + " ft, " + std::to_string(c.faster) + " ft/s");
        control->ResetManagers();
        auto& turn = Add<CAGoalProcedureTurn>('ptrn');
        turn.mode = 3;
        turn.phase = 5;
        turn.speed = 337.8;
        turn.bearing = 0.0;
        turn.altitude = turn.secondAltitude = 2197.0;
        const SPosition fix = Field(0.0, -40000.0);
        // One mile of inbound course ending at the fix, laid by hand because the case starts in
        // phase 5, past the step that would have laid it.
        CSegment inbound(fix.OffsetBy(SVector(0.0, 0.0, -6076.0)), fix);
        inbound.SetKind(ProcedureTurnSegment);
        Segments().AppendAndSelect(inbound);
        // Two calls at growing distances beyond the fix, as an airplane that flies over it and
        // leaves it behind would give.
        for (const double past : {100.0, 150.0}) {
            // The height is above the ground, which lies at 197 ft here, so 2000 stands for the
            // turn's altitude of 2197.
            plane->Place(fix.OffsetBy(SVector(0.0, 0.0, past)), 2000.0 + c.high, 0.0, 337.8 + c.faster);
            control->RunGoals();
        }
        // Passing the fix decided the next phase; it runs the next frame.
        EXPECT_EQ(turn.phase, c.done ? 6 : 4);
        control->RunGoals();
        // Phase 6 ends the goal and takes the procedure turn's segment off the current one. Phase
        // 4 pushes a new outbound leg and goes back to waiting in phase 5, so the turn repeats
        // until the airplane returns within the limits.
        if (c.done) {
            EXPECT_TRUE(control->HasNoGoals());
            EXPECT_EQ(Segments().GetCurrentKind(), GenericSegment);
        } else {
            ASSERT_EQ(Goals().GetEntryCount(), 2);
            EXPECT_EQ(GoalAt(2)->GetType(), STag('drkn'));
            EXPECT_EQ(turn.phase, 5);
        }
    }
}

} // namespace
