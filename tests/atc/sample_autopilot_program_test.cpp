// The sample aircraft as a user meets it on a folder makesample writes: its
// KFC 200 engaged from the buttons of its face on the sample panel (beside
// its ADF face) holds the heading and the altitude; the engine key runs its start checklist, which
// tests the autopilot; the marker lamps of its face light over the sample
// field's outer and middle markers on a straight-in approach; and a thousand
// frames of it print nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "atc/autopilot_flight_fixture.h"
#include "avionics/radio/radio.h"
#include "cockpit/autopilot/autopilot_faces.h"
#include "cockpit/autopilot/sample_autopilot_face.h"
#include "cockpit/panels/cockpit.h"
#include "cockpit/panels/cockpit_manager.h"
#include "cockpit/radios/generic_adf_gauge.h"
#include "foundation/math/math_util.h"
#include "platform/instance_lock.h"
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
    if (!flight.panel->GetAutopilot() || !flight.panel->GetModeState('_Hdg') || !flight.panel->GetModeState('_Alt'))
        fail(6, "AP %g, HDG %g, ALT %g", flight.panel->GetAutopilot(), flight.panel->GetModeState('_Hdg'),
            flight.panel->GetModeState('_Alt'));
    const double held = flight.panel->GetHeldAltitude();
    flight.Fly(60.0);
    if (!flight.panel->GetAutopilot() || !flight.panel->GetModeState('_Hdg') || !flight.panel->GetModeState('_Alt'))
        fail(7, "a minute later AP %g, HDG %g, ALT %g", flight.panel->GetAutopilot(), flight.panel->GetModeState('_Hdg'),
            flight.panel->GetModeState('_Alt'));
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
