// The engine monitor: its sources, alarms, windows and labels, the radio
// groups of its buttons and the lights they tell, its messages, and its
// files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls_fixtures.h"
#include "sim/sim_stream.h"
#include "sim/vehicle_fakes.h"
#include "subsystem_types_fixture.h"
#include "systems/engine/engine_instruments.h"
#include "systems/fuel/fuel_computer.h"
#include "systems/fuel/fuel_subsystem.h"
#include "systems/instruments/vacuum.h"
#include "systems/monitors/engine_monitor.h"

namespace {

using controls_test::ControlsBench;
using sim_test::readObject;
using sim_test::writeObject;
using vehicle_test::RecordingChecks;
using M = CEngineMonitor;

// An instrument whose indication the test sets.
template <class T> class Shown : public T {
public:
    // Writes the needle position directly, so no engine, power or lag is involved. The this-> is
    // required because the member belongs to a base class that depends on T.
    void show(double value) { this->indication = value; }
};

class ShownFuelGage : public CFuelGage {
public:
    // Quantities are given in pounds; the monitor divides by 6 for its gallons, so 60 reads 10.0.
    double GetQuantity() const override { return pounds; }
    double pounds = 0.0;
};

class ShownFuelComputer : public CFuelManagement {
public:
    // Only the flow can be set by a test. The three fixed values below are distinct, so each page
    // of the fuel computer can be told apart by its text.
    double GetFuelFlow() const override { return flow; }
    double GetFuelRemaining() const override { return 300.0; }
    double GetEndurance() const override { return 7200.0; }
    double GetFuelUsed() const override { return 42.5; }
    double flow = 0.0; // lb/s
};

// The unit ids the sources answer at, in the monitor's order.
const char* const kUnits[M::kSourceCount] = {"sMAP", "sRPM", "sTIT", "sFMS", "sOT_",
                                             "sOP_", "sCHT", "sVAC", "sLQY", "sRQY"};
// Runs parallel to kUnits and to M::ESource; the same index must mean the same source in all
// three.
const char* const kMessageItems[M::kSourceCount] = {"<mMAP>", "<mRPM>", "<mTIT>", "<mFMS>", "<mOT_>",
                                                    "<mOP_>", "<mCHT>", "<mVAC>", "<mLQY>", "<mRQY>"};

// Builds one message item per source, each addressed to the unit id at which MonitorBench places
// that source. The fuel computer is addressed as OTHER and the rest as GAUGE, which must agree
// with the hardware passed to gauge().
std::string sourceMessages()
{
    std::string items;
    for (int32_t i = 0; i < M::kSourceCount; ++i) {
        items += std::string(kMessageItems[i]) + "\n<bgno>\n<grou>\n" + kUnits[i] + "\n<user>\nHARDWARE," +
                 (i == M::kFMS ? "OTHER" : "GAUGE") + "\n<endo>\n";
    }
    return items;
}

// A monitor with all ten sources at hand.
struct MonitorBench {
    // The sources are added before the monitor, and start() runs once all are present. The
    // recorded changes are then cleared, so tests count only what they cause themselves. Passing
    // other items gives a monitor with missing or wrong messages among the same ten sources.
    explicit MonitorBench(const std::string& items = sourceMessages())
    {
        map = &gauge<Shown<CEngineGage>>(M::kMAP);
        rpm = &gauge<Shown<CTachometer>>(M::kRPM);
        tit = &gauge<Shown<CEngineGage>>(M::kTIT);
        fuel = &gauge<ShownFuelComputer>(M::kFMS, HW::OTHER);
        oilT = &gauge<Shown<CEngineGage>>(M::kOT);
        oilP = &gauge<Shown<COilPressureGage>>(M::kOP);
        cht = &gauge<Shown<CEngineGage>>(M::kCHT);
        vac = &gauge<Shown<CSuctionGage>>(M::kVAC);
        left = &gauge<ShownFuelGage>(M::kLQTY);
        right = &gauge<ShownFuelGage>(M::kRQTY);
        monitor = &bench.add<CEngineMonitor>(items);
        bench.harness.start();
        bench.harness.systems->changes.clear();
    }
    // Puts a source at the address its message names, then hands it to the harness. The reference
    // returned is borrowed: the harness owns the object.
    template <class T> T& gauge(M::ESource source, HardwareType hardware = HW::GAUGE)
    {
        auto made = std::make_unique<T>();
        made->SetAddress(STag::fromChars(kUnits[source]), hardware, 1);
        return bench.harness.add(std::move(made));
    }
    // Returns the text of a window and, if a pointer is given, stores its label there.
    std::string text(int32_t line, int32_t side, std::string* label = nullptr)
    {
        std::string shown;
        std::string named;
        monitor->GetDisplayText(line, side, shown, named);
        if (label) *label = named;
        return shown;
    }

    // Owns the subsystems that the pointers below refer to, so those are good only as long as this
    // bench lives.
    ControlsBench bench;
    Shown<CEngineGage>* map = nullptr;
    Shown<CTachometer>* rpm = nullptr;
    Shown<CEngineGage>* tit = nullptr;
    ShownFuelComputer* fuel = nullptr;
    Shown<CEngineGage>* oilT = nullptr;
    Shown<COilPressureGage>* oilP = nullptr;
    Shown<CEngineGage>* cht = nullptr;
    Shown<CSuctionGage>* vac = nullptr;
    ShownFuelGage* left = nullptr;
    ShownFuelGage* right = nullptr;
    CEngineMonitor* monitor = nullptr;
};

TEST(EngineMonitor, ItFindsItsTenSources)
{
    // Installed before the bench, so that checks failing while the monitor connects are recorded
    // too.
    RecordingChecks checks;
    MonitorBench bench;
    const CSubsystem* expected[] = {bench.map, bench.rpm, bench.tit, bench.fuel, bench.oilT,
                                    bench.oilP, bench.cht, bench.vac, bench.left, bench.right};
    for (int32_t i = 0; i < M::kSourceCount; ++i) {
        EXPECT_EQ(bench.monitor->GetSource(static_cast<M::ESource>(i)), expected[i]) << i;
    }
    // Only failures that begin with "msg" (no message) or "ptr" (no usable source) matter here;
    // other recorded checks are let through. An rfind() from position 0 can match only at the
    // start of the string.
    for (const std::string& failed : RecordingChecks::failed()) {
        EXPECT_TRUE(failed.rfind("msg", 0) != 0 && failed.rfind("ptr", 0) != 0) << failed;
    }
}

TEST(EngineMonitor, MissingOrWrongSourcesAreReportedOnceAndGiveNothing)
{
    RecordingChecks checks;
    // The MAP message names the tachometer; the TIT message is missing.
    std::string items = sourceMessages();
    // Cuts everything from the TIT item up to the next one, so the monitor gets no TIT message at
    // all.
    const size_t tit = items.find("<mTIT>");
    items.erase(tit, items.find("<mFMS>") - tit);
    // The MAP message still exists but now leads to a subsystem of another type, which is why only
    // "ptrMAP" is expected, without a "msgMAP".
    items.replace(items.find("sMAP"), 4, "sRPM");
    MonitorBench bench(items);
    // The sources were already looked up when the bench started. This second call must not repeat
    // the reports, so the list below holds each one once.
    bench.monitor->Connect();
    std::vector<std::string> mine;
    for (const std::string& failed : RecordingChecks::failed()) {
        if (failed.rfind("msg", 0) == 0 || failed.rfind("ptr", 0) == 0) mine.push_back(failed);
    }
    EXPECT_EQ(mine, (std::vector<std::string>{"ptrMAP", "msgTIT", "ptrTIT"}));
    // All three values lie beyond their limits. The 3000 would also exceed the MAP limit of 42, so
    // the missing MAP alarm shows that the tachometer was not taken as the MAP source.
    bench.rpm->show(3000.0);
    bench.map->show(50.0);
    bench.tit->show(2000.0);
    bench.monitor->Update(0.1);
    EXPECT_EQ(bench.monitor->IsAlarm(M::kMAP), 0);
    EXPECT_EQ(bench.monitor->IsAlarm(M::kTIT), 0);
    EXPECT_EQ(bench.monitor->IsAlarm(M::kRPM), 1);
    std::string label;
    // The window keeps its label without a source and shows zero, not the 2000 of the unconnected
    // gauge.
    EXPECT_EQ(bench.text(M::kUpper, M::kLeft, &label), "0.0");
    EXPECT_EQ(label, "TIT");
}

TEST(EngineMonitor, AlarmsRaiseAtTheirLimits)
{
    // The limits themselves already count as alarms, so the cases sit on each limit and just
    // inside it. Oil pressure and vacuum have a band, alarming at 25 or less and 115 or more, and
    // at 4.8 or less and 5.2 or more.
    struct Case {
        M::ESource source;
        double value;
        int32_t alarm;
    } cases[] = {
        {M::kMAP, 41.9, 0},   {M::kMAP, 42.0, 1},    {M::kRPM, 2499.0, 0}, {M::kRPM, 2500.0, 1},
        {M::kTIT, 1749.0, 0}, {M::kTIT, 1750.0, 1},  {M::kOT, 244.9, 0},   {M::kOT, 245.0, 1},
        {M::kCHT, 509.9, 0},  {M::kCHT, 510.0, 1},   {M::kOP, 25.0, 1},    {M::kOP, 25.1, 0},
        {M::kOP, 114.9, 0},   {M::kOP, 115.0, 1},    {M::kVAC, 4.8, 1},    {M::kVAC, 4.81, 0},
        {M::kVAC, 5.19, 0},   {M::kVAC, 5.2, 1},     {M::kLQTY, 5.0, 1},   {M::kLQTY, 5.1, 0},
        {M::kRQTY, 5.0, 1},   {M::kRQTY, 30.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " " + std::to_string(c.value));
        RecordingChecks checks;
        MonitorBench bench;
        // Everything else inside its limits.
        bench.oilP->show(60.0);
        // Vacuum, oil pressure and both tanks have a lower limit, so their initial 0 would raise
        // alarms of their own. The other sources have only an upper limit and can stay at 0.
        bench.vac->show(5.0);
        bench.left->pounds = 60.0;
        bench.right->pounds = 60.0;
        // Each source is set through its own type. The fuel computer has no case in the table; it
        // would fall into the default branch and set the right tank.
        switch (c.source) {
        case M::kMAP: bench.map->show(c.value); break;
        case M::kRPM: bench.rpm->show(c.value); break;
        case M::kTIT: bench.tit->show(c.value); break;
        case M::kOT: bench.oilT->show(c.value); break;
        case M::kCHT: bench.cht->show(c.value); break;
        case M::kOP: bench.oilP->show(c.value); break;
        case M::kVAC: bench.vac->show(c.value); break;
        case M::kLQTY: bench.left->pounds = c.value; break;
        default: bench.right->pounds = c.value; break;
        }
        bench.monitor->Update(0.1);
        // Checks all ten, so an alarm raised for the wrong source is caught as well as a missing
        // one.
        for (int32_t i = 0; i < M::kSourceCount; ++i) {
            EXPECT_EQ(bench.monitor->IsAlarm(static_cast<M::ESource>(i)), i == c.source ? c.alarm : 0) << i;
        }
        // In the order of M::ESource, since the source number picks the tag.
        static const uint32_t kAlarmTags[] = {'rMAP', 'rRPM', 'rTIT', 'rFMS', 'rOT_',
                                              'rOP_', 'rCHT', 'rVAC', 'rLQY', 'rRQY'};
        EXPECT_EQ(bench.bench.ask('eMnr', HW::OTHER, kAlarmTags[c.source]), c.alarm);
    }
}

TEST(EngineMonitor, TheDefaultWindowsAndTheirTexts)
{
    RecordingChecks checks;
    MonitorBench bench;
    bench.tit->show(1450.7);
    bench.map->show(29.96);
    bench.rpm->show(2400.0);
    // In lb/s: 0.01 × 3600 ÷ 6 lb per gallon = 6.0 gallons per hour.
    bench.fuel->flow = 0.01;
    struct Case {
        int32_t line;
        int32_t side;
        const char* label;
        const char* text;
        uint32_t datum;
        double value;
    } cases[] = {
        {M::kUpper, M::kLeft, "TIT", "1450", 'upL_', 1450.7},
        {M::kLower, M::kLeft, "MAP", "30.0", 'lowL', 29.96},
        {M::kUpper, M::kRight, "FF GPH", "6.0", 'upR_', 6.0},
        {M::kLower, M::kRight, "RPM", "2400", 'lowR', 2400.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string label;
        EXPECT_EQ(bench.text(c.line, c.side, &label), c.text);
        EXPECT_EQ(label, c.label);
        // The question gives the value before it is formatted: the MAP window shows "30.0" but
        // answers 29.96, and the TIT window shows "1450" but answers 1450.7.
        EXPECT_NEAR(bench.bench.ask('eMnr', HW::OTHER, c.datum), c.value, 1e-9);
    }
    // No third line, no third side.
    for (auto [line, side] : {std::pair{3, 1}, std::pair{1, 0}, std::pair{2, 3}}) {
        std::string label = "x";
        EXPECT_EQ(bench.text(line, side, &label), "");
        EXPECT_EQ(label, "");
    }
}

TEST(EngineMonitor, TextsTakeOneDecimalBelowAHundred)
{
    // The value itself picks the format. 99.96 is below 100, so it gets one decimal and rounds to
    // "100.0", while 100.4 loses its fraction. From 100 up the text is cut, not rounded: 2549.9
    // gives "2549". The tie at -3.25 is exact in binary and goes to the even digit, "-3.2".
    struct Case {
        double value;
        const char* text;
    } cases[] = {{99.96, "100.0"}, {100.4, "100"}, {100.0, "100"}, {99.94, "99.9"}, {0.0, "0.0"},
                 {-3.25, "-3.2"},  {2549.9, "2549"}};
    for (const Case& c : cases) {
        RecordingChecks checks;
        MonitorBench bench;
        // The rpm window is used because it shows its source without converting it.
        bench.rpm->show(c.value);
        EXPECT_EQ(bench.text(M::kLower, M::kRight), c.text) << c.value;
    }
}

TEST(EngineMonitor, TheUpperWindowsFollowTheirGroups)
{
    // TIT, CHT, OT and LQTY share the upper left window; FMS, OP, VAC and RQTY share the upper
    // right. Selecting one clears the others of its own group only. The settings of a case are
    // applied in order, so the last one wins.
    struct Case {
        std::vector<std::pair<uint32_t, int32_t>> settings;
        const char* left;
        const char* right;
    } cases[] = {
        {{}, "TIT", "FF GPH"},
        {{{'gCHT', 1}}, "CHT", "FF GPH"},
        {{{'gOT_', 1}}, "OIL T", "FF GPH"},
        {{{'gLQY', 1}}, "L GAL", "FF GPH"},
        {{{'gOP_', 1}}, "TIT", "OIL P"},
        {{{'gVAC', 1}}, "TIT", "VAC"},
        {{{'gRQY', 1}}, "TIT", "R GAL"},
        {{{'gVAC', 1}, {'gFMS', 1}}, "TIT", "FF GPH"},
        // 0 switches the whole window off: it goes dark.
        {{{'gFMS', 0}}, "TIT", ""},
        {{{'gCHT', 0}}, "", "FF GPH"},
        // MAP and RPM keep their windows.
        {{{'gMAP', 0}, {'gRPM', 0}}, "TIT", "FF GPH"},
    };
    for (const Case& c : cases) {
        RecordingChecks checks;
        MonitorBench bench;
        bench.left->pounds = 60.0;
        bench.right->pounds = 30.0;
        std::string trace;
        for (auto [tag, value] : c.settings) {
            trace += std::string(STag(tag).getText()) + "=" + std::to_string(value) + " ";
            // The setting is answered with 1 even for MAP and RPM, which ignore the 0 they are
            // given.
            EXPECT_EQ(bench.bench.setInt('eMnr', HW::OTHER, value, tag), 1);
        }
        SCOPED_TRACE(trace);
        std::string label;
        bench.text(M::kUpper, M::kLeft, &label);
        EXPECT_EQ(label, c.left);
        const std::string right = bench.text(M::kUpper, M::kRight, &label);
        EXPECT_EQ(label, c.right);
        // A dark window has neither label nor text, and its value reads 0.
        if (label.empty()) {
            EXPECT_EQ(right, "");
            EXPECT_EQ(bench.bench.ask('eMnr', HW::OTHER, 'upR_'), 0.0);
        }
        EXPECT_EQ(bench.monitor->IsEnabled(M::kMAP), 1);
        EXPECT_EQ(bench.monitor->IsEnabled(M::kRPM), 1);
    }
    // The fuel gauges show gallons.
    MonitorBench bench;
    // 60 lb ÷ 6 lb per gallon = 10.0.
    bench.left->pounds = 60.0;
    bench.monitor->SelectLQTY(1);
    EXPECT_EQ(bench.text(M::kUpper, M::kLeft), "10.0");
}

TEST(EngineMonitor, SelectingTellsTheLightsThatChanged)
{
    RecordingChecks checks;
    MonitorBench bench;
    bench.monitor->SelectCHT(1);
    // A reference to the live list, so the sizes below keep growing: two changes, then four, then
    // five.
    const auto& changes = bench.bench.harness.systems->changes;
    // Asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(changes.size(), 2u);
    // TIT is the default of the left window, so its light is told to go off before the new one
    // goes on.
    EXPECT_EQ(changes[0].group, static_cast<int32_t>('gTIT'));
    EXPECT_EQ(changes[0].value, 0);
    EXPECT_EQ(changes[1].group, static_cast<int32_t>('gCHT'));
    EXPECT_EQ(changes[1].value, 1);
    EXPECT_EQ(bench.bench.ask('eMnr', HW::OTHER, 'gCHT'), 1);
    EXPECT_EQ(bench.bench.ask('eMnr', HW::OTHER, 'gTIT'), 0);
    // Picking it again clears the group first: its light goes off and on.
    bench.monitor->SelectCHT(1);
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[2].group, static_cast<int32_t>('gCHT'));
    EXPECT_EQ(changes[2].value, 0);
    EXPECT_EQ(changes[3].value, 1);
    // The other window's group is not touched; 0 darkens this one.
    bench.monitor->SelectCHT(0);
    // Switching off a selected source tells one light only, as nothing takes its place.
    ASSERT_EQ(changes.size(), 5u);
    EXPECT_EQ(changes[4].group, static_cast<int32_t>('gCHT'));
    EXPECT_EQ(bench.monitor->IsEnabled(M::kFMS), 1);
}

// A setting of 0 steps to the next number and wraps after the last, so 4 then 0 gives page 1. Any
// other setting is held in range, 1 to 4 for pages and 1 to 6 for cylinders: 9 gives 4 and -2
// gives 1. Both start at 1, which is why a single 0 gives 2.
TEST(EngineMonitor, CylinderAndFuelPageStepAndStayInRange)
{
    struct Case {
        uint32_t datum;
        std::vector<int32_t> settings;
        int32_t result;
    } cases[] = {
        {'fuel', {4, 0}, 1}, {'fuel', {0}, 2},  {'fuel', {9}, 4}, {'fuel', {-2}, 1}, {'fuel', {3, 0}, 4},
        {'cylr', {6, 0}, 1}, {'cylr', {0}, 2},  {'cylr', {7}, 6}, {'cylr', {-1}, 1}, {'cylr', {5, 0}, 6},
    };
    for (const Case& c : cases) {
        RecordingChecks checks;
        MonitorBench bench;
        for (int32_t value : c.settings) bench.bench.setInt('eMnr', HW::OTHER, value, c.datum);
        EXPECT_EQ(bench.bench.ask('eMnr', HW::OTHER, c.datum), c.result) << STag(c.datum).getText();
    }
    // The pages of the fuel computer.
    const char* labels[] = {"FF GPH", "F REM", "F DUR", "USED"};
    // The flow of 0.01 lb/s gives 6.0 gallons per hour. The other three pages show what the fuel
    // computer returns, without conversion; 300 and 7200 have no decimal because they are not
    // below 100.
    const char* texts[] = {"6.0", "300", "7200", "42.5"};
    RecordingChecks checks;
    MonitorBench bench;
    bench.fuel->flow = 0.01;
    for (int32_t page = 1; page <= 4; ++page) {
        bench.monitor->SetFuelPage(page);
        std::string label;
        EXPECT_EQ(bench.text(M::kUpper, M::kRight, &label), texts[page - 1]);
        EXPECT_EQ(label, labels[page - 1]);
    }
}

TEST(EngineMonitor, AnotherDataTagAnswersZeroAndIsLogged)
{
    RecordingChecks checks;
    MonitorBench bench;
    // The log must be open before the question, or there would be no entry to look for.
    bench.bench.harness.openLog();
    // Counted here because building the bench may already have recorded failures; only a new one
    // would be wrong.
    const size_t before = RecordingChecks::failed().size();
    // The monitor itself answers 0 for a tag it does not know, so the question does not count as
    // unanswered.
    EXPECT_EQ(bench.bench.ask('eMnr', HW::OTHER, 'what'), 0);
    EXPECT_EQ(RecordingChecks::failed().size(), before);
    EXPECT_NE(bench.bench.harness.systems->logText().find("what"), std::string::npos);
}

class EngineMonitorStream : public container_test::SubsystemTypesTest {
protected:
    // A member of the fixture, so the recording covers the whole body of each test.
    RecordingChecks checks;
};

TEST_F(EngineMonitorStream, RoundTripsAndAVehicleFileWrittenBackConnects)
{
    const std::string flags = "<gMAP>\n<gRPM>\n<gFMS>\n<gCHT>\n<gVAC>\n";
    // Both kinds must keep the flags and the messages through a round trip, but only 'sveh' writes
    // the descriptive words after a flag.
    for (STag kind : {STag('sveh'), STag('levl')}) {
        std::unique_ptr<CSubsystem> source = make("eMnr");
        readObject(*source, "<bgno>\n" + flags + sourceMessages() + "<endo>\n", kind);
        for (int32_t mode : sim_test::kModes) {
            SCOPED_TRACE(std::string(kind.getText()) + " " + std::to_string(mode));
            const std::string written = expectRoundTrip(*source, "eMnr", kind, mode);
            // Only the text form can be searched for item names; the other modes are covered by
            // the round trip alone.
            if (mode != kTextStream) continue;
            for (const char* item : kMessageItems) EXPECT_NE(written.find(item), std::string::npos) << item;
            EXPECT_EQ(written.find("<gCHT> -- CHT Monitor Enabled --") != std::string::npos, kind == 'sveh');
        }
    }
    std::unique_ptr<CSubsystem> original = make("eMnr");
    readObject(*original, "<bgno>\n<gOP_>\n" + sourceMessages() + "<endo>\n", 'sveh');
    const std::string vehicle = writeObject(*original, 'sveh');
    EXPECT_NE(vehicle.find("<gOP_> -- OP Moitor Enabled --"), std::string::npos) << vehicle;
    // Read into a fresh monitor among the sources, it finds all ten.
    MonitorBench bench("");
    // This monitor started without messages and so without sources. It gets them from the written
    // file, and the Connect() that follows must look them up although an earlier attempt found
    // nothing.
    readObject(*bench.monitor, vehicle, 'sveh');
    bench.monitor->Connect();
    for (int32_t i = 0; i < M::kSourceCount; ++i) {
        EXPECT_NE(bench.monitor->GetSource(static_cast<M::ESource>(i)), nullptr) << i;
    }
}

} // namespace
