// Flight-path segments and their manager: the geometry guidance reads, the
// passing test, the chevrons, the courses, and what a situation file keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "foundation/geodesy/magnetic_variation.h"
#include "foundation/math/math_util.h"
#include "platform/assertion.h"
#include "sim/airplane/airplane_control.h"
#include "sim/navigation/segment.h"
#include "sim_stream.h"
#include "support/temp_folder.h"

namespace {

constexpr double kSegmentPi = 3.1415926535898;

// Latitude and longitude are in arc-seconds, with longitude counted east from 0 to 1,296,000.
// 144,000 is 40° north, and 1,026,000 is 285°, or 75° west.
const SPosition kSegmentOrigin(144000.0, 1026000.0, 0.0);

// Offsets are feet from kSegmentOrigin, not from the start of the leg under test: x is east, y is
// up and z is north.
SPosition segmentPoint(double x, double y, double z) { return kSegmentOrigin.OffsetBy(SVector(x, y, z)); }

// Failed checks are counted instead of printed.
int gSegmentChecks = 0;
// A plain function has no object to keep its count in, so the count lives at namespace scope and
// SSegmentCheckCounter has to zero it.
void countSegmentCheck(const char*, const char*, int) { ++gSegmentChecks; }

// The magnetic model's file in a scratch data folder, at a fixed date.
class SegmentMagneticModel {
public:
    // Builds the surroundings in order: the folder first, since current takes its path, then the
    // model's file inside it, then the clock. The date is fixed because the variation drifts with
    // time. The hook that was installed before is kept for the destructor.
    SegmentMagneticModel()
        : current(folder.path())
    {
        std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/wmm/WMM2020.COF", std::ios::binary);
        folder.write("DATA/MAGVAR.DAT",
            std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
        previousTime = setSimulationTimeHook(+[] {
            CVRKTime t;
            t.SetDate(7, 1, 2021);
            return t;
        });
    }
    // The body runs before the members are destroyed, so the old clock is back before current and
    // then folder go.
    ~SegmentMagneticModel() { setSimulationTimeHook(previousTime); }

private:
    // Declared ahead of current because members are built in declaration order and current's
    // initializer uses this folder's path. Swapping the two would read a folder not yet built.
    test_support::TempFolder folder;
    test_support::CurrentFolder current;
    SimulationTimeHook previousTime = nullptr;
};

// Counts failed checks for as long as it is in scope. The destructor puts the former handler back,
// so a test that leaves early through a failed ASSERT does not keep counting for the tests after
// it.
struct SSegmentCheckCounter {
    SSegmentCheckCounter()
    {
        gSegmentChecks = 0;
        previous = platform::setAssertionHandler(&countSegmentCheck);
    }
    ~SSegmentCheckCounter() { platform::setAssertionHandler(previous); }
    platform::AssertionHandler previous;
};

TEST(FlightSegment, BetweenEndsIsTheCircleOnTheSegment)
{
    const CSegment leg(kSegmentOrigin, segmentPoint(0, 0, 1000));
    EXPECT_NEAR(leg.GetRange(), 1000.0, 1e-6);
    EXPECT_NEAR(leg.GetHeading(), 0.0, 1e-9);
    struct SCase {
        SVector offset;
        double excess; // d1 + d2 - range squared
        bool between;
    };
    // On the sphere whose diameter is the segment, d1² + d2² equals the range squared, so the
    // excess is zero there and negative inside. The limit is not zero but lies between 800.3 and
    // 1200.7: 0.4 ft past an end still counts, since 1000.4² + 0.4² - 1000² = 800.3, while 0.6 ft
    // past gives 1200.7 and does not.
    const SCase cases[] = {
        { { 499, 0, 500 }, -2018.0, true },
        { { 501, 0, 500 }, 1981.8, false },
        { { 0, 0, 1000.4 }, 800.3, true },
        { { 0, 0, 1000.6 }, 1200.7, false },
        { { 0, 0, -0.6 }, 1200.7, false },
    };
    for (const SCase& c : cases) {
        const SPosition p = segmentPoint(c.offset.x, c.offset.y, c.offset.z);
        SCOPED_TRACE(testing::Message() << c.offset.x << ", " << c.offset.z);
        const SVector a = p.VectorFrom(leg.GetEndPoint(0));
        const SVector b = p.VectorFrom(leg.GetEndPoint(1));
        // The excess is worked out here from the two end vectors, so the table's numbers are
        // checked apart from IsBetweenEnds. A change in the geometry then shows as a wrong excess,
        // and a change in the limit only as a wrong answer.
        const double excess = a.x * a.x + a.y * a.y + a.z * a.z + b.x * b.x + b.y * b.y + b.z * b.z -
            leg.GetRange() * leg.GetRange();
        EXPECT_NEAR(excess, c.excess, 0.1);
        EXPECT_EQ(leg.IsBetweenEnds(p), c.between);
    }
    // Altitude counts: right above the middle is off the segment.
    EXPECT_FALSE(leg.IsBetweenEnds(segmentPoint(0, 600, 500)));
}

TEST(FlightSegment, CrossTrackAndDistancesFromTheEnds)
{
    const CSegment leg(kSegmentOrigin, segmentPoint(0, 0, 1000));
    // The leg runs north, so east is its right side and reads positive, and west reads negative.
    // GetCrossTrackDistance gives the same size without the sign.
    EXPECT_NEAR(leg.GetSignedCrossTrack(segmentPoint(300, 0, 500)), 299.988, 0.02);
    EXPECT_NEAR(leg.GetSignedCrossTrack(segmentPoint(-300, 0, 500)), -299.988, 0.02);
    EXPECT_NEAR(leg.GetCrossTrackDistance(segmentPoint(300, 0, 500)), 299.988, 0.02);
    EXPECT_NEAR(leg.GetCrossTrackDistance(segmentPoint(-300, 0, 500)), 299.988, 0.02);
    // Level distances: east-west counts with the cosine of the latitude on
    // the flat plane too.
    const SPosition east = segmentPoint(1000, 0, 0);
    // The distance methods measure from the end opposite the number passed: 1 measures from end 0,
    // where this point is 1000 ft away, not the 1414 ft to the far end. In the same way, 0
    // measures the point at 1500 from the far end at 1000 and gives 500. IsMovingAwayFromEnd
    // differs: its 1 is the far end itself.
    EXPECT_NEAR(leg.GetFlatDistanceFromEnd(east, 1), 1000.0, 0.001);
    EXPECT_NEAR(leg.GetDistanceFromEnd(east, 1), 1000.0, 0.001);
    EXPECT_NEAR(leg.GetDistanceFromEnd(segmentPoint(0, 0, 1500), 0), 500.0, 0.01);
}

// A point `feet` along a great circle from `from` on the true course
// (radians).
SPosition segmentMoved(const SPosition& from, double feet, double course)
{
    SPosition moved;
    moved.SetFromRangeBearing(from, feet, course);
    return moved;
}

// Radials built as the airplane control builds them: the navaid's range
// long, ending at the navaid on the course. A point on the radial reads no
// cross-track, one a nautical mile right of it a nautical mile; long legs
// and courses off the meridians included.
TEST(FlightSegment, APointOnAnInboundRadialIsOnTheLeg)
{
    const SPosition navaid(37.6 * 3600.0, (360.0 - 122.2) * 3600.0, 0.0);
    for (double rangeNm : { 40.0, 140.0 }) {
        for (double courseDegrees : { 0.0, 45.0, 90.0, 327.7 }) {
            // Headings are held between -π and π, so 327.7° becomes -32.3°. Without the wrap the
            // exact comparison with GetHeading below would fail by a full turn.
            const double course = WrapRadiansPi(courseDegrees * kSegmentPi / 180.0);
            const CSegment radial(navaid, SPolarVector(rangeNm * 6076.0, 0.0, course), true);
            // The leg's heading stays the radial's course.
            EXPECT_EQ(radial.GetHeading(), course);
            for (double outNm : { 2.0, 5.0, 20.0 }) {
                SCOPED_TRACE(testing::Message() << rangeNm << " nm radial, course " << courseDegrees << ", "
                                                << outNm << " nm out");
                // The radial leads in to the navaid, so points on it lie in the opposite direction
                // from the course, hence the added π.
                const SPosition on = segmentMoved(navaid, outNm * 6076.0, course + kSegmentPi);
                EXPECT_LT(std::fabs(radial.GetSignedCrossTrack(on)), 1.0);
                // The bearing along a great circle changes from place to place, so the direction
                // of the leg is taken anew at this point. Right and left are then square to the
                // leg here, not to its course at the navaid.
                const double along = on.BearingTo(navaid);
                const SPosition right = segmentMoved(on, 6076.0, along + kSegmentPi / 2.0);
                const SPosition left = segmentMoved(on, 6076.0, along - kSegmentPi / 2.0);
                EXPECT_NEAR(radial.GetSignedCrossTrack(right), 6076.0, 10.0);
                EXPECT_NEAR(radial.GetSignedCrossTrack(left), -6076.0, 10.0);
                EXPECT_NEAR(radial.GetCrossTrackDistance(left), 6076.0, 10.0);
            }
        }
    }
}

// The course at either end comes from the two ends alone, so a leg read
// back from a file still has the course it was built on at the navaid; and
// the leg keeps the heading it was built on, which for a leg built back
// from the navaid is not the near end's course.
TEST(FlightSegment, TheCourseAtAnEndSurvivesTheFile)
{
    const SPosition navaid(37.6 * 3600.0, (360.0 - 122.2) * 3600.0, 0.0);
    const double course = WrapRadiansPi(327.7 * kSegmentPi / 180.0);
    for (int32_t mode : sim_test::kModes) {
        for (bool inbound : { true, false }) {
            SCOPED_TRACE(testing::Message() << mode << (inbound ? " inbound" : " outbound"));
            const CSegment radial(navaid, SPolarVector(140.0 * 6076.0, 0.0, course), inbound);
            const int32_t navaidEnd = inbound ? 1 : 0;
            EXPECT_NEAR(radial.GetCourseAtEnd(navaidEnd), course, 1e-9);
            CSegmentManager manager;
            manager.AppendAndSelect(radial);
            CSegmentManager copy;
            sim_test::readObject(copy, sim_test::writeObject(manager, 'levl', mode), 'levl', mode);
            ASSERT_EQ(copy.GetEntryCount(), 1);
            const CSegment& read = *copy.GetAt(0);
            // Text rounds the ends to a millionth of an arc-second, about 0.0001 ft. Over the
            // 850,640 ft of this leg that turns the course by roughly 1e-10 radians, inside the
            // 1e-9 allowed.
            EXPECT_NEAR(read.GetCourseAtEnd(navaidEnd), course, 1e-9);
            // The far end's course differs from the near end's by the
            // meridians' convergence over 140 nm.
            EXPECT_GT(std::fabs(WrapRadiansPi(read.GetCourseAtEnd(1) - read.GetCourseAtEnd(0))), 0.01);
            // The heading has to be saved as a value of its own. Worked out again from rounded
            // ends it would miss 1e-15, and for the inbound leg the near end's course is more than
            // 0.01 radians away from it.
            EXPECT_NEAR(read.GetHeading(), radial.GetHeading(), 1e-15);
            EXPECT_NEAR(read.GetCourseAt(read.GetEndPoint(navaidEnd)), course, 1e-9);
        }
    }
}

// Level distances from an end: a leg flown west along a parallel, and one
// across the Greenwich meridian, where longitudes jump from 1,296,000 to 0.
TEST(FlightSegment, FlatDistancesCountTheCosineAndTheShortWayRound)
{
    const SPosition vor(37.6 * 3600.0, (360.0 - 122.2) * 3600.0, 0.0);
    const CSegment westbound(vor, SPolarVector(140.0 * 6076.0, 0.0, -kSegmentPi / 2.0), false);
    const SPosition sixOut = segmentMoved(vor, 6.0 * 6076.0, -kSegmentPi / 2.0);
    // Passing 1 measures from the VOR, which is end 0 of an outbound leg. If the longitude
    // difference were not multiplied by the cosine of 37.6°, about 0.79, the six miles would read
    // as about 7.6.
    EXPECT_NEAR(westbound.GetFlatDistanceFromEnd(sixOut, 1) / 6076.0, 6.0, 0.05);

    const SPosition heathrow(51.4700 * 3600.0, (360.0 - 0.4543) * 3600.0, 0.0);
    const SPosition gaulle(49.0097 * 3600.0, 2.5479 * 3600.0, 0.0);
    const CSegment channel(heathrow, gaulle);
    const SPosition across = segmentMoved(heathrow, 484548.0, heathrow.BearingTo(gaulle));
    // 648,000 arc-seconds is 180°, so a smaller longitude shows that the point has crossed
    // Greenwich into the eastern half. Without this the checks below could pass with no jump in
    // longitude between the point and Heathrow.
    ASSERT_LT(across.longitude.value(), 648000.0);
    EXPECT_NEAR(channel.GetFlatDistanceFromEnd(across, 1), 484548.0, 4845.48);
    EXPECT_NEAR(channel.GetFlatDistanceFromEnd(across, 0), channel.GetRange() - 484548.0, 0.01 * channel.GetRange());
    const CSegment back(gaulle, heathrow);
    EXPECT_NEAR(back.GetFlatDistanceFromEnd(across, 0), 484548.0, 4845.48);
}

TEST(FlightSegment, PassingTheFarEnd)
{
    struct SCase {
        double lead;
        double z[4];
    };
    // A pass is reported when the distance grows from one sample to the next. With no lead the
    // samples are 100, 10, 5 and 10 ft from the end, so the fourth is the pass. A lead of 200
    // moves the turning point back to 800, where the distances are 100, 10, 5 and 15. The leg
    // remembers the last distance, so the samples must come in flight order.
    const SCase cases[] = { { 0.0, { 900, 990, 1005, 1010 } }, { 200.0, { 700, 790, 805, 815 } } };
    const bool expected[4] = { false, false, false, true };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.lead);
        CSegment leg(kSegmentOrigin, segmentPoint(0, 0, 1000));
        leg.SetLeadDistance(c.lead);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(leg.IsMovingAwayFromEnd(segmentPoint(0, 0, c.z[i]), 1), expected[i]) << i;
        // Set starts the test afresh: the first sample is never a pass.
        leg.Set(kSegmentOrigin, segmentPoint(0, 0, 1000));
        // The last sample left a much smaller distance behind than the 100 ft of this one. Had Set
        // kept it, this call would report a pass.
        EXPECT_FALSE(leg.IsMovingAwayFromEnd(segmentPoint(0, 0, 1100), 1));
    }
}

TEST(FlightSegment, VerticalDeviationFromTheGlidePath)
{
    const SPosition raised(kSegmentOrigin.latitude, kSegmentOrigin.longitude.value(), 1000.0);
    // The path drops 100 ft over 2000, and its pitch is positive going down: atan(0.05) =
    // 0.0499584. Halfway along, the path is 50 ft lower than its start. The deviation is taken
    // square to the path, positive above it: 50 × cos(0.0499584) = 49.938.
    const CSegment path(raised, raised.OffsetBy(SVector(0, -100, 2000)));
    EXPECT_NEAR(path.GetPitch(), 0.0499584, 1e-7);
    EXPECT_NEAR(path.GetVerticalDeviation(raised.OffsetBy(SVector(0, 0, 1000))), 49.938, 0.001);
    EXPECT_NEAR(path.GetVerticalDeviation(raised.OffsetBy(SVector(0, -100, 1000))), -49.938, 0.001);
}

TEST(FlightSegment, ChevronsStandAlongTheSegment)
{
    struct SCase {
        double range;
        int count;
        double first;
    };
    // The chevrons divide the range into count + 1 equal parts, so four on 1000 ft stand at 200,
    // 400, 600 and 800. The first appears between 45 and 46 ft.
    const SCase cases[] = { { 45, 0, 0 }, { 46, 1, 23 }, { 100, 1, 50 }, { 135, 1, 67.5 }, { 136, 1, 68 }, { 1000, 4, 200 } };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.range);
        const SPosition nearEnd(0.0, 0.0, 0.0);
        // A degree of latitude is taken as 364,560 ft, which is 60 × 6076, so the leg runs due
        // north from the equator at exactly the wanted range.
        const SPosition farEnd(c.range * 3600.0 / 364560.0, 0.0, 0.0);
        const CSegment leg(nearEnd, farEnd);
        double distances[8] = {};
        ASSERT_EQ(leg.GetChevronDistances(distances, 8), c.count);
        for (int k = 0; k < c.count; ++k) EXPECT_NEAR(distances[k], c.first * (k + 1), 1e-6);
    }
}

TEST(FlightSegment, CoursesAgainstTheVariation)
{
    SegmentMagneticModel model;
    CSegment leg;
    leg.SetRelativeCourse(1.0);
    leg.SetLeadDistance(50.0);
    const SPosition farEnd = segmentPoint(6000, 0, -6000);
    leg.SetWithVariation(kSegmentOrigin, farEnd);
    EXPECT_NEAR(leg.GetVariation(1), farEnd.GetMagneticVariation() * kSegmentPi / 180.0, 1e-12);
    EXPECT_NEAR(leg.GetVariation(0), kSegmentOrigin.GetMagneticVariation() * kSegmentPi / 180.0, 1e-12);
    // Guards the two comparisons above, which would also hold if the model's file were not found
    // and both sides read zero.
    EXPECT_NE(leg.GetVariation(1), 0.0);
    // The heading is brought into 0 to 2π before the variation is taken off, and the difference is
    // wrapped again because it can leave that range.
    EXPECT_NEAR(leg.GetMagneticCourse(1), WrapRadians2Pi(WrapRadians2Pi(leg.GetHeading()) - leg.GetVariation(1)), 1e-12);
    // The builder's relative course and lead survive the new ends.
    EXPECT_EQ(leg.GetRelativeCourse(), 1.0);
    EXPECT_EQ(leg.GetLeadDistance(), 50.0);
    leg.Set(kSegmentOrigin, farEnd);
    EXPECT_EQ(leg.GetVariation(1), 0.0);
    EXPECT_EQ(leg.GetLeadDistance(), 0.0);

    CSegment westward(kSegmentOrigin, SPolarVector(1000.0, 0.0, -3.0), false);
    ASSERT_EQ(westward.GetHeading(), -3.0);
    westward.SetRelativeCourseFromHeading(3.0);
    // The relative course is the given heading less the leg's own: 3.0 - (-3.0) = 6.0, which wraps
    // to 6.0 - 2π = -0.2831853.
    EXPECT_NEAR(westward.GetRelativeCourse(), -0.2831853, 1e-7);
}

TEST(FlightSegment, SegmentsReadBackThroughSituationStreams)
{
    for (int32_t mode : sim_test::kModes) {
        SCOPED_TRACE(mode);
        CSegment runway(kSegmentOrigin, segmentPoint(0, 0, 6000));
        runway.SetKind(RunwaySegment);
        runway.SetFrequency(110.3);
        runway.SetSoft(true);
        // A sample 100 ft from the far end keeps 10,000 square feet.
        runway.IsMovingAwayFromEnd(segmentPoint(0, 0, 5900), 1);
        CSegment localizer(segmentPoint(0, 0, 6000), kSegmentOrigin);
        localizer.SetKind(LocalizerSegment);

        CSegmentManager manager;
        manager.Append(runway);
        manager.AppendAndSelect(localizer);
        const std::string bytes = sim_test::writeObject(manager, 'levl', mode);
        CSegmentManager copy;
        sim_test::readObject(copy, bytes, 'levl', mode);
        ASSERT_EQ(copy.GetEntryCount(), 2);
        // Positions count from 1 while GetAt counts from 0, so position 2 is the segment that
        // GetAt(1) returns.
        EXPECT_EQ(copy.GetCurrentPosition(), 2);
        EXPECT_EQ(copy.GetCurrentKind(), LocalizerSegment);
        const CSegment& first = *copy.GetAt(0);
        // Text keeps positions to a millionth of an arc-second.
        if (mode != kTextStream) {
            EXPECT_TRUE(first == runway);
        }
        EXPECT_EQ(first.GetKind(), RunwaySegment);
        EXPECT_TRUE(first.IsSoft());
        EXPECT_EQ(first.GetFrequency(), 110.3);
        for (int32_t end : { 0, 1 }) {
            EXPECT_NEAR(first.GetEndPoint(end).latitude, runway.GetEndPoint(end).latitude, 1e-6);
            EXPECT_NEAR(first.GetEndPoint(end).longitude.value(), runway.GetEndPoint(end).longitude.value(), 1e-6);
        }
        EXPECT_NEAR(first.GetPreviousSquaredDistance(), 10000.0, 1e-6);
        if (mode != kTextStream) {
            EXPECT_TRUE(*copy.GetAt(1) == localizer);
        }

        // A vehicle's own file keeps no segments.
        EXPECT_EQ(sim_test::writeObject(manager, 'sveh', mode).find("sgmt"), std::string::npos);
    }
}

TEST(FlightSegment, AirplaneControlKeepsItsSegmentsInTheSituation)
{
    installSegments();
    for (int32_t mode : sim_test::kModes) {
        SCOPED_TRACE(mode);
        CPlaceholderAirplaneControl control;
        // The test never deletes this manager after handing it to the control, and it still reads
        // through the pointer further down, so the control has to stay alive until then.
        auto* segments = new CSegmentManager;
        segments->Append(CSegment(kSegmentOrigin, segmentPoint(0, 0, 1000)));
        segments->AppendAndSelect(CSegment(segmentPoint(0, 0, 1000), segmentPoint(1000, 0, 1000)));
        control.SetSegments(segments);
        const std::string bytes = sim_test::writeObject(control, 'levl', mode);
        CPlaceholderAirplaneControl copy;
        sim_test::readObject(copy, bytes, 'levl', mode);
        auto* read = dynamic_cast<CSegmentManager*>(copy.GetSegments());
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->GetEntryCount(), 2);
        EXPECT_EQ(read->GetCurrentPosition(), 2);
        if (mode != kTextStream) {
            EXPECT_TRUE(*read->GetAt(1) == *segments->GetAt(1));
        }
        EXPECT_NEAR(read->GetAt(1)->GetRange(), segments->GetAt(1)->GetRange(), 1e-3);
    }
}

TEST(FlightSegment, SavedIndexStaysWithinTheList)
{
    CSegmentManager manager;
    manager.Append(CSegment(kSegmentOrigin, segmentPoint(0, 0, 1000)));
    manager.AppendAndSelect(CSegment(segmentPoint(0, 0, 1000), segmentPoint(1000, 0, 1000)));
    const std::string bytes = sim_test::writeObject(manager, 'levl', kTextStream);
    const size_t at = bytes.find("<indx>");
    ASSERT_NE(at, std::string::npos);
    // The tag is six characters long, so the search starts just behind it and the first 2 found is
    // the saved position. The cases overwrite that one character.
    const size_t value = bytes.find('2', at + 6);
    ASSERT_NE(value, std::string::npos);
    struct SCase {
        const char* index;
        int32_t position;
        int32_t kind;
    };
    // A position outside the list is drawn in to the nearest allowed one: 9 becomes 3, one past
    // the two segments, and -3 becomes 0, before the first. Neither has a current segment, so the
    // kind is generic. The 1 is kept, and its segment is generic by itself.
    const SCase cases[] = { { "9", 3, GenericSegment }, { "-3", 0, GenericSegment }, { "1", 1, GenericSegment } };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.index);
        std::string edited = bytes;
        edited.replace(value, 1, c.index);
        CSegmentManager copy;
        sim_test::readObject(copy, edited, 'levl', kTextStream);
        EXPECT_EQ(copy.GetEntryCount(), 2);
        EXPECT_EQ(copy.GetCurrentPosition(), c.position);
        EXPECT_EQ(copy.GetCurrentKind(), c.kind);
    }
}

TEST(FlightSegment, AnEmptyManagerAnswersWithoutASegment)
{
    SSegmentCheckCounter checks;
    CSegmentManager manager;
    EXPECT_EQ(manager.GetCurrentKind(), GenericSegment);
    EXPECT_EQ(gSegmentChecks, 0);
    EXPECT_EQ(manager.GetCurrentHeading(), 0.0);
    EXPECT_FALSE(manager.IsBetweenEnds(kSegmentOrigin));
    EXPECT_FALSE(manager.IsMovingAwayFromEnd(kSegmentOrigin, 1));
    EXPECT_EQ(manager.SetCurrentKind(RunwaySegment), nullptr);
    // Starts away from the default position, so the comparison below shows that GetCurrentEnd
    // overwrites its argument even with no segment to read.
    SPosition end = kSegmentOrigin;
    manager.GetCurrentEnd(end, 1);
    EXPECT_EQ(end, SPosition());
    // One failed check for each of the five calls since the count was last read. GetCurrentKind
    // alone may be asked without a current segment.
    EXPECT_EQ(gSegmentChecks, 5);
    // Past the end is no current segment either.
    manager.Append(CSegment(kSegmentOrigin, segmentPoint(0, 0, 1000)));
    manager.Last();
    EXPECT_EQ(manager.GetCurrentKind(), GenericSegment);
    EXPECT_FALSE(manager.Next());
    // Last moves behind the last segment, not onto it. That is why Next has nowhere to go and one
    // Previous reaches the only segment.
    EXPECT_TRUE(manager.Previous());
    EXPECT_NEAR(manager.GetCurrentRange(), 1000.0, 1e-6);
    // Two appends of one segment are two copies.
    CSegment shared(kSegmentOrigin, segmentPoint(0, 0, 500));
    manager.Append(shared);
    manager.Append(shared);
    manager.GetAt(1)->SetKind(TaxiSegment);
    EXPECT_EQ(manager.GetAt(2)->GetKind(), GenericSegment);
    std::unique_ptr<CSegmentManager> clone(manager.Clone());
    EXPECT_EQ(clone->GetEntryCount(), 3);
    EXPECT_EQ(clone->GetCurrentPosition(), manager.GetCurrentPosition());
}

} // namespace
