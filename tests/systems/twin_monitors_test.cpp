// The twin-engine monitors (rudder bias, synchrophaser, performance
// reserve) and the engine status lamp, on a manager of scripted engines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls_fixtures.h"
#include "engine_fixtures.h"
#include "sim/sim_stream.h"
#include "sim/vehicle_fakes.h"
#include "subsystem_types_fixture.h"
#include "systems/monitors/twin_monitors.h"

namespace {

using engine_test::EngineBench;
using engine_test::EngineBenchOf;
using sim_test::readObject;
using sim_test::writeObject;
using vehicle_test::RecordingChecks;

// These tests put one twin-engine monitor or status lamp at a time on a bench of two scripted
// engines, built from the same tagged text a vehicle file would hold. A test adds the monitor,
// starts the harness, sets engine values and then calls the update by hand, so the outcome follows
// from the row's numbers alone. Failed checks go to a static list, which is why each row makes its
// own recorder ahead of its bench: reports of one row must not count in the next. The last test
// needs no engines and takes the same classes through the vehicle and situation streams.
constexpr char kTwin[] = "<lEng>\n1\n<rEng>\n2\n<rpmL>\n100\n";

// Two engines on an airplane with a rudder bias of 5 degrees.
struct BiasBench {
    // The bias reaches the vehicle through its own tag reader: the stream holds just the value,
    // since the tag is passed as an argument.
    BiasBench()
    {
        std::string item = "5\n";
        CMemoryStream stream(item.data(), static_cast<int32_t>(item.size()), 'sveh', false, kTextStream);
        bench.harness.vehicle.ReadTag('bias', stream);
    }
    EngineBenchOf<controls_test::GroundAirplane> bench{2};
};

TEST(RudderBias, ItPushesTowardTheEngineThatFallsBehind)
{
    // The difference is right minus left and must exceed the 100 rpm of kTwin: 2400 against 2250
    // is 150 and gives 1, while exactly 100 gives 0.
    struct Case {
        double right;
        double left;
        bool powered;
        int sign;
    } cases[] = {
        {2400.0, 2250.0, true, 1}, {2250.0, 2400.0, true, -1}, {2400.0, 2300.0, true, 0},
        {2300.0, 2400.0, true, 0}, {2300.0, 2300.0, true, 0},  {2400.0, 2250.0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.right) + " " + std::to_string(c.left) + (c.powered ? "" : " off"));
        RecordingChecks checks;
        BiasBench bias;
        auto& rudder = bias.bench.add<CRudderBias>(kTwin);
        bias.bench.harness.start();
        // The sign starts at 1, so the rows that expect 0 prove it was cleared and not merely left
        // alone.
        bias.bench.harness.vehicle.SetRudderBiasSign(1);
        bias.bench.engine(1).SetRPM(c.left);
        bias.bench.engine(2).SetRPM(c.right);
        if (!c.powered) rudder.SetCircuitState(0);
        rudder.Update(0.1);
        EXPECT_EQ(bias.bench.harness.vehicle.GetRudderBiasSign(), c.sign);
        EXPECT_TRUE(RecordingChecks::failed().empty());
    }
}

// The plain bench's vehicle is no airplane. The start, the explicit Connect and the Update must
// together leave a single failed check, even with 2400 rpm on one engine and none on the other.
TEST(RudderBias, OffAnAirplaneItIsReportedOnceAndDoesNothing)
{
    RecordingChecks checks;
    EngineBench bench(2);
    auto& rudder = bench.add<CRudderBias>(kTwin);
    bench.harness.start();
    rudder.Connect();
    bench.engine(2).SetRPM(2400.0);
    rudder.Update(0.1);
    EXPECT_EQ(RecordingChecks::failed(), std::vector<std::string>{"airplane"});
}

TEST(TwinEngineMonitor, EngineNumbersItCannotUseAreReportedOnceAndGiveNoDifference)
{
    // An engine left out, or engine 3 on a bench of two, fails the check. The number -1 passes it
    // and still gives 0. An rpm option of 1 compares n1, 80 - 90 = -10, and 2 compares n2, 100 -
    // 95 = 5; the unknown option 7 gives 0.
    struct Case {
        const char* items;
        bool reported;
        double difference;
    } cases[] = {
        {kTwin, false, 150.0},
        {"<lEng>\n1\n", true, 0.0},
        {"<rEng>\n2\n", true, 0.0},
        {"<lEng>\n1\n<rEng>\n3\n", true, 0.0},
        {"<lEng>\n-1\n<rEng>\n2\n", false, 0.0},
        // N1 and N2 by the rpm option.
        {"<lEng>\n1\n<rEng>\n2\n<rpmO>\n1\n", false, -10.0},
        {"<lEng>\n1\n<rEng>\n2\n<rpmO>\n2\n", false, 5.0},
        {"<lEng>\n1\n<rEng>\n2\n<rpmO>\n7\n", false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        RecordingChecks checks;
        EngineBench bench(2);
        bench.engine(1).SetRPM(2250.0);
        bench.engine(2).SetRPM(2400.0);
        bench.engine(1).n1 = 90.0;
        bench.engine(2).n1 = 80.0;
        bench.engine(1).n2 = 95.0;
        bench.engine(2).n2 = 100.0;
        auto& sync = bench.add<CSynchrophaser>(c.items);
        bench.harness.start();
        sync.Connect();
        // Asking repeatedly must neither change the answer nor add another report.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(sync.GetRpmDifference(), c.difference);
        const std::vector<std::string> expected =
            c.reported ? std::vector<std::string>{"rEngineIndex && lEngineIndex"} : std::vector<std::string>{};
        EXPECT_EQ(RecordingChecks::failed(), expected);
    }
}

TEST(Synchrophaser, TheNeedleTurnsWithTheDifferenceUpToTheLimit)
{
    // The rate is 45 degrees a second at a difference of 1000 rpm and in proportion below it, so
    // 100 rpm turns 4.5 degrees. Beyond 1000 it stays at 45. From 359.9 the needle reaches 364.4,
    // which is shown as 4.4.
    struct Case {
        double difference;
        double start;
        double after; // one second
    } cases[] = {
        {100.0, 0.0, 4.5},    {-100.0, 10.0, 5.5},  {1000.0, 0.0, 45.0}, {5000.0, 0.0, 45.0},
        {-5000.0, 90.0, 45.0}, {0.0, 33.0, 33.0},
        // Through 360 without a jump.
        {100.0, 359.9, 4.4},  {-100.0, 2.0, 357.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.difference) + " from " + std::to_string(c.start));
        RecordingChecks checks;
        EngineBench bench(2);
        bench.engine(1).SetRPM(2000.0);
        bench.engine(2).SetRPM(2000.0 + c.difference);
        auto& sync = bench.add<CSynchrophaser>(kTwin);
        bench.harness.start();
        *sync.GetIndicationAddress() = c.start;
        // Ten steps of 0.1 make up the one second that the expected values stand for.
        for (int i = 0; i < 10; ++i) sync.Update(0.1);
        EXPECT_NEAR(sync.GetIndication(), c.after, 1e-4);
        EXPECT_NEAR(bench.ask('sync', HW::GAUGE), c.after, 1e-4);
    }
    // Another limit scales the rate with it.
    RecordingChecks checks;
    EngineBench bench(2);
    bench.engine(2).SetRPM(100.0);
    // With a limit of 90 the same 100 rpm turns 100 / 1000 × 90 = 9 degrees in a second; engine 1
    // is left at its initial 0 rpm.
    auto& sync = bench.add<CSynchrophaser>(std::string(kTwin) + "<spin>\n90\n");
    bench.harness.start();
    sync.Update(1.0);
    EXPECT_NEAR(sync.GetIndication(), 9.0, 1e-4);
}

TEST(PerformanceReserve, ReserveGoesToTheEngineStillRunning)
{
    // Armed alone, the faster engine gets high power once the difference passes 100 rpm; 50 rpm
    // gives none. The override gives it to both engines whatever the difference, and wins when
    // both switches are set.
    struct Case {
        int32_t armed;
        int32_t overridden;
        bool updateMode;
        bool powered;
        double right;
        double left;
        int leftHigh;
        int rightHigh;
    } cases[] = {
        {1, 0, true, true, 2400.0, 2250.0, 0, 1},
        {1, 0, true, true, 2250.0, 2400.0, 1, 0},
        {1, 0, true, true, 2400.0, 2350.0, 0, 0},
        {0, 1, true, true, 2400.0, 2400.0, 1, 1},
        {1, 1, true, true, 2400.0, 2250.0, 1, 1},
        // Armed, but the mode was never worked out: only switched off.
        {1, 1, false, true, 2400.0, 2250.0, 0, 0},
        {0, 1, true, false, 2400.0, 2400.0, 0, 0},
        {0, 0, true, true, 2400.0, 2250.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.armed) + std::to_string(c.overridden) + std::to_string(c.updateMode) +
                     std::to_string(c.powered) + " " + std::to_string(c.right) + " " + std::to_string(c.left));
        RecordingChecks checks;
        EngineBench bench(2);
        auto& reserve = bench.add<CPerformanceReserve>(kTwin);
        bench.harness.start();
        // Both engines start with high power on, so a 0 at the end means that the update took it
        // away.
        bench.manager->SetHighPower(1, 1.0);
        bench.manager->SetHighPower(2, 1.0);
        bench.engine(1).SetRPM(c.left);
        bench.engine(2).SetRPM(c.right);
        EXPECT_EQ(bench.setInt('aprs', reserve.GetHardwareType(), c.armed, 'armd'), 1);
        EXPECT_EQ(bench.setInt('aprs', reserve.GetHardwareType(), c.overridden, 'ovrd'), 1);
        // Setting the switches does not change the mode by itself; that takes UpdateMode, which is
        // why a row can leave it out.
        EXPECT_EQ(reserve.GetMode(), CPerformanceReserve::kOff);
        EXPECT_EQ(bench.ask('aprs', reserve.GetHardwareType(), 'armd'), c.armed);
        EXPECT_EQ(bench.ask('aprs', reserve.GetHardwareType(), 'ovrd'), c.overridden);
        if (c.updateMode) reserve.UpdateMode();
        // Power goes off after the mode is worked out, so the row without power shows that a valid
        // mode is not enough.
        if (!c.powered) reserve.SetCircuitState(0);
        reserve.Update(0.1);
        EXPECT_EQ(bench.manager->GetHighPower(1), c.leftHigh);
        EXPECT_EQ(bench.manager->GetHighPower(2), c.rightHigh);
    }
}

TEST(EngineStatus, ItIsOnWhileTheEngineIsInTheWatchedState)
{
    // Without an eNum the lamp watches engine 1. The state's name must match in case, so "running"
    // stays dark on a running engine, and no mode at all matches nothing. Engine 3, which the
    // bench lacks, counts as off.
    struct Case {
        const char* items;
        int32_t engineState;
        int32_t on;
    } cases[] = {
        {"<mode>\nRUNNING\n", kEngineRunning, 1}, {"<mode>\nRUNNING\n", kEngineStarting, 0},
        {"<mode>\nOFF\n", kEngineOff, 1},         {"<mode>\nMOTORING\n", kEngineMotoring, 1},
        {"<mode>\nrunning\n", kEngineRunning, 0}, {"", kEngineOff, 0},
        {"<eNum>\n3\n<mode>\nOFF\n", kEngineRunning, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items + std::to_string(c.engineState));
        RecordingChecks checks;
        EngineBench bench(2);
        auto& status = bench.add<CEngineStatus>(c.items);
        bench.harness.start();
        // Whatever the start reported is dropped here, so the list below can only hold changes
        // made by the new state and the update.
        bench.harness.systems->changes.clear();
        bench.engine(1).SetState(c.engineState);
        status.Update(0.1);
        EXPECT_EQ(status.GetState(), c.on);
        // A quiet state: nothing tells the cockpit.
        EXPECT_TRUE(bench.harness.systems->changes.empty());
    }
}

// Adds a recorder of failed checks to the shared fixture; as a member it exists before the test
// makes its first object and outlasts the last one.
class TwinMonitorsStream : public container_test::SubsystemTypesTest {
protected:
    RecordingChecks checks;
};

TEST_F(TwinMonitorsStream, EveryClassRoundTripsThroughBothStreamsAndForms)
{
    struct Case {
        const char* type;
        const char* vehicle;
    } cases[] = {
        {"rbia", "<lEng>\n1\n<rEng>\n2\n<rpmL>\n150\n"},
        {"sync", "<lEng>\n2\n<rEng>\n1\n<spin>\n30\n<rpmO>\n1\n"},
        {"aprs", "<lEng>\n1\n<rEng>\n2\n<rpmL>\n5\n"},
        {"ests", "<eNum>\n2\n<mode>\nSTOPPING\n"},
        {"ests", ""},
    };
    for (const Case& c : cases) {
        for (STag kind : {STag('sveh'), STag('levl')}) {
            // A situation stream is not expected to carry the vehicle's items, so the list is
            // empty there and the tag search below has nothing to look for.
            const std::string items = kind == 'sveh' ? c.vehicle : "";
            std::unique_ptr<CSubsystem> source = make(c.type);
            // The source is filled from vehicle text for both kinds of stream, so the situation
            // pass also starts from an object with its items set.
            readObject(*source, "<bgno>\n" + std::string(c.vehicle) + "<endo>\n", 'sveh');
            for (int32_t mode : sim_test::kModes) {
                SCOPED_TRACE(std::string(c.type) + " " + kind.getText() + " " + std::to_string(mode));
                const std::string written = expectRoundTrip(*source, c.type, kind, mode);
                if (mode != kTextStream) continue;
                // Each "<" starts a tag of six characters, such as "<lEng>", which must turn up in
                // the written text. This catches an item that is lost on writing, which comparing
                // two equally short outputs would miss.
                for (size_t at = items.find('<'); at != std::string::npos; at = items.find('<', at + 1)) {
                    EXPECT_NE(written.find(items.substr(at, 6)), std::string::npos) << items.substr(at, 6);
                }
            }
        }
    }
}

} // namespace
