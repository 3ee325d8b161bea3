// Navaids and ILS: ranges by type, variation, reception and service volume,
// status texts, placement of the localizer and glide slope from table
// "runway", and the situation-stream form.
#include "scenery/navigation/ils.h"
#include "scenery/navigation/navaid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "foundation/math/math_util.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/math/units.h"
#include "navigation_fixture.h"
#include "scenery/database/database.h"

using namespace nav_test;

namespace {

// Hides the fixture's function of the same name inside this namespace. The parameters are the
// fields the tests vary; the fixed ones are values the tests look for again, such as elevation 800
// and the 77 at 121.
RecordBytes<SNavaidRecord> navaidRecord(int32_t type, int32_t classification, int32_t range,
                                        double variation = 5.0, double declination = 0.0)
{
    RecordBytes<SNavaidRecord> r;
    // Each text fills its field to the last byte (10, 5 and 40), leaving no room for a terminator.
    // A reader that ran on to a zero byte would pick up the next field.
    r.text(4, "KEY1234567").text(14, "ABCDE").text(19, std::string(40, 'N'));
    // Slightly under 113.3, so that the tests see the frequency being rounded.
    r.f64(59, 113.29999).f64(67, variation).f64(75, declination);
    r.i32(89, type).i32(93, classification).i32(97, 0);
    r.f64(101, kLatitude).f64(109, kLongitude).i32(117, 800).i32(121, 77).i32(125, range);
    return r;
}

// A point at a distance and bearing from another one. The altitude is absolute, not a height above
// `from`, and is set last so that it replaces whatever the range and bearing call left there.
SPosition receiverAt(const SPosition& from, double nauticalMiles, double bearingDegrees, double altitude)
{
    SPosition p;
    p.SetFromRangeBearing(from, nauticalMiles * kFeetPerNauticalMile, bearingDegrees * kRadiansPerDegree);
    p.altitude = altitude;
    return p;
}

// The inherited SetUp supplies the magnetic model and the fixed date that the variation tests
// depend on.
class NavaidTest : public NavigationTest {};

TEST_F(NavaidTest, RangeByTypeAndClassification)
{
    // For types 1, 4, 5, 17 and 8192 the classification picks the range: 2 gives 70, 3 gives 35, 7
    // takes the record's own and the others here give 140. Types 8 and 24 follow another scale,
    // where 0 and 1 give 65, 4 gives 40, 5 gives 90 and 2 takes the record's. Type 32 gives 25
    // whatever the record's 45 says, and type 2 takes the record's range. Where the record's range
    // is used for types 1 and 2, zero becomes 140.
    const struct {
        int32_t type, classification, recordRange;
        float range;
    } cases[] = {
        {1, 2, 45, 70}, {1, 7, 45, 45},  {1, 7, 0, 140},  {1, 0, 45, 140},   {4, 1, 45, 140}, {5, 6, 45, 140},
        {17, 3, 45, 35}, {8192, 2, 9, 70}, {8, 0, 45, 65}, {24, 1, 45, 65},  {8, 4, 45, 40},  {8, 5, 45, 90},
        {8, 2, 45, 45}, {32, 9, 45, 25}, {2, 0, 45, 45},   {2, 0, 0, 140},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.classification << "/" << c.recordRange);
        EXPECT_EQ(CNavaid(navaidRecord(c.type, c.classification, c.recordRange).record).GetRange(), c.range);
    }
}

TEST_F(NavaidTest, RecordFieldsAndVariation)
{
    CNavaid navaid(navaidRecord(1, 0, 0).record);
    EXPECT_EQ(navaid.GetObjectType(), STag('naid'));
    // Texts that fill their fields are cut at the field's width.
    EXPECT_STREQ(navaid.GetKey().getText(), "KEY1234567");
    EXPECT_STREQ(navaid.GetIdentifier().getText(), "ABCDE");
    EXPECT_EQ(navaid.GetName().getLength(), 40);
    EXPECT_DOUBLE_EQ(navaid.GetFrequency(), 113.3);
    EXPECT_EQ(navaid.GetPosition(), SPosition(kLatitude, kLongitude, 800));
    EXPECT_EQ(navaid.GetPosition().flag, 1);
    EXPECT_EQ(navaid.GetRecordValue(), 77);
    // The record's declination is 0.0, which counts as not given, so both getters answer with the
    // variation of 5.
    EXPECT_FLOAT_EQ(navaid.GetMagneticVariation(), 5.0f);
    EXPECT_FLOAT_EQ(navaid.GetDeclination(), 5.0f);

    // A declination wins over the variation.
    CNavaid declined(navaidRecord(1, 0, 0, 5.0, -7.5).record);
    EXPECT_FLOAT_EQ(declined.GetMagneticVariation(), -7.5f);
    EXPECT_FLOAT_EQ(declined.GetDeclination(), -7.5f);

    // Neither: the model's value at the station, in both fields.
    CNavaid modelled(navaidRecord(1, 0, 0, 0.0, 0.0).record);
    const float model = static_cast<float>(SPosition(kLatitude, kLongitude, 800).GetMagneticVariation());
    // With a model value of zero the two checks below would also pass for a navaid that never
    // asked the model.
    EXPECT_NE(model, 0.0f);
    EXPECT_FLOAT_EQ(modelled.GetMagneticVariation(), model);
    EXPECT_FLOAT_EQ(modelled.GetDeclination(), model);
}

TEST_F(NavaidTest, ReceptionOnFrequencyAndRange)
{
    CNavaid vor(navaidRecord(1, 0, 0).record);  // range 140, service class 0
    const SPosition station = vor.GetPosition();
    // At 10 nm the station is well in range, so only the 0.01 difference in frequency can refuse
    // it. The 0.00001 difference further down is accepted.
    EXPECT_FALSE(vor.Receive(113.31, receiverAt(station, 10, 0, 5000)));
    EXPECT_EQ(vor.GetStatus(), kNavaidFrequencyMismatch);
    // 200 nm lies beyond the 140 nm range, while the frequency matches.
    EXPECT_FALSE(vor.Receive(113.3, receiverAt(station, 200, 90, 5000)));
    EXPECT_EQ(vor.GetStatus(), kNavaidOutOfRange);
    EXPECT_TRUE(vor.Receive(113.30001, receiverAt(station, 100, 90, 5000)));
    EXPECT_EQ(vor.GetStatus(), kNavaidSuccess);
    EXPECT_TRUE(vor.HasDME() == false);
    vor.SetType(0x10);
    EXPECT_TRUE(vor.HasDME());
    EXPECT_TRUE(vor.IsValid());
}

TEST_F(NavaidTest, ServiceVolume)
{
    // Height is feet above the station and distance is nautical miles. Near the ground the reach
    // shrinks: at 500 ft with range 100, 40 nm needs 1000 x 40 / 100 = 400 ft and is inside. Class
    // 2 ends between 69 and 71 nm at 5000 ft although the range is 100, and class 3 reaches 129 nm
    // at 20000 ft but not 101 nm at 50000 ft.
    const struct {
        int32_t serviceClass;
        float range;
        double height, distance;
        bool inside;
        int32_t status;
    } cases[] = {
        {4, 100, 20000, 10, false, kNavaidTooHigh},
        {4, 100, 5000, 99, true, kNavaidSuccess},
        {4, 100, 500, 40, true, kNavaidSuccess},
        {4, 100, 500, 60, false, kNavaidOutOfRange},
        {1, 100, 500, 60, false, kNavaidOutOfRange},  // 1000 x 60 / 100 = 600 is not below 500
        {1, 100, 500, 40, true, kNavaidSuccess},
        {2, 100, 5000, 69, true, kNavaidSuccess},
        {2, 100, 5000, 71, false, kNavaidOutOfRange},
        {3, 100, 16000, 99, true, kNavaidSuccess},
        {3, 100, 20000, 129, true, kNavaidSuccess},
        {3, 100, 50000, 101, false, kNavaidOutOfRange},
        {0, 100, 50000, 99, true, kNavaidSuccess},
        {1, 0, 500, 1, false, kNavaidOutOfRange},  // no range: nothing near the ground
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.serviceClass << " " << c.height << " ft " << c.distance << " nm");
        CNavaid navaid(navaidRecord(2, 0, 45).record);
        navaid.SetServiceClass(c.serviceClass);
        // Replaces the range derived from the record, so that each case rests on its own class and
        // range.
        navaid.SetRange(c.range);
        // A value none of the cases expects, so a status left untouched by InRange cannot pass for
        // a result.
        navaid.SetStatus(9);
        // The record puts the station at 800 ft, which is added to turn the height into an
        // altitude.
        EXPECT_EQ(navaid.InRange(receiverAt(navaid.GetPosition(), c.distance, 45, 800 + c.height)), c.inside);
        EXPECT_EQ(navaid.GetStatus(), c.status);
    }
}

TEST_F(NavaidTest, StationAtAltitudeZeroCountsFromTheGround)
{
    CNavaid navaid(navaidRecord(2, 0, 100).record);
    navaid.SetServiceClass(4);
    // Replaces the 800 ft from the record; a station altitude of exactly zero is what brings in
    // the ground elevation.
    navaid.SetPosition(SPosition(kLatitude, kLongitude, 0.0));
    const SPosition receiver = receiverAt(navaid.GetPosition(), 10, 0, 17000);
    EXPECT_FALSE(navaid.InRange(receiver));  // 17000 ft above sea level
    // The unary plus turns the lambda into a plain function pointer. The hook is global to the
    // navaids, so the former one is kept and put back below; the EXPECT between them does not
    // leave the test early.
    auto previous = setNavaidGroundElevationHook(+[](const SPosition&) { return 2000.0; });
    EXPECT_TRUE(navaid.InRange(receiver));  // 15000 ft above the ground
    setNavaidGroundElevationHook(previous);
}

TEST_F(NavaidTest, StatusTexts)
{
    // Values outside 0 to 5, on either side, share the text "Unknown".
    const struct {
        int32_t status;
        const char* text;
    } cases[] = {
        {0, "Navaid Status: Success"},  {1, "Navaid Status: Frequency Mismatch"}, {2, "Navaid Status: Out of Range"},
        {3, "Navaid Status: Too High"}, {4, "Navaid Status: Too Low"},            {5, "Navaid Status: Too Wide"},
        {6, "Navaid Status: Unknown"},  {-1, "Navaid Status: Unknown"},
    };
    CNavaid navaid;
    for (const auto& c : cases) {
        navaid.SetStatus(c.status);
        VRKStr text;
        navaid.GetStatusText(text);
        EXPECT_STREQ(text.getText(), c.text);
    }
}

TEST_F(NavaidTest, CopiesAndClones)
{
    CNavaid navaid(navaidRecord(1, 2, 45).record);
    // Clone returns a raw pointer that the caller owns. The cast below shows that the copy has the
    // full type and is not cut down to the base.
    std::unique_ptr<CBasicNavaid> copy(navaid.Clone());
    auto* clone = dynamic_cast<CNavaid*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetObjectType(), STag('naid'));
    EXPECT_STREQ(clone->GetName().getText(), navaid.GetName().getText());
    // The range worked out from classification 2, not the 45 in the record.
    EXPECT_EQ(clone->GetRange(), 70.0f);
    EXPECT_EQ(clone->GetRecordValue(), 77);
    // The base class itself has no copy to give and returns null.
    EXPECT_EQ(CBasicNavaid().Clone(), nullptr);

    CILS ils;
    ils.SetAirportKey("APT");
    ils.SetRunwayIdentifier("36");
    ils.SetCourse(12.5);
    std::unique_ptr<CBasicNavaid> ilsCopy(ils.Clone());
    auto* ilsClone = dynamic_cast<CILS*>(ilsCopy.get());
    ASSERT_NE(ilsClone, nullptr);
    EXPECT_EQ(ilsClone->GetObjectType(), STag('nils'));
    EXPECT_DOUBLE_EQ(ilsClone->GetCourse(), 12.5);
    EXPECT_STREQ(ilsClone->GetRunwayIdentifier().getText(), "36");
}

// ---- stream form ----

template <class T>
void readFromStream(T& object, const std::string& text)
{
    // A writable copy of the text, declared before the stream so that it outlives it.
    std::string bytes = text;
    CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), STag('levl'), true, kTextStream);
    object.ReadObject(stream, true);
}

TEST_F(NavaidTest, SituationStreamRoundTrip)
{
    // Type 17 with classification 3 has range 35, which differs from the record's 45, so the check
    // after reading shows that the derived range came through.
    CNavaid navaid(navaidRecord(17, 3, 45).record);
    const std::string text = writeToStream(navaid, STag('levl'));
    // The label texts are part of the expected stream form, so a change of wording fails here.
    for (const char* comment : {"<type> ---- nav aid type ----", "<clas> ---- nav aid classification ----",
                                "<posi> ---- position in lat/lon/alt ----", "<freq> ---- frequency ----",
                                "<rang> ---- range (nmi) ----"})
        EXPECT_NE(text.find(comment), std::string::npos) << comment << "\n" << text;

    // Starts empty, so the values checked below come from the stream.
    CNavaid back;
    readFromStream(back, text);
    EXPECT_EQ(back.GetType(), 17);
    EXPECT_EQ(back.GetClassification(), 3);
    EXPECT_EQ(back.GetPosition(), navaid.GetPosition());
    EXPECT_EQ(back.GetPosition().flag, 1);
    EXPECT_DOUBLE_EQ(back.GetFrequency(), 113.3);
    EXPECT_EQ(back.GetRange(), 35.0f);
    // Keys, names and identifiers are not streamed.
    EXPECT_EQ(back.GetKey().getLength(), 0);
    EXPECT_EQ(back.GetName().getLength(), 0);

    // Filled through setters alone: no record and no runway table take part in this round trip.
    CILS ils;
    ils.SetType(0x40);
    ils.SetFrequency(109.9);
    ils.SetRange(22.0f);
    ils.SetPosition(SPosition(kLatitude, kLongitude, 600, 1));
    CILS ilsBack;
    readFromStream(ilsBack, writeToStream(ils, STag('levl')));
    EXPECT_EQ(ilsBack.GetType(), 0x40);
    EXPECT_DOUBLE_EQ(ilsBack.GetFrequency(), 109.9);
    EXPECT_EQ(ilsBack.GetRange(), 22.0f);
    EXPECT_EQ(ilsBack.GetPosition(), ils.GetPosition());
}

// The tag of the stream decides what is written: under 'scen' the same navaid leaves out its type
// and frequency, which it writes under 'levl'.
TEST_F(NavaidTest, OtherStreamsGetNothingOfTheirs)
{
    CNavaid navaid(navaidRecord(1, 0, 0).record);
    const std::string text = writeToStream(navaid, STag('scen'));
    EXPECT_EQ(text.find("<type>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<freq>"), std::string::npos) << text;
}

// ---- ILS ----

class ILSTest : public NavigationTest {
protected:
    void SetUp() override
    {
        // Must run, since it saves the time hook that TearDown puts back; without it TearDown
        // would install a null hook.
        NavigationTest::SetUp();
        database_test::STable runways = runwayTable();
        // The ends differ in elevation, 600 and 650, so a test can tell whose elevation was used.
        addRecord(runways, runwayRecord("APT", 9000, 150, 2, {"36", kLatitude, kLongitude, 600},
                                        {"18", northOf(9000), kLongitude, 650})
                               .record);
        // The ILS table is written without records; the tests hand their ILS records straight to
        // CILS.
        writeTables(runways, nav_test::ilsTable());
    }
};

TEST_F(ILSTest, RangeByType)
{
    // The value must match as a whole: 0x50 gives 22, but 0xC0, which joins the bits of 0x40 and
    // 0x80, falls back to the record's 12.5 just as 0x01 does.
    const struct {
        int32_t type;
        float range;
    } cases[] = {{0x10, 22}, {0x40, 22}, {0x50, 22}, {0x80, 22},   {0x20, 0.8f}, {0x100, 0.8f},
                 {0x200, 0.8f}, {0x400, 0.8f}, {0x800, 0.8f}, {0x01, 12.5f}, {0xC0, 12.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // No runway belongs to airport "NONE", so the type and the record alone decide the result.
        CILS ils(ilsRecord("K", "NONE", "09", c.type, kLatitude, kLongitude, 110.29999, 12.5).record);
        EXPECT_EQ(ils.GetRange(), c.range);
        EXPECT_DOUBLE_EQ(ils.GetFrequency(), 110.3);
    }
}

TEST_F(ILSTest, LocalizerStandsBeyondTheFarEnd)
{
    // The record puts the localizer at the 36 end; the runway table moves it 9000 ft north.
    CILS localizer(ilsRecord("L1", "APT", "36", 0x40, kLatitude, kLongitude, 110.3).record);
    EXPECT_EQ(localizer.GetObjectType(), STag('nils'));
    // The far end's place at the base end's elevation.
    EXPECT_EQ(localizer.GetPosition(), SPosition(northOf(9000), kLongitude, 600));
    // A northbound course may come out just below 360, so it is wrapped to lie around zero before
    // comparing.
    EXPECT_NEAR(WrapDegrees180(localizer.GetCourse()), 0.0, 1e-3);
    EXPECT_FLOAT_EQ(localizer.GetMagneticVariation(),
                    static_cast<float>(localizer.GetPosition().GetMagneticVariation()));
    EXPECT_TRUE(localizer.IsValid());

    // Runway 18 is landed southbound, so its far end is the 36 end.
    CILS opposite(ilsRecord("L2", "APT", "18", 0x40, kLatitude, kLongitude, 110.3).record);
    EXPECT_EQ(opposite.GetPosition(), SPosition(kLatitude, kLongitude, 600));
    EXPECT_NEAR(opposite.GetCourse(), 180.0, 1e-3);
}

TEST_F(ILSTest, GlideSlopeInTheFarHalfMovesBesideTheTouchdownZone)
{
    CILS glideSlope(ilsRecord("G1", "APT", "36", 0x80, northOf(9000), kLongitude, 332.0).record);
    // Measured from the threshold of runway 36, with z to the north and x to the east.
    const SVector offset = glideSlope.GetPosition().VectorFrom(SPosition(kLatitude, kLongitude, 600));
    EXPECT_NEAR(offset.z, 750.0, 0.01);
    EXPECT_NEAR(offset.x, -150.0, 0.01);  // the runway width to the left, looking north
    EXPECT_DOUBLE_EQ(glideSlope.GetPosition().altitude, 600.0);

    // In the near half it stays where the record put it.
    CILS near(ilsRecord("G2", "APT", "36", 0x80, northOf(1000), kLongitude, 332.0).record);
    // 1000 ft is short of the middle of the 9000 ft runway, at 4500 ft.
    EXPECT_DOUBLE_EQ(near.GetPosition().latitude, northOf(1000));
}

TEST_F(ILSTest, UnknownRunwayKeepsTheRecordsPlace)
{
    // The airport is in the table but has no end "09", so no runway supplies a place or course.
    // The course stays 0 and the variation still comes from the model.
    CILS ils(ilsRecord("L9", "APT", "09", 0x40, northOf(100), kLongitude, 110.3).record);
    EXPECT_EQ(ils.GetPosition(), SPosition(northOf(100), kLongitude, 600));
    EXPECT_EQ(ils.GetCourse(), 0.0);
    EXPECT_FLOAT_EQ(ils.GetMagneticVariation(), static_cast<float>(ils.GetPosition().GetMagneticVariation()));
    // Without an airport key the ILS does not count as valid.
    CILS noAirport(ilsRecord("L8", "", "", 0x40, northOf(100), kLongitude, 110.3).record);
    EXPECT_FALSE(noAirport.IsValid());
}

TEST_F(ILSTest, SharedRunwayTableGivesTheSameResults)
{
    CDatabase table;
    // Opens the table that SetUp wrote into the current folder.
    table.Open("runway");
    ASSERT_TRUE(table.isOpen());
    for (int32_t type : {0x40, 0x80, 0x20}) {
        // Copies the record out of the temporary builder, so both objects below read the same
        // bytes.
        const auto record = ilsRecord("X", "APT", "36", type, northOf(9000), kLongitude, 110.3).record;
        CILS own(record);
        // Given an open table, the constructor looks the runway up there; the one above gets none
        // and must reach the same place and course.
        CILS shared(record, &table);
        EXPECT_EQ(own.GetPosition(), shared.GetPosition());
        EXPECT_EQ(own.GetCourse(), shared.GetCourse());
    }
    EXPECT_TRUE(table.isOpen());  // a passed table stays open
}

TEST_F(ILSTest, ReceptionByHeightDistanceAndAngle)
{
    CILS localizer(ilsRecord("L1", "APT", "36", 0x40, kLatitude, kLongitude, 110.3).record);
    const SPosition antenna = localizer.GetPosition();
    // Status and result are separate answers: a receiver that is too wide, too high or too low
    // still gets true. At 20 nm the status is already out of range with a true result, and at 31
    // nm the result is false as well. Distances are nautical miles, angles degrees off the course
    // and heights feet above the antenna. The last case turns 180 + 20 degrees, which puts the
    // receiver north of the antenna, 20 degrees off the back course and within the 35 degree
    // limit.
    const struct {
        double distance, offCourse, height;
        int32_t status;
        bool result;
    } cases[] = {
        {12, 20, 2000, kNavaidTooWide, true},    // limit 10 degrees beyond 10 nm
        {8, 20, 2000, kNavaidSuccess, true},     // 35 degrees inside
        {12, 5, 2000, kNavaidSuccess, true},
        {8, 40, 2000, kNavaidTooWide, true},
        {20, 0, 2000, kNavaidOutOfRange, true},
        {31, 0, 2000, kNavaidOutOfRange, false},
        {5, 0, 5000, kNavaidTooHigh, true},
        {5, 0, 40, kNavaidTooLow, true},
        {8, 180 + 20, 2000, kNavaidSuccess, true},  // on the back course
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " nm " << c.offCourse << " deg " << c.height << " ft");
        // Approaching northbound: the receiver lies south of the antenna,
        // turned off the course by the angle.
        const SPosition receiver = receiverAt(antenna, c.distance, 180 + c.offCourse, 600 + c.height);
        // The frequency of 0.0 brings no mismatch although the localizer is on 110.3, so the
        // geometry alone decides.
        EXPECT_EQ(localizer.Receive(0.0, receiver), c.result);
        EXPECT_EQ(localizer.GetStatus(), c.status);
    }
}

}  // namespace
