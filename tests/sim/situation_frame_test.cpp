// The situation's frame on a fake engine timer: the frame time, the
// simulated time, what runs while paused, slewing or debug-paused (the
// lighting is updated in every case), removals
// after the third phase, the deferred call and the quit request.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/objects/event_frame_counters.h"
#include "foundation/objects/event_message.h"
#include "foundation/time/timer.h"
#include "render/images/texture_cache.h"
#include "render/images/texture_frame_counter.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/controls/control_event_manager.h"
#include "shell/startup/engine_globals.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "support/temp_folder.h"
#include "still_ticks.h"

namespace {

// Shared log of this test file: LoggingObject and the finishSkippedFrame hook append to it in call
// order, and the tests compare the whole vector, so an extra call fails a test as surely as a
// missing one.
std::vector<std::string> gFrameCalls;
using sim_test::fakeTicks;
using sim_test::gTicks;

// A simulated model object that logs the situation's calls.
class LoggingObject : public CModelObject {
public:
    // The gestalt bits are set here, before add() hands the object to the situation, so the object
    // is already marked as simulated and viewable when AddWorldObject sees it.
    explicit LoggingObject(const char* name, bool removeInSimulate = false)
        : mRemoveInSimulate(removeInSimulate)
    {
        SetName(name);
        SetGestalt(kGestaltSimulated | kGestaltViewable);
    }
    // The base part still exists while this body runs, so log() can read the name from it.
    ~LoggingObject() override { log("delete"); }
    void PreSimulate() override { log("pre"); }
    void Simulate() override
    {
        log("simulate");
        // This is a request and not a deletion: the object still gets its PostSimulate in the same
        // pass, as the removal test checks.
        if (mRemoveInSimulate) RequestRemoval();
    }
    void PostSimulate() override { log("post"); }
    void PollCameraKeys() override { log("cameraKeys"); }
    void ApplySlew() override { log("slew"); }
    void Shutdown() override { log("shutdown"); }

private:
    // An entry is the object's name, a space and the call, for example "a pre". The expected
    // vectors in the tests are spelled the same way.
    void log(const char* what) { gFrameCalls.push_back(std::string(GetName().getText()) + " " + what); }
    bool mRemoveInSimulate;
};

class SituationFrameTest : public ::testing::Test {
protected:
    // Swaps the process-wide tick source and hooks for fakes and sets the run flags to known
    // values, so no test depends on what an earlier one left. The old tick source and hooks are
    // kept for TearDown.
    void SetUp() override
    {
        mPreviousTicks = gTickSource;
        gTickSource = &fakeTicks;
        gTicks = 1000;
        mPreviousHooks = gSituationHooks;
        gSituationHooks = SSituationHooks();
        gSituationHooks.finishSkippedFrame = [] { gFrameCalls.push_back("finish skipped frame"); };
        gFrameCalls.clear();
        mServices = gSituationServiceHooks;
        gSituationServiceHooks = SSituationServiceHooks();
        // Created after the tick source and the hooks are replaced, so the constructor cannot
        // reach the real ones.
        mSituation = std::make_unique<CSituation>();
        gSimulationRunning = 1;
        gSimulateFlag = 1;
        gEditorMode = 0;
        gDebugPause = 0;
        gDebugSingleStep = 0;
        gQuit = 0;
    }
    void TearDown() override
    {
        // The situation goes first, while the fake timer and the test's hooks are still in place.
        // Restoring them earlier would let its destructor run against the real ones.
        mSituation.reset();
        gTickSource = mPreviousTicks;
        gSituationHooks = mPreviousHooks;
        gSituationServiceHooks = mServices;
        gSimulationRunning = 0;
        gDebugPause = 0;
        gDebugSingleStep = 0;
        gQuit = 0;
    }

    // The situation takes ownership: it deletes the object on removal, as the "a delete" entry
    // shows. The returned pointer is for looking at the object and must not be deleted by a test.
    LoggingObject* add(const char* name, bool removeInSimulate = false)
    {
        auto* object = new LoggingObject(name, removeInSimulate);
        mSituation->AddWorldObject(object);
        return object;
    }

    int32_t frameNumber() const
    {
        int32_t run = 0;
        int32_t frame = 0;
        mSituation->GetRunAndFrame(run, frame);
        return frame;
    }

    std::unique_ptr<CSituation> mSituation;
    TickSourceHook mPreviousTicks = nullptr;
    SSituationHooks mPreviousHooks;
    SSituationServiceHooks mServices;
};

TEST(FrameTime, FromTimerTicks)
{
    // The frame time is the tick difference divided by 18, rounded down, in units of 1/65536
    // second. For example, -50 to 93 is 143 ticks, and 143 / 18 gives 7. A result that is zero,
    // negative or above 0x4000 becomes 0x4000, a quarter second.
    struct Case {
        int32_t last;
        int32_t now;
        int32_t frameTime;
    };
    const Case cases[] = {
        {5000, 5000, 0x4000},                          // no tick between two frames
        {5000, 4000, 0x4000},                          // the timer wrapped
        {INT32_MAX, INT32_MIN, 0x4000},                // wrapped at the end of the range
        {INT32_MIN, INT32_MAX, 0x4000},                // a whole range in one frame
        {0, 18 * 0x4000, 0x4000},                      // exactly a quarter second
        {0, 18 * 0x4000 + 1, 0x4000},                  // one tick more divides down to it
        {0, 18 * 0x4000 + 18, 0x4000},                 // above a quarter second
        {100, 100 + 18 * 1000, 1000},
        {-50, -50 + 18 * 7 + 17, 7},
        {0, 17, 0x4000},                               // less than 1/65536 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.last) + " -> " + std::to_string(c.now));
        // The current tick is the first argument and the previous one the second, the reverse of
        // the order in the table.
        EXPECT_EQ(frameTimeFromTicks(c.now, c.last), c.frameTime);
    }
}

TEST_F(SituationFrameTest, RunFrameMeasuresTheFrameTimeAndAdvancesTheClocks)
{
    mSituation->Start(nullptr);
    // Start took 1000 as the last tick, so this makes the first frame 18000 ticks long, which is
    // 18000 / 18 = 1000 units.
    gTicks = 1000 + 18 * 1000;
    const int32_t clock = mSituation->GetSituationClock();
    const int32_t engineTime = gEngineTime;
    mSituation->RunFrame();
    EXPECT_EQ(gFrameTime, 1000);
    // The situation clock counts milliseconds: 1000 units * 1000 / 65536 is 15 after the integer
    // division. The engine time below moves by the full 1000 units instead.
    EXPECT_EQ(mSituation->GetSituationClock(), clock + 1000 * 1000 / 65536);
    EXPECT_EQ(gEngineTime, engineTime + 1000);
    EXPECT_EQ(mSituation->GetState(), 2);
    EXPECT_EQ(frameNumber(), 1);
    // No tick before the next frame: a quarter second.
    mSituation->RunFrame();
    EXPECT_EQ(gFrameTime, 0x4000);
    // A timer that went back.
    gTicks -= 100;
    mSituation->RunFrame();
    EXPECT_EQ(gFrameTime, 0x4000);
}

TEST_F(SituationFrameTest, SecondsAreCountedOnceTheAccumulatorCrossesOne)
{
    CVRKTime start;
    start.SetDate(3, 14, 2000);
    start.SetTime(10, 0, 0, 0);
    mSituation->SetTime(start);
    // The next step adds 1/65536, about 0.000015, which gives 0.999015. That is still below one
    // second, so neither the elapsed times nor the clock time may move.
    mSituation->SetSecondAccumulator(0.999f);
    gFrameTime = 1;
    mSituation->Step();
    SDuration total;
    SDuration day;
    SDuration night;
    mSituation->GetElapsedTimes(total, day, night);
    EXPECT_EQ(total.GetTotalSeconds(), 0.0);
    EXPECT_EQ(mSituation->GetTime().sec, 0);

    // A quarter second takes the accumulator to 1.249015. The step books 1 second and 249
    // milliseconds and leaves 0.249015 behind.
    gFrameTime = 0x4000;
    mSituation->Step();
    mSituation->GetElapsedTimes(total, day, night);
    EXPECT_EQ(total.sec, 1);
    EXPECT_EQ(total.msec, 249);
    EXPECT_EQ(day.sec, 1);
    EXPECT_EQ(day.msec, 249);
    EXPECT_EQ(night.GetTotalSeconds(), 0.0);
    // The time moves by the whole seconds and the milliseconds, and the
    // accumulator keeps only the fraction.
    EXPECT_EQ(mSituation->GetTime().sec, 1);
    EXPECT_EQ(mSituation->GetTime().msec, 249);
    // A tolerance is used because the sum is built from float values that have no exact binary
    // form.
    EXPECT_NEAR(mSituation->GetSecondAccumulator(), 0.249015f, 1e-5);
    EXPECT_FLOAT_EQ(mSituation->GetFrameSeconds(), 0.25f);
}

TEST_F(SituationFrameTest, NightSecondsAreCountedApart)
{
    // Phase 3 counts as night, so the elapsed time goes to the night and total sums and leaves the
    // day sum at zero.
    mSituation->SetDayPhase(3);
    mSituation->SetSecondAccumulator(1.75f);
    // Half a second on top of 1.75 gives 2.25: 2 seconds and 250 milliseconds are booked and 0.25
    // stays. This also covers more than one whole second crossing in a single step.
    gFrameTime = 0x8000;
    mSituation->Step();
    EXPECT_FLOAT_EQ(mSituation->GetSecondAccumulator(), 0.25f);
    SDuration total;
    SDuration day;
    SDuration night;
    mSituation->GetElapsedTimes(total, day, night);
    EXPECT_EQ(night.sec, 2);
    EXPECT_EQ(night.msec, 250);
    EXPECT_EQ(total.sec, 2);
    EXPECT_EQ(day.GetTotalSeconds(), 0.0);
}

TEST_F(SituationFrameTest, DebugPauseStopsObjectsButNotTimeAndASingleStepMovesThemOnce)
{
    add("a");
    gFrameTime = 0x4000;
    gDebugPause = 1;
    // The step is called directly, so gFrameTime is the value set above and no timer is read.
    mSituation->Step();
    EXPECT_TRUE(gFrameCalls.empty());
    EXPECT_FLOAT_EQ(mSituation->GetSecondAccumulator(), 0.25f);

    gFrameCalls.clear();
    // The request lets one step through although gDebugPause stays set. The step clears it, so the
    // following step is held again.
    gDebugSingleStep = 1;
    mSituation->Step();
    EXPECT_EQ(gFrameCalls, (std::vector<std::string>{"a pre", "a simulate", "a post"}));
    EXPECT_EQ(gDebugSingleStep, 0);

    gFrameCalls.clear();
    mSituation->Step();
    EXPECT_TRUE(gFrameCalls.empty());
    // Three steps of 0.25 have been added, including the two in which no object moved. The sum
    // stays below one second, so nothing is taken out of it.
    EXPECT_FLOAT_EQ(mSituation->GetSecondAccumulator(), 0.75f);
}

TEST_F(SituationFrameTest, PausedOrSlewingRunsOnlyTheCameraKeysTheSlewAndTheLighting)
{
    struct Case {
        const char* name;
        bool paused;
        int32_t simulate;
        int32_t editor;
    };
    const Case cases[] = {{"paused", true, 1, 0}, {"slew", false, 0, 0}, {"editor", false, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new situation, because the pause of the first case and the lighting
        // made valid by its step would otherwise carry over.
        mSituation = std::make_unique<CSituation>();
        // The slew case leaves the flag at 0, so it is raised again before the objects are added
        // and the pause is toggled. The value under test is set afterwards.
        gSimulateFlag = 1;
        LoggingObject* user = add("user");
        add("other");
        // Just the user object may receive calls. The second object is there to show that the
        // others are left alone.
        gUserObject = user;
        if (c.paused) mSituation->TogglePause();
        gSimulateFlag = c.simulate;
        gEditorMode = c.editor;
        const CVRKTime before = mSituation->GetTime();
        gFrameTime = 0x4000;
        gFrameCalls.clear();
        EXPECT_FALSE(mSituation->IsLightingValid());
        mSituation->Step();
        EXPECT_EQ(gFrameCalls, (std::vector<std::string>{"user cameraKeys", "user slew"}));
        EXPECT_TRUE(mSituation->IsLightingValid());
        EXPECT_EQ(mSituation->GetSecondAccumulator(), 0.0f);
        // Equality is expressed through operator<: when neither time is before the other, the
        // clock has not moved.
        EXPECT_FALSE(mSituation->GetTime() < before || before < mSituation->GetTime());
        // The object belongs to the situation that the next turn replaces, so the global pointer
        // must not outlast it.
        gUserObject = nullptr;
        gEditorMode = 0;
    }
}

TEST_F(SituationFrameTest, ObjectsMarkedForRemovalGoAfterTheThirdPhase)
{
    add("a", true);
    add("b");
    gFrameTime = 0x4000;
    mSituation->SimulateObjects();
    // The three phases run object by object, not phase by phase. The removal of "a" waits until
    // "b" has finished its own third phase, so the list does not change while it is being walked.
    EXPECT_EQ(gFrameCalls, (std::vector<std::string>{"a pre", "a simulate", "a post", "b pre", "b simulate", "b post",
                          "a shutdown", "a delete"}));
    EXPECT_EQ(mSituation->GetWorldObjectCount(), 1);
    EXPECT_EQ(mSituation->GetSimulatedObjects().count(), 1);
}

TEST_F(SituationFrameTest, TheDeferredCallRunsOnceInTheNextSimulate)
{
    mSituation->SetDeferredCall(&CSituation::ToggleSlew);
    // The deferred ToggleSlew turns the flag from 1 to 0. If the call stayed stored, the second
    // Simulate would turn it back to 1.
    mSituation->Simulate();
    EXPECT_EQ(gSimulateFlag, 0);
    EXPECT_FALSE(mSituation->HasDeferredCall());
    mSituation->Simulate();
    EXPECT_EQ(gSimulateFlag, 0);
    // Both calls count as frames although the simulation has been slewing since the first.
    EXPECT_EQ(frameNumber(), 2);
    EXPECT_TRUE(mSituation->IsFrameDrawn());
}

TEST_F(SituationFrameTest, EachSimulateStartsTheTextureAndEventCountersAfresh)
{
    test_support::TempFolder folder;
    test_support::CurrentFolder current(folder.path());
    std::filesystem::create_directories(folder.path() / "ART");
    std::ofstream(folder.path() / "ART" / "t.raw", std::ios::binary) << std::string(1024, '\1');
    CTextureCache cache(2);
    cache.allocate();
    cache.load("t.raw", "ART\\t.raw");
    CEventHandler sender;
    CEventHandler receiver;
    sender.AddReceiver(&receiver);
    EventMessage message(&sender);
    message.Broadcast('idnt', 'grup', 0);
    // The counters must be above zero here, or the zeros expected after Simulate would prove
    // nothing.
    ASSERT_EQ(texturesLoadedThisFrame(), 1u);
    ASSERT_EQ(eventFrameCounters().broadcasts, 1u);

    mSituation->Simulate();
    EXPECT_EQ(texturesLoadedThisFrame(), 0u);
    EXPECT_EQ(eventFrameCounters().broadcasts, 0u);
    EXPECT_EQ(eventFrameCounters().sends, 0u);
    EXPECT_EQ(eventFrameCounters().deliveries, 0u);
}

TEST_F(SituationFrameTest, WithoutAFileTheSimulatorFliesAndTheEditorSlews)
{
    // The flight keys are group 0x10, the slew keys group 0x20.
    struct Case {
        int32_t editorMode;
        int32_t simulate;
        int32_t groups;
    };
    CControlEventManager* const previous = gControlEventManager;
    for (const Case& c : {Case{0, 1, 0x10}, Case{1, 0, 0x20}}) {
        SCOPED_TRACE(c.editorMode);
        CControlEventManager manager;
        gControlEventManager = &manager;
        // Both groups start enabled, so Start has to switch one of them off and keep the other.
        manager.EnableGroups(0x30);
        gEditorMode = c.editorMode;
        // The flag starts at the opposite of the expected value, so the check passes just when
        // Start has written it.
        gSimulateFlag = 1 - c.simulate;
        CSituation situation;
        situation.Start(nullptr);
        EXPECT_EQ(gSimulateFlag, c.simulate);
        EXPECT_EQ(manager.GetGroupMask() & 0x30, c.groups);
        EXPECT_EQ(situation.IsSimulating(), c.simulate != 0);
        // The manager is local to this turn of the loop, so the global pointer is put back before
        // it is destroyed.
        gControlEventManager = previous;
    }
    gEditorMode = 0;
}

TEST_F(SituationFrameTest, AQuitRequestSkipsTheNextFrame)
{
    mSituation->Start(nullptr);
    gQuit = 1;
    // The request does not cut this frame short: it is simulated and counted as frame 1, and it
    // marks the next one to be skipped.
    mSituation->RunFrame();
    EXPECT_EQ(frameNumber(), 1);
    EXPECT_TRUE(mSituation->IsSkippingNextFrame());
    gFrameCalls.clear();
    const int32_t clock = mSituation->GetSituationClock();
    // The skipped frame calls the hook in place of the simulation, so the frame number and the
    // clock stay as they were. It also clears the mark, so one request skips one frame.
    mSituation->RunFrame();
    EXPECT_EQ(gFrameCalls, std::vector<std::string>{"finish skipped frame"});
    EXPECT_EQ(frameNumber(), 1);
    EXPECT_EQ(mSituation->GetSituationClock(), clock);
    EXPECT_FALSE(mSituation->IsSkippingNextFrame());
}

TEST_F(SituationFrameTest, StartAndStopBracketARun)
{
    EXPECT_TRUE(mSituation->IsStopped());
    gSimulateFlag = 0;
    mSituation->Start(nullptr);
    // A run without a file simulates.
    EXPECT_EQ(gSimulateFlag, 1);
    EXPECT_TRUE(mSituation->IsLoaded());
    EXPECT_FALSE(mSituation->IsStopped());
    EXPECT_EQ(mSituation->GetLastTick(), gTicks);
    // Left pending on purpose: Stop must drop the call, or it would run at the start of a later
    // run.
    mSituation->SetDeferredCall(&CSituation::ToggleSlew);
    mSituation->Stop();
    EXPECT_TRUE(mSituation->IsStopped());
    EXPECT_EQ(mSituation->GetState(), 3);
    EXPECT_EQ(gSimulationRunning, 0);
    EXPECT_EQ(gSoundSuspended, 1);
    EXPECT_FALSE(mSituation->HasDeferredCall());
    EXPECT_FALSE(mSituation->IsSimulating());
}

TEST_F(SituationFrameTest, TogglesOfPauseAndSlew)
{
    // Static variables can be used by the lambdas below without a capture. They outlive the test,
    // so they are set to zero before use.
    static int pauses = 0;
    static int resumes = 0;
    pauses = resumes = 0;
    gSituationHooks.pauseSound = [] { ++pauses; };
    gSituationHooks.resumeSound = [] { ++resumes; };
    mSituation->TogglePause();
    EXPECT_TRUE(mSituation->IsPaused());
    EXPECT_FALSE(mSituation->IsSimulating());
    mSituation->TogglePause();
    EXPECT_FALSE(mSituation->IsPaused());
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(resumes, 1);

    mSituation->ToggleSlew();
    EXPECT_EQ(gSimulateFlag, 0);
    // In editor mode the slew key does nothing.
    gEditorMode = 1;
    // The flag is already 0 here, so a toggle that ignored the editor mode would show as 1.
    mSituation->ToggleSlew();
    EXPECT_EQ(gSimulateFlag, 0);
    gEditorMode = 0;
    mSituation->ToggleSlew();
    EXPECT_EQ(gSimulateFlag, 1);
}

} // namespace
