// The sample aircraft as a user meets it on a folder makesample writes: its
// KFC 200 engaged from the buttons of its face on the sample panel (beside
// its ADF face) holds the heading and the altitude; the engine key runs its start checklist, which
// tests the autopilot; the marker lamps of its face light over the sample
// field's outer and middle markers on a straight-in approach; and a thousand
// frames of it print nothing.
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "atc/autopilot_flight_fixture.h"
#include "avionics/radio/radio.h"
#include "cockpit/autopilot/autopilot_faces.h"
#include "cockpit/autopilot/sample_autopilot_face.h"
#include "cockpit/instruments/sample_instruments.h"
#include "cockpit/panels/cockpit.h"
#include "cockpit/panels/cockpit_manager.h"
#include "cockpit/radios/generic_adf_gauge.h"
#include "foundation/math/math_util.h"
#include "platform/instance_lock.h"
#include "sim/status_overlay.h"
#include "systems/instruments/pitot_static.h"
#include "shell/startup/settings.h"
#include "support/run_program.h"
#include "systems/cabin/radio_panels.h"
#include "systems/container/check_set_manager.h"

namespace sample_autopilot_program_test {

using namespace autopilot_flight;

// The runway's threshold, 200 ft north of the sample world's point, and the
// glide path's angle.
constexpr double kThresholdNorth = 200.0;
constexpr double kGlidePath = 3.0 * kRadiansPerDegree;

class SampleAutopilotProgram : public SampleFlightTest { };

// The sample panel's gauge of the class, when the panel shows.
template <class Gauge> Gauge* panelGauge(CAirplane& airplane)
{
    auto* cockpit = static_cast<CCockpitManager*>(airplane.GetCockpitManager());
    CCockpit* panel = cockpit ? cockpit->GetCurrent() : nullptr;
    if (!panel) return nullptr;
    for (const auto& gauge : panel->GetGauges())
        if (auto* face = dynamic_cast<Gauge*>(gauge.get())) return face;
    return nullptr;
}

CBKFC200Gauge* autopilotFace(CAirplane& airplane) { return panelGauge<CBKFC200Gauge>(airplane); }

// A click on the face's lamp 'caNN', as the mouse makes it.
void click(int area)
{
    const int32_t x = sampleLampX(area) + kSampleLampSize / 2;
    const int32_t y = sampleLampY(area) + kSampleLampSize / 2;
    CEventHandler* target = nullptr;
    gSituation->OnMouseDown(x, y, 1, target);
    gSituation->OnMouseUp(x, y, 1);
}

// Ends the child with the code unless AP, HDG and ALT are all lit (or all
// dark).
void checkLamps(SFlight& flight, bool lit, int code, const char* format)
{
    const bool ap = flight.panel->GetAutopilot(), hdg = flight.panel->GetModeState('_Hdg'),
               alt = flight.panel->GetModeState('_Alt');
    if (lit ? ap && hdg && alt : !ap && !hdg && !alt) return;
    fail(code, format, ap, hdg, alt);
}

// ---------------------------------------------------------------- the face

// In the child: AP, HDG and ALT clicked on the face; a minute later they are
// engaged, the altitude is the one held and the track the bug's.
[[noreturn]] void engageFromTheFace()
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    CBKFC200Gauge* face = autopilotFace(*flight.airplane);
    if (!face || face->GetPanel() != static_cast<CAutopilotPanelRole*>(flight.panel)) fail(5, "no face on the panel");
    // The ADF face beside it tunes the aircraft's ADF receiver.
    auto* adf = panelGauge<CGenericADFRadioGauge>(*flight.airplane);
    if (!adf || !adf->GetRadio() || adf->GetRadio() != flight.airplane->GetRadio(static_cast<int32_t>(CRadio::kDirectionFinder), 1))
        fail(5, "no ADF face with the receiver");
    for (int area : {1, 2, 6}) click(area);
    checkLamps(flight, true, 6, "AP %g, HDG %g, ALT %g");
    const double held = flight.panel->GetHeldAltitude();
    flight.Fly(60.0);
    checkLamps(flight, true, 7, "a minute later AP %g, HDG %g, ALT %g");
    const double off = WrapDegrees180(flight.TrackDegrees() - flight.panel->GetBugHeading());
    if (std::fabs(flight.Altitude() - held) > 50.0 || std::fabs(off) > 1.0)
        fail(8, "at %g holding %g, the track %g off the bug", flight.Altitude(), held, off);
    std::_Exit(0);
}

TEST_F(SampleAutopilotProgram, TheFacesButtonsEngageHeadingAndAltitudeHold)
{
    Place(startPosition(), kSampleAircraftCruiseSpeed);
    EXPECT_EXIT(engageFromTheFace(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- the checklist

// In the child: the engine key with the engine stopped runs the engine
// start, item by item, whose last item starts the autopilot's self test.
[[noreturn]] void startChecklistFromTheKey()
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    CCheckSetManager* checklists = flight.Systems().GetChecklists();
    if (!checklists) fail(5, "no checklists");
    QuickStarts = 0;
    flight.airplane->KeyEngines();
    bool ran = false, tested = false;
    flight.Fly(5.0, [&] {
        ran = ran || checklists->IsRunning();
        tested = tested || flight.panel->GetTestMachineStep() > 1;
    });
    if (!ran || !tested || checklists->IsRunning())
        fail(6, "ran %g, the autopilot tested %g, still running %g", ran, tested, checklists->IsRunning());
    std::_Exit(0);
}

TEST_F(SampleAutopilotProgram, TheEngineKeyRunsTheStartChecklist)
{
    Place(startPosition(), kSampleAircraftCruiseSpeed, false);
    EXPECT_EXIT(startChecklistFromTheKey(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- the markers

// In the child: from 6 nm out on the extended centreline of runway 36 at the
// glide path's height, HDG on the runway's heading and a descent of the
// glide path's rate: the face's marker receiver hears the outer marker,
// then the middle marker.
[[noreturn]] void approachOverTheMarkers(double speed)
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    CBKFC200Gauge* face = autopilotFace(*flight.airplane);
    CMarkerPanel* markers = face ? face->GetMarkerPanel() : nullptr;
    if (!markers || markers != flight.Systems().FindSubsystemOfType('mark')) fail(5, "no marker receiver on the face");
    const double variation = flight.airplane->GetMagneticVariation();
    flight.Set('_Bug', std::lround(-variation));
    flight.Set('apOn', 1);
    flight.Set('_Hdg', 1);
    // VS first: engaging it takes the present rate, which the selection
    // then replaces.
    flight.Set('VS_S', 1);
    flight.Set('VS_C', -std::sin(kGlidePath) * speed * 60.0, true);
    bool outer = false, middle = false;
    double seconds = 0.0;
    flight.Fly(150.0, [&] {
        seconds += 1.0 / kFramesPerSecond;
        const bool heard = markers->IsOuterMarker() != 0;
        if (heard && middle) fail(6, "the outer marker after the middle one, %g s", seconds);
        outer = outer || heard;
        if (markers->IsMiddleMarker()) {
            if (!outer) fail(7, "the middle marker first, %g s", seconds);
            middle = true;
        }
    });
    if (!outer || !middle) fail(8, "outer %g, middle %g", outer, middle);
    std::_Exit(0);
}

TEST_F(SampleAutopilotProgram, TheMarkerLampsLightOnAStraightInApproach)
{
    constexpr double kOut = 6.0 * kFeetPerNauticalMile;
    SPosition at = sampleWorldPoint().OffsetBy(SVector(0.0, 0.0, kThresholdNorth - kOut));
    at.altitude = kSampleAirportGroundMetres / kMetresPerFoot + std::tan(kGlidePath) * kOut;
    Place(at, kSampleAircraftCruiseSpeed);
    EXPECT_EXIT(approachOverTheMarkers(kSampleAircraftCruiseSpeed), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- the coupled ILS

// The threshold of runway 36 on its centreline, which runs north through
// the airport's point.
SPosition runwayThreshold()
{
    const double east = sampleAirportPoint().VectorFrom(sampleWorldPoint()).x;
    return sampleWorldPoint().OffsetBy(SVector(east, 0.0, kThresholdNorth));
}

// The face's buttons.
constexpr int kAP = 1, kHDG = 2, kAPR = 4, kALT = 6;

// In the child: 5.5 nm out on the centreline of runway 36 at 1700 ft, NAV 1
// on the ILS, the bug on the runway's heading, AP, HDG, ALT and APR clicked:
// the localizer and the glide slope are captured; from 3 nm to the threshold
// the airplane keeps within 100 ft of the centreline; the outer marker
// lights, then the middle one; over the threshold it is 30 to 200 ft up.
[[noreturn]] void flyTheCoupledApproach()
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    CBKFC200Gauge* face = autopilotFace(*flight.airplane);
    CMarkerPanel* markers = face ? face->GetMarkerPanel() : nullptr;
    auto* nav = static_cast<CRadio*>(flight.airplane->GetRadio(static_cast<int32_t>(CRadio::kNav), 1));
    if (!markers || !nav) fail(5, "no marker receiver or nav radio");
    nav->SetFrequency(110.10);
    flight.Set('_Bug', std::lround(-flight.airplane->GetMagneticVariation()));
    flight.Frame();
    for (int area : {kAP, kHDG, kALT, kAPR}) click(area);
    if (!flight.panel->GetAutopilot() || !flight.panel->GetAprMode())
        fail(6, "AP %g, APR %g", flight.panel->GetAutopilot(), flight.panel->GetAprMode());
    const SPosition threshold = runwayThreshold();
    const double ground = kSampleAirportGroundMetres / kMetresPerFoot;
    bool outer = false, middle = false, localizer = false, glideSlope = false;
    double worst = 0.0, seconds = 0.0;
    for (int frame = 0; frame < 400 * kFramesPerSecond; ++frame) {
        flight.Frame();
        seconds += 1.0 / kFramesPerSecond;
        const SPosition& at = flight.airplane->CWorldObject::GetPosition();
        const SVector offset = at.VectorFrom(threshold);
        localizer = localizer || flight.panel->GetLateralCoupled();
        glideSlope = glideSlope || flight.panel->GetModeState('__GS');
        if (markers->IsOuterMarker()) {
            if (middle) fail(7, "the outer marker after the middle one, %g s", seconds);
            outer = true;
        }
        if (markers->IsMiddleMarker()) {
            if (!outer) fail(8, "the middle marker first, %g s", seconds);
            middle = true;
        }
        if (-offset.z < 3.0 * kFeetPerNauticalMile) worst = std::fmax(worst, std::fabs(offset.x));
        if (offset.z < 0.0) continue;
        // Over the threshold.
        const double height = at.altitude - ground;
        if (!localizer || !glideSlope) fail(9, "localizer %g, glide slope %g", localizer, glideSlope);
        if (worst > 100.0) fail(10, "%g ft off the centreline inside 3 nm", worst);
        if (!outer || !middle) fail(11, "outer %g, middle %g", outer, middle);
        if (height < 30.0 || height > 200.0) fail(12, "%g ft over the threshold", height);
        std::_Exit(0);
    }
    fail(13, "not over the threshold after %g s, %g ft off", seconds, worst);
}

TEST_F(SampleAutopilotProgram, TheSampleFliesACoupledILSToTheThreshold)
{
    SPosition at = runwayThreshold().OffsetBy(SVector(0.0, 0.0, -5.5 * kFeetPerNauticalMile));
    at.altitude = 1700.0;
    Place(at, kSampleAircraftCruiseSpeed);
    EXPECT_EXIT(flyTheCoupledApproach(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- the heading bug

// Holds the mouse on the directional gyro's bug knob, a frame at a time,
// until the autopilot's bug reads the heading: the left button turns it
// down, the right one up. False when it never gets there.
bool turnBugTo(SFlight& flight, int32_t heading)
{
    const int32_t x = kSampleGyroX + kSampleBugKnobX + kSampleBugKnobSize / 2;
    const int32_t y = kSampleGyroY + kSampleBugKnobY + kSampleBugKnobSize / 2;
    for (int press = 0; press < 20; ++press) {
        const int32_t bug = flight.panel->GetHeadingBug();
        if (bug == heading) return true;
        // The shorter way round.
        const int32_t buttons = WrapDegrees180(heading - bug) > 0.0 ? 2 : 1;
        CEventHandler* target = nullptr;
        if (!gSituation->OnMouseDown(x, y, buttons, target)) return false;
        for (int frame = 0; frame < 60 * kFramesPerSecond; ++frame) {
            gSituation->OnMouseDrag(x, y, buttons);
            flight.Frame();
            const int32_t now = flight.panel->GetHeadingBug();
            if (now == heading || (WrapDegrees180(heading - now) > 0.0) != (buttons == 2)) break;
        }
        gSituation->OnMouseUp(x, y, buttons);
        flight.Frame();
    }
    return flight.panel->GetHeadingBug() == heading;
}

// In the child: the bug set to 270 from the directional gyro's knob, HDG
// clicked on the face: two minutes later the airplane holds 270 on its
// magnetic heading.
[[noreturn]] void holdTheBugsHeading()
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    if (!flight.panel->GetDirectionalGyro()) fail(5, "the autopilot follows no directional gyro");
    if (!turnBugTo(flight, 270)) fail(6, "the bug at %g", flight.panel->GetHeadingBug());
    for (int area : {kAP, kHDG, kALT}) click(area);
    flight.Fly(120.0);
    const double off = WrapDegrees180(flight.airplane->GetMagneticHeading() - 270.0);
    if (!flight.panel->GetModeState('_Hdg') || std::fabs(off) > 1.0)
        fail(7, "HDG %g, the heading %g off 270", flight.panel->GetModeState('_Hdg'), off);
    std::_Exit(0);
}

TEST_F(SampleAutopilotProgram, HeadingHoldsTheBugSetOnTheDirectionalGyro)
{
    Place(startPosition(), kSampleAircraftCruiseSpeed);
    EXPECT_EXIT(holdTheBugsHeading(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- without loops

// In the child: with an empty loops file AP, HDG and ALT clicked stay dark,
// clicked twice over.
[[noreturn]] void pressWithoutLoops()
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    for (int round = 0; round < 2; ++round) {
        for (int area : {kAP, kHDG, kALT}) click(area);
        flight.Fly(2.0);
    }
    checkLamps(flight, false, 5, "AP %g, HDG %g, ALT %g");
    std::_Exit(0);
}

// What a child printed: told once, naming the airplane and the file, and no
// assertion.
MATCHER(ToldOnceWithoutAssertion, "")
{
    const std::string told = "world\\sample.fcs";
    const size_t first = arg.find(told);
    return first != std::string::npos && arg.find(told, first + 1) == std::string::npos &&
        arg.find("plane") != std::string::npos && arg.find("Assertion failed") == std::string::npos;
}

TEST_F(SampleAutopilotProgram, WithoutLoopsTheModesStayDarkAndTheFileIsNamedOnce)
{
    std::ofstream(WorldFile(kSampleAutopilotFile), std::ios::binary | std::ios::trunc);
    Place(startPosition(), kSampleAircraftCruiseSpeed);
    EXPECT_EXIT(pressWithoutLoops(), ::testing::ExitedWithCode(0), ToldOnceWithoutAssertion());
}

// In the child: AP, HDG and ALT clicked, a second flown, saved as "lit".
[[noreturn]] void saveWithModesLit()
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    for (int area : {kAP, kHDG, kALT}) click(area);
    flight.Fly(1.0);
    checkLamps(flight, true, 5, "AP %g, HDG %g, ALT %g");
    gSituation->SaveSituationFile("lit");
    std::_Exit(0);
}

// In the child: "lit" loaded without loops: AP, HDG and ALT go dark.
[[noreturn]] void loadWithoutLoops()
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app, "K200", "lit");
    flight.Fly(2.0);
    checkLamps(flight, false, 6, "AP %g, HDG %g, ALT %g");
    std::_Exit(0);
}

TEST_F(SampleAutopilotProgram, AFlightSavedWithModesLitLoadsThemDarkWithoutLoops)
{
    Place(startPosition(), kSampleAircraftCruiseSpeed);
    ASSERT_EXIT(saveWithModesLit(), ::testing::ExitedWithCode(0), "");
    std::ofstream(WorldFile(kSampleAutopilotFile), std::ios::binary | std::ios::trunc);
    EXPECT_EXIT(loadWithoutLoops(), ::testing::ExitedWithCode(0), ToldOnceWithoutAssertion());
}

// ---------------------------------------------------------------- flight bar

// In the child: after ten seconds in level flight the flight bar's speed is
// what the airspeed indicator shows at this height (the true speed less the
// thinner air's share), and its climb what the vertical speed indicator shows.
[[noreturn]] void readTheFlightBar()
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    flight.Fly(10.0);
    SFlightBarValues bar;
    if (!gStatusOverlayHooks.getFlightBarValues || !gStatusOverlayHooks.getFlightBarValues(flight.airplane, bar))
        fail(4, "no flight bar");
    const double trueKnots = flight.airplane->GetBodyAirVelocity().z * kGaugeKnotsPerFootPerSecond;
    if (!(bar.speed > 0.8 * trueKnots && bar.speed < trueKnots))
        fail(5, "the bar shows %g kt at %g kt true", bar.speed, trueKnots);
    const double climb = flight.airplane->GetInertialVelocity().y * 60.0;
    if (!(std::fabs(bar.verticalSpeed - climb) < 300.0))
        fail(6, "the bar shows %g ft/min climbing at %g ft/min", bar.verticalSpeed, climb);
    std::_Exit(0);
}

TEST_F(SampleAutopilotProgram, TheFlightBarShowsTheSpeedAndClimbOfTheInstruments)
{
    Place(startPosition(), kSampleAircraftCruiseSpeed);
    EXPECT_EXIT(readTheFlightBar(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- quiet

// In the child: a thousand frames of the sample aircraft in flight.
[[noreturn]] void flyAThousandFrames()
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    for (int frame = 0; frame < 1000; ++frame) flight.Frame();
    std::_Exit(0);
}

TEST_F(SampleAutopilotProgram, AThousandFramesPrintNothing)
{
    Place(startPosition(), kSampleAircraftCruiseSpeed);
    EXPECT_EXIT(flyAThousandFrames(), ::testing::ExitedWithCode(0), "^$");
}

} // namespace sample_autopilot_program_test
