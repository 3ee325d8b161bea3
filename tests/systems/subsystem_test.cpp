// The subsystem base: its timer, address items, stream items, messages,
// sound and log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sim/sim_stream.h"
#include "sim/vehicle_fakes.h"
#include "systems/network/hardware_type.h"
#include "systems/network/subsystem.h"
#include "systems_fakes.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;
using systems_test::SystemsHarness;
using vehicle_test::RecordingChecks;

// The expected numbers follow from a timer that starts with one whole period on it. With period
// 0.5 and frames of 0.25 the first call makes 0.75, fires and keeps 0.25; the second makes 0.5,
// fires and keeps 0; the third stops at 0.25 and returns 0. A call that fires returns the period,
// not the frame time, so the caller steps by what it gets back.
TEST(SubsystemTimer, PeriodFiresWhenTheTimerReachesIt)
{
    struct Case {
        double period;
        double dt;
        std::vector<double> results;
        std::vector<double> timers;
    } cases[] = {
        {0.5, 0.25, {0.5, 0.5, 0.0, 0.5, 0.0}, {0.25, 0.0, 0.25, 0.0, 0.25}},
        // Without a period every frame updates with its own time.
        {0.0, 0.1, {0.1, 0.1, 0.1}, {0.0, 0.0, 0.0}},
        {-1.0, 0.2, {0.2, 0.2}, {0.0, 0.0}},
        // A long frame leaves its surplus: one period per call.
        {0.25, 0.6, {0.25, 0.25, 0.25}, {0.6, 0.95, 1.3}},
    };
    for (const Case& c : cases) {
        CSubsystem subsystem('dpnd');
        subsystem.SetUpdatePeriod(c.period);
        for (size_t i = 0; i < c.results.size(); ++i) {
            EXPECT_DOUBLE_EQ(subsystem.TimeToUpdate(c.dt), c.results[i]) << c.period << " call " << i;
            // The timer is the result of repeated adding and subtracting, so it is compared with a
            // tolerance.
            EXPECT_NEAR(subsystem.GetUpdateTimer(), c.timers[i], 1e-12) << c.period << " call " << i;
        }
    }
}

// A leading quote, with no closing one, packs the next four characters into the number with the
// first in the highest byte: E, N, G, 1 give 45, 4E, 47, 31 in hexadecimal. Without the quote the
// line is a signed decimal.
TEST(SubsystemStream, UnitNumberLineIsDecimalOrAQuotedCode)
{
    RecordingChecks checks;
    struct Case {
        const char* line;
        int32_t unit;
        size_t checks;
    } cases[] = {
        {"'ENG1", 0x454E4731, 0},
        {"2", 2, 0},
        {"-3", -3, 0},
        // Fewer than four characters after the quote: refused, the number stays.
        {"'EN", 1, 1},
        {"'", 1, 1},
    };
    for (const Case& c : cases) {
        // One recorder serves all the cases, so it is emptied before each, or the count would
        // include earlier refusals.
        checks.failed().clear();
        // A new subsystem has unit number 1, which is the value the refused lines are expected to
        // leave.
        CSubsystem subsystem('volt');
        readObject(subsystem, std::string("<bgno>\n<uNum>\n") + c.line + "\n<endo>\n", 'sveh');
        EXPECT_EQ(subsystem.GetUnitNumber(), c.unit) << c.line;
        EXPECT_EQ(checks.failed().size(), c.checks) << c.line;
    }
}

TEST(SubsystemStream, DefaultsWriteNothingAndEveryItemRoundTrips)
{
    CSubsystem plain('volt');
    // A new subsystem takes its own type as its unit id, as the PrintInfo test shows with volt.
    // Reading a blank line clears it, which leaves no unit id item to write.
    readObject(plain, "<bgno>\n<unId>\n\n<endo>\n", 'sveh');
    // Unit number 1, an empty unit id and no period: the frame alone.
    const std::string empty = writeObject(plain, 'sveh');
    // The two line ends belong to the opening and closing tags of the frame.
    EXPECT_EQ(std::count(empty.begin(), empty.end(), '\n'), 2) << empty;

    for (int32_t mode : sim_test::kModes) {
        CSubsystem full('volt');
        readObject(full,
            "<bgno>\n<uNum>\n'ENG2\n<unId>\nBAT1\n<timK>\n0.5\n<updt>\n0.25\n<fWAV>\npump.wav\n<Indn>\n3.5\n<endo>\n",
            'sveh');
        // The items are compared as text first: what the second object writes must equal what it
        // was read from, which also covers items that have no getter check here. Equal texts could
        // still both lack an item lost in the first read, so the values are checked as well.
        const std::string vehicle = writeObject(full, 'sveh', mode);
        CSubsystem back('volt');
        readObject(back, vehicle, 'sveh', mode);
        EXPECT_EQ(writeObject(back, 'sveh', mode), vehicle) << mode;
        EXPECT_EQ(back.GetUnitNumber(), 0x454E4732) << mode;
        EXPECT_EQ(back.GetUnitId(), STag('BAT1')) << mode;
        EXPECT_DOUBLE_EQ(back.GetUpdatePeriod(), 0.25) << mode;
        // An assertion, because the next line goes through the pointer.
        ASSERT_NE(back.GetSound(), nullptr) << mode;
        EXPECT_STREQ(back.GetSound()->name.getText(), "pump.wav") << mode;
        // The indication is situation state.
        EXPECT_EQ(vehicle.find("Indn"), std::string::npos) << mode;
        // The indication entered this object through vehicle text, yet it is written in the
        // situation kind, so reading accepts an item in a stream kind that writing leaves it out
        // of.
        const std::string situation = writeObject(full, 'levl', mode);
        CSubsystem restored('volt');
        readObject(restored, situation, 'levl', mode);
        EXPECT_DOUBLE_EQ(restored.GetIndication(), 3.5) << mode;
    }
}

// A relative name below the folder makes a sound object. A name that climbs out with two dots or
// starts at the root makes none, so users of GetSound must expect null after reading a file that
// had a sound item.
TEST(SubsystemStream, SoundNamesMustStayInTheDataFolder)
{
    struct Case {
        const char* name;
        bool kept;
    } cases[] = {{"sound\\pump.wav", true}, {"..\\..\\etc\\passwd", false}, {"/etc/passwd", false}, {"", false}};
    for (const Case& c : cases) {
        CSubsystem subsystem('volt');
        readObject(subsystem, std::string("<bgno>\n<fWAV>\n") + c.name + "\n<endo>\n", 'sveh');
        EXPECT_EQ(subsystem.GetSound() != nullptr, c.kept) << c.name;
    }
}

// The recorder keeps the text of each failed check, so the expected string is the condition
// itself. It fails when both halves are false: the unit id was cleared and the type is the plain
// dependent's. The volt object has no unit id either but passes by its type.
TEST(SubsystemStream, PlainDependentWithoutAddressFailsItsCheck)
{
    RecordingChecks checks;
    CSubsystem plain('dpnd');
    readObject(plain, "<bgno>\n<unId>\n\n<endo>\n", 'sveh');
    EXPECT_EQ(checks.failed(), (std::vector<std::string>{"(unitId != 0) || (id != CDependent::kSignature)"}));
    checks.failed().clear();
    CSubsystem other('volt');
    readObject(other, "<bgno>\n<unId>\n\n<endo>\n", 'sveh');
    EXPECT_TRUE(checks.failed().empty());
}

// A number without a name gives a null name, while the label is text in each case here and carries
// the number, as in UNKNOWN(21). Code that prints a type from a file should therefore use the
// label.
TEST(HardwareTypeNames, NamesAndLabels)
{
    struct Case {
        HardwareType type;
        const char* name;
        std::string label;
    } cases[] = {{HW::UNKNOWN, "UNKNOWN", "UNKNOWN"}, {HW::SWITCH, "SWITCH", "SWITCH"},
        {HW::INVERTER, "INVERTER", "INVERTER"}, {21, nullptr, "UNKNOWN(21)"}, {101, nullptr, "UNKNOWN(101)"},
        {-1, nullptr, "UNKNOWN(-1)"}};
    for (const Case& c : cases) {
        // The way back from name to type is tested where there is a name; the numbers 21, 101 and
        // -1 have none to look up.
        if (c.name) {
            EXPECT_STREQ(hardwareTypeName(c.type), c.name);
            EXPECT_EQ(hardwareTypeFromName(c.name), c.type);
        } else {
            EXPECT_EQ(hardwareTypeName(c.type), nullptr);
        }
        EXPECT_EQ(hardwareTypeLabel(c.type), c.label);
    }
    // The lookup is case-sensitive, and a name it does not know gives the same value as the real
    // name UNKNOWN, so a caller cannot tell the two apart.
    EXPECT_EQ(hardwareTypeFromName("switch"), HW::UNKNOWN);
    EXPECT_EQ(hardwareTypeFromName("BATTERIES"), HW::UNKNOWN);
}

// The receiver of the change is the container, reached through the harness. An equal value returns
// 0 and sends nothing; a new one is stored through the pointer, sent on and answered with 1.
TEST(SubsystemMessages, SendChangeSendsOnlyNewValues)
{
    SystemsHarness harness;
    CSubsystem& subsystem = harness.add(std::make_unique<CSubsystem>('volt'));
    int32_t stored = 4;
    EXPECT_EQ(subsystem.SendChange(&stored, 4), 0);
    EXPECT_TRUE(harness.systems->changes.empty());
    EXPECT_EQ(subsystem.SendChange(&stored, 5), 1);
    EXPECT_EQ(stored, 5);
    ASSERT_EQ(harness.systems->changes.size(), 1u);
    // The change goes out under the tag the sender was made with.
    EXPECT_EQ(harness.systems->changes[0].group, static_cast<int32_t>('volt'));
    EXPECT_EQ(harness.systems->changes[0].value, 5);
}

// Answers every 'refr' with a datum of a chosen type.
class CTypedAnswer : public CSubsystem {
public:
    CTypedAnswer(STag id, int32_t type) : CSubsystem(id), mType(type) { }
    // The group must be this object's unit id, which is the tag it was constructed with because no
    // file sets another. Returning 0 leaves the request unanswered by this object.
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override
    {
        if (messageId != 'refr' || group != static_cast<int32_t>(GetUnitId().getCode())) return 0;
        switch (mType) {
        case EventMessage::kTypeIntPtr: message->SetIntPtr(&mInt); break;
        case EventMessage::kTypeRealPtr: message->SetRealPtr(&mReal); break;
        // The cast comes before the conversion to void, because the asker turns the pointer back
        // into a CSubsystem and must get the same base address. The dynamic_cast at the end of the
        // next test relies on it.
        default: message->SetVoid(static_cast<CSubsystem*>(this)); break;
        }
        message->SetReceiver(this);
        return 1;
    }
    int32_t mInt = 7;
    double mReal = 2.5;

private:
    int32_t mType;
};

// The type of the pointer passed in picks the overload, and with it the kind of datum that is
// accepted. A mismatch returns false, leaves the pointer null and fails one check.
TEST(SubsystemMessages, TypedAddressesTakeOnlyTheirOwnType)
{
    RecordingChecks checks;
    SystemsHarness harness;
    auto& asker = harness.add(std::make_unique<CSubsystem>('askr'));
    auto& ints = harness.add(std::make_unique<CTypedAnswer>('INTS', EventMessage::kTypeIntPtr));
    auto& reals = harness.add(std::make_unique<CTypedAnswer>('REAL', EventMessage::kTypeRealPtr));
    harness.add(std::make_unique<CTypedAnswer>('VOID', EventMessage::kTypeVoid));

    int32_t* intAddress = nullptr;
    EXPECT_TRUE(asker.RequestAddress('INTS', &intAddress, HW::UNKNOWN));
    EXPECT_EQ(intAddress, &ints.mInt);
    double* realAddress = nullptr;
    EXPECT_TRUE(asker.RequestAddress('REAL', &realAddress, HW::UNKNOWN));
    EXPECT_EQ(realAddress, &reals.mReal);
    CSubsystem* any = nullptr;
    EXPECT_FALSE(asker.RequestAddress('REAL', &any, HW::UNKNOWN));
    EXPECT_EQ(any, nullptr);
    // An answer of another type is no address of the type asked for.
    int32_t* wrong = nullptr;
    EXPECT_FALSE(asker.RequestAddress('VOID', &wrong, HW::UNKNOWN));
    EXPECT_EQ(wrong, nullptr);
    double* wrongReal = nullptr;
    EXPECT_FALSE(asker.RequestAddress('INTS', &wrongReal, HW::UNKNOWN));
    // One entry for each refused request in order: a subsystem asked of REAL, an int asked of
    // VOID, a real asked of INTS.
    EXPECT_EQ(checks.failed(), (std::vector<std::string>{"v", "i", "r"}));
    CSubsystem* found = nullptr;
    EXPECT_TRUE(asker.RequestAddress('VOID', &found, HW::UNKNOWN));
    EXPECT_NE(dynamic_cast<CTypedAnswer*>(found), nullptr);
}

// A denied request is reported in one place: as lines in the log when one is open, otherwise as a
// failed check. The hardware goes through the label, so 102 appears as UNKNOWN(102).
TEST(SubsystemMessages, DeniedAddressIsLoggedWithALogAndCheckedWithout)
{
    struct Case {
        bool log;
        HardwareType hardware;
        std::string lines;
        std::vector<std::string> checks;
    } cases[] = {
        {true, HW::SWITCH, "\nAddress Request Denied\nAddress Id: MISS\nAddress Hardware: SWITCH\n", {}},
        {true, 102, "\nAddress Request Denied\nAddress Id: MISS\nAddress Hardware: UNKNOWN(102)\n", {}},
        {false, HW::SWITCH, "", {"v"}},
    };
    for (const Case& c : cases) {
        RecordingChecks checks;
        SystemsHarness harness;
        if (c.log) harness.openLog();
        auto& asker = harness.add(std::make_unique<CSubsystem>('askr'));
        CSubsystem* answer = nullptr;
        EXPECT_FALSE(asker.RequestAddress('MISS', &answer, c.hardware));
        EXPECT_EQ(harness.systems->logText(), c.lines);
        EXPECT_EQ(checks.failed(), c.checks);
    }
}

TEST(SubsystemLog, PrintMessageWritesOnlyTheFieldsThatAreSet)
{
    SystemsHarness harness;
    harness.openLog();
    auto& subsystem = harness.add(std::make_unique<CSubsystem>('volt'));
    EventMessage groupOnly;
    groupOnly.SetGroup('BAT1');
    subsystem.PrintMessage(&groupOnly);
    // The number in brackets is the tag's four characters read as one integer: BAT1 is 42415431 in
    // hexadecimal, 1111577649 in decimal.
    EXPECT_EQ(harness.systems->logText(), "Group: (1111577649) BAT1\n");

    // A second harness starts with an empty log, so the whole text can be compared again.
    SystemsHarness full;
    full.openLog();
    auto& printer = full.add(std::make_unique<CSubsystem>('volt'));
    EventMessage message;
    message.SetGroup('ENGM');
    message.SetUser(EventMessage::UNIT, 2);
    message.SetUser(EventMessage::HARDWARE, 101);
    message.SetUser(EventMessage::ENGINE, 1);
    message.SetUser(EventMessage::TANK, 3);
    message.SetUser(EventMessage::GEAR, 4);
    message.SetUser(EventMessage::DATATAG, 'st8t');
    printer.PrintMessage(&message);
    EXPECT_EQ(full.systems->logText(),
        "Group: (1162757965) ENGM\nUnit Number: 2\nHardware: UNKNOWN(101)\nEngine: 1\nTank: 3\nGear: 4\n"
        "Data Tag: (1936996468) st8t\n");
}

// Initialize gives the subsystem its message information. Before it, a notice stands in place of
// the group and the hardware comes ahead of the unit number; afterwards the group is printed and
// those two lines change places.
TEST(SubsystemLog, PrintInfoBeforeAndAfterInitialize)
{
    SystemsHarness harness;
    harness.openLog();
    auto& subsystem = harness.add(std::make_unique<CSubsystem>('volt'));
    subsystem.SetHardwareType(HW::GAUGE);
    subsystem.PrintInfo();
    EXPECT_EQ(harness.systems->logText(),
        "Unit Id: volt\nMessage Info is not defined yet\nHardware: GAUGE\nUnit Number: 1\n");
    SystemsHarness after;
    after.openLog();
    auto& initialized = after.add(std::make_unique<CSubsystem>('volt'));
    initialized.SetHardwareType(HW::GAUGE);
    initialized.Initialize();
    initialized.PrintInfo();
    EXPECT_EQ(after.systems->logText(),
        "Unit Id: volt\nGroup: (1987013748) volt\nUnit Number: 1\nHardware: GAUGE\n");
}

// Nine calls fail and three are reported. The memory belongs to the object, so b reports "first"
// although a already has, and the result is still false on the calls that stay quiet.
TEST(SubsystemChecks, RepeatedCheckIsReportedOncePerSubsystemAndExpression)
{
    RecordingChecks checks;
    CSubsystem a('volt');
    CSubsystem b('volt');
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(a.CheckOnce(false, "first", __FILE__, __LINE__));
        EXPECT_FALSE(a.CheckOnce(false, "second", __FILE__, __LINE__));
        EXPECT_FALSE(b.CheckOnce(false, "first", __FILE__, __LINE__));
        EXPECT_TRUE(b.CheckOnce(true, "third", __FILE__, __LINE__));
    }
    EXPECT_EQ(checks.failed(), (std::vector<std::string>{"first", "second", "first"}));
}

// The sound operations as the sound library will give them.
struct SRecordedSound {
    // The hooks are plain function pointers and carry no object, so the record has to be static.
    // The test clears it before use.
    static inline std::vector<std::string> calls;
    static inline int playing = 1;
    static int isPlaying(int32_t) { return playing; }
    static int32_t open(const char* name, CVehicle*, int32_t mode, int32_t argument)
    {
        calls.push_back(std::string("open ") + name + " " + std::to_string(mode) + " " + std::to_string(argument));
        // Any handle but 0 will do, since 0 is how SSubsystemSound says that it has no sound.
        return 42;
    }
    static void setFlags(int32_t handle, int32_t flags)
    {
        calls.push_back("flags " + std::to_string(handle) + " " + std::to_string(flags));
    }
    static void stop(int32_t handle) { calls.push_back("stop " + std::to_string(handle)); }
};

// State 1 opens the sound unless it is still playing, state 0 stops it if there is a handle, and 7
// does neither. After the sound has ended by itself it is opened again with no stop in between.
TEST(SubsystemSound, StartsOnceStopsAndIsSilentWithoutHooks)
{
    SSubsystemSound silent;
    silent.name = "pump.wav";
    silent.SetState(1);
    EXPECT_EQ(silent.handle, 0);

    // The hooks are global, so the guard puts the old ones back even if the test leaves early.
    test_support::RestoredValue<SSubsystemSoundHooks> restore(gSubsystemSoundHooks);
    gSubsystemSoundHooks = {&SRecordedSound::isPlaying, &SRecordedSound::open, &SRecordedSound::setFlags,
        &SRecordedSound::stop};
    SRecordedSound::calls.clear();
    SRecordedSound::playing = 1;
    SSubsystemSound sound;
    sound.name = "pump.wav";
    sound.SetState(1);
    sound.SetState(1); // still playing
    sound.SetState(7); // no meaning
    SRecordedSound::playing = 0;
    sound.SetState(1); // ended: starts again
    sound.SetState(0);
    sound.SetState(0);
    // Five calls from six changes of state: the repeated 1, the 7 and the second 0 add nothing.
    EXPECT_EQ(SRecordedSound::calls, (std::vector<std::string>{"open pump.wav 3 0", "flags 42 31",
                                         "open pump.wav 3 0", "flags 42 31", "stop 42"}));
    EXPECT_EQ(sound.handle, 0);
    SSubsystemSound unnamed;
    unnamed.SetState(1);
    // The hooks are still set and open would have given 42, so a handle of 0 shows that a sound
    // without a name is not opened.
    EXPECT_EQ(unnamed.handle, 0);
}

} // namespace
