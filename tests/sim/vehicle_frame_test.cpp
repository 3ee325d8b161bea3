// A vehicle's frame: the free fall without equipment, take-off and landing
// events, the altitude limit, icing, the masses of fuel and loads, replay
// and recording, and the black-box log.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/instance.h"
#include "rigid_body_fixture.h"
#include "sim_stream.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"
#include "shell/events/event_manager.h"
#include "shell/startup/settings.h"
#include "sim/vehicle/black_box_entry.h"
#include "sim/vehicle/black_box_recorder.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "nearby_station.h"
#include "vehicle_fakes.h"

namespace {

using body_test::kOrigin;

// A vehicle whose positions and contact the test sets.
class TestVehicle : public CVehicle {
public:
    // Sets the model position and the centre-of-gravity position to the same point straight above
    // kOrigin, so tests that call one check directly see the same altitude in both without running
    // a frame.
    void PlaceAt(double altitude)
    {
        mPosition = kOrigin.OffsetBy(SVector(0.0, altitude, 0.0));
        mCGPosition = mPosition;
    }
    // Stands in for what a frame would find; the icing table needs it because the precipitation
    // codes depend on contact.
    void SetGroundContact(int32_t contact) { mGroundContact = contact; }
    const SVector& RelativeCG() const { return mRelativeCG; }
    const SPosition& Model() const { return mPosition; }
};

// Points gEventManager and gNavDataManager at the fixture's own members for the length of a test,
// so events and stations start fresh each time. The destructor puts the old pointers back.
class VehicleFrameTest : public ::testing::Test, protected body_test::WorldFixture {
protected:
    VehicleFrameTest()
    {
        // The old pointer has to be kept before it is overwritten, or the destructor would have
        // nothing to restore.
        mPreviousEvents = gEventManager;
        gEventManager = &mEvents;
        mPreviousNavigation = gNavDataManager;
        gNavDataManager = &mNavigation;
        // The variation comes from a station nearby rather than the model.
        mNavigation.GetNavaids().add(vehicle_test::makeStation(kOrigin, 4.5f));
    }

    // Runs after the test body even when an ASSERT ends it early, so the icing levels and hooks a
    // test changed do not reach the next one.
    ~VehicleFrameTest() override
    {
        gEventManager = mPreviousEvents;
        gNavDataManager = mPreviousNavigation;
        icePitot = iceEngine = icePropeller = iceWing = 0;
        enableIcingMessage = mIcingMessage;
        gVehicleHooks = mVehicleHooks;
    }

    // Gives a vehicle with mass 10 and unit inertia at the given height above kOrigin. The
    // gestalt, mass and position are set before Initialize, so it already finds them in place.
    static std::unique_ptr<TestVehicle> MakeVehicle(double altitude, bool user = true)
    {
        auto vehicle = std::make_unique<TestVehicle>();
        if (user) vehicle->SetGestalt(kGestaltUserVehicle);
        vehicle->SetEmptyMass(10.0);
        vehicle->SetInertia(SVector(1.0, 1.0, 1.0), SVector());
        vehicle->SetPosition(kOrigin.OffsetBy(SVector(0.0, altitude, 0.0)));
        vehicle->Initialize();
        return vehicle;
    }

    // Places the airport 1000 ft from kOrigin along x, near enough for the take-off and landing
    // check to find it.
    void AddAirport(const char* name)
    {
        SAirportRecord record{};
        // The name goes straight into the raw record at byte 23. The size of 40 leaves room for 39
        // characters and the terminator; a longer name is cut.
        std::snprintf(reinterpret_cast<char*>(record.bytes + 23), 40, "%s", name);
        auto* airport = new CAirport(record);
        airport->SetPosition(kOrigin.OffsetBy(SVector(1000.0, 0.0, 0.0)));
        mNavigation.GetAirports().add(airport);
    }

    // Counts over the whole history, which keeps growing during a test, so a test with several
    // cases must compare the counts before and after.
    int Events(uint32_t type) const
    {
        int count = 0;
        for (const CEvent* event : mEvents.history())
            if (static_cast<uint32_t>(event->type) == type) ++count;
        return count;
    }
    // Points into the history and gives null when nothing has been logged, so callers check it or
    // know that an event came.
    const CEvent* LastEvent() const { return mEvents.history().empty() ? nullptr : mEvents.history().back(); }

    // The situation's clock advances with each frame.
    void Frame(CSimulatedObject& object)
    {
        // A frame is 100 clock units, a tenth of a second: ten frames of free fall give one
        // second's worth of speed. The clock moves before the frame runs, so the frame sees the
        // new time.
        Situation().SetSituationClock(Situation().GetSituationClock() + 100);
        RunFrame(object);
    }

    CEventManager mEvents;
    CEventManager* mPreviousEvents = nullptr;
    // This and mVehicleHooks are copied by their initialisers, before the constructor body and the
    // test run, so they hold the values from before the test.
    int32_t mIcingMessage = enableIcingMessage;
    SVehicleHooks mVehicleHooks = gVehicleHooks;
    CNavDataManager mNavigation;
    CNavDataManager* mPreviousNavigation = nullptr;
    vehicle_test::RecordingChecks mChecks;
};

// Runs a plain rigid body and a vehicle side by side from 5000 ft with equal mass and inertia.
// With no equipment to add forces, the two must agree after each frame.
TEST_F(VehicleFrameTest, WithoutEquipmentAVehicleFallsAsARigidBody)
{
    auto body = MakeBody(0.0, 10.0, SVector(0.0, 5000.0, 0.0));
    auto vehicle = MakeVehicle(5000.0);
    body->SetInertia(SVector(1.0, 1.0, 1.0), SVector());
    for (int frame = 1; frame <= 10; ++frame) {
        SCOPED_TRACE(frame);
        Frame(*body);
        Frame(*vehicle);
        // The substeps must match as well: the speed and height build up step by step, so another
        // count would add up differently.
        EXPECT_EQ(vehicle->GetSubstepCount(), body->GetSubstepCount());
        EXPECT_DOUBLE_EQ(vehicle->GetInertialVelocity().y, body->GetInertialVelocity().y);
        EXPECT_DOUBLE_EQ(vehicle->GetCGAltitude(), body->GetCGAltitude());
    }
    // Ten frames of 0.1 s make one second of fall, and 32.174 ft/s² for one second gives -32.174
    // ft/s.
    EXPECT_NEAR(vehicle->GetInertialVelocity().y, -32.174, 1e-4);
    EXPECT_TRUE(vehicle->IsRecording());
    // The value is that of the station the fixture's constructor put at kOrigin.
    EXPECT_FLOAT_EQ(static_cast<float>(vehicle->GetMagneticVariation()), 4.5f);
}

// Asking the factory for a 'wobj' with a vehicle's type gives an object that is a CSimulatedObject
// but not a CVehicle.
TEST_F(VehicleFrameTest, ThroughTheFactoryAVehicleComesBackAsASimulatedObject)
{
    CVehicle vehicle;
    ASSERT_NE(gInstance, nullptr);
    std::unique_ptr<CStreamableObject> made(gInstance->CreateInstance('wobj', vehicle.GetType()));
    EXPECT_NE(dynamic_cast<CSimulatedObject*>(made.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CVehicle*>(made.get()), nullptr);
}

// Heights are fed one per call to LogTakeoffAndLanding; the counts are the events the whole
// sequence must add.
struct SFlightCase {
    std::vector<double> heights;
    int takeoffs;
    int landings;
};

// Calls the check directly, once per height. For 99, 101, 99, 101 the first height only sets the
// side, then the crossings go up, down and up: two take-offs and one landing.
TEST_F(VehicleFrameTest, TakeOffsAndLandingsCrossAHundredFeet)
{
    AddAirport("Don Scott Field");
    const SFlightCase cases[] = {
        {{90.0, 110.0}, 1, 0},
        {{110.0, 90.0}, 0, 1},
        {{100.0, 100.0, 100.0}, 0, 0},
        {{99.0, 101.0, 99.0, 101.0}, 2, 1},
        // A new vehicle only learns where it is on its first frame.
        {{110.0}, 0, 0},
    };
    for (const SFlightCase& c : cases) {
        // A new vehicle for each case, so the side of the hundred-foot line reached in one case
        // does not count as the start of the next.
        auto vehicle = std::make_unique<TestVehicle>();
        // The history still holds the events of earlier cases, so the totals are taken here and
        // subtracted below.
        const int takeoffs = Events('Ltof');
        const int landings = Events('Llnd');
        for (double h : c.heights) {
            vehicle->PlaceAt(h);
            vehicle->LogTakeoffAndLanding();
            // Let a logged event go from the pending list so the next can come.
            while (mEvents.Update()) { }
        }
        EXPECT_EQ(Events('Ltof') - takeoffs, c.takeoffs);
        EXPECT_EQ(Events('Llnd') - landings, c.landings);
    }
    // The last event is the second take-off of the fourth case, since the fifth logs nothing. It
    // carries the airport's name under 'Anam'.
    const CEvent* last = LastEvent();
    ASSERT_NE(last, nullptr);
    const CEventInfo* name = last->FindInfo('Anam');
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->value, "Don Scott Field");
    EXPECT_TRUE(last->flags & CEvent::kRecord);
}

// The heights cross the line in both directions, so the missing events can only come from the
// missing airport.
TEST_F(VehicleFrameTest, WithoutAnAirportNearbyNothingIsLogged)
{
    TestVehicle vehicle;
    for (double h : {90.0, 110.0, 90.0}) {
        vehicle.PlaceAt(h);
        vehicle.LogTakeoffAndLanding();
    }
    EXPECT_EQ(Events('Ltof') + Events('Llnd'), 0);
}

// Exactly 99500 ft is still allowed. 99600 is pulled back to 99500 with one event; 99700 is pulled
// back too, but the count stays at 1 because the first event is still listed, as mEvents.Update is
// not called here.
TEST_F(VehicleFrameTest, TheAltitudeLimitClampsAndWarnsOnceWhileListed)
{
    TestVehicle vehicle;
    struct {
        double altitude;
        double after;
        int events;
    } steps[] = {{99500.0, 99500.0, 0}, {99600.0, 99500.0, 1}, {99700.0, 99500.0, 1}};
    for (const auto& step : steps) {
        vehicle.PlaceAt(step.altitude);
        vehicle.CheckLimits();
        EXPECT_DOUBLE_EQ(vehicle.Model().altitude, step.after);
        EXPECT_DOUBLE_EQ(vehicle.GetCGAltitude(), step.after);
        EXPECT_EQ(Events('mAlt'), step.events);
    }
    EXPECT_EQ(LastEvent()->text, "Exceeded Maximum allowable altitude");
}

// The weather the icing check is given.
SIcingWeather gIcing;
// Counts calls to fakeWeather, which shows whether the vehicle asked for the weather at all.
int gWeatherQueries = 0;
// What the isNearSolidObject hook answers; a global, so a lambda without captures can read it.
int gNearSolid = 0;

// Hands out whatever the test last put in gIcing, whatever the position.
bool fakeWeather(CObjectWeatherBase*, const SPosition&, SIcingWeather& weather)
{
    ++gWeatherQueries;
    weather = gIcing;
    return true;
}

// By the standard day, 18000 ft is about -5 °F and 5200 ft about 40 °F, both outside the range, so
// the weather is not even queried. 10940 ft is about 20 °F, so there is one query and the vehicle
// ices.
TEST_F(VehicleFrameTest, IcingIsCheckedOnlyBetweenTenAndThirtyFiveDegrees)
{
    vehicle_test::RecordingEquipment equipment;
    gVehicleHooks.weatherAt = &fakeWeather;
    icePitot = 1;
    enableIcingMessage = 1;
    // Standard day: 59 °F at sea level, 3.566 °F colder every 1000 ft.
    struct {
        double altitude;
        int queries;
        int icing;
    } cases[] = {{18000.0, 0, 0}, {5200.0, 0, 0}, {10940.0, 1, 1}};
    for (const auto& c : cases) {
        auto vehicle = MakeVehicle(c.altitude, false);
        gIcing = SIcingWeather();
        // The layer starts 50 ft below the vehicle and is 1000 ft thick, so the vehicle is inside
        // it in all three cases and only the temperature decides.
        gIcing.layers = {{4, c.altitude - 50.0, 1000.0, true}};
        // Cleared after MakeVehicle, so a query made while the vehicle was set up would not be
        // counted; the number belongs to UpdateWeather alone.
        gWeatherQueries = 0;
        vehicle->UpdateWeather();
        SCOPED_TRACE(vehicle->GetAirTemperature());
        EXPECT_EQ(gWeatherQueries, c.queries);
        EXPECT_EQ(vehicle->GetIcing(), c.icing);
    }
    auto iced = MakeVehicle(10940.0, false);
    // gIcing still holds the last case's layer, which fits because this vehicle is at the same
    // 10940 ft.
    iced->UpdateWeather();
    EXPECT_NEAR(iced->GetAirTemperature(), 20.0, 0.5);
    // Two vehicles have iced by now, this one and the last case's, yet the history holds a single
    // event.
    EXPECT_EQ(Events('iceC'), 1);
    EXPECT_EQ(iced->GetIcing(), 1);
    EXPECT_EQ(LastEvent()->text, "Warning: Icing Conditions");
}

// The expected result is what CheckIcingConditions returns; code is the second value, which it
// hands back through its argument. A layer lists its kind, base, thickness and a flag.
struct SIcingCase {
    int32_t precipitation;
    int32_t subKind;
    std::vector<SIcingLayer> layers;
    int32_t contact;
    int expected;
    int32_t code;
};

// The dry cases probe the edges of a layer around 5000 ft. A base of 5100 less 100 is 5000 and
// still counts, 5101 does not; a top of 3500 plus 1500 is 5000 and still counts, 3499 does not.
// The wet cases ignore the height and add a code that needs ground contact.
TEST_F(VehicleFrameTest, IcingConditionsByLayerAndPrecipitation)
{
    gVehicleHooks.weatherAt = &fakeWeather;
    gVehicleHooks.isNearSolidObject = [](const SPosition&, CWorldObject*) { return gNearSolid; };
    gNearSolid = 1;
    // The vehicle flies at 5000 ft.
    const SIcingCase cases[] = {
        {0, 0, {{1, 4950.0, 500.0, true}}, 0, 0, 0},
        {0, 0, {{2, 4950.0, 500.0, true}}, 0, 1, 0},  // near a solid object
        {0, 0, {{4, 5100.0, 500.0, true}}, 0, 1, 0},  // base - 100 is still inside
        {0, 0, {{4, 5101.0, 500.0, true}}, 0, 0, 0},
        {0, 0, {{5, 2000.0, 1500.0, true}}, 0, 1, 0}, // top + 1500 is still inside
        {0, 0, {{5, 2000.0, 1499.0, true}}, 0, 0, 0},
        {0, 0, {{6, 4950.0, 500.0, true}}, 0, 0, 0},
        {0, 0, {{4, 4950.0, 500.0, false}}, 0, 0, 0},
        // Precipitation: the lowest top decides, wherever the vehicle is.
        {0x4000, 0, {{1, 100.0, 100.0, true}, {4, 20000.0, 100.0, true}}, 1, 0, 4},
        {0x2000, 4, {{3, 100.0, 100.0, true}, {1, 20000.0, 100.0, true}}, 1, 1, 2},
        {0x2000, 8, {}, 1, 0, 3},
        {0x2000, 1, {}, 1, 0, 1},
        {0x2000, 1, {}, 0, 0, 0},
    };
    auto vehicle = MakeVehicle(5000.0, false);
    for (const SIcingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.precipitation << " " << c.expected);
        gIcing = SIcingWeather();
        gIcing.precipitation = c.precipitation;
        gIcing.subKind = c.subKind;
        gIcing.layers = c.layers;
        vehicle->SetGroundContact(c.contact);
        // No case expects -1, so a check that forgot to set the code would fail.
        int32_t code = -1;
        EXPECT_EQ(vehicle->CheckIcingConditions(code), c.expected);
        EXPECT_EQ(code, c.code);
    }
}

// momentX is the offset of the centre of gravity the fuel asks for; the test multiplies it by the
// total mass to make a moment.
struct SMassCase {
    double momentX;
    double expectedX;
};

double gFuelMass = 0.0;
SVector gFuelMoment;

// The centre of gravity is the moment divided by the total mass. Sideways offsets of 0.05 and
// -0.099 come back as 0 while 0.1 is kept, so anything under a tenth is dropped on x; the 2.0 on z
// passes through.
TEST_F(VehicleFrameTest, FuelAndLoadsAddTheirMassAndMoveTheCentreOfGravity)
{
    vehicle_test::RecordingEquipment equipment;
    gVehicleEquipmentHooks.fuel.massProperties = [](CEquipment&, double& mass, SVector& moment, SVector& inertia) {
        mass = gFuelMass;
        moment = gFuelMoment;
        inertia = SVector(1.0, 2.0, 3.0);
    };
    auto vehicle = std::make_unique<TestVehicle>();
    // Reading an 'fman' item gives the vehicle a fuel manager; the fuel hook above has nothing to
    // be asked about without one.
    sim_test::readObject(*vehicle, "<bgno>\n<fman>\n<bgno>\n<endo>\n<endo>\n", kVehicleStream);
    ASSERT_NE(vehicle->GetFuelManager(), nullptr);
    vehicle->SetEmptyMass(10.0);
    // 100 lb of fuel.
    gFuelMass = 3.108;
    // The empty mass of 10 plus 3.108 of fuel, which weighs about 421.74 lb at 32.174.
    const double total = 13.108;
    for (const SMassCase c : {SMassCase {0.05, 0.0}, SMassCase {-0.099, 0.0}, SMassCase {0.1, 0.1}}) {
        gFuelMoment = SVector(c.momentX * total, 0.0, 2.0 * total);
        vehicle->ComputeMassProperties();
        EXPECT_DOUBLE_EQ(vehicle->GetTotalMass(), total);
        EXPECT_NEAR(vehicle->GetTotalWeight(), total * 32.174, 1e-9);
        EXPECT_NEAR(vehicle->RelativeCG().x, c.expectedX, 1e-12);
        EXPECT_NEAR(vehicle->RelativeCG().z, 2.0, 1e-12);
    }
}

// While paused, the vehicle takes its positions from the recording instead of falling on. They are
// copied, not computed, so the test compares them exactly.
TEST_F(VehicleFrameTest, PausedReplayTakesEachEntryExactlyAndDoesNotSimulate)
{
    auto vehicle = MakeVehicle(5000.0);
    // One entry is recorded per frame, so these twenty frames give a live count of 20.
    for (int frame = 0; frame < 20; ++frame) Frame(*vehicle);
    CBlackBoxRecorder* recorder = vehicle->GetBlackBoxRecorder();
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->GetLiveCount(), 20);
    recorder->GoToStart();
    ASSERT_TRUE(recorder->IsPaused());
    const SVector velocity = vehicle->GetInertialVelocity();
    // Entry 0 is the oldest one, where GoToStart leaves the replay. The caller owns the entry,
    // hence the unique_ptr.
    std::unique_ptr<CBlackBoxEntry> oldest(recorder->GetEntryAt(0));
    ASSERT_NE(oldest, nullptr);
    const auto& expected = static_cast<const CBlackBoxBasicEntry&>(*oldest);
    for (int frame = 0; frame < 3; ++frame) {
        Frame(*vehicle);
        EXPECT_EQ(vehicle->Model().altitude, expected.modelPosition.altitude);
        EXPECT_EQ(vehicle->GetCGAltitude(), expected.cgPosition.altitude);
        EXPECT_EQ(vehicle->GetInertialVelocity().y, velocity.y);
    }
    // Playing moves through the recording; the recorder is not fed meanwhile.
    recorder->Play();
    Frame(*vehicle);
    // One frame of 100 clock units moves the replay from 0 to 100, while the live count stays at
    // 20.
    EXPECT_EQ(recorder->GetReplayTime(), 100);
    EXPECT_EQ(recorder->GetLiveCount(), 20);
    // The recording is of a falling vehicle, so any later entry is lower than the first.
    EXPECT_LT(vehicle->Model().altitude, expected.modelPosition.altitude);
}

// The test opens the log itself and writes the heading, then lets the frames add their rows: one
// heading and twenty frames make 21 rows.
TEST_F(VehicleFrameTest, TheBlackBoxLogGetsARowAFrameWhileRecording)
{
    test_support::TempFolder folder;
    // The log is opened by a bare name, so the current folder must be the temporary one. Being
    // declared second, this is destroyed before the folder it points to.
    test_support::CurrentFolder here(folder.path());
    const int32_t saved = logBlackBoxToDisk;
    logBlackBoxToDisk = 1;
    // An open log here would be lost when the pointer is overwritten, so the test stops instead.
    ASSERT_EQ(gBlackboxFile, nullptr);
    gBlackboxFile = std::fopen("blackbox.txt", "wt");
    ASSERT_NE(gBlackboxFile, nullptr);
    for (int i = 0; i < 20; ++i) std::fprintf(gBlackboxFile, "%s\t", kBlackboxColumns[i]);
    // The last column ends the line instead of adding a tab, which makes 21 cells and not 22.
    std::fprintf(gBlackboxFile, "%s\n", kBlackboxColumns[20]);
    auto vehicle = MakeVehicle(5000.0);
    for (int frame = 0; frame < 20; ++frame) Frame(*vehicle);
    // Closing writes out what is still buffered, so the rows are on disk before they are read
    // back. The pointer is cleared because the vehicle is still alive.
    std::fclose(gBlackboxFile);
    gBlackboxFile = nullptr;
    logBlackBoxToDisk = saved;

    std::ifstream file(folder.file("blackbox.txt"));
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(file, line);) {
        std::vector<std::string> cells;
        std::stringstream split(line);
        // getline gives no cell for an empty last column, so a row that ended in a tab would come
        // out one cell short and fail the count.
        for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
        rows.push_back(cells);
    }
    ASSERT_EQ(rows.size(), 21u);
    for (const auto& row : rows) EXPECT_EQ(row.size(), 21u);
    EXPECT_EQ(rows[0][0], "Session");
    // Row 0 is the heading, so row 1 belongs to the first frame and row 20 to the last.
    EXPECT_EQ(rows[1][2], "0.10000000");
    EXPECT_EQ(rows[20][20], "0");

    // Python's csv reader, an independent reader of tab-separated text, agrees.
    if (!std::filesystem::exists("/usr/bin/python3")) return;
    // The doubled backslash reaches Python as \t, which it reads as a tab. The assert makes Python
    // exit with a nonzero code when the shape differs.
    const test_support::ProgramResult python = test_support::runProgram({"/usr/bin/python3",
        {"-c", "import csv; rows = list(csv.reader(open('blackbox.txt', newline=''), delimiter='\\t')); "
               "assert len(rows) == 21 and all(len(r) == 21 for r in rows)"},
        folder.str(), "", 60});
    EXPECT_EQ(python.exitCode, 0) << python.err;
}

// The station lies 99.9 × 6076, about 606,992 ft, along z, just inside the hundred miles.
TEST_F(VehicleFrameTest, TheVariationIsTheNearestStationsWithinAHundredMiles)
{
    // The fixture's own station at kOrigin would be nearer and win with 4.5, so it has to go
    // first.
    mNavigation.GetNavaids().deleteElements();
    // 99.9 nautical miles north, variation 7.
    mNavigation.GetNavaids().add(vehicle_test::makeStation(kOrigin.OffsetBy(SVector(0.0, 0.0, 99.9 * 6076.0)), 7.0f));
    TestVehicle vehicle;
    vehicle.PlaceAt(1000.0);
    vehicle.UpdateMagneticVariation();
    EXPECT_FLOAT_EQ(static_cast<float>(vehicle.GetMagneticVariation()), 7.0f);
    // A heading of pi is 180°, and taking off the variation of 7° leaves 173°.
    vehicle.SetAngles(SVector(0.0, 3.14159265358979323846, 0.0));
    EXPECT_NEAR(vehicle.GetMagneticHeading(), 173.0, 1e-9);
    EXPECT_TRUE(vehicle_test::RecordingChecks::failed().empty());
}

} // namespace
