// The heading and altitude holds flying the project's flight model: a
// derivative airplane of a light single read from its vehicle file, in the
// rigid-body world, its surfaces set from the holds' channels every frame.
// The holds turn it onto a new track and climb or descend it to a new
// altitude and keep it there, at 20, 30 and 60 frames a second; without the
// pitch trim's integration a standing altitude error stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "atc/autopilot/autopilot_loops.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/memory_stream.h"
#include "sim/airplane/air_vehicle.h"
#include "sim/airplane/derivative_airplane.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"
#include "sim/sample_aircraft.h"
#include "sim/situation.h"
#include "../sim/airplane_fakes.h"
#include "../sim/wheels_fixture.h"

namespace autopilot_closed_loop_test {

constexpr double kClosedDeg = 3.1415926535898 / 180.0;
constexpr double kClosedG = 32.174;

// An engine that pushes 300 lb along the body axis and turns nothing.
class SteadyEngine : public CEngine {
public:
    SteadyEngine() : CEngine(STag('engP')) { }
    SVector GetForce() override { return SVector(0.0, 0.0, 300.0); }
    SVector GetMoment() override { return SVector(); }
};

class ClosedLoopAirplane : public TAirplane {
public:
    void SetModel(CModelManagerInterface* model)
    {
        mModelManager = model;
        SetGestalt(kGestaltHasModels);
    }
};

// The sample aircraft's airframe (wing area 174 sq ft, span 36 ft, chord
// 4.9 ft, its speeds and derivatives); one engine in the file that stands
// still.
std::string lightSingleFile()
{
    return "<bgno>\n" + sampleAircraftAirframe() +
        "<engm>\n<bgno>\n<engn>\nengC\n<bgno>\n<irpm>\n600\n<rrpm>\n2400\n<endo>\n<endo>\n<endo>\n";
}

// The holds as a vehicle file gives them: the heading hold over its bank
// hold; the altitude hold over the vertical rate hold, the pitch hold and
// the pitch trim (whose integral gain is the argument).
const char* const kHeadingHold = "<bgno>\n<pGan>\n-1.5\n<bank>\n<bgno>\n<pGan>\n-1\n<dGan>\n-0.3\n<endo>\n"
                                 "<bLim>\n30\n<endo>\n";

std::string altitudeHold(const char* trimGain)
{
    return std::string("<bgno>\n<pGan>\n0.1\n<vrtr>\n<bgno>\n<pchL>\n10\n<pich>\n<bgno>\n<pGan>\n2\n<dGan>\n-0.5\n"
                       "<ptrm>\n<bgno>\n<iGan>\n") +
        trimGain + "\n<endo>\n<endo>\n<endo>\n<endo>\n";
}

void readLoop(CStreamableObject& loop, std::string text)
{
    CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
    loop.ReadObject(stream, true);
}

struct SRun {
    double heading; // degrees
    double altitude;
    int framesPerSecond;
    const char* trimGain = "1";
};

// What a run of 180 s shows: from 60 s on, the largest track error, bank and
// the altitude's range; over the whole run, the largest bank and altitude;
// the altitude at 60 s and at the end.
struct SFlown {
    double trackError = 0.0;
    double bank = 0.0;
    double lowest = 1e9;
    double highest = -1e9;
    double maximumBank = 0.0;
    double maximumAltitude = -1e9;
    double altitudeAt60 = 0.0;
    double finalAltitude = 0.0;
    double ratio = 0.0;
};

class AutopilotClosedLoop : public ::testing::Test {
protected:
    SFlown Fly(const SRun& run)
    {
        wheels_test::WheelWorld world;
        world.Situation().SetFrameSeconds(static_cast<float>(1.0 / run.framesPerSecond));
        ClosedLoopAirplane airplane;
        sim_test::readObject(airplane, lightSingleFile(), kVehicleStream);
        airplane.SetModel(new wheels_test::WheelModel);
        airplane.SetGestalt(kGestaltUserVehicle);
        airplane.SetEmptyMass(2300.0 / kClosedG);
        airplane.SetInertia(SVector(1346.0, 1967.0, 948.0), SVector());
        airplane.SetPosition(body_test::kOrigin.OffsetBy(SVector(0.0, 6000.0, 0.0)));
        airplane.SetAngles(SVector(-2.0 * kClosedDeg, 0.0, 0.0));
        airplane.SetBodyVelocity(SVector(0.0, 0.0, 180.0));
        airplane.Initialize();
        CEngineManager* engines = engineManagerOf(airplane);
        if (!engines) {
            ADD_FAILURE() << "no engine manager";
            return {};
        }
        engines->AddEngine(new SteadyEngine);
        airplane_test::FakeSurface<CAileronControlRole> aileron;
        airplane_test::FakeSurface<CElevatorControlRole> elevator;
        airplane_test::FakeRudder rudder;
        airplane_test::FakeElevatorTrim elevatorTrim;
        aileron.travel = 15.0;
        elevator.travel = 20.0;
        elevatorTrim.travel = 10.0;
        airplane.Associate(&aileron);
        airplane.Associate(&elevator);
        airplane.Associate(&rudder);
        airplane.Associate(&elevatorTrim);

        CAHeadingHold heading;
        CAAltitudeHold altitude;
        readLoop(heading, kHeadingHold);
        readLoop(altitude, altitudeHold(run.trimGain));
        SAutopilotOutputs outputs;
        for (CAirplaneAutopilot* loop : { static_cast<CAirplaneAutopilot*>(&heading), static_cast<CAirplaneAutopilot*>(&altitude) }) {
            loop->SetAirplane(&airplane);
            loop->SetOutputs(&outputs);
        }
        heading.SetTarget(run.heading * kClosedDeg);
        altitude.SetTarget(run.altitude);

        SFlown flown;
        body_test::WorldFixture::RunFrame(airplane);
        const int frames = 180 * run.framesPerSecond;
        for (int frame = 1; frame <= frames; ++frame) {
            outputs = SAutopilotOutputs();
            heading.Update();
            altitude.Update();
            aileron.angle = outputs.ailerons * aileron.travel;
            elevator.angle = outputs.elevator * elevator.travel;
            rudder.angle = outputs.rudder * rudder.travel;
            elevatorTrim.angle = outputs.elevatorTrim * elevatorTrim.travel;
            body_test::WorldFixture::RunFrame(airplane);

            const SVector& velocity = airplane.GetInertialVelocity();
            const double track = std::atan2(velocity.x, velocity.z);
            const double bank = std::abs(airplane.GetAngles().z) / kClosedDeg;
            const double feet = airplane.GetPosition().altitude;
            flown.maximumBank = std::max(flown.maximumBank, bank);
            flown.maximumAltitude = std::max(flown.maximumAltitude, feet);
            if (frame >= 60 * run.framesPerSecond) {
                flown.trackError = std::max(flown.trackError,
                    std::abs(WrapRadiansPi(run.heading * kClosedDeg - track)) / kClosedDeg);
                flown.bank = std::max(flown.bank, bank);
                flown.lowest = std::min(flown.lowest, feet);
                flown.highest = std::max(flown.highest, feet);
            }
            if (frame == 60 * run.framesPerSecond) flown.altitudeAt60 = feet;
        }
        flown.finalAltitude = airplane.GetPosition().altitude;
        flown.ratio = airplane.GetDynamicPressureRatio();
        return flown;
    }
};

// At 30 frames a second the runs give the figures below; at 20 and 60 the
// same bounds hold, the extremes within 0.03 degrees and 0.04 ft of them.
TEST_F(AutopilotClosedLoop, TurnsAndClimbsOntoItsTargetsAtEveryFrameRate)
{
    const SFlown reference = Fly({ 90, 6500, 30 });
    EXPECT_NEAR(reference.lowest, 6500.16, 0.01);
    EXPECT_NEAR(reference.highest, 6502.30, 0.01);
    EXPECT_NEAR(reference.maximumBank, 30.24, 0.01);
    EXPECT_NEAR(reference.ratio, 2.697, 0.001);
    for (int fps : { 20, 30, 60 }) {
        SCOPED_TRACE(fps);
        const SFlown flown = fps == 30 ? reference : Fly({ 90, 6500, fps });
        EXPECT_LT(flown.trackError, 0.2);
        EXPECT_LT(flown.bank, 0.2);
        EXPECT_GE(flown.lowest, 6495.0);
        EXPECT_LE(flown.highest, 6505.0);
        EXPECT_LE(flown.maximumBank, 31.0);
        EXPECT_LE(flown.maximumAltitude, 6505.0);
        EXPECT_NEAR(flown.maximumBank, reference.maximumBank, 0.03);
        EXPECT_NEAR(flown.lowest, reference.lowest, 0.04);
        EXPECT_NEAR(flown.highest, reference.highest, 0.04);
    }
}

TEST_F(AutopilotClosedLoop, TurnsAndDescendsOntoItsTargetsAtEveryFrameRate)
{
    const SFlown reference = Fly({ 270, 5500, 30 });
    EXPECT_NEAR(reference.lowest, 5499.94, 0.01);
    EXPECT_NEAR(reference.highest, 5501.77, 0.01);
    for (int fps : { 20, 30, 60 }) {
        SCOPED_TRACE(fps);
        const SFlown flown = fps == 30 ? reference : Fly({ 270, 5500, fps });
        EXPECT_LT(flown.trackError, 0.2);
        EXPECT_LT(flown.bank, 0.2);
        EXPECT_GE(flown.lowest, 5495.0);
        EXPECT_LE(flown.highest, 5505.0);
        EXPECT_NEAR(flown.lowest, reference.lowest, 0.04);
        EXPECT_NEAR(flown.highest, reference.highest, 0.04);
    }
}

// The trim takes the standing error away: without it the airplane is still
// climbing away from its altitude at the end.
TEST_F(AutopilotClosedLoop, WithoutTheTrimsIntegrationAStandingErrorStays)
{
    const SFlown flown = Fly({ 90, 6500, 30, "0" });
    EXPECT_NEAR(flown.altitudeAt60, 6513.7, 0.1);
    EXPECT_NEAR(flown.finalAltitude, 6563.0, 0.1);
    EXPECT_GT(flown.finalAltitude, 6550.0);
}

} // namespace autopilot_closed_loop_test
