// The autopilot manager: one engaged loop per channel, the flight director's
// commands, the configuration file and the vehicle stream, the checks an
// owner may fail every frame, and frames that allocate nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "atc/autopilot/autopilot_manager.h"
#include "atc/autopilot/path_steering.h"
#include "foundation/errors/app_hooks.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/text/string_list.h"
#include "platform/assertion.h"
#include "sim/airplane/airplane.h"
#include "support/temp_folder.h"

// Counts the allocations of the test's own thread while counting is on.
namespace autopilot_manager_test {
// Atomic because the replaced operators below serve the whole program, so code on any thread may
// read the flag and raise the count.
std::atomic<bool> gCountNew{false};
std::atomic<long> gNewCount{0};
// Shared body of the four allocating operators below. The count rises before the memory is
// requested, so a request that then fails is counted as well.
void* countedNew(std::size_t size)
{
    if (gCountNew) ++gNewCount;
    // `malloc(0)` may return null, while `operator new` must hand out a real pointer for a zero
    // size, so zero becomes one byte.
    void* memory = std::malloc(size ? size : 1);
    if (!memory) throw std::bad_alloc();
    return memory;
}
} // namespace autopilot_manager_test

void* operator new(std::size_t size) { return autopilot_manager_test::countedNew(size); }
void* operator new[](std::size_t size) { return autopilot_manager_test::countedNew(size); }
// The nothrow forms must not let `std::bad_alloc` escape, since they are `noexcept` and would end
// the program. They turn it into the null their callers test for.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return autopilot_manager_test::countedNew(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return autopilot_manager_test::countedNew(size);
    } catch (...) {
        return nullptr;
    }
}
// Memory from `countedNew` comes from `malloc`, so each delete form has to end in `std::free`. The
// sized forms can ignore the size because `free` does not need it.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace autopilot_manager_test {

constexpr double kDeg = 3.1415926535898 / 180.0;

int gManagerChecks = 0;
std::string gLastManagerCheck;
// Takes the place of the assertion handler: it records the failed expression's text and returns,
// so a test can run through a failing check and then ask which one it was.
void countManagerCheck(const char* expression, const char*, int)
{
    ++gManagerChecks;
    gLastManagerCheck = expression;
}

// Counts the failed checks for its life.
class CountedChecks {
public:
    // Installing the handler and saving the old one are a single step. The count restarts at zero,
    // but `gLastManagerCheck` keeps its text until the next failed check.
    CountedChecks() : previous(platform::setAssertionHandler(&countManagerCheck)) { gManagerChecks = 0; }
    ~CountedChecks() { platform::setAssertionHandler(previous); }
    platform::AssertionHandler previous;
};

class ManagedAirplane : public CAirplane {
public:
    // Gives the loops a steady state to work from: 30 frames a second, and an airspeed equal to
    // the body z velocity, so both describe the same motion.
    ManagedAirplane()
    {
        SetTimeStep(1.0 / 30);
        mAirspeed = 168.9;
        mBodyVelocity.z = 168.9;
    }
};

// Writes the object into a 65536-byte memory stream and returns just the written part. The length
// comes from the stream position because binary output may hold zero bytes, which would cut a
// plain C string short.
std::string textOf(CStreamableObject& object, STag kind, int32_t mode)
{
    CMemoryStream stream(1 << 16, kind, true, mode);
    object.WriteObject(stream);
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

// The bytes are taken by value so that the stream has a buffer it may modify, one that outlives
// the stream within this call.
void readFrom(std::string bytes, CStreamableObject& object, STag kind, int32_t mode)
{
    CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), kind, false, mode);
    object.ReadObject(stream, true);
}

std::string fixture(const char* name)
{
    return (std::filesystem::path(ZAV_TEST_DATA_DIR) / "atc" / name).string();
}

class AutopilotManagerTest : public ::testing::Test {
protected:
    // Runs before each test, because `CreateAutopilot` throws for a tag that is not registered.
    void SetUp() override { installAutopilotLoops(); }
    CAirplaneAutopilotManager& make(std::initializer_list<uint32_t> tags)
    {
        // The airplane is set before the loops are created, the same order the configuration file
        // test uses when it checks that a loop has the manager's airplane.
        manager.SetAirplane(&airplane);
        for (uint32_t tag : tags) manager.CreateAutopilot(tag);
        return manager;
    }
    // The manager's object naming the file, read from a folder whose "world"
    // holds the fixtures.
    void readNaming(const std::string& name)
    {
        readFrom("<bgno>\n<fcsf>\n" + name + "\n<endo>\n", manager, STag('sveh'), kTextStream);
    }
    // Joins the loop tags in the manager's order, each followed by a space. Loop indices run from
    // 1 to the count inclusive.
    std::string tagsOf() const
    {
        std::string tags;
        for (int i = 1; i <= manager.GetLoopCount(); ++i) tags += std::string(manager.GetLoop(i)->GetType().getText()) + " ";
        return tags;
    }

    // Declared before the manager, so it is destroyed after it and the pointer given to
    // `SetAirplane` stays valid for the manager's whole life.
    ManagedAirplane airplane;
    CAirplaneAutopilotManager manager;
};

TEST_F(AutopilotManagerTest, EngagingDropsAndResetsTheLoopsOnItsChannels)
{
    // The expected masks add up the channels of the loops engaged so far: `ayaw` gives 2, `ydmp`
    // adds 1, and `ahdg` takes both, which leaves 3. `apit` adds 260 for 263, `etrm` replaces it
    // with 256 for 259, `aalt` brings back 260, and `aspd` adds 40 for 303.
    make({'ayaw', 'ydmp', 'ahdg', 'apit', 'etrm', 'aalt', 'aspd'});
    struct Step {
        uint32_t tag;
        int32_t mask;
        uint32_t dropped;
    } steps[] = {
        {'ayaw', 2, 0}, {'ydmp', 3, 0}, {'ahdg', 3, 'ayaw'}, {'apit', 263, 0},
        {'etrm', 259, 'apit'}, {'aalt', 263, 'etrm'}, {'aspd', 303, 0},
    };
    for (const Step& step : steps) {
        // A nonzero accumulator is planted first, so the zero read after the drop proves a reset
        // and not merely an unused loop.
        if (step.dropped) manager.Find(step.dropped)->SetAccumulator(0.5);
        manager.Engage(*manager.Find(step.tag), 1.0);
        EXPECT_EQ(manager.GetEngagedMask(), step.mask) << STag(step.tag).getText();
        EXPECT_TRUE(manager.IsEngaged(step.tag));
        if (!step.dropped) continue;
        EXPECT_FALSE(manager.IsEngaged(step.dropped));
        EXPECT_EQ(manager.Find(step.dropped)->GetAccumulator(), 0.0) << "not reset";
    }
    // `ahdg` needs both low channels, so it also pushed out `ydmp`, though the table names only
    // `ayaw` for that step.
    EXPECT_FALSE(manager.IsEngaged('ydmp'));
}

TEST_F(AutopilotManagerTest, DisengagingChannelsKeepsTheWorkingState)
{
    make({'ahdg', 'aalt', 'aspd'});
    for (uint32_t tag : {'ahdg', 'aalt', 'aspd'}) manager.Engage(*manager.Find(tag), 0.0);
    manager.Find('ahdg')->SetAccumulator(0.25);
    manager.DisengageChannels(kChannelAilerons);
    // Freeing the ailerons ends the whole heading loop, not just one channel of it: its 3 leaves
    // 303 and 300 remains for altitude and speed.
    EXPECT_EQ(manager.GetEngagedMask(), 300);
    EXPECT_FALSE(manager.IsEngaged('ahdg'));
    manager.HoldHeading(1.0);
    // The 0.25 survives both the channel disengage and the new engagement, so neither of them
    // resets a loop. The toggle below does.
    EXPECT_EQ(manager.Find('ahdg')->GetAccumulator(), 0.25);
    EXPECT_EQ(manager.GetHeadingTarget(), 1.0);
    // Toggling twice engages, then disengages and resets.
    manager.Toggle('ahdg', 2.0);
    EXPECT_FALSE(manager.IsEngaged('ahdg'));
    // The toggle that disengages ignores its 2.0 and clears the target. The value is taken only by
    // the toggle that engages.
    EXPECT_EQ(manager.GetHeadingTarget(), 0.0);
    manager.Toggle('ahdg', 2.0);
    EXPECT_TRUE(manager.IsEngaged('ahdg'));
    EXPECT_EQ(manager.GetHeadingTarget(), 2.0);
}

TEST_F(AutopilotManagerTest, TheFlightDirectorFollowsTheEngagedPitchLoop)
{
    make({'apit', 'ahdg'});
    manager.HoldPitch(-0.05);
    EXPECT_EQ(manager.GetFlightDirectorPitch(), -0.05);
    manager.Disengage('apit');
    EXPECT_EQ(manager.GetFlightDirectorPitch(), 0.0);
    // Disengaging leaves the loop in the manager, ready to be engaged again. Only its command
    // disappears from the flight director.
    EXPECT_NE(manager.Find('apit'), nullptr);
    // `ahdg` was created but never engaged, so it gives no bank command.
    EXPECT_EQ(manager.GetFlightDirectorBank(), 0.0);
}

TEST_F(AutopilotManagerTest, TheOutputsAreZeroAfterEachDisengage)
{
    // The pitch-for-AOA hold always writes its throttle.
    make({'paoa'});
    manager.Hold('paoa', 0.0);
    manager.Update();
    // The throttle has to be nonzero here, or the zero expected after the disengage would prove
    // nothing.
    EXPECT_EQ(manager.GetOutputs().throttle, 1.0);
    manager.Disengage('paoa');
    EXPECT_EQ(manager.GetOutputs().throttle, 0.0);
    manager.Hold('paoa', 0.0);
    manager.Update();
    // Second way out: after another engaged frame, `DisengageAll` must clear the outputs just as
    // the disengage by tag did.
    manager.DisengageAll();
    EXPECT_EQ(manager.GetOutputs().throttle, 0.0);
    EXPECT_EQ(manager.GetEngagedMask(), 0);
}

TEST_F(AutopilotManagerTest, EveryFrameChecksAreReportedOncePerTag)
{
    CountedChecks checks;
    // No loops were created in this test, so each call fails to find its loop. A thousand frames
    // still give one report, and the altitude hold, with a tag of its own, gives the second.
    for (int i = 0; i < 1000; ++i) manager.HoldHeading(1.0);
    EXPECT_EQ(gManagerChecks, 1);
    EXPECT_EQ(gLastManagerCheck, "found");
    manager.HoldAltitude(100.0);
    EXPECT_EQ(gManagerChecks, 2);
    manager.SetEzMode();
    for (int i = 0; i < 100; ++i) manager.HoldMach(0.8);
    // The total rises by one only, and the last text is `!ezMode`, so the Mach hold is refused for
    // the mode and never reports a missing loop as well.
    EXPECT_EQ(gManagerChecks, 3);
    EXPECT_EQ(gLastManagerCheck, "!ezMode");
    EXPECT_EQ(manager.GetEngagedMask(), 0);
}

TEST_F(AutopilotManagerTest, EzModePicksTheEzLoops)
{
    make({'ahdg', 'zhdg', 'albs', 'zlbs'});
    manager.SetEzMode();
    manager.HoldHeading(0.5);
    EXPECT_TRUE(manager.IsEngaged('zhdg'));
    EXPECT_FALSE(manager.IsEngaged('ahdg'));
    // The target queries read the normal loops, also in ez mode.
    EXPECT_EQ(manager.GetHeadingTarget(), 0.0);
    manager.HoldLateralBeam(CSegment(SPosition(), SPosition().OffsetBy(SVector(0, 0, 6076))));
    EXPECT_TRUE(manager.IsEngaged('zlbs'));
    // The ez beam loop shares channels with the ez heading loop, so engaging it drops `zhdg` just
    // as normal loops displace each other.
    EXPECT_FALSE(manager.IsEngaged('zhdg'));
}

TEST_F(AutopilotManagerTest, UnknownLoopTypesThrowNamingTheTag)
{
    for (uint32_t tag : {'xxxx', 'ptrm'}) {
        try {
            manager.CreateAutopilot(tag);
            // Reached only when `CreateAutopilot` returns normally. Without it a missing exception
            // would pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const VRK_BasicException& error) {
            EXPECT_NE(std::string(error.getMessage()).find("AP is not registered"), std::string::npos);
            EXPECT_NE(std::string(error.getMessage()).find(STag(tag).getText()), std::string::npos);
        }
    }
    // The exception leaves no half-made loop behind in the manager.
    EXPECT_EQ(manager.GetLoopCount(), 0);
}

TEST_F(AutopilotManagerTest, TheConfigurationFileGivesItsLoopsInOrder)
{
    test_support::TempFolder temp;
    std::filesystem::create_directories(temp.path() / "world");
    std::filesystem::copy_file(fixture("test.fcs"), temp.path() / "world" / "test.fcs");
    // The manager looks for the file under `world` relative to the current folder, so the folder
    // is switched before the read.
    test_support::CurrentFolder current(temp.path());
    manager.SetAirplane(&airplane);
    readNaming("test.fcs");
    EXPECT_EQ(tagsOf(), "ayaw ydmp ahdg apit etrm aalt aspd ");
    EXPECT_EQ(manager.Find('ahdg')->GetProportionalGain(), 1.5);
    // The cast relies on the `ahdg` tag standing for a `CAHeadingHold`. Loops made from the file
    // must receive the manager's airplane too.
    EXPECT_EQ(static_cast<CAHeadingHold*>(manager.Find('ahdg'))->GetAirplane(), &airplane);
    StringList files;
    manager.CollectFiles(files);
    ASSERT_EQ(files.count(), 1);
    EXPECT_STREQ(files.at(1)->getText(), "world\\test.fcs");
}

TEST_F(AutopilotManagerTest, UnsafeFileNamesOpenNothing)
{
    test_support::TempFolder temp;
    std::filesystem::create_directories(temp.path() / "inner" / "world");
    // A real file with a loop waits where `world\..\x.fcs` would lead from `inner`. If that name
    // were followed, the loop count would be 1, so a count of 0 does not come from a missing file.
    temp.write("inner/x.fcs", "<bgno>\n<loop>\nayaw\n<bgno>\n<endo>\n<endo>\n");
    temp.write("x", "<bgno>\n<loop>\nayaw\n<bgno>\n<endo>\n<endo>\n");
    test_support::CurrentFolder current(temp.path() / "inner");
    for (const char* name : {"..\\x.fcs", "C:\\x", "/x", ""}) {
        CAirplaneAutopilotManager unsafe;
        readFrom(std::string("<bgno>\n<fcsf>\n") + name + "\n<endo>\n", unsafe, STag('sveh'), kTextStream);
        EXPECT_EQ(unsafe.GetLoopCount(), 0) << name;
        // The name is kept for writing the vehicle back.
        EXPECT_STREQ(unsafe.GetConfigurationFile().getText(), name);
        StringList files;
        unsafe.CollectFiles(files);
        EXPECT_EQ(files.count(), 0) << name;
    }
}

TEST_F(AutopilotManagerTest, ASelfNamingFileIsReadOnce)
{
    test_support::TempFolder temp;
    // The file names itself before its own loop, so following the name again would recurse without
    // end or create `ayaw` more than once.
    temp.write("world/self.fcs", "<bgno>\n<fcsf>\nself.fcs\n<loop>\nayaw\n<bgno>\n<endo>\n<endo>\n");
    // The good `ayaw` comes before the unknown `xxxx`. The count of 0 expected below shows that
    // loops already made from a failing file are dropped with it.
    temp.write("world/bad.fcs", "<bgno>\n<loop>\nayaw\n<bgno>\n<endo>\n<loop>\nxxxx\n<bgno>\n<endo>\n<endo>\n");
    test_support::CurrentFolder current(temp.path());
    readNaming("self.fcs");
    EXPECT_EQ(tagsOf(), "ayaw ");
    // A loop the file cannot make costs the file, told with its name in the
    // box itself and the cause in its details, not the read; the manager
    // reads on afterwards.
    std::vector<std::string> told, details;
    setWinExceptionReportHook([&](VRK_WinException& box) {
        told.push_back(box.getUserMessageText());
        details.push_back(box.getMessage());
    });
    CAirplaneAutopilotManager other;
    EXPECT_NO_THROW(readFrom("<bgno>\n<fcsf>\nbad.fcs\n<endo>\n", other, STag('sveh'), kTextStream));
    // The hook captures `told` and `details` by reference, so it is removed before they go out of
    // scope.
    setWinExceptionReportHook({});
    EXPECT_EQ(other.GetLoopCount(), 0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("world\\bad.fcs"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("without its autopilot"), std::string::npos) << told[0];
    EXPECT_NE(details[0].find("AP is not registered: 'xxxx'"), std::string::npos) << details[0];
    CAirplaneAutopilotManager again;
    readFrom("<bgno>\n<fcsf>\nself.fcs\n<endo>\n", again, STag('sveh'), kTextStream);
    // Having read the file once does not stop another manager from reading it: the single read
    // applies within one load.
    EXPECT_EQ(again.GetLoopCount(), 1);
}

TEST_F(AutopilotManagerTest, AVehicleRoundTripKeepsTheLoops)
{
    test_support::TempFolder temp;
    temp.write("world/one.fcs", "<bgno>\n<loop>\naalt\n<bgno>\n<pGan>\n0.2\n<endo>\n<endo>\n");
    test_support::CurrentFolder current(temp.path());
    readNaming("one.fcs");
    manager.CreateAutopilot('ahdg')->SetGains(1.25, 0.0, 0.5);
    manager.CreateAutopilot('albs')->SetGains(0.0002, 0.0, 0.02);
    manager.CreateAutopilot('ayaw');
    for (int32_t mode : {kTextStream, kBinaryStream}) {
        // Reading this back opens `world/one.fcs` again for `aalt`, so the temporary folder must
        // stay current through both modes.
        const std::string written = textOf(manager, STag('sveh'), mode);
        CAirplaneAutopilotManager back;
        readFrom(written, back, STag('sveh'), mode);
        // One loop from the file plus the three created here. Five would mean that the file's loop
        // had also been written into the vehicle stream.
        ASSERT_EQ(back.GetLoopCount(), 4) << mode;
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(back.GetLoop(i)->GetType(), manager.GetLoop(i)->GetType());
            EXPECT_EQ(back.GetLoop(i)->GetProportionalGain(), manager.GetLoop(i)->GetProportionalGain());
            EXPECT_EQ(back.GetLoop(i)->GetDerivativeGain(), manager.GetLoop(i)->GetDerivativeGain());
        }
        // The file's loop comes back through the file, not twice.
        EXPECT_EQ(textOf(back, STag('sveh'), mode), written);
    }
    // Situations do not carry the loops.
    EXPECT_EQ(textOf(manager, STag('levl'), kTextStream).find("loop"), std::string::npos);
}

TEST_F(AutopilotManagerTest, ACopyDrivesItsOwnOutputs)
{
    make({'paoa'});
    manager.Hold('paoa', 0.0);
    CAirplaneAutopilotManager copy;
    copy = manager;
    copy.Update();
    EXPECT_EQ(copy.GetOutputs().throttle, 1.0);
    // Had the copied loop kept writing to the source's outputs, the 1.0 would appear here and not
    // in the copy.
    EXPECT_EQ(manager.GetOutputs().throttle, 0.0);
    EXPECT_TRUE(copy.IsEngaged('paoa'));
}

TEST_F(AutopilotManagerTest, FramesOfHoldsAllocateNothing)
{
    make({'albs', 'aspd', 'avbs'});
    const CSegment segment(SPosition(), SPosition().OffsetBy(SVector(0, 0, 6076)));
    const auto frame = [&] {
        manager.HoldLateralBeam(segment);
        manager.HoldSpeed(150.0);
        manager.Update();
    };
    // One frame runs uncounted, so that engaging the loops and any first-use setup stay out of the
    // measurement.
    frame();
    gNewCount = 0;
    gCountNew = true;
    for (int i = 0; i < 100; ++i) frame();
    EXPECT_EQ(gNewCount.load(), 0);
    // The counter does see allocations.
    auto* probe = new int(1);
    // Counting stops before the remaining checks, so the total of 1 covers the hundred frames, the
    // check after them and the probe alone.
    gCountNew = false;
    delete probe;
    EXPECT_EQ(gNewCount.load(), 1);
    EXPECT_TRUE(manager.IsEngaged('albs'));
}

TEST_F(AutopilotManagerTest, TheTargetsRoleReachesTheHolds)
{
    make({'ahdg', 'aalt', 'mach'});
    // The calls go through the base class reference, as a caller that knows only the role would
    // make them, and the manager's own queries then confirm the effect.
    CAutopilotTargetsRole& role = manager;
    role.Hold('ahdg', 1.0);
    role.Hold('aalt', 5000.0);
    EXPECT_EQ(role.GetTarget('ahdg'), 1.0);
    EXPECT_EQ(role.GetTarget('aalt'), 5000.0);
    EXPECT_EQ(manager.GetEngagedMask(), 263);
    // `mach` is idle, so the toggle engages it, and it takes over from `aalt` because the two
    // share a channel.
    role.Toggle('mach', 0.8);
    EXPECT_TRUE(manager.IsEngaged('mach'));
    EXPECT_FALSE(manager.IsEngaged('aalt'));
}

} // namespace autopilot_manager_test
