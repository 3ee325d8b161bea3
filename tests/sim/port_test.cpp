// The pitot-static ports: sensed pressures by type, direction, ice and the
// alternate source; ice growth and melting; the ice warning; the icing draw;
// the group queries and their checks; round trips of the manager.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/time/frame_time.h"
#include "platform/crt_random.h"
#include "shell/events/event_manager.h"
#include "shell/startup/settings.h"
#include "sim/ports/port.h"
#include "sim_stream.h"
#include "vehicle_fakes.h"

namespace {

// With these values and 168.9 ft/s, dynamic pressure is 0.5 * 0.002377 * 168.9² = 33.90 psf, the
// figure behind the expected pressures below.
constexpr double kRho = 0.002377;    // slug/ft³
constexpr double kStatic = 2116.2;   // psf
// Positive z is forward: a pitot port that names no direction receives the full dynamic pressure
// from this velocity.
const SVector kHundredKnots(0.0, 0.0, 168.9);

// Reads the port from vehicle-file text; tags left out keep the defaults, such as a pressure of
// 2116.2 and an ice time of 10 s.
std::unique_ptr<CPort> makePort(const char* text)
{
    auto port = std::make_unique<CPort>();
    sim_test::readObject(*port, text, 'sveh');
    return port;
}

struct SPressureCase {
    const char* name;
    const char* port;
    double ice;
    SVector velocity;
    double expected;
};

TEST(PortTest, SensedPressureFollowsTypeDirectionIceAndSource)
{
    // A clean pitot adds the full dynamic pressure, 2116.2 + 33.90 = 2150.10, and half ice leaves
    // half of it, 2133.15. Air from behind gives 0, not static pressure. A static port adds
    // pressure only for flow along its facing, so turned left it reads like a pitot in a left
    // wind. The type must match exactly: PITOTS is neither kind.
    const SPressureCase cases[] = {
        {"pitot", "<bgno>\n<type>\nPITOT\n<endo>\n", 0.0, kHundredKnots, 2150.10},
        {"pitot half iced", "<bgno>\n<type>\nPITOT\n<endo>\n", 0.5, kHundredKnots, 2133.15},
        {"pitot from behind", "<bgno>\n<type>\nPITOT\n<endo>\n", 0.0, kHundredKnots * -1.0, 0.0},
        {"static", "<bgno>\n<type>\nSTATIC\n<endo>\n", 0.0, kHundredKnots, 2116.2},
        {"static alternate", "<bgno>\n<type>\nSTATIC\n<inie>\n<endo>\n", 0.0, kHundredKnots, 2119.74},
        {"static facing left, wind from the left", "<bgno>\n<type>\nSTATIC\n<face>\nLEFT\n<endo>\n", 0.0,
            SVector(-168.9, 0.0, 0.0), 2150.10},
        {"unknown keeps its value", "<bgno>\n<type>\nPITOTS\n<endo>\n", 0.0, kHundredKnots, 2116.2},
    };
    for (const SPressureCase& c : cases) {
        auto port = makePort(c.port);
        // Ice is set directly so that the pressure formula is tested apart from ice growth.
        port->ice = c.ice;
        port->UpdatePressure(kStatic, kRho, c.velocity, SVector());
        EXPECT_NEAR(port->pressure, c.expected, 0.01) << c.name;
    }
}

TEST(PortTest, BlockedPortKeepsItsLastPressureAndIceProofAlwaysWorks)
{
    auto port = makePort("<bgno>\n<type>\nPITOT\n<endo>\n");
    port->UpdatePressure(kStatic, kRho, kHundredKnots, SVector());
    port->ice = 0.95;
    EXPECT_FALSE(port->IsWorking());
    // Still air would bring an open pitot down to 2116.2, so keeping 2150.10 proves this update
    // was skipped.
    port->UpdatePressure(kStatic, kRho, SVector(), SVector());
    EXPECT_NEAR(port->pressure, 2150.10, 0.01);
    // Ice proofing overrides ice that is already there: the amount is still 0.95, yet the port
    // works again. SetIcing answers 0 because such a port refuses to start icing.
    port->iceProof = 1;
    EXPECT_TRUE(port->IsWorking());
    EXPECT_EQ(port->SetIcing(1), 0);
}

TEST(PortTest, ANonFinitePressureIsNotStoredAndThePortStopsWorkingUntilAFiniteOne)
{
    const double nan = std::nan("");
    struct Case {
        const char* port;
        double staticPressure;
        double density;
        SVector velocity;
    };
    // Each row spoils one input. The reversed pitot matters because its normal answer is a plain
    // 0, which could hide the NaN in the static pressure.
    const Case cases[] = {
        {"<bgno>\n<type>\nSTATIC\n<endo>\n", nan, kRho, kHundredKnots},
        {"<bgno>\n<type>\nSTATIC\n<endo>\n", HUGE_VAL, kRho, kHundredKnots},
        {"<bgno>\n<type>\nPITOT\n<endo>\n", nan, kRho, kHundredKnots},
        {"<bgno>\n<type>\nPITOT\n<endo>\n", nan, kRho, kHundredKnots * -1.0},
        {"<bgno>\n<type>\nPITOT\n<endo>\n", kStatic, nan, kHundredKnots},
        {"<bgno>\n<type>\nPITOT\n<endo>\n", kStatic, kRho, SVector(0.0, 0.0, nan)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.port << c.staticPressure << " " << c.density << " " << c.velocity.z);
        auto port = makePort(c.port);
        // A good update comes first, so the port holds a known value that the bad one must leave
        // untouched.
        port->UpdatePressure(kStatic, kRho, kHundredKnots, SVector());
        const float good = port->pressure;
        ASSERT_TRUE(port->IsWorking());
        port->UpdatePressure(c.staticPressure, c.density, c.velocity, SVector());
        // Exact equality is right here: the stored float must be the same one, not merely close to
        // it.
        EXPECT_EQ(port->pressure, good);
        EXPECT_FALSE(port->IsWorking());
        EXPECT_TRUE(port->IsBlocked());
        // Repeating the first input clears the fault without any reset call and gives the same
        // pressure again.
        port->UpdatePressure(kStatic, kRho, kHundredKnots, SVector());
        EXPECT_TRUE(port->IsWorking());
        EXPECT_EQ(port->pressure, good);
    }
}

// A port's state read from a stream: a value that is not a number or lies
// outside its range is reported once and the default stays.
TEST(PortTest, AnImpossibleReadValueKeepsTheDefaultAndIsReported)
{
    // The bad rows expect the defaults: ice 0, pressure 2116.2, ice time 10 and position 0. 1e999
    // is beyond the range of a double, and 1e39 is beyond the range of the float that holds the
    // pressure.
    const struct {
        const char* items;
        const char* report; // null: taken
        double ice, pressure, iceTime, x;
    } cases[] = {
        {"<iced>\n0.5\n<prsr>\n2000\n<iceT>\n4\n<bPos>\n1,2,3\n", nullptr, 0.5, 2000.0, 4.0, 1.0},
        {"<iced>\n1e999\n", "port ice in 0..1", 0.0, 2116.2, 10.0, 0.0},
        {"<iced>\n1.5\n", "port ice in 0..1", 0.0, 2116.2, 10.0, 0.0},
        {"<prsr>\n-3\n", "port pressure in 0..1e6 psf", 0.0, 2116.2, 10.0, 0.0},
        {"<prsr>\n1e39\n", "port pressure in 0..1e6 psf", 0.0, 2116.2, 10.0, 0.0},
        {"<iceT>\n-1\n", "port ice time in 0..1e9 s", 0.0, 2116.2, 10.0, 0.0},
        {"<bPos>\n1e999,0,0\n", "port position finite", 0.0, 2116.2, 10.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        // Has to exist before the port is read, since it is the reading that reports.
        vehicle_test::RecordingChecks checks;
        auto port = makePort((std::string("<bgno>\n<type>\nSTATIC\n") + c.items + "<endo>\n").c_str());
        const std::vector<std::string> expected =
            c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{};
        EXPECT_EQ(vehicle_test::RecordingChecks::failed(), expected);
        EXPECT_DOUBLE_EQ(port->ice, c.ice);
        // Pressure and ice time are stored as floats, so the expected doubles are narrowed before
        // comparing; ice and position stay doubles.
        EXPECT_FLOAT_EQ(port->pressure, static_cast<float>(c.pressure));
        EXPECT_FLOAT_EQ(port->iceTime, static_cast<float>(c.iceTime));
        EXPECT_DOUBLE_EQ(port->position.x, c.x);
    }
    // Not a number comes only through the binary form.
    CPort written;
    written.ice = std::nan("");
    vehicle_test::RecordingChecks checks;
    CPort back;
    sim_test::readObject(back, sim_test::writeObject(written, 'sveh', kBinaryStream), 'sveh', kBinaryStream);
    // One entry covers both directions: writing the NaN passes without a report, and reading it
    // back raises the only one.
    EXPECT_EQ(vehicle_test::RecordingChecks::failed(), std::vector<std::string>{"port ice in 0..1"});
    EXPECT_DOUBLE_EQ(back.ice, 0.0);
}

TEST(PortTest, IceGrowsInTenSecondsAndTheHeaterMeltsItInOne)
{
    auto port = makePort("<bgno>\n<type>\nPITOT\n<endo>\n");
    // With the default ice time of 10 s, each 0.1 s step adds 0.01, so 50 steps reach 0.5 and 100
    // reach 1.
    port->SetIcing(1);
    for (int i = 0; i < 50; ++i) port->UpdateIce(0.1);
    EXPECT_NEAR(port->ice, 0.5, 1e-9);
    for (int i = 0; i < 50; ++i) port->UpdateIce(0.1);
    EXPECT_NEAR(port->ice, 1.0, 1e-9);
    // Icing stays switched on, yet the ice falls by 0.1 a step, so growth does not slow the heater
    // down.
    port->SetHeater(1);
    for (int i = 0; i < 5; ++i) port->UpdateIce(0.1);
    EXPECT_NEAR(port->ice, 0.5, 1e-9);
    for (int i = 0; i < 5; ++i) port->UpdateIce(0.1);
    EXPECT_NEAR(port->ice, 0.0, 1e-9);
}

// Sits outside the test because the display hook is a plain function pointer: the lambda assigned
// to it cannot capture a local list.
std::vector<std::string> gShown;

TEST(PortTest, TheIceWarningIsShownOnceEachTenPercent)
{
    CEventManager events;
    CEventManager* previous = gEventManager;
    // The event manager is a local object behind a global pointer, so the old pointer must be back
    // before the test returns. The other globals changed here are saved and restored the same way.
    gEventManager = &events;
    auto* previousShow = gShowEventText;
    gShowEventText = [](const char* text, int32_t) { gShown.push_back(text); };
    const int32_t savedMessage = enableIcingMessage;
    const int32_t savedFrame = gFrameTime;
    gShown.clear();
    auto port = makePort("<bgno>\n<type>\nPITOT\n<endo>\n");
    port->SetIcing(1);
    // Both settings share one port. Setting 1 brings the ice to 0.18 in silence; setting 2
    // continues to 0.36. The 10% mark passed unannounced, so it is shown on the first step of
    // setting 2, followed by 20% and 30%.
    for (const int32_t setting : {1, 2}) {
        enableIcingMessage = setting;
        for (int i = 0; i < 18; ++i) {
            port->UpdateIce(0.1);
            // Each warning has been on screen long enough by the next step.
            gFrameTime = 6 * 65536;
            events.Update();
        }
    }
    enableIcingMessage = savedMessage;
    gFrameTime = savedFrame;
    gShowEventText = previousShow;
    gEventManager = previous;
    // Setting 1 announces nothing; from 1.8 s on, each ten percent once.
    const std::vector<std::string> expected = {"Warning: Pitot Port ice accumulation 10%",
        "Warning: Pitot Port ice accumulation 20%", "Warning: Pitot Port ice accumulation 30%"};
    EXPECT_EQ(gShown, expected);
    // A failed assertion returns at once, which is harmless here because the globals have already
    // been restored.
    ASSERT_FALSE(events.history().empty());
    EXPECT_EQ(events.history().back()->type, static_cast<int32_t>('Pice'));
    // The port remembers the last step announced, not the ice itself, which stands at 36%.
    EXPECT_EQ(port->iceWarning.value, 30);
}

// A seed of the runtime's generator whose first draw is (or is not) the one
// in ten that ices the static ports.
uint32_t seedWhoseDrawIs(bool lucky)
{
    for (uint32_t seed = 1;; ++seed) {
        platform::crtSrand(seed);
        // The draw is scaled to 0..10 and truncated, so 5 comes from raw values 16384 to 19660,
        // about one in ten. Testing a seed uses up its first draw, so a caller must seed again
        // before relying on it.
        const bool draw = static_cast<int>(platform::crtRand() / 32767.0 * 10.0) == 5;
        if (draw == lucky) return seed;
    }
}

TEST(PortTest, IcingReachesStaticPortsOnlyOnTheLuckyDraw)
{
    for (const bool lucky : {false, true}) {
        CPortManager manager;
        sim_test::readObject(manager,
                "<bgno>\n<port>\n<bgno>\n<type>\nPITOT\n<endo>\n<port>\n<bgno>\n<type>\nSTATIC\n<endo>\n<endo>\n",
                'sveh');
        // The search runs first and leaves the generator one draw ahead; this call rewinds it, so
        // SetIcing gets the chosen draw.
        platform::crtSrand(seedWhoseDrawIs(lucky));
        manager.SetIcing(1);
        const CPortList& ports = *manager.GetPorts();
        // Ports are numbered from 1. The pitot ices whatever the draw, while the static port
        // follows it.
        EXPECT_EQ(ports.at(1)->icing, 1) << lucky;
        EXPECT_EQ(ports.at(2)->icing, lucky ? 1 : 0) << lucky;
        manager.SetIcing(0);
        // Switching icing off reaches the static port after either draw.
        EXPECT_EQ(ports.at(2)->icing, 0);
    }
}

TEST(PortTest, GroupQueriesTakeTheWorkingPortsOfTheirGroup)
{
    vehicle_test::RecordingChecks checks;
    CPortManager manager;
    // The second port sets its group with <gNum> and the others with <grup>; both tags end up in
    // the same field.
    sim_test::readObject(manager,
            "<bgno>\n"
            "<port>\n<bgno>\n<type>\nPITOT\n<grup>\n1\n<endo>\n"
            "<port>\n<bgno>\n<type>\nSTATIC\n<gNum>\n1\n<endo>\n"
            "<port>\n<bgno>\n<type>\nSTATIC\n<grup>\n1\n<inie>\n<endo>\n"
            "<port>\n<bgno>\n<type>\nSTATIC\n<grup>\n2\n<endo>\n"
            "<endo>\n",
            'sveh');
    manager.UpdatePressure(kStatic, kRho, kHundredKnots, SVector());
    EXPECT_NEAR(manager.GetPitotPressure(1), 2150.10, 0.01);
    // Ports 2 and 3 are both static in group 1. The alternate source's 2119.74 is the answer while
    // port 3 is enabled; once it is disabled, the query falls back to port 2 and 2116.2.
    EXPECT_NEAR(manager.GetStaticPressure(1), 2119.74, 0.01);
    EXPECT_TRUE(manager.HasStatic(2));
    EXPECT_FALSE(manager.HasPitot(2));
    EXPECT_EQ(manager.GetPitotPressure(2), 0.0f);
    manager.SetEnabled(3, 0);
    EXPECT_NEAR(manager.GetStaticPressure(1), 2116.2, 0.01);
    // Asking for a pitot that group 2 does not have returns 0 as an ordinary answer, not a failed
    // check.
    EXPECT_TRUE(checks.failed().empty());

    EXPECT_EQ(manager.GetStaticPressure(0), 0.0f);
    EXPECT_EQ(manager.SetHeater(5, 1), 0);
    CPortManager none;
    EXPECT_FALSE(none.HasPitot(1));
    // The order follows the three calls above: group 0 is below the first valid group, port 5 is
    // past the four that exist, and a manager that was never read has no port list at all.
    const std::vector<std::string> expected = {"groupNumber > 0", "n <= portList->GetCount()", "portList"};
    EXPECT_EQ(checks.failed(), expected);
}

std::string dump(CPortManager& manager, STag kind)
{
    // Uses text whatever mode is under test, so managers that travelled through different formats
    // can be compared and a mismatch can be read.
    return sim_test::writeObject(manager, kind, kTextStream);
}

TEST(PortTest, ManagerRoundTripsKeepGroupsIceTimeAndFacing)
{
    // The first port has its own ice time of 20 and the manager a separate 5 after the ports. The
    // port must still hold 20 after the trip, so the manager's value may not overwrite it.
    const std::string file =
            "<bgno>\n"
            "<port>\n<bgno>\n<type>\nPITOT\n<face>\nLEFT\n<bPos>\n1,2,3\n<grup>\n2\n<iceT>\n20\n<wont>\n<endo>\n"
            "<port>\n<bgno>\n<type>\nSTATIC\n<grup>\n1\n<inie>\n<endo>\n"
            "<iceT>\n5\n"
            "<endo>\n";
    for (const int32_t mode : sim_test::kModes) {
        CPortManager original;
        sim_test::readObject(original, file, 'sveh');
        CPortManager copy;
        sim_test::readObject(copy, sim_test::writeObject(original, 'sveh', mode), 'sveh', mode);
        EXPECT_EQ(dump(copy, 'sveh'), dump(original, 'sveh')) << mode;
        const CPort& pitot = *copy.GetPorts()->at(1);
        EXPECT_EQ(pitot.group, 2);
        EXPECT_FLOAT_EQ(pitot.iceTime, 20.0f);
        EXPECT_EQ(pitot.direction.x, -1.0);
        EXPECT_EQ(pitot.iceProof, 1);
        EXPECT_EQ(pitot.alternateSource, 0);
        EXPECT_EQ(pitot.position.z, 3.0);
        EXPECT_EQ(copy.GetPorts()->at(2)->alternateSource, 1);

        // A situation brings back the state into the same ports.
        original.SetHeater(1, 1);
        original.GetPorts()->at(2)->ice = 0.25;
        sim_test::readObject(copy, sim_test::writeObject(original, 'levl', mode), 'levl', mode);
        // The copy already has both ports, so the situation must update them in place; appending
        // would make the count 4.
        EXPECT_EQ(copy.GetPorts()->count(), 2) << mode;
        EXPECT_EQ(copy.GetHeater(1), 1);
        EXPECT_EQ(copy.GetPorts()->at(2)->ice, 0.25);
    }
}

} // namespace
