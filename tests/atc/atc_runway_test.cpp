// The runway services of an ATC site: the first choice against the METAR,
// the wind rule at its edge and the ILS score, the axes to a millionth of
// a mile, the takeoff position, the runway claim among airplanes below and
// at 50 ft, a player tuning in on a runway, and taxi routes and the runway
// entry point from the airport's taxiway graph.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "atc/atc_site.h"
#include "avionics/radio/comm_radio.h"
#include "foundation/streams/byte_order.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/nav_tables.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation_fixture.h"
#include "scenery/taxiways/taxiway_graph.h"
#include "sim/navigation/segment.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sky/weather/metar_report.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather.h"
#include "sky/weather/weather_observation.h"
#include "support/restored_value.h"

namespace {

using nav_test::kLatitude;
using nav_test::kLongitude;
using nav_test::northOf;

// Writes small airports into navigation tables, and for the taxi tests taxiway graphs, then loads
// a CATCSite from them and checks its answers. The order matters: tables and graph files are on
// disk before Init, and ChooseActiveRunway follows where a test needs a known end. The claim tests
// put their airplanes in a situation of their own, installed as gSituation, where the site finds
// those that block the runway. Positions are in arc seconds while the limits are in feet or
// nautical miles, so small helpers convert between them.
constexpr double kRunwayNauticalMile = 6076.0;

// A second of longitude shrinks with the cosine of the latitude, so without that factor an offset
// would come out too short on the ground. kLatitude is in arc seconds too and becomes degrees by
// the 3600 before it is turned into radians.
double runwayEastOf(double feet)
{
    return kLongitude + feet / (nav_test::kFeetPerArcSecond * std::cos(kLatitude / 3600.0 * M_PI / 180.0));
}

// An airplane standing a height above its ground.
class CRunwayTestPlane : public CVehicle {
public:
    // The height comes from placing the ground below the airplane: altitude 49 with height 49 puts
    // the ground at 0, and height 0 puts the ground at the airplane's own altitude.
    CRunwayTestPlane(const SPosition& at, double height)
    {
        SetPosition(at);
        mCGPosition = at;
        groundHeight = at.altitude - height;
    }
};

// Fills the raw record by byte offset, with the airport key A00001 that the tables use, and places
// the facility on the reference point. The caller owns the returned object.
CComm* runwayTestTower()
{
    nav_test::RecordBytes<SCommRecord> r;
    r.text(4, "CA00001").text(14, "A00001").text(24, "TOWER").i32(44, 1).f64(48, 118.3);
    r.f64(88, kLatitude).f64(96, kLongitude);
    return new CComm(r.record);
}

class ATCRunwayTest : public nav_test::NavigationTest {
protected:
    // A 36/18 runway of the length, centred on the reference point.
    void writeNorthSouth(int32_t length, const char* faa = "SMP")
    {
        // Rows are added to what the tables already hold, so a test that calls this twice must
        // empty them first or the earlier airport stays in the files.
        tables.add(tables.airports, nav_tables::airport("A00001", faa, "KSMP", kLatitude, kLongitude));
        // For 6,000 ft the ends lie 3,000 ft south and north of the reference point. End 36 is the
        // southern one, where a landing towards the north begins.
        tables.add(tables.runways, nav_tables::runway("A00001", "R1", length, 150, kSurfaceAsphalt,
                                                      {"36", northOf(-length / 2.0), kLongitude, 0.0},
                                                      {"18", northOf(length / 2.0), kLongitude, 180.0}));
        tables.write(folder);
    }
    // The threshold of end 36 of writeNorthSouth.
    static SPosition threshold36(int32_t length) { return SPosition(northOf(-length / 2.0), kLongitude, 0.0); }

    nav_tables::STables tables;
};

// ---- the choice

TEST_F(ATCRunwayTest, ANewSiteFacesTheReportedWindAtOnce)
{
    // Listed 27/09: end 27 is the first.
    tables.add(tables.airports, nav_tables::airport("A00001", "SMP", "KSMP", kLatitude, kLongitude));
    tables.add(tables.runways, nav_tables::runway("A00001", "R1", 6000, 150, kSurfaceAsphalt,
                                                  {"27", kLatitude, runwayEastOf(3000), 270.0},
                                                  {"09", kLatitude, runwayEastOf(-3000), 90.0}));
    tables.write(folder);
    CWeather weather;
    // Declared after the weather, so it is destroyed first and gWeather gets its old value back
    // before the local weather is gone.
    test_support::RestoredValue<CWeather*> restore(gWeather);
    gWeather = &weather;
    struct Case {
        const char* metar;
        const char* end;
    };
    // Without a report the weather's own default (wind from 090) holds.
    const Case cases[] = {{"METAR KSMP 121253Z 27010KT 10SM", "27"}, {nullptr, "09"}};
    // Wind from 270 blows to 090, 180 degrees from the heading of end 27, so the first end is
    // taken. The default wind from 090 blows to 270, no different from that heading, so the choice
    // falls to end 09.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        weather.ClearObservations();
        if (c.metar) {
            SMetarReport report;
            ASSERT_EQ(decodeMetar(c.metar, report), kMetarDecoded);
            auto* observation = new CWeatherObservation;
            std::strcpy(observation->status.stationId, "KSMP");
            observation->status.FromDecodedReport(report);
            observation->position = SPosition(kLatitude, kLongitude, 0.0);
            observation->hasPosition = true;
            weather.observations.add(observation);
        }
        // Each case needs a new site because ChooseActiveRunway is not called here: the end
        // checked is the one that Init picked by itself.
        CATCSite site;
        site.Init(VRKStr("A00001"));
        ASSERT_NE(site.GetActiveRunwayEnd(), nullptr);
        EXPECT_STREQ(site.GetActiveRunwayEnd()->identifier.getText(), c.end);
    }
}

TEST_F(ATCRunwayTest, TheFirstEndWinsOnlyBeyondNinetyDegrees)
{
    tables.add(tables.airports, nav_tables::airport("A00001", "SMP", "KSMP", kLatitude, kLongitude));
    tables.add(tables.runways, nav_tables::runway("A00001", "R1", 6000, 150, kSurfaceAsphalt,
                                                  {"09", kLatitude, runwayEastOf(-3000), 90.0},
                                                  {"27", kLatitude, runwayEastOf(3000), 270.0}));
    tables.write(folder);
    CATCSite site;
    site.Init(VRKStr("A00001"));
    // The headings follow the ends' positions; the rule's edge needs 90 exactly.
    site.GetActiveRunway()->GetBaseEnd().trueHeading = 90.0;
    struct Case {
        float windTo;
        const char* end;
    };
    // End 09 is the first, heading 90. Wind to 0 or 180 differs by exactly 90, which is not
    // enough, so 27 is taken; 359 and 181 differ by 91 and give 09. The 359 case also needs the
    // difference taken round the circle, as plain subtraction gives 269.
    const Case cases[] = {{0.0f, "27"}, {359.0f, "09"}, {180.0f, "27"}, {181.0f, "09"}, {270.0f, "09"}, {90.0f, "27"}};
    for (const Case& c : cases) {
        site.ChooseActiveRunway(c.windTo);
        EXPECT_STREQ(site.GetActiveRunwayEnd()->identifier.getText(), c.end) << c.windTo;
    }
}

TEST_F(ATCRunwayTest, AnILSPairAtEachEndBeatsOneILS)
{
    tables.add(tables.airports, nav_tables::airport("A00001", "SMP", "KSMP", kLatitude, kLongitude));
    // The short runway comes first in the list; ties keep it.
    tables.add(tables.runways, nav_tables::runway("A00001", "R1", 4000, 100, kSurfaceAsphalt,
                                                  {"36", northOf(-2000), kLongitude, 0.0},
                                                  {"18", northOf(2000), kLongitude, 180.0}));
    tables.add(tables.runways, nav_tables::runway("A00001", "R2", 8000, 150, kSurfaceAsphalt,
                                                  {"09", kLatitude, runwayEastOf(-4000), 90.0},
                                                  {"27", kLatitude, runwayEastOf(4000), 270.0}));
    tables.add(tables.ils, nav_tables::ils("I1", "A00001", "36", 64, 110.1, northOf(2000), kLongitude));
    // Four records, two types for each end, with keys such as I0964 and I27128 so that none
    // repeats. The short runway has a single record, for end 36 only.
    for (const char* end : {"09", "27"})
        for (int32_t type : {64, 128})
            tables.add(tables.ils, nav_tables::ils(std::string("I") + end + std::to_string(type), "A00001", end, type,
                                                   110.3, kLatitude, kLongitude));
    tables.write(folder);
    CATCSite site;
    site.Init(VRKStr("A00001"));
    ASSERT_NE(site.GetActiveRunway(), nullptr);
    // The length tells the runways apart: 4000 here would mean that the first in the list had been
    // kept.
    EXPECT_EQ(site.GetActiveRunway()->length, 8000.0f);
}

// ---- runway geometry

TEST_F(ATCRunwayTest, AxesFromTheThresholdToAMillionthOfAMile)
{
    writeNorthSouth(6000);
    CATCSite site;
    site.Init(VRKStr("A00001"));
    site.ChooseActiveRunway(180.0f);
    ASSERT_STREQ(site.GetActiveRunwayEnd()->identifier.getText(), "36");
    const SPosition threshold = threshold36(6000);
    SPosition south;
    // The two scales run in opposite directions: GetPointFromEnd counts along the runway from the
    // threshold, so a point on the approach is negative there, while AlongRunwayDistance is
    // positive on the approach.
    site.GetActiveRunway()->GetPointFromEnd(south, 0.0, -12 * kRunwayNauticalMile, *site.GetActiveRunwayEnd());
    EXPECT_NEAR(site.AlongRunwayDistance(south), 12.0, 1e-6);
    EXPECT_NEAR(site.CrossRunwayDistance(south), 0.0, 1e-6);
    SPosition east;
    // Positive lateral is to the right of the landing direction, which is east for end 36.
    site.GetActiveRunway()->GetPointFromEnd(east, 3 * kRunwayNauticalMile, 0.0, *site.GetActiveRunwayEnd());
    EXPECT_NEAR(site.CrossRunwayDistance(east), 3.0, 1e-6);
    EXPECT_NEAR(site.AlongRunwayDistance(east), 0.0, 1e-6);
    // A statute mile out: 5,280 ft south, 0.8689928 nautical miles.
    const SPosition mile = site.PointFromRunway(1.0, 0.0);
    // The vector runs from the point to the threshold and z points north, so a point south of the
    // runway gives plus 5,280.
    EXPECT_NEAR(threshold.VectorFrom(mile).z, 5280.0, 1e-6);
    // 5280 / 6076 is 0.8689928. A nautical mile of 6,076.115 ft would give 0.868976, outside the
    // tolerance, so the site has to use the rounded 6,076 as well.
    EXPECT_NEAR(site.AlongRunwayDistance(mile), 0.8689928, 1e-6);
}

TEST_F(ATCRunwayTest, TheTakeoffPositionEdges)
{
    writeNorthSouth(6000);
    CATCSite site;
    site.Init(VRKStr("A00001"));
    site.ChooseActiveRunway(180.0f);
    const CRunway& runway = *site.GetActiveRunway();
    struct Case {
        double lateral, along;
        bool atTakeoff;
    };
    // 150 ft wide: up to 275 ft beside the centreline; from 130 ft before
    // the threshold to a quarter of the 6,000 ft.
    const Case cases[] = {{274.5, 100, true}, {-274.5, 100, true}, {275.5, 100, false}, {-275.5, 100, false},
        {0, -129.5, true}, {0, -130.5, false}, {0, 1499.5, true}, {0, 1500.5, false}};
    // Each limit is tried half a foot inside and half a foot outside, and the lateral one on both
    // sides of the centreline.
    for (const Case& c : cases) {
        SPosition at;
        runway.GetPointFromEnd(at, c.lateral, c.along, *site.GetActiveRunwayEnd());
        EXPECT_EQ(site.IsAtTakeoffPosition(at), c.atTakeoff) << c.lateral << ", " << c.along;
    }
    CATCSite centre;
    centre.Init(VRKStr(""));
    EXPECT_FALSE(centre.IsAtTakeoffPosition(SPosition()));
}

// ---- the runway claim

class ATCRunwayClaimTest : public ATCRunwayTest {
protected:
    // The hook accepts only the test's own airplane class, so other objects in the situation do
    // not count as airplanes.
    ATCRunwayClaimTest()
    {
        gAirplaneHooks.isAirplane = [](const CWorldObject* object) {
            return dynamic_cast<const CRunwayTestPlane*>(object) != nullptr;
        };
        gSituation = &situation;
    }
    // The situation owns the airplanes it is given.
    CRunwayTestPlane* addPlane(const SPosition& at, double height)
    {
        auto* plane = new CRunwayTestPlane(at, height);
        situation.AddWorldObject(plane);
        return plane;
    }
    // Members are destroyed in reverse order: the situation goes first, while gSituation and the
    // hooks still serve it, and only then do these two put the old globals back. Their
    // initializers also run before the constructor's body, so they hold the values from before the
    // test.
    test_support::RestoredValue<SAirplaneHooks> airplaneHooks_ {gAirplaneHooks};
    test_support::RestoredValue<CSituation*> situation_ {gSituation};
    CSituation situation;
};

TEST_F(ATCRunwayClaimTest, AnAirplaneOnTheRunwayBelowFiftyFeetBlocksTheClaim)
{
    writeNorthSouth(6000);
    struct Case {
        double height;
        bool claimed;
    };
    // The limit itself is free: 49 ft blocks the claim and exactly 50 ft does not.
    const Case cases[] = {{0.0, false}, {49.0, false}, {50.0, true}, {400.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        CATCSite site;
        site.Init(VRKStr("A00001"));
        // The asker stands on the threshold at height 0, so it would refuse itself if the search
        // did not leave it out.
        CRunwayTestPlane* asking = addPlane(threshold36(6000), 0.0);
        CRunwayTestPlane* other = addPlane(SPosition(kLatitude, kLongitude, c.height), c.height);
        // Airplanes beside the runway and the asker itself never block.
        addPlane(SPosition(kLatitude, runwayEastOf(500), 0.0), 0.0);
        EXPECT_EQ(site.ClaimActiveRunway(asking), c.claimed);
        // This tells only whether somebody holds the runway. In the refused cases it is still true
        // although an airplane stands there, so a free runway does not mean that a claim will
        // succeed.
        EXPECT_EQ(site.IsActiveRunwayFree(), !c.claimed);
        // The holder keeps it, the other is refused until it is released.
        if (c.claimed) {
            EXPECT_TRUE(site.ClaimActiveRunway(asking));
            EXPECT_FALSE(site.ClaimActiveRunway(other));
            // A release by an airplane that is not the holder changes nothing.
            site.ReleaseActiveRunway(other);
            EXPECT_FALSE(site.IsActiveRunwayFree());
            site.ReleaseActiveRunway(asking);
            EXPECT_TRUE(site.IsActiveRunwayFree());
        }
        // Removes this case's airplanes; the one left at 49 ft would otherwise block the claim in
        // the case at 50 ft. No site holds the runway for one of them by now.
        situation.Reset(true);
    }
}

TEST_F(ATCRunwayClaimTest, TheSavedRunwayUserIsFoundByName)
{
    writeNorthSouth(6000);
    CRunwayTestPlane* plane = addPlane(threshold36(6000), 0.0);
    plane->SetName("N123");
    CATCSite site;
    site.Init(VRKStr("A00001"));
    ASSERT_TRUE(site.ClaimActiveRunway(plane));
    CMemoryStream stream(1 << 16, 'levl', true, kTextStream);
    site.WriteObject(stream);
    stream.Rewind();
    CATCSite read;
    read.ReadObject(stream, true);
    // Reading alone does not give the pointer. Resolve looks the saved name up among the
    // situation's objects, so the airplane must be there, under the same name, before this call.
    read.Resolve();
    EXPECT_EQ(read.GetActiveRunwayUser(), plane);
}

TEST_F(ATCRunwayTest, APlayerTuningInOnTheRunwayMakesItsHalfActive)
{
    writeNorthSouth(4000);
    std::unique_ptr<CComm> tower(runwayTestTower());
    struct Case {
        double feetAlong;
        float windTo;  // the end chosen before, the other one
        const char* end;
    };
    // The distance runs north from the threshold of end 36, and each half of the 4,000 ft belongs
    // to its nearer end. Up to about 100 ft beyond either end still counts: -99 gives 36 and 4099
    // gives 18. At -101 the airplane is off the runway, so 18, chosen by the wind to 0, stays.
    const Case cases[] = {{1000.0, 0.0f, "36"}, {3000.0, 180.0f, "18"}, {-99.0, 0.0f, "36"}, {4099.0, 180.0f, "18"},
        {-101.0, 0.0f, "18"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feetAlong);
        CATCSite site;
        site.Init(VRKStr("A00001"));
        site.ChooseActiveRunway(c.windTo);
        CVehicle player;
        // Marks the vehicle as the user's own, the kind whose place on the runway decides the end
        // when it tunes in.
        player.SetGestalt(kGestaltUserVehicle);
        player.SetPosition(SPosition(northOf(-2000 + c.feetAlong), kLongitude, 0.0));
        CCommRadio radio(&player, STag('comm'));
        site.Subscribe(radio, *tower, 118.3f);
        EXPECT_STREQ(site.GetActiveRunwayEnd()->identifier.getText(), c.end);
        // The radio is declared after the site and is destroyed before it, so the subscription is
        // ended while both still exist.
        site.Unsubscribe(site.GetSubscription(0));
    }
}

// ---- taxi routes

class ATCTaxiTest : public ATCRunwayTest {
protected:
    // A taxiway 400 ft east of the 36/18 runway of 6,000 ft, joined to the
    // 36 threshold; its north end is a parking place.
    void writeGraph(const char* fileName)
    {
        CTaxiwayGraph graph;
        graph.origin = SPosition(kLatitude, kLongitude, 0.0);
        // Node positions are feet from the origin, x east and z north. The first one, at -3000, is
        // the threshold of end 36 for a runway of 6,000 ft only.
        CTaxiwayNode* entry = graph.FindOrAddNode(SVector(0, 0, -3000));
        CTaxiwayNode* south = graph.FindOrAddNode(SVector(400, 0, -3000));
        CTaxiwayNode* middle = graph.FindOrAddNode(SVector(400, 0, 0));
        CTaxiwayNode* north = graph.FindOrAddNode(SVector(400, 0, 3000));
        // This is the only sink in the graph, which makes it the one parking place a search can
        // end at.
        north->flow = kTaxiwayFlowSink;
        graph.AddEdge(entry, south, 50.0f, kTaxiwayEdgeTaxiway);
        graph.AddEdge(south, middle, 50.0f, kTaxiwayEdgeTaxiway);
        graph.AddEdge(middle, north, 50.0f, kTaxiwayEdgeTaxiway);
        graph.Save(fileName);
    }
    static SPosition frameAt(double east, double north)
    {
        return SPosition(kLatitude, kLongitude, 0.0).OffsetBy(SVector(east, 0, north));
    }
};

TEST_F(ATCTaxiTest, ARouteToTheActiveRunwayFollowsTheGraph)
{
    writeNorthSouth(6000);
    writeGraph("SMP.bgr");
    CATCSite site;
    site.Init(VRKStr("A00001"));
    site.ChooseActiveRunway(180.0f);
    ASSERT_EQ(site.GetTaxiwayGraph().GetNodeCount(), 4);
    // From beside the north end, facing south.
    const SPosition from = frameAt(450, 2900);
    CSegmentManager path;
    // The start at (450, 2900) is about 112 ft from the north node, the nearest. From there the
    // route passes the middle and south nodes to the one at the threshold, which makes four legs.
    ASSERT_TRUE(site.FindTaxiPathToActiveRunway(from, M_PI, path));
    // From the place asked for to the nearest node, then along the taxiway
    // to the node at the threshold.
    ASSERT_EQ(path.GetEntryCount(), 4);
    EXPECT_EQ(path.GetAt(0)->GetEndPoint(0), from);
    const SPosition last = path.GetAt(path.GetEntryCount() - 1)->GetEndPoint(1);
    EXPECT_LT(last.DistanceTo(threshold36(6000)), 1.0);
    for (int32_t i = 0; i < path.GetEntryCount(); ++i) {
        const CSegment* leg = path.GetAt(i);
        EXPECT_GT(leg->GetRange(), 0.0) << i;
        if (i > 0) {
            EXPECT_EQ(path.GetAt(i - 1)->GetEndPoint(1), leg->GetEndPoint(0)) << i;
        }
    }

    SPosition parking;
    CSegmentManager toParking;
    // No destination is passed in: the search picks a node and hands its position back in the last
    // argument, here the parking place.
    ASSERT_TRUE(site.FindTaxiPathToNode(threshold36(6000), 0.0, toParking, parking));
    EXPECT_LT(parking.DistanceTo(frameAt(400, 3000)), 1.0);
}

TEST_F(ATCTaxiTest, TheEntryPointIsTheNodeByTheThresholdElse250FeetBeside)
{
    struct Case {
        const char* faa;
        const char* graphFile;  // null: none; "damaged": a broken SMP.bgr
        bool onNode;
    };
    // The file name follows the FAA identifier in capitals. CON is a reserved device name on
    // Windows, so its graph has an underscore added. Without a file by that identifier, the one
    // named after KSMP is used.
    const Case cases[] = {{"SMP", "SMP.bgr", true}, {"con", "CON_.bgr", true}, {"SMP", "KSMP.bgr", true},
        {"SMP", nullptr, false}, {"SMP", "damaged", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.graphFile ? c.graphFile : "none");
        // A graph left by an earlier case would be found in place of the one meant. Removing a
        // file that does not exist is no error.
        for (const char* name : {"data\\SMP.bgr", "data\\CON_.bgr", "data\\KSMP.bgr"})
            std::filesystem::remove(platform::resolvePath(name));
        // Without this the airport of the case before would stay under the same key, with its old
        // identifier.
        tables = nav_tables::STables();
        writeNorthSouth(6000, c.faa);
        if (c.graphFile && std::strcmp(c.graphFile, "damaged") == 0)
            ASSERT_TRUE(platform::replaceFileContents(platform::resolvePath("data\\SMP.bgr"), "<bgno>\nnot a graph"));
        else if (c.graphFile)
            writeGraph(c.graphFile);
        CATCSite site;
        site.Init(VRKStr("A00001"));
        site.ChooseActiveRunway(180.0f);
        const SPosition entry = site.GetRunwayEntryPoint();
        const SPosition threshold = threshold36(6000);
        if (c.onNode) {
            EXPECT_LT(entry.DistanceTo(threshold), 1.0);
        } else {
            // A damaged file ends like a missing one: an empty graph and no exception out of Init.
            EXPECT_EQ(site.GetTaxiwayGraph().GetNodeCount(), 0);
            EXPECT_NEAR(entry.DistanceTo(threshold), 250.0, 0.5);
            // With no distance along the runway, all 250 ft are to the side. The distance alone
            // would also accept a point 250 ft up the runway; which side it is stays open.
            EXPECT_NEAR(site.GetActiveRunway()->GetLongitudinalOffset(entry, *site.GetActiveRunwayEnd()), 0.0, 1e-6);
        }
    }
}

} // namespace
