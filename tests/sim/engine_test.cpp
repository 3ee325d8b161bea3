/*
 * Exercises CCarEngine and, through it, the behaviour shared by engines: speed and throttle
 * arithmetic, streaming, cloning, creation by type, attached controls, fuel, debug text and engine
 * files. An engine is usually filled by setters or by readObject, then judged by its getters or by
 * the tags that writeObject produces. The fixture registers the engine types before each test.
 * Type creators and the text drawing hook are process-wide, so a test that replaces one saves the
 * old value and puts it back.
 */
#include "sim/engines/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/type_registry.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "scenery/objects/world_object.h"
#include "sim/aero_part_manager.h"
#include "engine_fakes.h"
#include "sim_stream.h"
#include "support/temp_folder.h"

namespace {

using namespace engine_test;
using sim_test::readObject;
using sim_test::writeObject;

// The tags of a text stream, in order, without the framing ones.
std::vector<std::string> tagsOf(const std::string& text)
{
    std::vector<std::string> tags;
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        const std::string tag = text.substr(at + 1, 4);
        if (tag != "bgno" && tag != "endo") tags.push_back(tag);
        // A tag takes six characters: the opening bracket, four letters and the closing bracket.
        // Values between tags are passed over because the search looks for the next bracket.
        at += 6;
    }
    return tags;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { registerEngineTypes(); }
    SCheckCollector checks;
};

TEST_F(EngineTest, RpmFactorThrottleAndRunningState)
{
    // The factor runs from 1 at idle to 2 at rated speed. For 1500 between 600 and 2400 it is 1 +
    // 900 / 1800 = 1.5. Below idle it stays at 1, and so it does when rated equals idle, where the
    // division would have a zero divisor.
    struct Case {
        double idle, rated, rpm;
        float factor;
    } factors[] = {
        {600, 600, 900, 1.0f}, // rated equal to idle
        {600, 2400, 300, 1.0f}, // below idle
        {600, 2400, 1500, 1.5f},
        {600, 2400, 2400, 2.0f},
    };
    for (const Case& c : factors) {
        CCarEngine engine;
        engine.SetIdleRPM(c.idle);
        engine.SetRatedRPM(c.rated);
        engine.SetRPM(c.rpm);
        EXPECT_FLOAT_EQ(engine.GetRPMFactor(), c.factor) << c.rpm;
        EXPECT_FLOAT_EQ(engine.GetRPMFraction(), c.factor - 1.0f);
    }
    // The throttle is held between 0 and 1. NaN compares false with both bounds, yet it must be
    // stored as 0 too.
    struct Throttle {
        double in, stored;
    } throttles[] = {{-0.5, 0.0}, {2.0, 1.0}, {0.25, 0.25}, {std::numeric_limits<double>::quiet_NaN(), 0.0}};
    for (const Throttle& t : throttles) {
        CCarEngine engine;
        engine.SetThrottle(t.in);
        EXPECT_EQ(engine.GetThrottle(), t.stored) << t.in;
    }
    // The argument is a share of the way from idle to rated: 0.5 gives 600 + 0.5 * 1800 = 1500. At
    // 0 the speed is still the idle speed, but the state is off.
    struct Running {
        double x, rpm;
        int32_t state;
    } runs[] = {{0.0, 600.0, kEngineOff}, {0.5, 1500.0, kEngineRunning}, {1.0, 2400.0, kEngineRunning}};
    for (const Running& r : runs) {
        CCarEngine engine;
        engine.SetIdleRPM(600);
        engine.SetRatedRPM(2400);
        EXPECT_EQ(engine.SetRunningAt(r.x), r.state);
        EXPECT_EQ(engine.GetRPM(), r.rpm);
    }
}

TEST_F(EngineTest, WritesByStreamKind)
{
    CCarEngine bare;
    // The extinguisher is fitted by default: the full engine below never sets the flag and still
    // writes 'extr'. Clearing it leaves the five tags that are written regardless.
    bare.SetHasExtinguisher(0);
    EXPECT_EQ(tagsOf(writeObject(bare, 'sveh')), (std::vector<std::string>{"bPos", "irpm", "rrpm", "rbhp", "srpm"}));
    CCarEngine fresh;
    // A situation stream carries running state only, and values still at their defaults are
    // omitted, so a new engine writes nothing there.
    EXPECT_TRUE(tagsOf(writeObject(fresh, kSituationStream)).empty());
    EXPECT_TRUE(tagsOf(writeObject(fresh, 'none')).empty());

    CCarEngine full;
    // One 'sveh' stream supplies both design and running values. Reading accepts the mixture;
    // writing then splits it, design into 'sveh' and running state into the situation stream.
    readObject(full,
        "<bgno>\n<nGt_>\n2.5\n<cowT>\n40\n<cowD>\n0.02\n<eprt>\n<bgno>\n<endo>\n<drpm>\n1200\n<thro>\n0.5\n<igni>\n"
        "<sttr>\n<ignr>\n3\n<stat>\n2\n<fire>\n<extg>\n<alrm>\n<endo>\n",
        'sveh');
    const std::string design = writeObject(full, 'sveh');
    EXPECT_EQ(tagsOf(design), (std::vector<std::string>{"bPos", "irpm", "rrpm", "rbhp", "srpm", "extr", "nGt_", "cowT",
                                  "cowD", "eprt"}));
    EXPECT_NE(design.find("-- Negitive G Rate (g/s) --"), std::string::npos);
    EXPECT_NE(design.find("-- rpm at rated bhp--"), std::string::npos);
    const std::string running = writeObject(full, kSituationStream);
    EXPECT_EQ(tagsOf(running), (std::vector<std::string>{"drpm", "thro", "igni", "sttr", "ignr", "stat", "fire", "extg",
                                   "alrm"}));
    EXPECT_NE(running.find("-- Fire Alarm Enabler --"), std::string::npos);

    // The running state comes back in both forms.
    for (int32_t mode : sim_test::kModes) {
        CCarEngine back;
        // The mode has to be the same on both sides, since the reader is told the form and the
        // loop covers each one.
        readObject(back, writeObject(full, kSituationStream, mode), kSituationStream, mode);
        EXPECT_EQ(back.GetRPM(), 1200);
        EXPECT_EQ(back.GetThrottle(), 0.5);
        // The stream held 3 for 'ignr', which switches on both igniters, so the two getters add up
        // to 2.
        EXPECT_EQ(back.GetIgniter(1) + back.GetIgniter(2), 2);
        EXPECT_EQ(back.GetState(), kEngineRunning);
        EXPECT_EQ(back.GetFireAlarm(), 1);
    }
}

TEST_F(EngineTest, LaterRatedRpmWins)
{
    CCarEngine engine;
    // Both 'mrpm' and 'rrpm' set the rated speed, and the one read last counts. Here that is 2700,
    // so an engine turning at 2700 has a factor of 2.
    readObject(engine, "<bgno>\n<mrpm>\n2000\n<rrpm>\n2700\n<endo>\n", 'sveh');
    engine.SetRPM(2700);
    EXPECT_FLOAT_EQ(engine.GetRPMFactor(), 2.0f);
    // Now 3000 is read last, while the engine still turns at 2700. With an idle of 600, say, the
    // factor would be 1 + 2100 / 2400 = 1.875.
    readObject(engine, "<bgno>\n<rrpm>\n2700\n<mrpm>\n3000\n<endo>\n", 'sveh');
    EXPECT_LT(engine.GetRPMFactor(), 2.0f);
}

TEST_F(EngineTest, CopiesLeaveSourceNumberAndIcingAndCloneParts)
{
    CCarEngine engine;
    // The named engine file does not exist. Reading goes on without it and keeps the name, which
    // the copy must carry as well.
    readObject(engine, "<bgno>\n<irpm>\n700\n<eprt>\n<bgno>\n<endo>\n<ngnf>\nmissing.eng\n<endo>\n", 'sveh');
    CRecordingFuel fuel;
    CRecordingThrottle throttle;
    engine.AttachControl(&fuel);
    engine.AttachControl(&throttle);
    engine.SetEngineNumber(3);
    engine.SetIcing(1);
    std::unique_ptr<CEngine> copy(engine.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTypeTag(), STag('engC'));
    EXPECT_EQ(copy->GetFuelSource(), nullptr);
    // The throttle control is shared by pointer, whereas the fuel source above is dropped and has
    // to be attached to the copy anew.
    EXPECT_EQ(copy->GetThrottleControl(), &throttle);
    EXPECT_EQ(copy->GetEngineNumber(), 0);
    EXPECT_EQ(copy->GetIcing(), 0);
    EXPECT_STREQ(copy->GetEngineFile().getText(), "missing.eng");
    ASSERT_NE(copy->GetMovableParts(), nullptr);
    // The parts are a separate object, so changing or destroying one engine's parts leaves the
    // other's alone.
    EXPECT_NE(copy->GetMovableParts(), engine.GetMovableParts());
    EXPECT_EQ(writeObject(*copy, 'sveh'), writeObject(engine, 'sveh'));
}

TEST_F(EngineTest, CreateEngineRefusesUnknownAndWrongTypes)
{
    struct Case {
        uint32_t type;
        const char* message;
    } cases[] = {{'engJ', "Engine is not registered"}, {'Tfan', "CreateEngine: wrong engine type returned"},
        {'zzzz', "Engine is not registered"}};
    // A creator that builds the wrong class for its row.
    const CreationCallback turbofan = getTypeCreator('engn', 'Tfan');
    setTypeCreator('engn', 'Tfan', []() -> CStreamableObject* { return new CCarEngine; });
    for (const Case& c : cases) {
        try {
            // The call is expected to throw, so the delete matters only if it returns an engine,
            // which then does not leak.
            delete CreateEngine(c.type);
            ADD_FAILURE() << c.message;
        } catch (const VRK_BasicException& error) {
            EXPECT_STREQ(error.getMessage(), c.message);
            EXPECT_STREQ(error.getUserMessageText(), gMsgUnexpectedError);
        }
    }
    setTypeCreator('engn', 'Tfan', turbofan);
    std::unique_ptr<CEngine> car(CreateEngine('engC'));
    EXPECT_EQ(car->GetTypeTag(), STag('engC'));
}

TEST_F(EngineTest, AttachControlTakesEachKindInItsField)
{
    CRecordingThrottle throttle;
    CRecordingMixture mixture;
    CRecordingPropeller propeller;
    CRecordingAntiIce antiIce;
    CRecordingPrimer primer;
    CRecordingFuel fuel;
    CRecordingIdle idle;
    CRecordingReverser reverser;
    CCarEngine engine;
    CSystemRole* offered[] = {&throttle, &mixture, &propeller, &antiIce, &primer, &fuel, &idle, &reverser};
    // Each control is passed as a plain CSystemRole, so the engine itself has to find out which
    // kind it was given.
    for (CSystemRole* d : offered) engine.AttachControl(d);
    EXPECT_EQ(engine.GetThrottleControl(), &throttle);
    EXPECT_EQ(engine.GetMixtureControl(), &mixture);
    EXPECT_EQ(engine.GetPropellerControl(), &propeller);
    EXPECT_EQ(engine.GetEngineAntiIce(), &antiIce);
    EXPECT_EQ(engine.GetPrimeControl(), &primer);
    EXPECT_EQ(engine.GetFuelSource(), &fuel);
    EXPECT_EQ(engine.GetIdleControl(), &idle);
    EXPECT_EQ(engine.GetThrustReverseControl(), &reverser);
    engine.LockThrottle();
    engine.UnlockThrottle();
    EXPECT_EQ(throttle.log, (std::vector<std::string>{"lock", "unlock"}));
}

// Turns its fuel check off as the turbofan's preset does.
class CPresetEngine : public CCarEngine {
public:
    void PresetRunning() override { skipFuelCheck = 1; }
    void Ignite() { ignition = 1; }
    void Flow(double pps) { fuelFlow = pps; }
};

TEST_F(EngineTest, FuelQuestionsAndDemand)
{
    CPresetEngine engine;
    EXPECT_EQ(engine.IsFuelAvailable(), 1); // no source
    CRecordingFuel fuel;
    engine.AttachControl(&fuel);
    // Once a source is attached its answer counts, and this one reports no fuel.
    EXPECT_EQ(engine.IsFuelAvailable(), 0);
    engine.PresetRunning();
    // The preset's flag is used up by the first question, so the next one asks the source again.
    EXPECT_EQ(engine.IsFuelAvailable(), 1); // once
    EXPECT_EQ(engine.IsFuelAvailable(), 0);
    engine.Flow(0.02);
    engine.ConsumeFuel();
    // A flow alone demands nothing: the source receives the 0.02 only once the ignition is on.
    EXPECT_EQ(fuel.demand, 0.0);
    engine.Ignite();
    engine.ConsumeFuel();
    EXPECT_EQ(fuel.demand, 0.02);
}

// Kept outside the test because the drawing hook is a lambda without captures.
std::vector<std::string> gPrinted;

TEST_F(EngineTest, PrintsItsStateByName)
{
    gPrinted.clear();
    const PrintTextDrawHook previous = gPrintTextDraw;
    gPrintTextDraw = [](int, int, const char* text) { gPrinted.push_back(text); };
    // States 1 to 5 have names; 0 and 6 lie just outside them and print as UNKNOWN.
    for (int32_t state : {0, 1, 2, 3, 4, 5, 6}) {
        CCarEngine engine;
        engine.SetState(state);
        int x = 0;
        int y = 0;
        engine.DrawDebugText(&x, &y);
        // Drawing moves y on, so that the next text goes below this one.
        EXPECT_GT(y, 0);
    }
    gPrintTextDraw = previous;
    EXPECT_EQ(gPrinted, (std::vector<std::string>{"State: UNKNOWN", "State: OFF", "State: RUNNING", "State: STOPPING",
                          "State: STARTING", "State: MOTORING", "State: UNKNOWN"}));
}

// Answers the 'getd' broadcast for engine 2's throttle data.
class CAnsweringSubsystem : public CEventHandler {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (id != 'getd' || group != 'thro' || message->GetEngine() != 2) return 0;
        // The answer is the receiver itself: the asker reads it back from the message after the
        // broadcast.
        message->SetReceiver(this);
        return 1;
    }
};

TEST_F(EngineTest, FindDependentAsksTheVehiclesReceivers)
{
    CEventHandler sender;
    CAnsweringSubsystem subsystem;
    sender.AddReceiver(&subsystem);
    EventMessage message(&sender);
    message.SetUser(EventMessage::ENGINE, 2);
    message.Broadcast('getd', 'thro', 0);
    EXPECT_EQ(message.GetReceiver(), &subsystem);
    // Without a vehicle nobody hears the engine.
    CCarEngine engine;
    // The number matches the one the subsystem answers to, so the null result comes from the
    // missing vehicle alone.
    engine.SetEngineNumber(2);
    EXPECT_EQ(engine.FindDependent('thro'), nullptr);
}

TEST_F(EngineTest, EngineFileIsReadOneLevelDeepAndOnlyWithSafeNames)
{
    test_support::TempFolder temp;
    // The two files name each other, so following names without a limit would never end.
    temp.write("world/inner.eng", "<bgno>\n<irpm>\n650\n<ngnf>\nouter.eng\n<endo>\n");
    temp.write("world/outer.eng", "<bgno>\n<rbhp>\n180\n<ngnf>\ninner.eng\n<endo>\n");
    // Declared after the temporary folder, so the working folder is restored before that folder is
    // removed.
    test_support::CurrentFolder here(temp.path());
    struct Case {
        const char* name;
        bool read;
    } cases[] = {{"outer.eng", true}, {"../world/outer.eng", false}, {"missing.eng", false}};
    // The second name leads back to the existing outer.eng, so it is turned down for its form and
    // not because the file is absent.
    for (const Case& c : cases) {
        CCarEngine engine;
        readObject(engine, std::string("<bgno>\n<ngnf>\n") + c.name + "\n<endo>\n", 'sveh');
        const std::string written = writeObject(engine, 'sveh');
        // The outer file's power arrives; the inner file it names does not.
        EXPECT_EQ(written.find("180") != std::string::npos, c.read) << c.name;
        EXPECT_EQ(written.find("650"), std::string::npos) << c.name;
        StringList files;
        engine.AddFiles(files);
        // The name is listed once in each case, whether or not the file could be read.
        EXPECT_EQ(files.count(), 1);
    }
}

} // namespace
