// The ground under every airplane, on a folder makesample writes: the sample
// aircraft flying on its autopilot keeps its altitude while half tiles come
// into memory below it, and one placed in flight starts where the situation
// put it; an airplane without a model put under the ground, or dropped onto
// the runway, ends on the surface; and the sample aircraft rests on its
// tricycle gear, taxies, takes off and lands again on the runway.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "atc/autopilot_flight_fixture.h"
#include "foundation/math/math_util.h"
#include "sim/body/bounding_surface_manager.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"
#include "sim/wheels/suspension_manager.h"
#include "sim/airplane/air_vehicle.h"
#include "sim/sample_airport.h"

namespace sample_ground_program_test {

using namespace autopilot_flight;

constexpr double kRunwayFeet = kSampleAirportGroundMetres / kMetresPerFoot;

class SampleGroundProgram : public SampleFlightTest { };

// ---------------------------------------------------------------- in flight

// In the child: ALT and HDG engaged on the heading it flies, the altitude
// of every frame within 50 ft of the frame before, for the minutes.
[[noreturn]] void holdAltitudeOverNewGround(double heading, double minutes)
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    if (std::fabs(WrapDegrees180(flight.TrackDegrees() - heading)) > 5.0) fail(4, "track %g", flight.TrackDegrees());
    flight.Set('_Bug', std::lround(flight.TrackDegrees() - flight.airplane->GetMagneticVariation()));
    flight.Set('apOn', 1);
    flight.Set('_Hdg', 1);
    flight.Set('_Alt', 1);
    double previous = flight.Altitude();
    double seconds = 0.0;
    flight.Fly(minutes * 60.0, [&] {
        seconds += 1.0 / kFramesPerSecond;
        const double now = flight.Altitude();
        if (std::fabs(now - previous) > 50.0) fail(5, "at %g s from %g ft to %g ft", seconds, previous, now);
        previous = now;
    });
    std::_Exit(0);
}

// North, east, south and west from over the field: the first half tiles
// beyond the field's come into memory some 36,000 ft out.
TEST_F(SampleGroundProgram, TheAutopilotHoldsItsAltitudeWhileHalfTilesLoadBelowIt)
{
    constexpr double kMinutes = 4.0;
    for (double heading : {0.0, 90.0, 180.0, 270.0}) {
        SCOPED_TRACE(heading);
        SPosition at = sampleAirportPoint();
        at.altitude = 6500.0;
        Place(at, kSampleAircraftCruiseSpeed, true, SVector(kCruiseAngles.x, heading * kRadiansPerDegree, 0.0));
        EXPECT_EXIT(holdAltitudeOverNewGround(heading, kMinutes), ::testing::ExitedWithCode(0), "");
    }
}

// In the child: the altitude at the first frames within 50 ft of where the
// situation placed it, and within 300 ft of it for a minute on ALT.
[[noreturn]] void startWhereThePlacementSays(double placed)
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    if (std::fabs(flight.Altitude() - placed) > 50.0) fail(5, "starts at %g ft, placed at %g ft", flight.Altitude(), placed);
    flight.Set('_Bug', std::lround(flight.TrackDegrees() - flight.airplane->GetMagneticVariation()));
    flight.Set('apOn', 1);
    flight.Set('_Hdg', 1);
    flight.Set('_Alt', 1);
    int frame = 0;
    flight.Fly(60.0, [&] {
        const double off = std::fabs(flight.Altitude() - placed);
        if (off > (++frame <= 10 ? 50.0 : 300.0)) fail(6, "frame %g at %g ft", frame, flight.Altitude());
    });
    std::_Exit(0);
}

TEST_F(SampleGroundProgram, AnAirplanePlacedInFlightFarOutStartsAtItsAltitude)
{
    SPosition at = sampleAirportPoint().OffsetBy(SVector(0.0, 0.0, -8.0 * kFeetPerNauticalMile));
    at.altitude = 2200.0;
    Place(at, kSampleAircraftCruiseSpeed);
    EXPECT_EXIT(startWhereThePlacementSays(at.altitude), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- on its wheels

// Runway 36's threshold, from the field's middle (ft north).
constexpr double kThresholdFromMiddle = -2000.0;

// The sample aircraft on runway 36, 100 ft past the threshold, at rest on
// its wheels.
SPosition onRunway(double north = 100.0)
{
    SPosition at = sampleAirportPoint().OffsetBy(SVector(0.0, 0.0, kThresholdFromMiddle + north));
    at.altitude = kRunwayFeet + kSampleAircraftRestHeight;
    return at;
}

// Feet north of runway 36's threshold and east of its centreline.
SVector onTheRunway(const CAirplane& airplane)
{
    const SPosition threshold = sampleAirportPoint().OffsetBy(SVector(0.0, 0.0, kThresholdFromMiddle));
    return airplane.CWorldObject::GetPosition().VectorFrom(threshold);
}

// The throttle at which the engine idles.
constexpr double kIdle = 0.03;
constexpr double kTaxiSpeed = 15.0;    // ft/s
constexpr double kRotateSpeed = 85.0;  // ft/s, 50 kt
constexpr double kTakeOffThrottle = 0.6;
// Firm, not locking: the gear stands tall and a full brake tips it over.
constexpr float kLandingBrakes = 0.5f;
constexpr double kClimbHeight = 30.0;  // ft
constexpr double kRunwayLength = 4000.0;
constexpr double kRunwayWidth = 150.0;
// Degrees of surface a degree off.
constexpr double kRudderGain = 1.0;
constexpr double kAileronGain = 1.0;
constexpr double kElevatorGain = 1.0;
// Pitch (degrees, nose down) a foot a second climbing more than wanted.
constexpr double kPitchPerClimb = 0.5;
constexpr double kClimbPitch = -8.0;

// The pilot of the test: the throttle, the stick and the pedals, the brakes.
struct SPilot {
    SFlight& flight;
    CAirplane& airplane;
    CEngineManager& engines;

    void Throttle(double x) { engines.SetThrottle(1, x); }
    void Elevator(double degrees) { airplane.SetElevator(&degrees); }
    void Rudder(double degrees) { airplane.SetRudder(&degrees); }
    void Aileron(double degrees) { airplane.SetAileron(&degrees); }
    // The stick holding a pitch (degrees, nose down).
    void Pitch(double degrees) { Elevator(std::clamp((degrees - PitchDegrees()) * kElevatorGain, -15.0, 15.0)); }
    double PitchDegrees() const { return airplane.GetAngles().x * kDegreesPerRadian; }
    double Bank() const { return airplane.GetAngles().z * kDegreesPerRadian; }
    double Height() const { return flight.Altitude() - kRunwayFeet - kSampleAircraftRestHeight; }
    double Heading() const { return airplane.GetAngles().y * kDegreesPerRadian; }
    double Speed() const { return airplane.GetBodyVelocity().z; }
    double Climb() const { return airplane.GetInertialVelocity().y; }
    bool Down() { return airplane.GetGroundContactState() != kContactNot; }
    void Fly(double seconds, const std::function<bool()>& done = [] { return false; })
    {
        flight.FlyUntil(seconds, done);
    }
};

// In the child: a minute at rest on the parking brake, its engine stopped,
// its altitude steady; then the engine running at idle and the parking brake
// off, it taxies at a walking pace and turns on the nose wheel, and back;
// then on the throttle it rolls down the centreline, lifts off with the
// stick back, climbs to 30 ft, and with the throttle closed comes down again
// on the runway and stops on its brakes, resting on its wheels.
[[noreturn]] void restTaxiTakeOffAndLand()
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    CEngineManager* engines = engineManagerOf(*flight.airplane);
    if (!engines) fail(4, "no engines");
    SPilot pilot{flight, *flight.airplane, *engines};
    CAirplane& airplane = *flight.airplane;
    airplane.KeyParkingBrake();
    double low = flight.Altitude(), high = low;
    pilot.Fly(60.0, [&] {
        low = std::min(low, flight.Altitude());
        high = std::max(high, flight.Altitude());
        return false;
    });
    if (high - low > 1.0) fail(5, "at rest from %g to %g ft over the runway", low - kRunwayFeet, high - kRunwayFeet);
    // Taxi at a walking pace, the brakes holding it back, and turn on the
    // nose wheel and back.
    engines->PresetAllRunning();
    pilot.Throttle(kIdle);
    pilot.Fly(10.0);
    airplane.KeyParkingBrake();
    const auto taxi = [&] {
        airplane.SetBrakes(pilot.Speed() > kTaxiSpeed ? 0.5f : 0.0f);
        return false;
    };
    pilot.Fly(20.0, taxi);
    const double before = pilot.Heading();
    if (pilot.Speed() < 5.0) fail(6, "taxies at %g ft/s", pilot.Speed());
    pilot.Rudder(3.0);
    pilot.Fly(3.0, taxi);
    const double turned = WrapDegrees180(pilot.Heading() - before);
    pilot.Rudder(-3.0);
    pilot.Fly(3.0, taxi);
    if (std::fabs(turned) < 10.0) fail(7, "turned %g degrees on the nose wheel", turned);
    // Take off along the runway, the pedals keeping the heading and the
    // ailerons the wings level.
    // The heading back onto the centreline, a degree for 3 ft off it.
    double rudderLimit = 20.0;
    const auto steer = [&] {
        const double heading = std::clamp(-onTheRunway(airplane).x / 3.0, -8.0, 8.0);
        const double rudder = WrapDegrees180(pilot.Heading() - heading) * kRudderGain;
        pilot.Rudder(std::clamp(rudder, -rudderLimit, rudderLimit));
        pilot.Aileron(std::clamp(pilot.Bank() * kAileronGain, -15.0, 15.0));
    };
    airplane.SetBrakes(0.0f);
    pilot.Throttle(kTakeOffThrottle);
    pilot.Fly(60.0, [&] {
        steer();
        if (pilot.Speed() > kRotateSpeed) pilot.Pitch(kClimbPitch);
        return pilot.Height() > kClimbHeight;
    });
    if (pilot.Height() < kClimbHeight) fail(8, "%g ft up", pilot.Height());
    // Power off, down at a gentle rate and a flare.
    pilot.Throttle(0.0);
    pilot.Fly(60.0, [&] {
        steer();
        const double want = pilot.Height() > 10.0 ? -8.0 : -1.5;
        pilot.Pitch(std::clamp((pilot.Climb() - want) * kPitchPerClimb, kClimbPitch, 5.0));
        return pilot.Down();
    });
    const SVector touchdown = onTheRunway(airplane);
    // The nose wheel steers hard at a roll: the pedals gently.
    rudderLimit = 3.0;
    pilot.Elevator(0.0);
    airplane.SetBrakes(kLandingBrakes);
    pilot.Fly(30.0, [&] {
        steer();
        return false;
    });
    if (!(touchdown.z > 0.0 && touchdown.z < kRunwayLength && std::fabs(touchdown.x) < kRunwayWidth / 2))
        fail(9, "down %g ft north, %g ft east of the threshold", touchdown.z, touchdown.x);
    if (airplane.GetGroundContactState() != kContactAll || std::fabs(pilot.Height()) > 1.0)
        fail(10, "stopped %g ft over the runway, contact %g", pilot.Height(), airplane.GetGroundContactState());
    std::_Exit(0);
}

TEST_F(SampleGroundProgram, TheSampleAircraftRestsTaxiesTakesOffAndLandsOnItsWheels)
{
    Place(onRunway(), 0.0, false, SVector());
    EXPECT_EXIT(restTaxiTakeOffAndLand(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- without a model

// The sample's AI airplane (no model, the simple level) as the situation
// places it: its name, its height over the runway and its climb (ft/s).
std::string trafficObject(const char* name, double north, double height, double climb)
{
    SPosition at = onRunway(north);
    at.altitude = kRunwayFeet + height;
    return "<wobj>\nplan\n<bgno>\n" + positionItem(at) + "<type>\nplan\n<flag>\n" +
        std::to_string(static_cast<int32_t>(kAirplaneFlags)) + "\n<name>\n" + name + "\n<stat>\naiplane.air\n<bvel>\n0," +
        std::to_string(climb) + ",0\n<endo>\n";
}

// In the child: the one put 5 ft under the runway is on it within 5 s; the
// one dropped from 2 ft ends on it, never more than 2 ft under it.
[[noreturn]] void bodiesEndOnTheSurface()
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    CModelObject* sunk = gSituation->FindByName("sunk");
    CModelObject* dropped = gSituation->FindByName("dropped");
    if (!sunk || !dropped) fail(4, "no traffic");
    const auto height = [](CModelObject* body) { return body->CWorldObject::GetPosition().altitude - kRunwayFeet; };
    double deepest = 0.0;
    flight.Fly(5.0, [&] { deepest = std::min(deepest, height(dropped)); });
    if (std::fabs(height(sunk)) > 0.1) fail(5, "5 s later %g ft over the runway", height(sunk));
    flight.Fly(5.0, [&] { deepest = std::min(deepest, height(dropped)); });
    if (deepest < -2.0 || std::fabs(height(dropped)) > 0.1)
        fail(6, "dropped: %g ft over the runway, once %g", height(dropped), deepest);
    std::_Exit(0);
}

TEST_F(SampleGroundProgram, AnAirplaneWithoutAModelEndsOnTheRunway)
{
    Place(startPosition(), kSampleAircraftCruiseSpeed, true, kCruiseAngles,
        trafficObject("sunk", 500.0, -5.0, 0.0) + trafficObject("dropped", 1000.0, 2.0, -10.0));
    EXPECT_EXIT(bodiesEndOnTheSurface(), ::testing::ExitedWithCode(0), "");
}

} // namespace sample_ground_program_test
