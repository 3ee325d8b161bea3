// The autopilot's beams from a tuned radio: the course of a VOR radial and
// of a localizer, the capture of a VOR beam by a KFC 200 as it flies, the
// vertical path an AFCS 85 follows, and the flight director's pitch.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "atc/autopilot/autopilot_loops.h"
#include "atc/autopilot/autopilot_panel_variants.h"
#include "atc/autopilot/path_steering.h"
#include "avionics/radio/radio.h"
#include "foundation/math/units.h"
#include "foundation/streams/memory_stream.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/navaid.h"
#include "sim/airplane/airplane.h"
#include "sim/navigation/segment.h"
#include "systems/cabin/radio_panels.h"
#include "systems/systems_fakes.h"

namespace autopilot_beams_test {

class BeamAirplane : public CAirplane {
public:
    void Place(const SPosition& at) { mPosition = at; }
};

// A navigation radio tuned to a station the test holds.
class TunedRadio : public CRadio {
public:
    TunedRadio() : CRadio(nullptr, STag('nav1')) { }
    CBasicNavaid* GetStation() const override { return station; }
    CILS* GetILSRecord() const override { return glideSlope; }
    double GetFrequency(int32_t) const override { return frequency; }

    CBasicNavaid* station = nullptr;
    CILS* glideSlope = nullptr;
    double frequency = 0.0;
};

// The unit takes the test's radio as its FCS source, as the airplane's radio
// lookup hands it the radio of the selected number.
template <class Unit> class OnRadio : public Unit {
public:
    void SelectNavSource() override
    {
        this->mNavigationSource = nullptr;
        this->DeleteSegments();
        if (!radio) return;
        this->mNavigationSource = radio;
        this->BuildNavSegments(*radio);
    }
    // A lateral segment of the test's own.
    void GiveSegment(CSegment* segment) { this->SetLateralSegment(segment); }

    CRadio* radio = nullptr;
};

// A segment whose vertical deviation the test sets.
class PathSegment : public CSegment {
public:
    PathSegment() : CSegment(SPosition(36000, 0, 0), SPosition(36000, 3600, 0)) { }
    double GetVerticalDeviation(const SPosition&) const override { return deviation; }
    double deviation = 0.0;
};

const SPosition kStation(36000.0, 360.0, 1000.0);
constexpr double kStationFrequency = 110.6;

const char* const kBeamUnit = "<bgno>\n<uNum>\n1\n<hwId>\nOTHER\n"
                              "<nav1>\n<bgno>\n<grou>\nNAV1\n<user>\nHARDWARE,GAUGE\n<endo>\n<atop>\n<bgno>\n"
                              "<loop>\nayaw\n<bgno>\n<endo>\n<loop>\nahdg\n<bgno>\n<endo>\n"
                              "<loop>\napit\n<bgno>\n<endo>\n<loop>\navrh\n<bgno>\n<endo>\n"
                              "<loop>\naalt\n<bgno>\n<endo>\n<loop>\nalbs\n<bgno>\n<endo>\n<endo>\n<endo>\n";

class AutopilotBeamsTest : public ::testing::Test {
protected:
    AutopilotBeamsTest()
    {
        installAutopilotLoops();
        installPathSteeringLoops();
        harness.dependent("BAT1", HW::BATTERY).SetLoad(1.0);
        harness.dependent("BUS1", HW::BUS, {"BAT1"}, HW::BATTERY);
        auto gauge = std::make_unique<CNavigationGage>();
        gauge->SetAddress(STag('NAV1'), HW::GAUGE, 1);
        course = &harness.add(std::move(gauge));
        vor.SetFrequency(kStationFrequency);
        vor.SetRange(200.0f);
        vor.SetPosition(kStation);
        ils.SetFrequency(kStationFrequency);
        ils.SetRange(200.0f);
        ils.SetPosition(kStation);
        radio.frequency = kStationFrequency;
        harness.vehicle.Place(SPosition(kStation.latitude, kStation.longitude - 200.0, 3000.0));
    }
    template <class Unit> OnRadio<Unit>& add()
    {
        auto made = std::make_unique<OnRadio<Unit>>();
        std::string text = kBeamUnit;
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
        made->ReadObject(stream, true);
        made->SetAddress(STag('appl'), HW::OTHER, 1);
        made->AddWire(STag('BUS1'), HW::BUS);
        made->radio = &radio;
        OnRadio<Unit>& unit = harness.add(std::move(made));
        harness.start();
        return unit;
    }
    static void set(CAutopilotPanel& to, uint32_t item, double value, bool real = false)
    {
        EventMessage message;
        if (real) message.SetReal(value);
        else message.SetInt(static_cast<int32_t>(value));
        message.SetUser(EventMessage::HARDWARE, HW::OTHER);
        message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(item));
        to.ReceiveMessage('setd', static_cast<int32_t>('appl'), &message);
    }
    void setCourse(int32_t degrees)
    {
        EventMessage message;
        message.SetInt(degrees);
        message.SetUser(EventMessage::HARDWARE, HW::GAUGE);
        message.SetUser(EventMessage::DATATAG, static_cast<int32_t>('obs_'));
        course->ReceiveMessage('setd', static_cast<int32_t>('NAV1'), &message);
    }

    systems_test::SystemsHarnessOf<BeamAirplane> harness;
    CNavigationGage* course = nullptr;
    CNavaid vor;
    CILS ils;
    TunedRadio radio;
};

TEST_F(AutopilotBeamsTest, AVorRadialTakesTheVariationAndALocalizerItsOwnCourse)
{
    auto& panel = add<CAutopilotPanel>();
    ASSERT_EQ(panel.GetNavigationGage(1), course);
    struct Vor {
        int32_t obs;
        float variation;
        double degrees;
    } vors[] = {{90, 13.4f, 103}, {90, -13.4f, 77}, {5, -13.4f, -7}, {359, 1.6f, 1}};
    radio.station = &vor;
    for (const Vor& c : vors) {
        setCourse(c.obs);
        vor.SetMagneticVariation(c.variation);
        panel.BuildNavSegments(radio);
        const CSegment* beam = panel.GetLateralSegment();
        ASSERT_NE(beam, nullptr) << c.obs;
        EXPECT_NEAR(beam->GetHeading(), c.degrees * kRadiansPerDegree, 1e-12) << c.obs;
        EXPECT_EQ(beam->GetUserFlag(), c.obs);
        EXPECT_EQ(beam->GetKind(), VORSegment);
        EXPECT_DOUBLE_EQ(beam->GetFrequency(), kStationFrequency);
    }
    struct Localizer {
        double course;
        int32_t backCourse;
        double degrees;
    } localizers[] = {{93, 0, 93}, {93, 1, -87}};
    radio.station = &ils;
    for (const Localizer& c : localizers) {
        ils.SetCourse(c.course);
        set(panel, '__BC', c.backCourse);
        panel.BuildNavSegments(radio);
        const CSegment* beam = panel.GetLateralSegment();
        ASSERT_NE(beam, nullptr) << c.backCourse;
        EXPECT_NEAR(beam->GetHeading(), c.degrees * kRadiansPerDegree, 1e-12) << c.backCourse;
        EXPECT_EQ(beam->GetKind(), LocalizerSegment);
    }
}

// A KFC 200 with the autopilot on and NAV armed on a VOR radial of 90
// degrees captures in the frame step after the airplane comes inside the
// beam's half width, and not a hair outside it.
struct SCaptureCase {
    double crossTrack;
    bool captured;
};

class Kfc200CaptureTest : public AutopilotBeamsTest, public ::testing::WithParamInterface<SCaptureCase> { };

TEST_P(Kfc200CaptureTest, TheVorBeamIsCapturedInTheNextFrameInsideItsHalfWidth)
{
    const SCaptureCase c = GetParam();
    radio.station = &vor;
    auto& panel = add<CKFC200Panel>();
    setCourse(90);
    // Far out north of the radial, so that arming does not capture.
    SPosition at(kStation.latitude + 200.0, kStation.longitude - 300.0, 3000.0);
    harness.vehicle.Place(at);
    set(panel, 'apOn', 1);
    set(panel, '_Nav', 1);
    ASSERT_EQ(panel.GetNavArmed(), 1);
    const CSegment* beam = panel.GetLateralSegment();
    ASSERT_NE(beam, nullptr);
    ASSERT_EQ(beam->GetUserFlag(), 90);
    // North of an eastbound radial is left of it (negative): the latitude
    // that puts the airplane at the wanted distance.
    double low = -200.0, high = 200.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = (low + high) / 2.0;
        at.latitude = kStation.latitude + mid;
        if (beam->GetSignedCrossTrack(at) > c.crossTrack) low = mid;
        else high = mid;
    }
    ASSERT_NEAR(beam->GetSignedCrossTrack(at), c.crossTrack, 0.01);
    harness.vehicle.Place(at);
    panel.Update(0.25);
    EXPECT_EQ(panel.GetAutopilot(), 1);
    EXPECT_EQ(panel.GetLateralCoupled(), c.captured ? 1 : 0);
    EXPECT_EQ(panel.GetNavArmed(), c.captured ? 0 : 1);
    EXPECT_EQ(panel.GetManager().IsEngaged('albs') != 0, c.captured);
}

INSTANTIATE_TEST_SUITE_P(CrossTracks, Kfc200CaptureTest,
    ::testing::Values(SCaptureCase{3037.0, true}, SCaptureCase{-3037.0, true}, SCaptureCase{3038.5, false},
        SCaptureCase{-3038.5, false}));

// VNAV at 8000 ft: far above or below the path the unit holds a 1000-fpm
// rate toward it; near it, the path's altitude.
TEST_F(AutopilotBeamsTest, TheAfcs85FollowsTheVerticalPath)
{
    auto& panel = add<CAFCS85Panel>();
    harness.vehicle.Place(SPosition(kStation.latitude, kStation.longitude, 8000.0));
    set(panel, 'apOn', 1);
    set(panel, 'Vnav', 1);
    set(panel, 'AltS', 0);
    ASSERT_EQ(panel.GetVNAVActive(), 0);
    // After the switches, whose modes would drop it.
    auto* path = new PathSegment;
    panel.GiveSegment(path);
    struct Case {
        double deviation;
        double rate;     // fpm held, or
        double altitude; // feet held
    } cases[] = {{1500, -1000, 0}, {-1500, 1000, 0}, {600, 0, 7400}, {-600, 0, 8600}};
    for (const Case& c : cases) {
        path->deviation = c.deviation;
        panel.FollowVnavPath();
        if (c.altitude == 0) {
            EXPECT_EQ(panel.GetSelectedVerticalSpeed(), c.rate) << c.deviation;
            EXPECT_DOUBLE_EQ(panel.GetManager().GetVerticalRateTarget(), c.rate / 60.0) << c.deviation;
        } else {
            EXPECT_EQ(panel.GetSelectedAltitude(), c.altitude) << c.deviation;
            EXPECT_EQ(panel.GetHeldAltitude(), c.altitude) << c.deviation;
            EXPECT_DOUBLE_EQ(panel.GetManager().GetAltitudeTarget(), c.altitude) << c.deviation;
        }
    }
}

// The flight director shows the pitch hold's target nose-up positive, in
// degrees.
TEST_F(AutopilotBeamsTest, TheFlightDirectorShowsThePitchHoldInDegrees)
{
    auto& panel = add<CKFC200Panel>();
    set(panel, 'fdOn', 1);
    ASSERT_TRUE(panel.IsFlightDirectorEngaged());
    panel.GetManager().HoldPitch(-0.05);
    panel.UpdateModes();
    EXPECT_DOUBLE_EQ(panel.GetFlightDirectorPitch(), 2.86478897565411);
}

} // namespace autopilot_beams_test
