// The engine instruments: what each needle follows, powered and not, the
// lag, the warnings, the hour meters and their questions.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixtures.h"
#include "platform/assertion.h"
#include "systems/engine/engine_instruments.h"

using engine_test::EngineBench;

namespace {

// A scripted engine with a distinct value for everything a gauge can show.
void setEngineValues(engine_test::ScriptedEngine& engine)
{
    // The engine holds N1 and N2 as fractions, which the needles show as percent, so 0.8 reads 80.
    // The temperatures are in Fahrenheit, so the 212 of the oil reads 100 on a gauge with <degC>.
    engine.SetRPM(2400.0);
    engine.n1 = 0.8;
    engine.n2 = 0.9;
    engine.torque = 300.0;
    engine.oilP = 60.0;
    engine.egt = 1400.0;
    engine.itt = 1200.0;
    engine.cht = 392.0;
    engine.map = 32.0;
    engine.oilT = 212.0;
}

template <class T> T& addInstrument(EngineBench& bench, const std::string& items, uint32_t entryTag = 0)
{
    // The items are read first and the tag is set afterwards, so the tag passed in is the one that
    // stands. An entryTag of 0 leaves the tag as add() made it.
    T& made = bench.add<T>(items);
    if (entryTag) made.SetTag(entryTag);
    return made;
}

} // namespace

TEST(EngineInstruments, EachNeedleShowsItsEngineValuePoweredOrNot)
{
    container_test::CreatorsRestored creators;
    // CreateSubsystem() below makes each instrument from its tag, so the types have to be
    // installed before the loop.
    installSystems();
    struct Case {
        const char* name;
        uint32_t entryTag;
        std::string items;
        double powered;
        double unpowered;
    };
    // The two last columns differ only for instruments that need power, which fall to 0 without
    // it. With <degC> the oil at 212 gives (212 − 32) × 5 ÷ 9 = 100. The unknown tag 'xxxx' reads
    // 0 even when powered.
    const Case cases[] = {
        // Driven by the engine: no power needed.
        {"tach", 0, "", 2400.0, 2400.0},
        {"_N1_", 0, "", 80.0, 80.0},
        {"_N2_", 0, "", 90.0, 90.0},
        {"torq", 0, "", 300.0, 0.0},
        {"oilP", 0, "", 60.0, 0.0},
        {"egag", 'eEGT', "", 1400.0, 0.0},
        {"egag", 'eITT', "", 1200.0, 0.0},
        {"egag", 'eCHT', "", 392.0, 0.0},
        {"egag", 'eMAP', "", 32.0, 0.0},
        {"egag", 'oilT', "", 212.0, 0.0},
        {"egag", 'oilT', "<degC>\n", 100.0, 0.0},
        // (1400 − 32) × 5 ÷ 9.
        {"egag", 'eEGT', "<degC>\n", 760.0, 0.0},
        {"egag", 'xxxx', "", 0.0, 0.0},
    };
    for (const Case& c : cases) {
        for (bool powered : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + " " + STag(c.entryTag).getText() + c.items + (powered ? "" : " off"));
            EngineBench bench;
            setEngineValues(bench.engine());
            CSubsystem* made = CreateSubsystem(STag::fromChars(c.name));
            ASSERT_NE(made, nullptr);
            // Owns the instrument until the harness takes it over below.
            std::unique_ptr<CSubsystem> owned(made);
            sim_test::readObject(*made, "<bgno>\n" + c.items + "<endo>\n", 'sveh');
            if (c.entryTag) made->SetTag(c.entryTag);
            auto& instrument = bench.harness.add(std::move(owned));
            bench.harness.start();
            // Power goes off after start() and before the only update. The cast to a reference
            // throws if an instrument is not a CDependent, so such a type fails the test instead
            // of silently staying powered.
            if (!powered) dynamic_cast<CDependent&>(instrument).SetState(0);
            // One short update is enough because no case gives a <timK>: without it the needle
            // goes straight to its value.
            instrument.Update(0.1);
            EXPECT_NEAR(instrument.GetIndication(), powered ? c.powered : c.unpowered, 1e-9);
        }
    }
}

TEST(EngineInstruments, TheNeedleLagsAtItsRate)
{
    EngineBench bench;
    auto& tach = addInstrument<CTachometer>(bench, "<timK>\n2\n");
    bench.harness.start();
    bench.engine().SetRPM(2400.0);
    tach.Update(0.1);
    // Each update closes dt × timK of the remaining gap, here 0.1 × 2 = 0.2. From 0 that is 0.2 ×
    // 2400 = 480; the next step adds 0.2 × (2400 − 480) = 384 and ends at 864.
    EXPECT_DOUBLE_EQ(tach.GetIndication(), 480.0);
    tach.Update(0.1);
    EXPECT_DOUBLE_EQ(tach.GetIndication(), 480.0 + 0.2 * 1920.0);
}

TEST(EngineInstruments, LowOilPressureFollowsTheNeedle)
{
    EngineBench bench;
    auto& gauge = addInstrument<COilPressureGage>(bench, "<lowP>\n25\n<timK>\n1\n");
    bench.harness.start();
    bench.engine().oilP = 60.0;
    // With a <timK> of 1 and steps of one second the needle has settled at 60 when the loop ends,
    // well above the limit of 25.
    for (int i = 0; i < 20; ++i) gauge.Update(1.0);
    EXPECT_EQ(gauge.GetLowPressureAnnouncer()->GetValue(), 0);
    // Power lost: the needle drops at its rate, and the warning comes once
    // it is under the limit.
    gauge.SetState(0);
    // Half a second at a <timK> of 1 takes away half of what is left. The engine still reports 60
    // throughout, so a warning taken from the engine instead of the needle would never come on
    // here.
    gauge.Update(0.5); // 30
    EXPECT_EQ(gauge.GetLowPressureAnnouncer()->GetValue(), 0);
    gauge.Update(0.5); // 15
    EXPECT_EQ(gauge.GetLowPressureAnnouncer()->GetValue(), 1);
    EXPECT_EQ(gauge.GetLowPressureAnnouncer()->GetId(), STag('loOP'));
}

TEST(EngineInstruments, HourMetersCountWhileTheEngineTurns)
{
    container_test::CreatorsRestored creators;
    installSystems();
    struct Case {
        const char* type;
        std::string items;
        double rpm;
        double seconds; // of updates, in whole periods
        double hours;
    };
    // A "hobs" meter counts plain time, so 120 s give 2/60 h at 2000 rpm. A "takt" meter weighs
    // time by rpm ÷ scale: 3600 s at 1200 rpm on the default scale of 2400 give 0.5 h. At 1 rpm
    // neither counts; without that threshold "takt" would show 1/2400 h, far outside the
    // tolerance.
    const Case cases[] = {
        {"hobs", "", 2000.0, 120.0, 2.0 / 60.0},
        {"hobs", "", 1.0, 120.0, 0.0},
        {"hobs", "", 0.0, 120.0, 0.0},
        // Real time only at the scale rpm.
        {"takt", "", 1200.0, 3600.0, 0.5},
        {"takt", "", 2400.0, 3600.0, 1.0},
        {"takt", "<rpmK>\n2000\n", 2000.0, 3600.0, 1.0},
        {"takt", "", 1.0, 3600.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.rpm));
        EngineBench bench;
        bench.engine().SetRPM(c.rpm);
        std::unique_ptr<CSubsystem> made(CreateSubsystem(STag::fromChars(c.type)));
        sim_test::readObject(*made, "<bgno>\n" + c.items + "<endo>\n", 'sveh');
        auto& meter = dynamic_cast<CHourMeter&>(bench.harness.add(std::move(made)));
        bench.harness.start();
        // The loop below steps by this period, so a changed period has to be changed there and in
        // the seconds of the cases too.
        EXPECT_DOUBLE_EQ(meter.GetUpdatePeriod(), 60.0);
        for (double t = 0.0; t < c.seconds; t += 60.0) meter.Update(60.0);
        EXPECT_NEAR(meter.GetHours(), c.hours, 1e-12);
    }
}

TEST(EngineInstruments, HoursNeverGoNegative)
{
    CHobbsMeter meter;
    meter.SetHours(-4.0);
    EXPECT_DOUBLE_EQ(meter.GetHours(), 0.0);
    meter.SetHours(1.0);
    meter.AddSeconds(-7200.0);
    EXPECT_DOUBLE_EQ(meter.GetHours(), 0.0);
    // Starting from a stored 0, half an hour gives 0.5. If the floor were applied only on reading,
    // the meter would still hold −1 from the step before and would read 0 here.
    meter.AddSeconds(1800.0);
    EXPECT_DOUBLE_EQ(meter.GetHours(), 0.5);
}

namespace {

// The expression of the last check reported while it is installed.
class CapturedChecks {
public:
    // Keeps the handler that was installed before, so that the destructor can put it back, and
    // empties the text so that a check from an earlier object cannot satisfy a later test.
    CapturedChecks() : previous(platform::setAssertionHandler(&record)) { last().clear(); }
    ~CapturedChecks() { platform::setAssertionHandler(previous); }
    // Not copyable, because a copy would put the previous handler back a second time, possibly
    // while another one is in use.
    CapturedChecks(const CapturedChecks&) = delete;
    CapturedChecks& operator=(const CapturedChecks&) = delete;
    // The text is static because the handler is a plain function with no object to write to. All
    // instances therefore share it, and only the latest expression is kept.
    static std::string& last()
    {
        static std::string text;
        return text;
    }

private:
    static void record(const char* expression, const char*, int) { last() = expression; }
    platform::AssertionHandler previous;
};

} // namespace

TEST(EngineInstruments, AZeroOrNegativeRpmScaleReadsAsTheDefault)
{
    for (const char* scale : {"0", "-100", "-0.0"}) {
        SCOPED_TRACE(scale);
        // A fresh capture for each scale, installed before reading, since the check fires while
        // the item is read.
        CapturedChecks checks;
        CTachTimer timer;
        sim_test::readObject(timer, std::string("<bgno>\n<rpmK>\n") + scale + "\n<endo>\n", 'sveh');
        // The value -0.0 fails this check as well, because it compares equal to 0. The handler
        // returns, so reading goes on and the default scale replaces the bad one.
        EXPECT_EQ(CapturedChecks::last(), "rpmScale > 0");
        EXPECT_FLOAT_EQ(timer.GetRpmScale(), 2400.0f);
    }
}

TEST(EngineInstruments, TheyAnswerTheirQuestions)
{
    struct Case {
        const char* name;
        uint32_t group;
        HardwareType hardware;
        uint32_t datum;
        int32_t engine;
        double expected; // -12345: nobody answers
    };
    // The N1 gauge answers 'true' with the engine's fraction, 0.8, not the 80 of its needle. No
    // Update() runs before the questions, so the EGT gauge answers 0 although the engine reports
    // 1400.
    const Case cases[] = {
        // The flight bar's questions: the engine's own rpm, not the needle.
        {"rpm1", 'rpm1', HW::GAUGE, 0, 0, 2400.0},
        {"rpm2", 'rpm2', HW::GAUGE, 0, 0, 1800.0},
        {"rpmn 2", 'rpmn', HW::UNKNOWN, 0, 2, 1800.0},
        {"rpmn 3", 'rpmn', HW::UNKNOWN, 0, 3, -12345.0},
        {"N1 reference", '_N1_', HW::GAUGE, 'refr', 0, 98.0},
        {"N1 reference max", '_N1_', HW::GAUGE, 'rmax', 0, 120.0},
        {"N1 reference min", '_N1_', HW::GAUGE, 'rmin', 1, 10.0},
        {"N1 as the engine reports it", '_N1_', HW::GAUGE, 'true', 0, 0.8},
        {"N2", '_N2_', HW::GAUGE, 'true', 0, 0.9},
        {"torque", 'torq', HW::GAUGE, 'true', 0, 300.0},
        {"egt", 'eEGT', HW::UNKNOWN, 0, 1, 0.0},
        {"hobbs by its group", 'HOBS', HW::GAUGE, 0, 0, 12.5},
        {"hobbs by its unit id", 'hobs', HW::GAUGE, 0, 0, 12.5},
        {"hobbs of the wrong hardware", 'HOBS', HW::SWITCH, 0, 0, -12345.0},
        {"tach timer", 'TAKT', HW::GAUGE, 0, 0, 3.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineBench bench(2);
        setEngineValues(bench.engine(1));
        bench.engine(2).SetRPM(1800.0);
        bench.add<CTachometer>();
        bench.add<CTachometer>("<eNum>\n2\n");
        bench.add<CN1Tachometer>();
        bench.add<CN2Tachometer>();
        bench.add<CTorqueMeter>();
        addInstrument<CEngineGage>(bench, "", 'eEGT');
        // The hours are read with the 'levl' kind, unlike the instruments above, which use the
        // bench's default kind.
        bench.add<CHobbsMeter>("<hour>\n12.5\n", 'levl');
        bench.add<CTachTimer>("<hour>\n3.25\n", 'levl');
        bench.harness.start();
        EXPECT_DOUBLE_EQ(bench.ask(c.group, c.hardware, c.datum, 0, c.engine), c.expected);
    }
}

TEST(EngineInstruments, SettingsReachTheirTargets)
{
    struct Case {
        const char* name;
        uint32_t group;
        uint32_t datum;
        double value;
        double reference, referenceMin, referenceMax;
    };
    // A reference outside its limits is moved to the nearer one: 5 becomes 10 and 500 becomes 120.
    // New limits that still enclose the reference of 98 leave it alone.
    const Case cases[] = {
        {"reference", '_N1_', 'refr', 101.5, 101.5, 10.0, 120.0},
        {"reference clamped up", '_N1_', 'refr', 5.0, 10.0, 10.0, 120.0},
        {"reference clamped down", '_N1_', 'refr', 500.0, 120.0, 10.0, 120.0},
        {"new maximum", '_N1_', 'rmax', 105.0, 98.0, 10.0, 105.0},
        {"new minimum", '_N1_', 'rmin', 50.0, 98.0, 50.0, 120.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineBench bench;
        auto& gauge = bench.add<CN1Tachometer>();
        bench.harness.start();
        EXPECT_EQ(bench.setReal(c.group, HW::GAUGE, c.value, c.datum), 1);
        // All three values are checked in each case, so a setting that also moved one of its
        // neighbours would show.
        EXPECT_DOUBLE_EQ(gauge.GetReference(), c.reference);
        EXPECT_DOUBLE_EQ(gauge.GetReferenceMin(), c.referenceMin);
        EXPECT_DOUBLE_EQ(gauge.GetReferenceMax(), c.referenceMax);
    }
    // A Hobbs meter takes a 'setd' to the group whatever its unit id.
    EngineBench bench;
    auto& meter = bench.add<CHobbsMeter>("<unId>\nHOB2\n");
    bench.harness.start();
    EXPECT_EQ(bench.setReal('HOBS', HW::GAUGE, 42.0), 1);
    EXPECT_DOUBLE_EQ(meter.GetHours(), 42.0);
    EXPECT_DOUBLE_EQ(bench.ask('HOB2', HW::GAUGE), 42.0);
}
