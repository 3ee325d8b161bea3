// The KX 155's course deviation indicator: the localizer flag by range and
// side, the glide slope's flag by the angle off the path, and its comm side
// on an aircraft without an audio panel.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "avionics/radio/kx155_radio.h"
#include "avionics/radio/radio_hooks.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation_fixture.h"
#include "scenery/objects/world_object.h"
#include "sim/vehicle/vehicle.h"
#include "support/restored_value.h"

namespace {

using nav_test::kLatitude;
using nav_test::kLongitude;
constexpr double kFeetOfNm = 6076.0;

// A set that holds the localizer of a north-pointing runway (beyond its far
// end, at the origin) and its glide slope 8000 ft south of it.
class CHoldingKX155 : public CBKNavCommKX155Radio {
public:
    explicit CHoldingKX155(CVehicle* vehicle) : CBKNavCommKX155Radio(vehicle) { }
    void HoldILS()
    {
        auto* localizer = new CILS;
        localizer->SetType(kILSLocalizer);
        localizer->SetFrequency(110.3);
        localizer->SetPosition(origin());
        localizer->SetCourse(0.0);
        HoldStation(localizer, false);
        stationILS = localizer;
        auto* glideSlope = new CILS;
        glideSlope->SetType(kILSGlideSlope);
        glideSlope->SetPosition(glideSlopePosition());
        ilsRecord.reset(glideSlope);
    }
    static SPosition origin() { return SPosition(kLatitude, kLongitude, 0.0); }
    static SPosition glideSlopePosition() { return origin().OffsetBy(SVector(0.0, 0.0, -8000.0)); }
};

class KX155Deviations : public ::testing::Test {
protected:
    KX155Deviations() { radio.SetCircuitState(1); }

    CVehicle vehicle;
    CHoldingKX155 radio {&vehicle};
};

TEST_F(KX155Deviations, TheLocalizerFlagsByRangeAndSide)
{
    radio.HoldILS();
    struct Case {
        double nmNorth;
        int32_t flag;
    };
    // South of the localizer the aircraft flies toward it.
    for (const Case& c : {Case {-17.9, 1}, Case {-18.1, 0}, Case {-3.0, 1}, Case {3.0, 2}, Case {18.1, 0}}) {
        SCOPED_TRACE(c.nmNorth);
        SPosition at;
        at.SetFromRangeBearing(CHoldingKX155::origin(), std::fabs(c.nmNorth) * kFeetOfNm,
            c.nmNorth < 0.0 ? std::numbers::pi : 0.0);
        at.altitude = 0.0;
        vehicle.SetPosition(at);
        double deviation = 0.0;
        int32_t flag = -1;
        EXPECT_EQ(radio.GetLocalizerDeviation(deviation, flag), c.flag != 0);
        EXPECT_EQ(flag, c.flag);
        EXPECT_NEAR(std::fabs(deviation), c.nmNorth < 0.0 ? 0.0 : 180.0, 1e-4);
    }
    // Without a station: nothing.
    CBKNavCommKX155Radio empty(&vehicle);
    double deviation = 1.0;
    int32_t flag = -1;
    EXPECT_FALSE(empty.GetLocalizerDeviation(deviation, flag));
    EXPECT_EQ(deviation, 0.0);
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(empty.GetGlideSlopeDeviation(deviation, flag));
}

TEST_F(KX155Deviations, TheGlideSlopeFlagsWithinSevenTenthsOfADegree)
{
    radio.HoldILS();
    struct Case {
        double degreesAbove;
        int32_t flag;
    };
    for (const Case& c : {Case {0.6, 1}, Case {-0.6, 1}, Case {0.8, 0}, Case {-0.8, 0}, Case {0.0, 1}}) {
        SCOPED_TRACE(c.degreesAbove);
        // Three nm short of the glide slope, on a path 3 degrees plus the
        // offset.
        SPosition at;
        at.SetFromRangeBearing(CHoldingKX155::glideSlopePosition(), 3.0 * kFeetOfNm, std::numbers::pi);
        const double ground = at.DistanceTo(CHoldingKX155::glideSlopePosition());
        at.altitude = ground * std::tan((3.0 + c.degreesAbove) * std::numbers::pi / 180.0);
        vehicle.SetPosition(at);
        double deviation = 0.0;
        int32_t flag = -1;
        EXPECT_TRUE(radio.GetGlideSlopeDeviation(deviation, flag));
        EXPECT_NEAR(deviation, c.degreesAbove, 1e-6);
        EXPECT_EQ(flag, c.flag);
    }
}

int gTypeQuestions = 0;

TEST(KX155WithoutAPanel, TheUsersCommSideTalksToATC)
{
    test_support::RestoredValue<SRadioATCHooks> hooks {gRadioATCHooks};
    gRadioATCHooks.handlesCommType = [](int32_t) {
        ++gTypeQuestions;
        return false;
    };
    CVehicle vehicle;
    vehicle.SetGestalt(kGestaltUserVehicle);
    CBKNavCommKX155Radio radio(&vehicle);
    radio.SetCircuitState(1);
    CComm tower;
    tower.SetType(kCommTower);
    gTypeQuestions = 0;
    // The radio hears its comm frequency: the tuning goes on to ask whether
    // ATC answers the comm.
    radio.SetCommFrequencyWithComm(121.5, &tower, 0);
    EXPECT_EQ(gTypeQuestions, 1);
    double volume = 0.0;
    const double frequency = 121.5;
    EXPECT_TRUE(radio.CanHear(&frequency, &volume));
    EXPECT_EQ(volume, 1.0);
}

} // namespace

namespace {

TEST(KX155ChannelMemory, TheCommStepsTuneTheSelectedChannelsMemoryWithSelectorTwo)
{
    CBKNavCommKX155Radio radio;
    radio.SetMemoryFrequency(120.0, 0, -1);
    radio.SetMemoryFrequency(121.0, 1, -1);
    radio.ChannelUp();  // channel 2 (index 1)
    radio.SetMemoryFrequency(130.0, 2, 1);
    radio.SetMemoryFrequency(124.0, 2, 0);
    const struct {
        const char* name;
        void (CBKNavCommKX155Radio::*step)(int32_t);
        double memory;
    } cases[] = {
        {"MHz up", &CBKNavCommKX155Radio::CommMHzUp, 131.0},
        {"MHz down", &CBKNavCommKX155Radio::CommMHzDown, 129.0},
        {"kHz up by the 25-kHz step", &CBKNavCommKX155Radio::CommKHzUp, 130.025},
        {"kHz down", &CBKNavCommKX155Radio::CommKHzDown, 130.975},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        radio.SetMemoryFrequency(130.0, 2, 1);
        (radio.*c.step)(2);
        EXPECT_NEAR(radio.GetMemoryFrequency(2, -1), c.memory, 1e-9);
        // The other memory and both frequencies stay.
        EXPECT_NEAR(radio.GetMemoryFrequency(2, 0), 124.0, 1e-9);
        EXPECT_NEAR(radio.GetCommFrequency(0), 120.0, 1e-9);
        EXPECT_NEAR(radio.GetCommFrequency(1), 121.0, 1e-9);
    }
}

TEST(KX155ChannelMemory, SettingProgrammingModeStartsAtTheChannelNumber)
{
    const struct {
        bool editingFrequency;  // the transfer had moved programming on
        int32_t toMode;
        uint32_t bits;
    } cases[] = {
        {false, 2, 1u},
        {true, 2, 1u},
        {true, 0, 2u},
        {true, 1, 2u},
    };
    for (const auto& c : cases) {
        CBKNavCommKX155Radio radio;
        radio.SetChannelMode(2);
        if (c.editingFrequency) radio.CommTransfer();
        ASSERT_EQ(radio.GetSubModeBits(), c.editingFrequency ? 2u : 1u);
        radio.SetChannelMode(c.toMode);
        EXPECT_EQ(radio.GetChannelMode(), c.toMode) << c.editingFrequency << " to " << c.toMode;
        EXPECT_EQ(radio.GetSubModeBits(), c.bits) << c.editingFrequency << " to " << c.toMode;
    }
}

} // namespace
