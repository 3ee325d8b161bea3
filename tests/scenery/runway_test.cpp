// Runways: reading the record, preparing the geometry (glide paths,
// touchdown points, bounds, headings), the ILS of each end from a source or
// from table "ils", the queries, the situation-stream form and survey texts.
#include "scenery/airports/runway.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math/math_util.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/math/units.h"
#include "foundation/errors/vrk_exception.h"
#include "navigation_fixture.h"
#include "platform/assertion.h"

using namespace nav_test;

namespace {

// Plays the airport that a runway is built for. Its key goes into the ILS lookups, and its
// elevation is what both ends are expected to take on.
class FakeOwner : public CRunwayOwner {
public:
    const VRKStr& GetKey() const override { return key; }
    double GetElevation() const override { return elevation; }
    int32_t GetPilotLightingLevel() const override { return 0; }
    VRKStr key {"APT"};
    // Differs from the 600 and 650 ft that record() gives the two ends, so a test can tell the
    // owner's elevation from the record's.
    double elevation = 620.0;
};

// Expressions of the checks that failed during the current test. It is global because the handler
// is a free function with no object to write to; SetUp empties it.
std::vector<std::string> gChecks;
// Returns normally, so the code under test carries on past a failed check and the test can look at
// the state it leaves behind.
void recordCheck(const char* expression, const char*, int) { gChecks.push_back(expression); }

class RunwayTest : public NavigationTest {
protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        gChecks.clear();
        previousHandler = platform::setAssertionHandler(recordCheck);
    }
    // The tests register the address of a local FakeSource, so the source must be reset here.
    // Otherwise the next runway built without a source of its own would call into a destroyed
    // object.
    void TearDown() override
    {
        platform::setAssertionHandler(previousHandler);
        setILSSource(nullptr);
        NavigationTest::TearDown();
    }

    // Builds a runway 150 ft wide that points due north: base end "36" at kLatitude, reciprocal
    // end "18" the given length further north. Along the runway is therefore +z and across is +x
    // when seen from the base end, which the geometry tests rely on.
    static RecordBytes<SRunwayRecord> record(int32_t length = 9000, int32_t surface = kSurfaceAsphalt,
                                             int32_t baseDisplaced = 0, int32_t recipDisplaced = 0)
    {
        return runwayRecord("APT", length, 150, surface, {"36", kLatitude, kLongitude, 600, baseDisplaced},
                            {"18", northOf(length), kLongitude, 650, recipDisplaced});
    }

    // Runways keep a pointer to their owner. As a fixture member it outlives the runways that a
    // test body declares.
    FakeOwner owner;
    platform::AssertionHandler previousHandler = nullptr;
};

using namespace runway_record;

TEST_F(RunwayTest, FieldsFromTheRecord)
{
    auto r = record();
    r.text(kKey, "RWKEY56789").text(kAirportKey, "APTKEY7890");
    r.i32(kPCN, 50).byte(kPavementType, 'R').byte(kSubgradeStrength, 'B').byte(kTirePressure, 'W');
    // The flag byte is 4 but recordFlags is expected to be 2, so this byte is translated, whereas
    // kRecordByte arrives unchanged as 9.
    r.byte(kRecordByte, 9).byte(kFlag2, 4);
    // Eight slots mix codes that are kept with codes that are dropped. 5, 56, 0 and -1 disappear,
    // and 10, 55, 42 and 30 close up to the front in record order, which gives a count of 4.
    const int32_t codes[8] = {5, 10, 55, 56, 42, 0, -1, 30};
    for (int i = 0; i < 8; ++i) r.i32(kBaseEnd + kEndLightingSystems + 4 * i, codes[i]);
    r.byte(kBaseEnd + kEndThresholdLightsByte, 3).byte(kBaseEnd + kEndFlag4, 2).byte(kBaseEnd + kEndIndicatorValue, 7);
    r.byte(kBaseEnd + kEndFlag6, 1).byte(kBaseEnd + kEndMarkings, 7).byte(kBaseEnd + kEndRVR, 5);
    r.i32(kBaseEnd + kEndRVV, 1).byte(kBaseEnd + kEndIndicatorFlag, 1).byte(kBaseEnd + kEndIndicatorBoxCount, 4);
    r.byte(kBaseEnd + kEndIndicatorSide, 'L');
    // The geometry gives a true heading of 0 for this end, so 123 would show up at once if it were
    // copied. The magnetic heading has nothing to be derived from here and is taken as it stands.
    r.f64(kBaseEnd + kEndMagneticHeading, 5.5).f64(kBaseEnd + kEndTrueHeading, 123.0);
    CRunway runway(&owner, r.record);

    EXPECT_STREQ(runway.runwayKey.getText(), "RWKEY56789");
    EXPECT_STREQ(runway.airportKey.getText(), "APTKEY7890");
    EXPECT_EQ(runway.length, 9000.0f);
    EXPECT_EQ(runway.width, 150.0f);
    EXPECT_EQ(runway.pcn, 50);
    EXPECT_EQ(runway.pavementType, 'R');
    EXPECT_EQ(runway.recordByte, 9);
    EXPECT_EQ(runway.recordFlags, 2);
    const CRunwayEndData& base = runway.GetBaseEnd();
    EXPECT_STREQ(base.identifier.getText(), "36");
    EXPECT_EQ(base.numApproachLightSystems, 4);
    EXPECT_EQ(std::vector<int32_t>(base.approachLightSystems, base.approachLightSystems + 4),
              (std::vector<int32_t>{10, 55, 42, 30}));
    // Several separate record bytes are gathered into this one word. Comparing the whole word also
    // catches a bit that was set by mistake.
    EXPECT_EQ(base.lightingFlags, kEndThresholdLights | kEndHasIndicatorValue | 0x40);
    EXPECT_EQ(base.indicatorValue, 7);
    EXPECT_EQ(base.markings, kMarkingsPrecision);
    EXPECT_EQ(base.rvr, 5);
    EXPECT_EQ(base.rvv, 1);
    EXPECT_EQ(base.indicatorBoxCount, 4);
    EXPECT_EQ(base.indicatorSide, 'L');
    EXPECT_DOUBLE_EQ(base.magneticHeading, 5.5);
    // The true headings point from one end to the other, whatever the record said.
    EXPECT_NEAR(WrapDegrees180(base.trueHeading), 0.0, 1e-3);
    EXPECT_NEAR(runway.GetReciprocalEnd().trueHeading, 180.0, 1e-3);
    // The owner's elevation for both ends.
    EXPECT_EQ(base.position.altitude, 620.0);
    EXPECT_EQ(runway.GetReciprocalEnd().position.altitude, 620.0);
    EXPECT_EQ(runway.surfaceTexture, "runasph.raw");
    EXPECT_EQ(runway.boxSize[0], 9728);
    EXPECT_EQ(runway.boxFaceLayout[3], 1536);
}

// Both ends start with markings 7. Plain concrete and plain asphalt keep it, the other surfaces
// come down to 5. Grooved asphalt counts among the others: with the extra bit set it also gets the
// texture that concrete has.
TEST_F(RunwayTest, SurfacesOtherThanConcreteOrAsphaltShowNumbersOnly)
{
    const struct {
        int32_t surface, markings;
        const char* texture;
        int32_t color;
    } cases[] = {
        {kSurfaceConcrete, 7, "runcmnt.raw", 0x808080}, {kSurfaceAsphalt, 7, "runasph.raw", 0x808080},
        {kSurfaceTurf, 5, "runturf.raw", 0x006800},     {kSurfaceDirt, 5, "rundirt.raw", 0x585018},
        {kSurfaceGravel, 5, "rundirt.raw", 0x585018},   {kSurfaceSand, 5, "runsand.raw", 0xFFF7A7},
        {kSurfaceWater, 5, "runcmnt.raw", 0x808080},    {kSurfaceAsphalt | kSurfaceGrooved, 5, "runcmnt.raw", 0x808080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.surface);
        auto r = record(9000, c.surface);
        r.byte(kBaseEnd + kEndMarkings, 7).byte(kReciprocalEnd + kEndMarkings, 7);
        CRunway runway(&owner, r.record);
        EXPECT_EQ(runway.GetBaseEnd().markings, c.markings);
        EXPECT_EQ(runway.GetReciprocalEnd().markings, c.markings);
        EXPECT_STREQ(runway.surfaceTexture.getText(), c.texture);
        EXPECT_EQ(runway.surfaceColor, c.color);
    }
}

// The default intercept is a step chosen by the available length, plus the displaced threshold.
// 4000 ft gives 750; with 500 ft displaced, 3500 ft remain, which gives 400 + 500 = 900. The rows
// fix the steps at 1000 and 4000 ft exactly, while the ones between 1000 and 3999 ft are only
// sampled.
TEST_F(RunwayTest, DefaultGlidePathByAvailableLength)
{
    const struct {
        int32_t length, displaced, intercept;
    } cases[] = {
        {999, 0, 100}, {1000, 0, 200}, {2999, 0, 300}, {3999, 0, 400}, {4000, 0, 750},
        {4000, 500, 900},   // 3500 ft available
        {9000, 3000, 3000}, // a third of the length is cut to a quarter (2250), then + 750
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.displaced);
        // Both ends get the same displacement, so one expected intercept serves for both.
        CRunway runway(&owner, record(c.length, kSurfaceAsphalt, c.displaced, c.displaced).record);
        const CRunwayEndData& base = runway.GetBaseEnd();
        EXPECT_EQ(base.glidePathIntercept, static_cast<float>(c.intercept));
        EXPECT_EQ(base.gsZ, base.glidePathIntercept);
        // The height is cut to whole feet, not rounded: 750 ft at 3 degrees gives 39.3, stored as
        // 39.
        EXPECT_EQ(base.thresholdCrossingHeight,
                  static_cast<int32_t>(std::tan(3.0 * kRadiansPerDegree) * c.intercept));
        EXPECT_EQ(runway.GetReciprocalEnd().glidePathIntercept, static_cast<float>(c.intercept));
        // Touchdown points lie the intercept inside each end.
        EXPECT_NEAR(base.touchdownPosition.VectorFrom(base.position).z, c.intercept, 0.01);
        // The reciprocal end is landed on southwards, so its touchdown point lies at negative z
        // from the threshold.
        EXPECT_NEAR(runway.GetReciprocalEnd().touchdownPosition.VectorFrom(runway.GetReciprocalEnd().position).z,
                    -c.intercept, 0.01);
    }
    // A quarter of 9001 is 2250.25, and the limit is kept in whole feet.
    CRunway cut(&owner, record(9001, kSurfaceAsphalt, 3001).record);
    EXPECT_EQ(cut.GetBaseEnd().displacedThreshold, 2250);
}

// localBox holds left, start, right and end in feet, measured from the base end. Start and end
// move out by the displaced threshold plus the reach of the approach lights. Code 12 gives -100 -
// 1400 = -1500 and 9000 + 200 + 1500 = 10700. The reach can differ between the two ends for the
// same code.
TEST_F(RunwayTest, BoundsByApproachLightsAndIndicatorSide)
{
    const struct {
        int32_t code, base, recip;  // how far each end's lights reach
    } codes[] = {{10, 2400, 2400}, {11, 2400, 2400}, {12, 1400, 1500}, {13, 2400, 2400},
                 {14, 1500, 1400}, {15, 2400, 2400}, {42, 1500, 1500}, {30, 0, 0}};
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code);
        auto r = record(9000, kSurfaceAsphalt, 100, 200);
        // The base end has the code in its first slot and the reciprocal end in its second, so a
        // code must count wherever it stands in the list.
        r.i32(kBaseEnd + kEndLightingSystems, c.code).i32(kReciprocalEnd + kEndLightingSystems + 4, c.code);
        CRunway runway(&owner, r.record);
        EXPECT_EQ(runway.localBox[1], -100.0f - c.base);
        EXPECT_EQ(runway.localBox[3], 9000.0f + 200.0f + c.recip);
    }
    const struct {
        int32_t flag;
        char side;
        float from, to;
    } sides[] = {{1, 'L', -175, 75}, {1, 'R', -75, 175}, {1, 'B', -175, 175}, {0, 'B', -75, 75}, {1, 'X', -75, 75}};
    for (const auto& s : sides) {
        SCOPED_TRACE(s.side);
        auto r = record();
        // An indicator widens the box by 100 ft on its side, from the half width of 75 to 175.
        // With the flag at 0, or with a side letter other than L, R or B, the box stays at the
        // bare width.
        r.byte(kBaseEnd + kEndIndicatorFlag, static_cast<uint8_t>(s.flag)).byte(kBaseEnd + kEndIndicatorSide, s.side);
        CRunway runway(&owner, r.record);
        EXPECT_EQ(runway.localBox[0], s.from);
        EXPECT_EQ(runway.localBox[2], s.to);
    }
}

TEST_F(RunwayTest, ExtendBoxCoversOutlineAndApproachLights)
{
    auto r = record();
    r.i32(kBaseEnd + kEndLightingSystems, 14);  // 1400 ft beyond the base end
    CRunway runway(&owner, r.record);
    const SPosition middle(northOf(4500), kLongitude, 0);
    // Both corners start at one point in the middle of the runway, so whatever they span
    // afterwards was added by ExtendBox.
    SPosition southWest = middle, northEast = middle;
    runway.ExtendBox(southWest, northEast);
    EXPECT_NEAR(southWest.latitude, northOf(-1400), 1e-6);
    EXPECT_NEAR(northEast.latitude, northOf(9000), 1e-6);
    // Both longitudes are put on the same latitude, so x is the plain east-west span and must
    // equal the width of 150 ft.
    EXPECT_NEAR(SPosition(kLatitude, northEast.longitude, 0).VectorFrom(SPosition(kLatitude, southWest.longitude, 0)).x,
                150.0, 0.1);
    EXPECT_LT(SLongitude::Wrap(southWest.longitude - kLongitude), 1296000.0);
}

TEST_F(RunwayTest, ContainsAndOffsets)
{
    CRunway runway(&owner, record().record);
    const CRunwayEndData& base = runway.GetBaseEnd();
    const CRunwayEndData& recip = runway.GetReciprocalEnd();
    const struct {
        double across, along;
        bool inside;
    } cases[] = {{0, 0, true},     {74.9, 0, true},   {-74.9, 8999.9, true}, {0, 4500, true},
                 {75.5, 10, false}, {0, -0.5, false}, {0, 9000.5, false}};
    // Each point is placed from the base end and measured from both. Seen from the reciprocal end,
    // the distance along becomes 9000 minus it and the sideways offset changes sign: (-74.9,
    // 8999.9) reads as (74.9, 0.1).
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.across << " " << c.along);
        SPosition p;
        runway.GetPointFromEnd(p, c.across, c.along, base);
        EXPECT_NEAR(runway.GetLateralOffset(p, base), c.across, 0.05);
        EXPECT_NEAR(runway.GetCenterlineOffset(p), c.across, 0.05);
        EXPECT_NEAR(runway.GetLongitudinalOffset(p, base), c.along, 0.05);
        EXPECT_NEAR(runway.GetLongitudinalOffset(p, recip), 9000 - c.along, 0.05);
        EXPECT_NEAR(runway.GetLateralOffset(p, recip), -c.across, 0.05);
        EXPECT_EQ(runway.Contains(p), c.inside);
    }
    // The flat-earth offsets bend a little with the meridians; the runway's
    // own frame is what Contains answers in.
    SPosition corner = base.position.OffsetBy(runway.acrossVector * 75.0);
    // The edge belongs to the runway: exactly 75 ft across is inside, 75.01 ft is not.
    EXPECT_TRUE(runway.Contains(corner));
    EXPECT_TRUE(runway.Contains(base.position));
    EXPECT_FALSE(runway.Contains(base.position.OffsetBy(runway.acrossVector * 75.01)));

    EXPECT_NEAR(runway.GetAcrossVector(base).x, 1.0, 1e-9);  // pointing north, across points east
    EXPECT_NEAR(runway.GetAlongVector(recip).z, -1.0, 1e-9);
    EXPECT_TRUE(runway.HasBothEnds());
    EXPECT_FALSE(runway.HasILS());

    // An end that is neither of this runway's two. The vector queries must throw for it and not
    // return some direction.
    CRunwayEndData stranger;
    stranger.position = SPosition(1, 2, 3);
    // Caught by hand because the texts are checked as well as the type. FAIL covers the case where
    // nothing is thrown.
    try {
        runway.GetAlongVector(stranger);
        FAIL() << "no exception";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "Illegal runway end");
        EXPECT_STREQ(e.getUserMessageText(), "An internal error has occurred.");
    }
    EXPECT_THROW(runway.GetAcrossVector(stranger), VRK_WinException);
}

TEST_F(RunwayTest, AimPointAndElevation)
{
    CRunway runway(&owner, record(9000, kSurfaceAsphalt, 300).record);
    const SPosition aim = runway.GetBaseEnd().GetAimPoint();
    // 400 ft is 100 ft past the displaced threshold of 300. The aim point is thus separate from
    // the touchdown point, whose default here is 750 + 300 = 1050 ft.
    EXPECT_NEAR(aim.VectorFrom(runway.GetBaseEnd().position).z, 400.0, 0.01);
    EXPECT_EQ(aim.altitude, 620.0);
    // A new elevation has to reach the touchdown points as well as the ends, since they hold
    // altitudes of their own.
    runway.SetElevation(700.0);
    EXPECT_EQ(runway.GetReciprocalEnd().position.altitude, 700.0);
    EXPECT_EQ(runway.GetBaseEnd().GetTouchdownPosition().altitude, 700.0);
}

// ---- ILS of the ends ----

class FakeSource : public CILSSource {
public:
    // Logs each request, then answers for end "36" alone, so the reciprocal end stays without an
    // ILS. Every CILS is newly allocated and put in the list; this class keeps no pointer to it
    // and does not delete it.
    int CollectILSOfRunway(const char* airportKey, const char* runwayIdentifier, CILSList& out) override
    {
        asked.push_back(std::string(airportKey) + "/" + runwayIdentifier);
        if (std::string(runwayIdentifier) != "36") return 0;
        for (const auto& [key, type] : parts) {
            CILS* ils = new CILS;
            ils->SetKey(key);
            ils->SetType(type);
            ils->SetPosition(antenna);
            out.add(ils);
        }
        return static_cast<int>(parts.size());
    }
    // Copies the position at the moment of the call, so a test can see whether the ILS had already
    // been moved when it was handed over.
    void StoreILS(const CILS& ils) override { stored.push_back(ils.GetPosition()); }

    // Key and type of each ILS, in the order offered. A runway end takes 0x40 as its localizer and
    // 0x80 as its glide slope, and passes over 0x200.
    std::vector<std::pair<const char*, int32_t>> parts;
    SPosition antenna;
    std::vector<std::string> asked;
    std::vector<SPosition> stored;
};

TEST_F(RunwayTest, AttachILSFromTheSourceKeepsTheFirstOfEachKind)
{
    FakeSource source;
    // The unused kind comes first and each wanted kind appears twice, so L1 and G1 are right only
    // if types are checked and later duplicates ignored.
    source.parts = {{"M1", 0x200}, {"L1", 0x40}, {"G1", 0x80}, {"L2", 0x40}, {"G2", 0x80}};
    source.antenna = SPosition(northOf(1000), kLongitude, 0);
    // Must come before the runway is built, because the constructor already attaches the ILS.
    setILSSource(&source);
    auto r = record();
    // With this flag the glide slope antenna decides the intercept. Without it the end would keep
    // the default of 750 ft, as in the table test below.
    r.byte(kBaseEnd + kEndIndicatorFlag, 1);
    CRunway runway(&owner, r.record);
    const CRunwayEndData& base = runway.GetBaseEnd();
    ASSERT_TRUE(base.localizer && base.glideSlope);
    EXPECT_STREQ(base.localizer->GetKey().getText(), "L1");
    EXPECT_STREQ(base.glideSlope->GetKey().getText(), "G1");
    EXPECT_TRUE(runway.HasILS());
    EXPECT_EQ(source.asked, (std::vector<std::string>{"APT/36", "APT/18"}));
    // The glide slope 1000 ft along the centreline sets the intercept, then
    // moves to the touchdown point and is handed over.
    EXPECT_NEAR(base.gsZ, 1000.0, 0.01);
    EXPECT_NEAR(base.gsX, 0.0, 0.01);
    EXPECT_NEAR(base.glidePathIntercept, 1000.0, 0.01);
    EXPECT_EQ(base.glideSlope->GetPosition(), base.touchdownPosition);
    // The antenna was given altitude 0; attaching lifts the localizer to the runway's elevation.
    EXPECT_EQ(base.localizer->GetPosition().altitude, 620.0);
    // Only the glide slope goes back to the source. The localizer is not stored, although its
    // altitude changed too.
    ASSERT_EQ(source.stored.size(), 1u);
    EXPECT_EQ(source.stored[0], base.touchdownPosition);
    EXPECT_TRUE(gChecks.empty());

    // A clone carries copies of both.
    std::unique_ptr<CRunway> clone(runway.Clone());
    ASSERT_TRUE(clone->GetBaseEnd().glideSlope);
    // The pointers must differ: each runway holds its own ILS objects, while the owner is shared.
    EXPECT_NE(clone->GetBaseEnd().glideSlope.get(), base.glideSlope.get());
    EXPECT_STREQ(clone->GetBaseEnd().glideSlope->GetKey().getText(), "G1");
    EXPECT_EQ(clone->GetAirport(), &owner);
}

TEST_F(RunwayTest, GlideSlopeLevelWithTheThresholdIsReportedAndSurvived)
{
    FakeSource source;
    source.parts = {{"G1", 0x80}};
    // The antenna stands 400 ft west of the threshold and 0 ft along the runway, so gsZ comes out
    // as 0 and gives no usable intercept.
    source.antenna = SPosition(kLatitude, kLongitude, 0).OffsetBy(SVector(-400, 0, 0));
    setILSSource(&source);
    auto r = record();
    r.byte(kBaseEnd + kEndIndicatorFlag, 1);
    CRunway runway(&owner, r.record);
    // The text of the checked expression is compared, so rewording that check in the runway code
    // means changing this string too.
    ASSERT_EQ(gChecks, (std::vector<std::string>{"baseEnd.gsZ != 0.0"}));
    EXPECT_EQ(runway.GetBaseEnd().glidePathIntercept, 0.0f);  // left as it was
    // gsX has the opposite sign to the eastward offset: an antenna to the west gives a positive
    // value.
    EXPECT_NEAR(runway.GetBaseEnd().gsX, 400.0, 0.01);
}

TEST_F(RunwayTest, AttachILSFromTheILSTable)
{
    database_test::STable runways = runwayTable();
    addRecord(runways, record().record);
    // With no source registered, the ends look up their ILS in this table. The rows hold an unused
    // type, a duplicate localizer and one row for the other end.
    database_test::STable ils = nav_test::ilsTable();
    addRecord(ils, ilsRecord("M", "APT", "36", 0x200, kLatitude, kLongitude, 75.0).record);
    addRecord(ils, ilsRecord("L1", "APT", "36", 0x40, kLatitude, kLongitude, 110.3).record);
    addRecord(ils, ilsRecord("L2", "APT", "36", 0x40, kLatitude, kLongitude, 110.5).record);
    // The antenna is 9000 ft along the runway, so an intercept wrongly taken from it could not be
    // confused with the default of 750.
    addRecord(ils, ilsRecord("G1", "APT", "36", 0x80, northOf(9000), kLongitude, 332.0).record);
    addRecord(ils, ilsRecord("L3", "APT", "18", 0x40, kLatitude, kLongitude, 111.1).record);
    // "3" is the beginning of "36", so this row shows that identifiers are matched in full.
    addRecord(ils, ilsRecord("L4", "APT", "3", 0x40, kLatitude, kLongitude, 111.1).record);
    writeTables(runways, ils);

    CRunway runway(&owner, record().record);
    const CRunwayEndData& base = runway.GetBaseEnd();
    ASSERT_TRUE(base.localizer && base.glideSlope);
    EXPECT_STREQ(base.localizer->GetKey().getText(), "L1");
    EXPECT_DOUBLE_EQ(base.localizer->GetFrequency(), 110.3);
    EXPECT_STREQ(base.glideSlope->GetKey().getText(), "G1");
    ASSERT_TRUE(runway.GetReciprocalEnd().localizer);
    EXPECT_STREQ(runway.GetReciprocalEnd().localizer->GetKey().getText(), "L3");
    EXPECT_FALSE(runway.GetReciprocalEnd().glideSlope);
    // Without the indicator flag the end keeps the default glide path; the
    // glide slope moves to the touchdown point.
    EXPECT_EQ(base.glidePathIntercept, 750.0f);
    EXPECT_EQ(base.glideSlope->GetPosition(), base.touchdownPosition);
}

// ---- stream form ----

TEST_F(RunwayTest, SituationStreamRoundTrip)
{
    auto r = record(8000, kSurfaceAsphalt, 300, 0);
    r.i32(kPCN, 60).byte(kPavementType, 'F').byte(kSubgradeStrength, 'A').byte(kTirePressure, 'X');
    r.byte(kBaseEnd + kEndMarkings, 7).byte(kBaseEnd + kEndRVR, 7).i32(kReciprocalEnd + kEndRVV, 1);
    CRunway runway(&owner, r.record);
    // Crossing heights from data, so the glide paths come from what is streamed.
    ASSERT_TRUE(runway.SetTextField('btch', "55"));
    ASSERT_TRUE(runway.SetTextField('rtch', "48"));
    ASSERT_TRUE(runway.SetTextField('rgpa', "3.5"));
    // Clears the intercepts worked out by the constructor, so Prepare has to derive them again
    // from the crossing heights and angles set above.
    runway.GetBaseEnd().glidePathIntercept = 0.0f;
    runway.GetReciprocalEnd().glidePathIntercept = 0.0f;
    runway.Prepare();

    const std::string text = writeToStream(runway, STag('levl'));
    // Matched letter for letter, spelling included, and listed in the order in which the fields
    // must be written.
    const char* comments[] = {
        "<leng> ---- runway length (to nearest foot) ----",
        "<rpcn> ---- runway pavement classifcation number (PCN) ----",
        "<rptp> ---- runway tire pressure code ----",
        "<bgpa> ---- base end glide path angle (hundreths of degrees) ----",
        "<btch> ---- base end threshold crossing height AGL ----",
        "<rtch> ---- reciprocal end threshold crossing height AGL ----",
        "<rrvv> ---- reciprocal end runway visibility value equipment (RVV) ----",
    };
    size_t last = 0;
    for (const char* comment : comments) {
        const size_t at = text.find(comment);
        EXPECT_NE(at, std::string::npos) << comment << "\n" << text;
        // A missing comment leaves last at npos, which makes the order checks after it fail too.
        // The first failure is the one to read.
        EXPECT_GT(at, last) << comment;  // in the written order
        last = at;
    }

    std::string bytes = text;
    CMemoryStream in(bytes.data(), static_cast<int32_t>(bytes.size()), STag('levl'), true, kTextStream);
    CRunway back(&owner);
    // Prepare is not called on this runway, so the derived values compared below must be in place
    // when ReadObject returns.
    back.ReadObject(in, true);

    EXPECT_EQ(back.length, runway.length);
    EXPECT_EQ(back.width, runway.width);
    EXPECT_EQ(back.surfaceType, runway.surfaceType);
    EXPECT_EQ(back.surfaceCondition, runway.surfaceCondition);
    EXPECT_EQ(back.pcn, 60);
    EXPECT_EQ(back.tirePressure, 'X');
    for (bool reciprocal : {false, true}) {
        SCOPED_TRACE(reciprocal);
        const CRunwayEndData& a = reciprocal ? runway.GetReciprocalEnd() : runway.GetBaseEnd();
        const CRunwayEndData& b = reciprocal ? back.GetReciprocalEnd() : back.GetBaseEnd();
        EXPECT_EQ(a.identifier, b.identifier);
        EXPECT_EQ(a.markings, b.markings);
        EXPECT_EQ(a.rvr, b.rvr);
        EXPECT_EQ(a.rvv, b.rvv);
        EXPECT_EQ(a.displacedThreshold, b.displacedThreshold);
        EXPECT_EQ(a.thresholdCrossingHeight, b.thresholdCrossingHeight);
        EXPECT_EQ(a.glidePathAngle, b.glidePathAngle);
        // Headings close to north may come out just above 0 or just below 360. Wrapping the
        // difference keeps such a pair equal.
        EXPECT_NEAR(WrapDegrees180(a.trueHeading - b.trueHeading), 0.0, 1e-3);
        EXPECT_DOUBLE_EQ(a.magneticHeading, b.magneticHeading);
        // What Prepare derives.
        EXPECT_NEAR(a.glidePathIntercept, b.glidePathIntercept, 1e-3);
        EXPECT_NEAR(a.touchdownPosition.VectorFrom(b.touchdownPosition).Length(), 0.0, 1e-3);
        EXPECT_NEAR(a.position.VectorFrom(b.position).Length(), 0.0, 1e-3);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back.localBox[i], runway.localBox[i]);
    EXPECT_NEAR((back.alongVector - runway.alongVector).Length(), 0.0, 1e-9);
    EXPECT_EQ(back.surfaceTexture, runway.surfaceTexture);
    // Keys are not streamed.
    EXPECT_EQ(back.runwayKey.getLength(), 0);
}

TEST_F(RunwayTest, StreamWithoutPCNAndOtherStreams)
{
    CRunway runway(&owner, record().record);
    const std::string text = writeToStream(runway, STag('levl'));
    EXPECT_EQ(text.find("<rpcn>"), std::string::npos);
    // Shows that the runway was written at all, so the absent <rpcn> is not just the result of an
    // empty text.
    EXPECT_NE(text.find("<sfcc>"), std::string::npos);
    // The runway fields belong to the 'levl' stream; under another tag they are left out.
    const std::string other = writeToStream(runway, STag('scen'));
    EXPECT_EQ(other.find("<leng>"), std::string::npos) << other;
}

// ---- survey text ----

TEST_F(RunwayTest, SurveyTexts)
{
    // A name sets the type, a treatment after '/' adds a high bit, and a single final letter gives
    // the condition: G is 3, F is 2, P is 1. "ASPH/GRVD-G" becomes 2 plus 0x40000000 with
    // condition 3, while "GOOD" is not a single letter and gives 0.
    const struct {
        const char* text;
        int32_t type, condition;
    } surfaces[] = {
        {"ASPH/GRVD-G", 0x40000002, 3}, {"TURF-G", kSurfaceTurf, 3}, {"CONC/GRVD", 0x40000001, 0},
        {"ASPH", kSurfaceAsphalt, 0},   {"ASPH-F", kSurfaceAsphalt, 2}, {"GRAVEL P", kSurfaceGravel, 1},
        {"CORAL", 0, 0},                {"BOGUS/X", 0, 0},              {"", 0, 0},
        {"/", 0, 0},                    {"-", 0, 0},                    {"ASPH/-", kSurfaceAsphalt, 0},
        {"SAND/TRTD-GOOD", static_cast<int32_t>(0x80000040u), 0},
    };
    for (const auto& s : surfaces) {
        SCOPED_TRACE(s.text);
        CRunway runway(&owner);
        // True even for unknown or empty text: the result says that the field is known, not that
        // its text made sense.
        EXPECT_TRUE(runway.SetTextField('sftc', s.text));
        EXPECT_EQ(runway.surfaceType, s.type);
        EXPECT_EQ(runway.surfaceCondition, s.condition);
    }

    // T, M and R stand for 1, 2 and 4 and add up, so "TMR" is 7. Not every combination is read,
    // though: "MR" gives 0, not 6.
    const struct {
        const char* text;
        int32_t rvr;
    } rvrs[] = {{"T", 1}, {"M", 2}, {"R", 4}, {"TM", 3}, {"TR", 5}, {"TMR", 7}, {"N", 0}, {"MR", 0}, {"", 0}};
    for (const auto& c : rvrs) {
        CRunway runway(&owner);
        runway.SetTextField('brvr', c.text);
        runway.SetTextField('rrvr', c.text);
        EXPECT_EQ(runway.GetBaseEnd().rvr, c.rvr) << c.text;
        EXPECT_EQ(runway.GetReciprocalEnd().rvr, c.rvr) << c.text;
    }

    const struct {
        const char* text;
        int32_t markings;
    } marks[] = {{"NONE", 0}, {"BSC", 1}, {"BUOY", 2}, {"NPI", 4}, {"NRS", 5}, {"NSTD", 6}, {"PIR", 7}, {"STOL", 8},
                 {"XYZ", 0}};
    for (const auto& m : marks) {
        // A fresh runway for each row, so a value from an earlier text cannot pass for the result
        // of a later one.
        CRunway runway(&owner);
        runway.SetTextField('rerm', m.text);
        EXPECT_EQ(runway.GetReciprocalEnd().markings, m.markings) << m.text;
    }
}

TEST_F(RunwayTest, SurveyPositionsAndNumbers)
{
    CRunway runway(&owner);
    CRunwayEndData& base = runway.GetBaseEnd();
    EXPECT_TRUE(runway.SetTextField('blat', "40-38-23.1N"));
    // Positions are held in seconds of arc: 40-38-23.1 is 144000 + 2280 + 23.1 = 146303.1.
    EXPECT_DOUBLE_EQ(base.position.latitude, 40 * 3600 + 38 * 60 + 23.1);
    // While no touchdown position has been given, it follows the end's own position.
    EXPECT_DOUBLE_EQ(base.touchdownPosition.latitude, base.position.latitude);
    EXPECT_TRUE(runway.SetTextField('blon', "073-46-44.2W"));
    // West longitudes are stored as the rest of the full circle of 1296000 seconds: 1296000 -
    // 265604.2 = 1030395.8. South latitudes are simply negative.
    EXPECT_DOUBLE_EQ(base.position.longitude.value(), 1296000.0 - (73 * 3600 + 46 * 60 + 44.2));
    EXPECT_TRUE(runway.SetTextField('rlat', "33-56-31.0S"));
    EXPECT_DOUBLE_EQ(runway.GetReciprocalEnd().position.latitude, -(33 * 3600 + 56 * 60 + 31.0));
    EXPECT_TRUE(runway.SetTextField('rlon', "151-10-38.5E"));
    EXPECT_DOUBLE_EQ(runway.GetReciprocalEnd().position.longitude.value(), 151 * 3600 + 10 * 60 + 38.5);
    // A latitude of exactly zero is reported as not set.
    EXPECT_FALSE(runway.SetTextField('rlat', "0-0-0.0N"));
    // Texts without separators read what there is and no further.
    for (const char* text : {"40N", "40-", "40-38", "N", "", "-", "--", "40-38-"}) {
        CRunway other(&owner);
        other.SetTextField('blat', text);
        other.SetTextField('blon', text);
    }
    CRunway partial(&owner);
    partial.SetTextField('blat', "40-30");
    EXPECT_DOUBLE_EQ(partial.GetBaseEnd().position.latitude, -(40 * 3600 + 30 * 60));  // no 'N' at the end

    // Must follow the 'blat' call above: that one already filled the touchdown position, so this
    // elevation goes to the end alone and the touchdown altitude keeps its 0 until 'btel' sets it.
    EXPECT_TRUE(runway.SetTextField('belv', "13.5"));
    EXPECT_EQ(base.position.altitude, 13.5);
    EXPECT_EQ(base.touchdownPosition.altitude, 0.0);  // the touchdown position is set
    EXPECT_TRUE(runway.SetTextField('btlt', "40-38-30.0N"));
    EXPECT_TRUE(runway.SetTextField('btel', "14"));
    EXPECT_EQ(base.touchdownPosition.altitude, 14.0);
    EXPECT_DOUBLE_EQ(base.touchdownPosition.latitude, 40 * 3600 + 38 * 60 + 30.0);

    EXPECT_TRUE(runway.SetTextField('leng', "10000"));
    EXPECT_TRUE(runway.SetTextField('widt', "150.5"));
    EXPECT_EQ(runway.length, 10000.0f);
    EXPECT_EQ(runway.width, 150.5f);
    // Larger than an int32_t can hold, so it must stop at the maximum of 2147483647 and not wrap
    // round.
    EXPECT_TRUE(runway.SetTextField('bedt', "99999999999"));
    EXPECT_EQ(base.displacedThreshold, std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(runway.SetTextField('bemh', "44.25"));
    EXPECT_EQ(base.magneticHeading, 44.25);
    EXPECT_TRUE(runway.SetTextField('brvv', "Y"));
    EXPECT_EQ(base.rvv, 1);
    EXPECT_TRUE(runway.SetTextField('brvv', "N"));
    EXPECT_EQ(base.rvv, 0);
    EXPECT_TRUE(runway.SetTextField('beid', "04L"));
    EXPECT_STREQ(base.identifier.getText(), "04L");
    EXPECT_FALSE(runway.SetTextField('zzzz', "1"));
    EXPECT_FALSE(runway.SetTextField('leng', nullptr));
}

TEST_F(RunwayTest, PavementClassificationText)
{
    // Parts are told apart by their place between the slashes. Missing ones become 0, and an empty
    // number, as in "/F/A/X", does not shift the letters. The fifth part in the first row has no
    // field here to go to.
    const struct {
        const char* text;
        int32_t pcn;
        char type, subgrade, tire;
    } cases[] = {
        {"50/R/B/W/T", 50, 'R', 'B', 'W'}, {"50/R/B", 50, 'R', 'B', 0}, {"50/R", 50, 'R', 0, 0},
        {"50/", 50, 0, 0, 0},              {"50", 50, 0, 0, 0},         {"", 0, 0, 0, 0},
        {"/F/A/X", 0, 'F', 'A', 'X'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CRunway runway(&owner);
        EXPECT_TRUE(runway.SetTextField('rpcn', c.text));
        EXPECT_EQ(runway.pcn, c.pcn);
        EXPECT_EQ(runway.pavementType, c.type);
        EXPECT_EQ(runway.subgradeStrength, c.subgrade);
        EXPECT_EQ(runway.tirePressure, c.tire);
    }
}

TEST_F(RunwayTest, DamagedNumbersDoNotBreakPreparing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto r = record();
    // Not a number, far out of range and negative all at once: building and copying such a runway
    // must still run to the end.
    r.f64(kBaseEnd + kEndLatitude, nan).f64(kReciprocalEnd + kEndLongitude, 1e300).i32(kLength, INT32_MIN);
    r.i32(kBaseEnd + kEndDisplacedThreshold, INT32_MAX);
    CRunway runway(&owner, r.record);
    CRunway copy(&owner);
    copy.CopyFrom(runway);
    EXPECT_EQ(copy.length, runway.length);
    // A displaced threshold past a quarter of the length is cut to it.
    EXPECT_EQ(runway.GetBaseEnd().displacedThreshold, INT32_MIN / 4);
    EXPECT_EQ(copy.GetBaseEnd().displacedThreshold, INT32_MIN / 4);
    // A huge crossing height read from a stream.
    CRunway streamed(&owner, record().record);
    streamed.GetBaseEnd().thresholdCrossingHeight = INT32_MAX;
    streamed.GetBaseEnd().glidePathIntercept = 0.0f;
    // With so flat an angle, height divided by tangent is about 1e41, more than a float can hold.
    // That is why the intercept is only required to differ from 0.
    streamed.GetBaseEnd().glidePathAngle = 1e-30f;
    streamed.Prepare();
    // The crossing height gives an intercept, so no default glide path
    // replaces the crossing height.
    EXPECT_NE(streamed.GetBaseEnd().glidePathIntercept, 0.0f);
    EXPECT_EQ(streamed.GetBaseEnd().thresholdCrossingHeight, INT32_MAX);
    EXPECT_EQ(streamed.GetBaseEnd().glidePathAngle, 1e-30f);
}

}  // namespace
