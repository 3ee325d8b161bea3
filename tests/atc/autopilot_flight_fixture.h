#pragma once
// The autopilot as a pilot meets it: the program's own start-up on a sample
// data folder with the situation running, and the sample aircraft (a light
// single of the derivative flight model with a battery, the six controls, nav
// radio 1 with its OBS gauge and an autopilot unit) flown by the airplane's own
// frames of 1/30 s. The aircraft is the sample's, its KFC 200 replaced by the
// unit kind a test names; it starts in flight at 6000 ft south of the
// sample field, heading north at its cruise speed with its engine running.
//
// A test writes the folder (WriteFlight), then runs its flight in the child of
// a death test: StartFlight loads the situation, and the flight's Frame and Fly
// advance the world; a check that fails ends the child with its own code and a
// line on stderr.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "atc/autopilot/autopilot_panel.h"
#include "cockpit/sample_cockpit.h"
#include "foundation/math/units.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/time/frame_time.h"
#include "foundation/time/timer.h"
#include "platform/path.h"
#include "scenery/objects/position_item.h"
#include "scenery/objects/world_object.h"
#include "shell/startup/engine_globals.h"
#include "sim/airplane/airplane.h"
#include "sim/sample_aircraft.h"
#include "sim/sample_airport.h"
#include "sim/situation.h"
#include "support/headless_app.h"
#include "support/run_program.h"
#include "systems/container/systems.h"
#include "systems/network/hardware_type.h"
#include "systems/program_world.h"

namespace autopilot_flight {

// Engine ticks of one frame: 2185 of the frame time's 1/65536 s.
constexpr int32_t kFrameTicks = 2185 * 18;
constexpr int kFramesPerSecond = 30;
constexpr double kStartAltitude = 6000.0;

// The sample aircraft with the unit kind in place of its KFC 200.
inline std::string aircraftWith(const char* kind)
{
    std::string text = sampleAircraftText(SampleAircraftKit::kEquipped);
    const std::string unit = "<subs>\nK200\n";
    const size_t at = text.find(unit);
    if (at != std::string::npos) text.replace(at, unit.size(), std::string("<subs>\n") + kind + "\n");
    return text;
}

inline std::string positionItem(const SPosition& at)
{
    CMemoryStream stream(4096, STag(kSituationStream), false, kTextStream);
    stream.WriteTag('geop');
    writePositionItem(stream, at);
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

// An airplane of the situation as the program flags its own: simulated,
// drawn, keeping its altitude (no snap to the ground).
inline constexpr uint32_t kAirplaneFlags = kGestaltModelObject | kGestaltSimulatedObject | kGestaltVehicle |
    kGestaltNoGroundSnap | kGestaltNameLabel | kGestaltViewable | kGestaltHasModels | kGestaltSimulated |
    kGestaltVisible;
// Two degrees nose up, heading north.
inline const SVector kCruiseAngles(-0.035, 0.0, 0.0);

// plane.air as the user's derivative airplane with its model: placed, its
// engine running, at the angles (pitch, heading, bank; radians) and moving
// at the speed along its nose.
inline std::string flightSituation(const SPosition& at, double speed, const SVector& angles = kCruiseAngles)
{
    return "<bgno>\n<vers>\n100\n<time>\n7/1/2021 12:00:00\n<wobj>\ntpln\n<bgno>\n" + positionItem(at) +
        "<type>\ntpln\n<flag>\n" + std::to_string(static_cast<int32_t>(kAirplaneFlags)) +
        "\n<name>\nplane\n<stat>\nplane.air\n<user>\n<engE>\n<iang>\n" + std::to_string(angles.x) + "," +
        std::to_string(angles.y) + "," + std::to_string(angles.z) + "\n<bvel>\n0,0," + std::to_string(speed) +
        "\n<endo>\n<endo>\n";
}

// Over the sample field.
inline SPosition startPosition()
{
    SPosition at = sampleAirportPoint();
    at.altitude = kStartAltitude;
    return at;
}

class AutopilotFlightTest : public test_support::HeadlessAppTest {
protected:
    // The sample folder with plane.air (the aircraft `text`) and planes.sit.
    void WriteFlight(const std::string& text, const SPosition& at = startPosition(),
        double speed = kSampleAircraftCruiseSpeed)
    {
        std::string error;
        ASSERT_TRUE(systems_test::writeAirplaneWorld(Data(), text.c_str(), flightSituation(at, speed), &error))
            << error;
        ASSERT_TRUE(writeSampleCockpit(Data().string(), &error)) << error;
    }
    std::filesystem::path Data() const { return mRoot / "data"; }
    // A file of the world folder, whatever its spelling.
    std::string WorldFile(const char* name) const
    {
        return platform::resolvePath("world", Data().string()) + "/" + name;
    }
};

// Ends the child with the code after telling why.
[[noreturn]] inline void fail(int code, const char* format, double a = 0.0, double b = 0.0, double c = 0.0)
{
    std::fprintf(stderr, format, a, b, c);
    std::fprintf(stderr, "\n");
    std::_Exit(code);
}

// The same on the folder makesample writes, afresh, its planes.sit placing
// the sample aircraft as the user's airplane.
class SampleFlightTest : public AutopilotFlightTest {
protected:
    void SetUp() override
    {
        AutopilotFlightTest::SetUp();
        std::filesystem::current_path(mRoot);
        std::filesystem::remove_all(Data());
        const auto made = test_support::runProgram({ZAV_MAKESAMPLE_PATH, {Data().string()}, "", "", 300});
        ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
        std::filesystem::current_path(Data());
    }
    // planes.sit with the sample aircraft as the user's airplane, and the
    // objects' text added to the situation.
    void Place(const SPosition& at, double speed, bool engineRunning = true, const SVector& angles = kCruiseAngles,
        const std::string& objects = {})
    {
        std::string situation = flightSituation(at, speed, angles);
        situation.replace(situation.find("plane.air"), 9, kSampleAircraftFile);
        if (!engineRunning) situation.erase(situation.find("<engE>\n"), 7);
        situation.insert(situation.rfind("<endo>"), objects);
        std::ofstream(WorldFile("planes.sit"), std::ios::binary) << situation;
    }
};

class SFlight {
public:
    CAirplane* airplane = nullptr;
    CAutopilotPanel* panel = nullptr;

    // One frame of the world.
    void Frame()
    {
        // The clock goes on from the engine's, which wraps past 2^31 ticks
        // (about half an hour of uptime): step it as the engine's does.
        sTicks = static_cast<int32_t>(static_cast<uint32_t>(sTicks) + static_cast<uint32_t>(kFrameTicks));
        gSituation->RunFrame();
    }
    // Frames for the seconds; `each` after every one.
    void Fly(double seconds, const std::function<void()>& each = {})
    {
        const int frames = static_cast<int>(std::lround(seconds * kFramesPerSecond));
        for (int frame = 0; frame < frames; ++frame) {
            Frame();
            if (each) each();
        }
    }
    // The pilot's 'setd' of the panel's item, as its face sends it.
    void Set(uint32_t item, double value, bool real = false)
    {
        EventMessage message;
        if (real) message.SetReal(value);
        else message.SetInt(static_cast<int32_t>(value));
        message.SetUser(EventMessage::HARDWARE, HW::OTHER);
        message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(item));
        panel->ReceiveMessage('setd', static_cast<int32_t>(panel->GetUnitId().getCode()), &message);
    }
    // Placed at the position, two degrees nose up, heading north (or as
    // given) at the speed along its nose, not turning.
    void Place(const SPosition& at, double speed, const SVector& angles = kCruiseAngles)
    {
        airplane->SetPosition(at);
        airplane->SetAngles(angles);
        airplane->SetBodyVelocity(SVector(0.0, 0.0, speed));
        airplane->SetBodyAngularVelocity(SVector());
        airplane->PlacementChanged();
    }
    // The bug (magnetic) on the track turned by the degrees, then AP and HDG
    // on.
    void HoldHeadingOffTrack(double turn)
    {
        Set('_Bug', std::lround(TrackDegrees() - airplane->GetMagneticVariation() + turn));
        Set('apOn', 1);
        Set('_Hdg', 1);
    }
    // Presses and lets go of a button of the panel.
    void Press(uint32_t item)
    {
        Set(item, 1);
        Set(item, 0);
    }
    double Altitude() const { return airplane->CWorldObject::GetPosition().altitude; }
    double BankDegrees() const { return airplane->GetAngles().z * kDegreesPerRadian; }
    // The track over the ground, degrees in [0, 360).
    double TrackDegrees() const
    {
        const SVector& v = airplane->GetInertialVelocity();
        const double track = std::atan2(v.x, v.z) * kDegreesPerRadian;
        return track < 0.0 ? track + 360.0 : track;
    }
    CSystems& Systems() const { return *dynamic_cast<CSystems*>(airplane->GetSystems()); }

    static inline int32_t sTicks = 0;
};

// In the child: the program started, planes.sit (or the situation named)
// loaded and running, the world's clock the flight's own. Ends the child with
// 3 without the user's airplane or its unit of the kind.
inline SFlight startFlight(systems_test::QuitAtOnce& app, const char* kind = "K200", const char* situation = "planes")
{
    SFlight flight;
    flight.airplane = dynamic_cast<CAirplane*>(systems_test::startWithUserVehicle(app, situation));
    if (!flight.airplane) fail(3, "no airplane");
    flight.panel = dynamic_cast<CAutopilotPanel*>(flight.Systems().FindSubsystemOfType(STag::fromChars(kind)));
    if (!flight.panel) fail(3, "no autopilot unit");
    // The clock goes on from the program's own, a frame at a time.
    SFlight::sTicks = currentEngineTicks();
    gTickSource = [] { return SFlight::sTicks; };
    gFrameTime = kFrameTicks / 18;
    gEditorMode = 0;
    gSimulateFlag = 1;
    flight.Frame();
    return flight;
}

} // namespace autopilot_flight
