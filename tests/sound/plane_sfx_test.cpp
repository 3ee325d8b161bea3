// An airplane's airframe and cockpit sounds: its sound data file and the
// sounds its events start, by view and sound category.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/text/string_list.h"
#include "fake_situation.h"
#include "recording_sound_system.h"
#include "scenery/objects/world_globals.h"
#include "sim/airplane/airplane.h"
#include "sim/sim_stream.h"
#include "sim/vehicle/vehicle.h"
#include "sound/library/engine_sfx_manager.h"
#include "sound/vehicle/plane_sfx.h"
#include "systems/cabin/radio_panels.h"
#include "systems/controls/flap_control.h"
#include "systems/network/dependent.h"
#include "foundation/time/frame_time.h"
#include "sim/airplane/aircraft_systems.h"
#include "support/joined_text.h"
#include "support/restored_value.h"

namespace {

using Calls = std::vector<std::string>;
using sound_test::RecordingSoundSystem;

// The airplane sound with the view the test gives it.
class ViewedPlaneSfx : public CPlaneSfx {
public:
    using CPlaneSfx::CPlaneSfx;
    // View 0 is inside the airplane and view 1 outside, which decides both whether a sound is
    // heard and which of its two names is used.
    void SetView(int32_t view) { mView = view; }
    // Puts the flaps and the gyro's power in place directly, without the requests that
    // Initialize() sends. Either may be null, and the sounds that follow it then stay silent.
    void SetSystems(CFlapControl* flaps, CDependent* gyroPower)
    {
        mFlapControl = flaps;
        mGyroPower = gyroPower;
    }
    // The panel and radios are untyped because the sound hands them on to the radio hooks, which
    // must know what they really are. Nothing here takes ownership.
    void SetRadios(void* panel, void* nav1, void* nav2, void* com1, void* com2, void* adf, CEmergencyLocator* locator)
    {
        mAudioPanel = panel;
        mNav[0] = nav1;
        mNav[1] = nav2;
        mCom[0] = com1;
        mCom[1] = com2;
        mAdf = adf;
        mLocator = locator;
    }
};

// Flaps at the angle and notch the test sets.
class ScriptedFlaps : public CFlapControl {
public:
    // Angle and notch are set separately, so that a test can move one without the other.
    double angle = 0.0;
    int32_t notch = 0;
    double GetAngle() override { return angle; }
    int32_t GetActualDetent() const override { return notch; }
};

// A power source switched by the test.
class ScriptedPower : public CDependent {
public:
    int32_t on = 0;
    int32_t IsOn() const override { return on; }
};

// Paired items give the inside name and then the outside one, and an empty line leaves the outside
// name open, as for fd2-in.wav. The flap items begin with their number of pairs. The two names of
// the gyro are not such a pair: they are the spin-up and the loop. <gmsg> holds a nested object
// between its own <bgno> and <endo>.
const char kPlaneFile[] =
    "<bgno>\n"
    "<grnd>\nroll.wav\n\n"
    "<flpu>\n2\nfu1-in.wav\nfu1-out.wav\nfu2-in.wav\nfu2-out.wav\n"
    "<flpd>\n2\nfd1-in.wav\nfd1-out.wav\nfd2-in.wav\n\n"
    "<wind>\nwind-in.wav\nwind-out.wav\n<stal>\nstall.wav\n\n"
    "<outr>\nouter.wav\n<midl>\nmiddle.wav\n<innr>\ninner.wav\n"
    "<gwrn>\nhorn.wav\n\n<gyro>\nspin.wav\ngyro.wav\n"
    "<geru>\nup-in.wav\nup-out.wav\n<gerd>\ndown-in.wav\n\n<_elt>\nelt.wav\n"
    "<gmsg>\n<bgno>\n<id__>\nbus1\n<endo>\n"
    "<cach>\n"
    "<endo>\n";

// Gives each test an airplane flown by the user in a running situation, with a sound system that
// writes down each call as text. Tests compare that text, and take() returns it and empties the
// record.
class PlaneSfxTest : public ::testing::Test {
protected:
    PlaneSfxTest()
    {
        // The recorder has to be current before a sound object is made or read, or the calls would
        // go to another sound system.
        MURO::gCurrentSfxManager = &system_;
        // The category switches live in a shared manager. They are reset on the way in and out, so
        // a test that turns one off does not silence the next.
        gSfxManager->reset();
        gUserObject = &airplane_;
        situation_.simulating = true;
        gSituation = &situation_;
    }
    ~PlaneSfxTest() override { gSfxManager->reset(); }

    // Builds a new sound on the fixture's airplane and reads the text into it. The caller owns the
    // result, which refers to airplane_ and so must not outlive the fixture.
    std::unique_ptr<ViewedPlaneSfx> Read(const std::string& text = kPlaneFile, int32_t mode = kTextStream)
    {
        auto sound = std::make_unique<ViewedPlaneSfx>(airplane_);
        sim_test::readObject(*sound, text, kVehicleStream, mode);
        return sound;
    }

    // These three copy the globals while the members are being set up, before the constructor body
    // replaces them, and put the old values back when the fixture goes.
    test_support::RestoredValue<MURO::CSfxManager*> current_{MURO::gCurrentSfxManager};
    test_support::RestoredValue<CWorldObject*> user_{gUserObject};
    test_support::RestoredValue<CSituation*> situationSaved_{gSituation};
    sound_test::FakeSituation situation_;
    RecordingSoundSystem system_;
    CAirplane airplane_;
};

// The constructor takes any vehicle but throws for one that is not an airplane, so the kind is
// checked when the program runs.
TEST_F(PlaneSfxTest, OnlyAnAirplaneCarriesIt)
{
    CVehicle vehicle;
    EXPECT_THROW(CPlaneSfx sound(vehicle), VRK_WinException);
    EXPECT_NO_THROW(CPlaneSfx sound(airplane_));
}

// An outside name left empty takes the inside one: flap 1 down and the gear-down motor both report
// their inside file for view 1. The first index of the flap names is the view, the second the
// entry.
TEST_F(PlaneSfxTest, TheFileReadsIntoItsNamesAndCompletesTheExteriorOnes)
{
    const auto sound = Read();
    ASSERT_EQ(sound->GetFlapCount(), 2);
    EXPECT_STREQ(sound->GetFlapUpName(1, 1).getText(), "fu2-out.wav");
    EXPECT_STREQ(sound->GetFlapDownName(1, 1).getText(), "fd2-in.wav");
    EXPECT_STREQ(sound->GetStall().name[1].getText(), "stall.wav");
    EXPECT_STREQ(sound->GetGearHorn().name[1].getText(), "horn.wav");
    EXPECT_STREQ(sound->GetGearDown().name[1].getText(), "down-in.wav");
    EXPECT_STREQ(sound->GetMarker(1).getText(), "middle.wav");
    EXPECT_STREQ(sound->GetLocatorTone().getText(), "elt.wav");
    EXPECT_EQ(sound->GetGyroRequest().GetId(), STag('bus1').getCode());
    // The vehicle's own items still read.
    EXPECT_STREQ(sound->GetRolling().name[0].getText(), "roll.wav");

    // A gyro with a spin-up sound only has no loop.
    const auto spinOnly = Read("<bgno>\n<gyro>\nspin.wav\n\n<endo>\n");
    // The second gyro name is the loop, so it must stay empty and not be filled from the first;
    // otherwise the spin-up sound would be repeated as the loop.
    EXPECT_STREQ(spinOnly->GetGyro().name[1].getText(), "");
}

// Up and down tables have a single count between them, and the item read last sets it: two up
// entries followed by one down entry leave a count of 1. <flap> fills both tables with the same
// names.
TEST_F(PlaneSfxTest, FlapItemsShareOneCountAndKeepTheFirstEight)
{
    // Builds nine pairs, one more than the tables hold.
    std::string nine = "9\n";
    for (int i = 1; i <= 9; ++i) nine += test_support::joined({"f", std::to_string(i), ".wav\nF", std::to_string(i), ".wav\n"});
    const struct {
        std::string items;
        int32_t count;
        const char* up0;
        const char* down0;
    } cases[] = {
        {"<flap>\n" + nine, 8, "f1.wav", "f1.wav"},
        {"<flap>\n1\nboth.wav\n\n", 1, "both.wav", "both.wav"},
        {"<flpu>\n1\nup.wav\n\n", 1, "up.wav", ""},
        {"<flpu>\n2\na.wav\n\nb.wav\n\n<flpd>\n1\nd.wav\n\n", 1, "a.wav", "d.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        const auto sound = Read("<bgno>\n" + c.items + "<wind>\nw.wav\n\n<endo>\n");
        EXPECT_EQ(sound->GetFlapCount(), c.count);
        EXPECT_STREQ(sound->GetFlapUpName(0, 0).getText(), c.up0);
        EXPECT_STREQ(sound->GetFlapDownName(0, 0).getText(), c.down0);
        // The wind item stands behind the flap entries, so reading it correctly proves that the
        // ninth pair was read past and not taken for the next item.
        EXPECT_STREQ(sound->GetWind().name[0].getText(), "w.wav");
    }
}

// Writes the object as text and as binary and reads each form into a new one; all the airframe
// items, the gyro's request and the vehicle's own rolling sound must come back equal.
TEST_F(PlaneSfxTest, AWrittenFileReadsBackEqualInBothForms)
{
    const auto original = Read();
    for (const int32_t mode : sim_test::kModes) {
        SCOPED_TRACE(mode);
        const std::string bytes = sim_test::writeObject(*original, kVehicleStream, mode);
        ViewedPlaneSfx back(airplane_);
        sim_test::readObject(back, bytes, kVehicleStream, mode);
        ASSERT_EQ(back.GetFlapCount(), 2);
        for (int view = 0; view < 2; ++view)
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(back.GetFlapUpName(view, i), original->GetFlapUpName(view, i));
                EXPECT_EQ(back.GetFlapDownName(view, i), original->GetFlapDownName(view, i));
            }
        EXPECT_EQ(back.GetWind(), original->GetWind());
        EXPECT_EQ(back.GetStall(), original->GetStall());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(back.GetMarker(i), original->GetMarker(i));
        EXPECT_EQ(back.GetGearHorn(), original->GetGearHorn());
        EXPECT_EQ(back.GetGyro(), original->GetGyro());
        EXPECT_EQ(back.GetGearUp(), original->GetGearUp());
        EXPECT_EQ(back.GetGearDown(), original->GetGearDown());
        EXPECT_EQ(back.GetLocatorTone(), original->GetLocatorTone());
        EXPECT_EQ(back.GetGyroRequest().GetId(), original->GetGyroRequest().GetId());
        EXPECT_EQ(back.GetRolling(), original->GetRolling());
        // Comes from the <cach> item, which carries no value: its presence alone turns preloading
        // on.
        EXPECT_TRUE(back.IsPreloading());
    }
    // Files written earlier name the wind and the stall horn otherwise.
    const auto old = Read("<bgno>\n<iwnd>\nw-in.wav\nw-out.wav\n<istl>\ns.wav\n\n<endo>\n");
    EXPECT_STREQ(old->GetWind().name[1].getText(), "w-out.wav");
    EXPECT_STREQ(old->GetStall().name[0].getText(), "s.wav");
}

// Each row plays one event and checks the first recorded call. For flap events the argument picks
// the table entry, so 1 gives fu2; with two entries, 2 and -1 are out of range and play nothing.
TEST_F(PlaneSfxTest, EventsStartTheirVoicesByViewAndCategory)
{
    // Stall and gear horns, markers, locator and gyro are silent from outside, while flaps and
    // gear motors switch to their outside names. The crash sound belongs to the vehicle and plays
    // although the file does not name it.
    const struct {
        uint32_t event;
        int32_t argument;
        int32_t view;
        const char* played; // null: nothing starts
        bool unplaced;
    } cases[] = {
        {'flpu', 1, 0, "fu2-in.wav", true},
        {'flpu', 1, 1, "fu2-out.wav", false},
        {'flpd', 0, 1, "fd1-out.wav", false},
        {'flpd', 2, 0, nullptr, false},
        {'flpu', -1, 0, nullptr, false},
        {'geru', 0, 1, "up-out.wav", false},
        {'gerd', 0, 0, "down-in.wav", true},
        {'stal', 0, 0, "stall.wav", true},
        {'stal', 0, 1, nullptr, false},
        {'gwrn', 0, 0, "horn.wav", true},
        {'gwrn', 0, 1, nullptr, false},
        {'midl', 0, 0, "middle.wav", true},
        {'innr', 0, 1, nullptr, false},
        {'_elt', 0, 0, "elt.wav", true},
        {'_elt', 0, 1, nullptr, false},
        {'gyro', 0, 1, nullptr, false},
        {'crsh', 0, 1, "crash.wav", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.event) + " " + std::to_string(c.argument) + " view " + std::to_string(c.view));
        const auto sound = Read();
        sound->SetView(c.view);
        // Empties the record, so that the calls compared below are those of the event alone.
        system_.take();
        const int32_t handle = sound->PlayEvent(STag(c.event), c.argument);
        const Calls calls = system_.take();
        if (!c.played) {
            EXPECT_EQ(handle, 0);
            EXPECT_EQ(calls, Calls{});
            continue;
        }
        ASSERT_NE(handle, 0);
        ASSERT_FALSE(calls.empty());
        const std::string voice = RecordingSoundSystem::voice(handle);
        EXPECT_EQ(calls[0], "play " + std::string(c.played) + " " + voice);
        // Sounds heard inside get flags 31, the outside ones do not. The call is searched for in
        // the whole record because its place among the others is not what this test is about.
        const bool flagged = std::find(calls.begin(), calls.end(), "flags " + voice + " 31") != calls.end();
        EXPECT_EQ(flagged, c.unplaced);
        // Handles are numbered from 1 again for the next row.
        system_.nextHandle = 1;
    }
}

// With its category off, an event returns 0 and starts nothing. Flaps, gear and stall belong to
// the airframe, the gear horn, markers, locator and gyro to the cockpit, the wind to the
// environment.
TEST_F(PlaneSfxTest, ASwitchedOffCategorySilencesItsSounds)
{
    const struct {
        CEngineSfxManager::ESoundCategory category;
        uint32_t event;
    } cases[] = {
        {CEngineSfxManager::kAirframeSound, 'flpd'},
        {CEngineSfxManager::kAirframeSound, 'gerd'},
        {CEngineSfxManager::kAirframeSound, 'stal'},
        {CEngineSfxManager::kCockpitSound, 'gwrn'},
        {CEngineSfxManager::kCockpitSound, 'outr'},
        {CEngineSfxManager::kCockpitSound, '_elt'},
        {CEngineSfxManager::kCockpitSound, 'gyro'},
        {CEngineSfxManager::kEnvironmentSound, 'wind'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        // Turns the category of the row before back on. Without this the switches would pile up,
        // and a later row could pass because of an earlier switch.
        gSfxManager->reset();
        const auto sound = Read();
        gSfxManager->SetSoundCategory(c.category, false);
        // Raw or not, an off switch is off.
        EXPECT_EQ(sound->PlayEvent(STag(c.event), 0), 0);
    }
    gSfxManager->reset();
}

// Follows the two stages of the gyro: the event starts the spin-up and keeps itself as pending,
// and the first Update() after the spin-up has ended starts the loop.
TEST_F(PlaneSfxTest, TheGyroSpinsUpThenLoopsAndUnloadsTheSpinUp)
{
    const auto sound = Read();
    ASSERT_NE(sound->PlayEvent(STag('gyro'), 0), 0);
    EXPECT_EQ(system_.take(), (Calls{"play spin.wav #1", "flags #1 31", "velocity #1 0.00 0.00 0.00"}));
    // Lets voice 1 finish as if its file had played out; nothing changes in the sound object until
    // it is updated.
    system_.end(1);
    EXPECT_EQ(sound->GetPendingEvent().getCode(), 'gyro');
    sound->Update();
    const Calls calls = system_.take();
    // Six calls are compared by position. More may follow from the rest of the update, hence a
    // lower limit and not an exact count.
    ASSERT_GE(calls.size(), 6u);
    // The ended spin-up's handle is let go first.
    EXPECT_EQ(calls[0], "stop #1");
    EXPECT_EQ(calls[1], "unload spin.wav 0");
    EXPECT_EQ(calls[2], "lock");
    // The loop is started and flagged between lock and unlock, so the mixer cannot play it before
    // its flags are set.
    EXPECT_EQ(calls[3], "play gyro.wav #2");
    EXPECT_EQ(calls[4], "flags #2 31");
    EXPECT_EQ(calls[5], "unlock");
    EXPECT_EQ(sound->GetVoice(CPlaneSfx::kGyroVoice), 2);
    EXPECT_EQ(sound->GetPendingEvent().getCode(), 'NONE');
}

// The event 'mrkr' stops the marker voice whichever marker started it, here the outer one with
// handle 1. StopAll() then has just the wind, handle 2, left to stop.
TEST_F(PlaneSfxTest, StopAllAndTheMarkerStop)
{
    const auto sound = Read();
    sound->PlayEvent(STag('outr'), 0);
    sound->PlayEvent(STag('wind'), 0);
    system_.take();
    sound->StopEvent(STag('mrkr'));
    EXPECT_EQ(system_.take(), Calls{"stop #1"});
    sound->StopAll();
    EXPECT_EQ(system_.take(), Calls{"stop #2"});
    EXPECT_EQ(sound->GetVoice(CPlaneSfx::kWindVoice), 0);
}

// Compares two lists made from the same names: the files loaded ahead, and the full list of files
// the airplane uses, whose entries carry the folder in front.
TEST_F(PlaneSfxTest, PreloadAndTheFileListNameTheAirframeSounds)
{
    const auto sound = Read();
    sound->Preload();
    const Calls preloads = system_.take();
    StringList files;
    sound->AddSoundFiles(files);
    for (const char* name : {"fd1-out.wav", "wind-out.wav", "inner.wav", "horn.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(std::find(preloads.begin(), preloads.end(), std::string("preload ") + name), preloads.end());
        // The index is 0 when the text is not in the list, so anything else means that it was
        // found.
        EXPECT_NE(files.indexOf(VRKStr((std::string("sound\\") + name).c_str())), 0);
    }
    // Gear motors, gyro and locator are listed but not preloaded.
    for (const char* name : {"up-out.wav", "spin.wav", "gyro.wav", "elt.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(std::find(preloads.begin(), preloads.end(), std::string("preload ") + name), preloads.end());
        EXPECT_NE(files.indexOf(VRKStr((std::string("sound\\") + name).c_str())), 0);
    }
}

// The airplane whose speed the test sets.
class MovingAirplane : public CAirplane {
public:
    // Puts the whole speed on one axis, so the length of the velocity equals the number given.
    void SetSpeed(double feetPerSecond) { mInertialVelocity = SVector(feetPerSecond, 0.0, 0.0); }
};

// Each word is delayed by the lengths of those before it plus half a second each. sierra.wav has
// ten characters and lasts 1.0 s here, so echo starts at 1.50; echo.wav lasts 0.8 s, so alpha
// starts at 1.50 + 0.8 + 0.5 = 2.80. The hyphen has no length and adds just its gap: 1.40 becomes
// 1.90.
TEST_F(PlaneSfxTest, IdentifiersAreSpokenWordByWord)
{
    const struct {
        const char* ident;
        Calls words;
    } cases[] = {
        // Each word lasts its name's length in tenths of a second here.
        {"SEA", {"play sierra.wav #1", "flags #1 31", "delay #1 0.00", "play echo.wav #2", "flags #2 31",
                    "delay #2 1.50", "play alpha.wav #3", "flags #3 31", "delay #3 2.80"}},
        {"sea", {"play sierra.wav #1", "flags #1 31", "delay #1 0.00", "play echo.wav #2", "flags #2 31",
                    "delay #2 1.50", "play alpha.wav #3", "flags #3 31", "delay #3 2.80"}},
        // A character without a word plays nothing but keeps its gap.
        {"A-1", {"play alpha.wav #1", "flags #1 31", "delay #1 0.00", "missing ", "flags #0 31", "delay #0 1.40",
                    "play one.wav #2", "flags #2 31", "delay #2 1.90"}},
    };
    const auto sound = Read();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ident);
        system_.take();
        // The expected texts contain handle numbers counted from 1.
        system_.nextHandle = 1;
        sound->SpeakIdent(c.ident);
        EXPECT_EQ(system_.take(), c.words);
    }
    // An identifier longer than the buffer is cut after eight characters.
    sound->SpeakIdent("ABCDEFGHIJ");
    const Calls calls = system_.take();
    const auto isPlay = [](const std::string& call) { return call.rfind("play ", 0) == 0; };
    // Each spoken letter makes one play call, so eight calls mean that eight of the ten letters
    // were used.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), isPlay), 8);
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "play india.wav #12"), calls.end());
    EXPECT_STREQ(CPlaneSfx::IdentWord('9'), "nine.wav");
    EXPECT_STREQ(CPlaneSfx::IdentWord('x'), "x-ray.wav");
    // A character without a word gives an empty text and not a null pointer, so the result can be
    // used as a file name without a check.
    EXPECT_STREQ(CPlaneSfx::IdentWord(' '), "");
}

// Exactly 20 feet a second is still silent; 20.5 starts the wind, and falling back to 20 stops it
// again. The steps run on one sound object, so both directions are covered.
TEST_F(PlaneSfxTest, TheWindIsHeardAboveTwentyFeetASecond)
{
    MovingAirplane airplane;
    // The wind belongs to the airplane the user flies, so this local airplane has to become the
    // user's object, or no speed would start it.
    gUserObject = &airplane;
    auto sound = std::make_unique<ViewedPlaneSfx>(airplane);
    sim_test::readObject(*sound, kPlaneFile, kVehicleStream);
    const struct {
        double speed;
        bool playing;
    } steps[] = {{20.0, false}, {20.5, true}, {200.0, true}, {20.0, false}, {10.0, false}, {30.0, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.speed);
        airplane.SetSpeed(step.speed);
        sound->Update();
        const int32_t voice = sound->GetVoice(CPlaneSfx::kWindVoice);
        // A voice number alone is not proof of sound, so the recorder is also asked whether that
        // voice still plays.
        EXPECT_EQ(voice != 0 && system_.isPlaying(voice), step.playing);
    }
    // Full speed, gear and flaps up: a quarter of the volume, pitch 1.5.
    system_.take();
    airplane.SetSpeed(400.0);
    sound->Update();
    const Calls calls = system_.take();
    const std::string voice = RecordingSoundSystem::voice(sound->GetVoice(CPlaneSfx::kWindVoice));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "volume " + voice + " 0.25"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "pitchOverFrame " + voice + " 1.50"), calls.end());
    // Another vehicle's wind stops.
    gUserObject = nullptr;
    sound->Update();
    EXPECT_EQ(sound->GetVoice(CPlaneSfx::kWindVoice), 0);
    EXPECT_NE(system_.take(), Calls{});
    sound.reset();
}

// The number of notches moved picks the entry, whatever the direction: from 0 to 2 or from 2 to 0
// plays the second, f2.wav. A sound needs both the notch and the angle to have changed.
TEST_F(PlaneSfxTest, FlapMovesPlayTheEntryOfTheirSize)
{
    const char threeEntries[] = "<bgno>\n<flap>\n3\nf1.wav\n\nf2.wav\n\nf3.wav\n\n<endo>\n";
    const struct {
        int32_t fromNotch;
        int32_t toNotch;
        double toAngle;
        const char* played; // null: nothing
    } cases[] = {
        {0, 2, 20.0, "f2.wav"},
        {2, 0, 0.0, "f2.wav"},
        {0, 1, 10.0, "f1.wav"},
        {0, 3, 30.0, "f3.wav"},
        // Four notches have no entry in a table of three.
        {0, 4, 40.0, nullptr},
        // The angle moved but not the notch, or the notch but not the angle.
        {0, 0, 5.0, nullptr},
        {0, 2, 0.0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromNotch) + " -> " + std::to_string(c.toNotch));
        ScriptedFlaps flaps;
        const auto sound = Read(threeEntries);
        sound->SetSystems(&flaps, nullptr);
        flaps.notch = c.fromNotch;
        flaps.angle = c.fromNotch * 10.0;
        // The first update takes in the starting position and its calls are dropped. The second
        // then sees just the move under test.
        sound->Update();
        system_.take();
        flaps.notch = c.toNotch;
        flaps.angle = c.toAngle;
        sound->Update();
        const Calls calls = system_.take();
        const auto played = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("play f", 0) == 0;
        });
        if (!c.played) {
            EXPECT_EQ(played, calls.end());
        } else {
            ASSERT_NE(played, calls.end());
            // The recorded call ends in a space and the handle, which is cut off so that the
            // handle number does not matter.
            EXPECT_EQ(played->substr(0, played->rfind(' ')), std::string("play ") + c.played);
        }
        system_.nextHandle = 1;
    }
    // Down plays the flap-down table, up the flap-up table.
    ScriptedFlaps flaps;
    // With a different name in each table, one move down and one up show which table was used.
    // Both are one notch, so both need entry 0.
    const auto sound = Read("<bgno>\n<flpu>\n1\nup.wav\n\n<flpd>\n1\ndown.wav\n\n<endo>\n");
    sound->SetSystems(&flaps, nullptr);
    flaps.notch = 1;
    flaps.angle = 10.0;
    sound->Update();
    flaps.notch = 0;
    flaps.angle = 0.0;
    sound->Update();
    const Calls calls = system_.take();
    EXPECT_NE(std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
        return call.rfind("play down.wav", 0) == 0;
    }), calls.end());
    EXPECT_NE(std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
        return call.rfind("play up.wav", 0) == 0;
    }), calls.end());
}

// Runs one sound through power on, power off, a lost voice and the outside view, and checks what
// each update starts.
TEST_F(PlaneSfxTest, TheGyrosFollowTheirPower)
{
    ScriptedPower power;
    const auto sound = Read();
    sound->SetSystems(nullptr, &power);
    // Returns the first file started since the last call, or an empty text. It also empties the
    // record, so it has to be called after each step even when the answer is not needed.
    auto started = [this]() {
        const Calls calls = system_.take();
        for (const std::string& call : calls)
            if (call.rfind("play ", 0) == 0) return call.substr(5, call.rfind(' ') - 5);
        return std::string();
    };
    sound->Update();
    EXPECT_EQ(started(), "");
    // Power on: the spin-up; it keeps playing while the power stays.
    power.on = 1;
    sound->Update();
    EXPECT_EQ(started(), "spin.wav");
    sound->Update();
    EXPECT_EQ(started(), "");
    // Power off: the gyro voice stops.
    const int32_t spin = sound->GetVoice(CPlaneSfx::kGyroVoice);
    power.on = 0;
    sound->Update();
    EXPECT_EQ(sound->GetVoice(CPlaneSfx::kGyroVoice), 0);
    EXPECT_FALSE(system_.isPlaying(spin));
    // Power already on when the voice went (a view change): the loop.
    power.on = 1;
    sound->Update();
    started();
    // The voice goes while the power stays on. The next update finds no change in the power, takes
    // the gyro to be at speed and goes straight to the loop without a spin-up.
    sound->StopAll();
    sound->Update();
    EXPECT_EQ(started(), "gyro.wav");
    // Outside no gyro is heard.
    sound->StopAll();
    sound->SetView(1);
    sound->Update();
    EXPECT_EQ(started(), "");
}

// Answers the data requests of the systems it holds, by target.
class SystemsDesk : public CEventHandler {
public:
    // Pointers to the systems of the test, which keeps them alive; the desk does not own them.
    std::map<int32_t, CEventHandler*> systems;
    std::vector<std::pair<int32_t, int32_t>> asked; // target, hardware
    // Handles just the data request 'getd', for which the group is the system wanted. The request
    // is noted before the lookup, so one without an answer is recorded too. A found system goes
    // back in the message itself, and the result 1 marks it as answered.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (id != 'getd' || !message) return 0;
        asked.emplace_back(group, message->GetHardware());
        const auto found = systems.find(group);
        if (found == systems.end()) return 0;
        message->SetReceiver(found->second);
        return 1;
    }
};

// Initialize() asks for the gyro's power, the flaps and the locator, in that order, and keeps what
// it is given. The gyro's source is the battery, 'mBat', unless the file's <gmsg> names another,
// here 'bus1'.
TEST_F(PlaneSfxTest, InitializeFindsTheSystemsTheSoundsFollow)
{
    ScriptedPower battery;
    ScriptedPower bus;
    ScriptedFlaps flaps;
    // The flaps stand away from zero before Initialize(), so an object that assumed them to be up
    // would take the first update for a move and play a sound.
    flaps.angle = 12.7;
    flaps.notch = 1;
    CEmergencyLocator locator;
    const struct {
        const char* file;
        int32_t gyroTarget;
        CDependent* gyroPower;
    } cases[] = {
        {"<bgno>\n<endo>\n", 'mBat', &battery},
        {"<bgno>\n<gmsg>\n<bgno>\n<grou>\nbus1\n<endo>\n<endo>\n", 'bus1', &bus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SystemsDesk desk;
        desk.systems = {{'mBat', &battery}, {'bus1', &bus}, {'flap', &flaps}, {'elts', &locator}};
        const auto sound = Read(c.file);
        sound->AddReceiver(&desk);
        sound->Initialize(0);
        EXPECT_EQ(sound->GetGyroPower(), c.gyroPower);
        EXPECT_EQ(sound->GetFlapControl(), &flaps);
        EXPECT_EQ(sound->GetLocator(), &locator);
        // An ASSERT because the entries are read by position below.
        ASSERT_EQ(desk.asked.size(), 3u);
        EXPECT_EQ(desk.asked[0].first, c.gyroTarget);
        EXPECT_EQ(desk.asked[1], (std::pair<int32_t, int32_t>('flap', 2)));
        EXPECT_EQ(desk.asked[2], (std::pair<int32_t, int32_t>('elts', 2)));
        // The flaps as they stand make no sound.
        sound->Update();
        const Calls calls = system_.take();
        EXPECT_EQ(std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("play fu", 0) == 0 || call.rfind("play fd", 0) == 0;
        }), calls.end());
        // The desk lasts for one pass of the loop, so it is taken off the sound before the pass
        // ends.
        sound->RemoveReceiver(&desk);
    }
    // Without answers the sounds that need the systems stay silent.
    const auto alone = Read();
    alone->Initialize(0);
    EXPECT_EQ(alone->GetGyroPower(), nullptr);
    EXPECT_EQ(alone->GetFlapControl(), nullptr);
    EXPECT_EQ(alone->GetLocator(), nullptr);
}

// The radios as the avionics hand them to the sound: an audio panel's
// switches and lamps, a receiver's frequency and station.
struct FakePanel {
    // Holds the codes of the audio switches that are on and the marker lamps that are lit; both
    // are asked through the same hook.
    std::set<int32_t> on;
    float markerVolume = 0.5f;
};
struct FakeRadio {
    double frequency = 0.0;
    // Null stands for a receiver without a station, which the identifier hook answers with false.
    const char* ident = nullptr;
};

class ScriptedLocator : public CEmergencyLocator {
public:
    int32_t sending = 0;
    int32_t IsTransmitting() const override { return sending; }
};

class ScriptedGearWarning : public CGearWarningRole {
public:
    int active = 0;
    int GetState() override { return active; }
};

class ScriptedStallWarning : public CStallWarningRole {
public:
    // The level counts only while the warning operates, so a test can have a stall with the
    // warning switched off.
    int operating = 1;
    double amount = 0.0;
    int IsOperating() override { return operating; }
    double GetLevel(const CVehicle*) override { return amount; }
};

// Adds the cockpit's radios to the airplane sound. The sound reaches them through global hooks,
// which here lead to the fake panel and radios of the fixture, so a test sets a field and looks at
// what the next update starts.
class CockpitSoundTest : public PlaneSfxTest {
protected:
    using Hooks = SVehicleRadioSoundHooks;
    CockpitSoundTest()
    {
        // The hooks get untyped pointers and cast them back without a check. SetRadios() must
        // therefore be given a FakePanel as the panel and FakeRadio objects as the receivers.
        gVehicleRadioSoundHooks.isSwitchOn = [](void* panel, int32_t which) {
            return static_cast<FakePanel*>(panel)->on.count(which) != 0;
        };
        gVehicleRadioSoundHooks.markerVolume = [](void* panel) { return static_cast<FakePanel*>(panel)->markerVolume; };
        gVehicleRadioSoundHooks.activeFrequency = [](void* radio) { return static_cast<FakeRadio*>(radio)->frequency; };
        gVehicleRadioSoundHooks.stationIdent = [](void* radio, VRKStr& ident) {
            const char* text = static_cast<FakeRadio*>(radio)->ident;
            if (!text) return false;
            ident = text;
            return true;
        };
        gFrameTime = 0x10000; // a second a frame
        sound_ = Read();
        sound_->SetRadios(&panel_, &nav1_, &nav2_, &com1_, &com2_, &adf_, &locator_);
        system_.take();
    }
    // Ends the sound first, while the radios, the hooks and the airplane of the base fixture that
    // it refers to still exist.
    ~CockpitSoundTest() override { sound_.reset(); }

    // The files started in the next update.
    std::vector<std::string> Started()
    {
        // One update is one frame, which lasts a second here, so each call also moves the clock of
        // the station identifiers on by a second.
        sound_->Update();
        std::vector<std::string> started;
        for (const std::string& call : system_.take())
            if (call.rfind("play ", 0) == 0) started.push_back(call.substr(5, call.rfind(' ') - 5));
        return started;
    }

    // Copies the hooks before the constructor body replaces them and puts them back after the
    // test; the frame time below is kept in the same way.
    test_support::RestoredValue<SVehicleRadioSoundHooks> radioHooks_{gVehicleRadioSoundHooks};
    test_support::RestoredValue<int32_t> frameTime_{gFrameTime};
    FakePanel panel_;
    FakeRadio nav1_;
    FakeRadio nav2_;
    FakeRadio com1_;
    FakeRadio com2_;
    FakeRadio adf_;
    ScriptedLocator locator_;
    std::unique_ptr<ViewedPlaneSfx> sound_;
};

// A marker needs its lamp, the marker audio switch and the inside view together; with any of them
// missing nothing starts.
TEST_F(CockpitSoundTest, TheLitMarkerSoundsWhileTheMarkerAudioIsSelected)
{
    const struct {
        std::set<int32_t> on;
        int32_t view;
        std::vector<std::string> started;
    } cases[] = {
        {{Hooks::kMarkerAudio, Hooks::kOuterLamp}, 0, {"outer.wav"}},
        // A later lamp replaces an earlier one.
        {{Hooks::kMarkerAudio, Hooks::kOuterLamp, Hooks::kInnerLamp}, 0, {"outer.wav", "inner.wav"}},
        {{Hooks::kMarkerAudio, Hooks::kMiddleLamp}, 0, {"middle.wav"}},
        {{Hooks::kOuterLamp}, 0, {}},
        {{Hooks::kMarkerAudio}, 0, {}},
        {{Hooks::kMarkerAudio, Hooks::kOuterLamp}, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.on.size()) + " view " + std::to_string(c.view));
        // Removes the voice of the row before. Left playing, it would keep the same marker from
        // starting again, and Started() would report nothing.
        sound_->StopAll();
        sound_->SetView(c.view);
        system_.take();
        panel_.on = c.on;
        EXPECT_EQ(Started(), c.started);
    }
    // Playing, it takes the panel's marker volume, halved under a
    // transmission, and stops with the lamp.
    sound_->SetView(0);
    sound_->StopAll();
    panel_.on = {Hooks::kMarkerAudio, Hooks::kMiddleLamp};
    sound_->Update();
    const int32_t marker = sound_->GetVoice(CPlaneSfx::kMarkerVoice);
    ASSERT_NE(marker, 0);
    const std::string voice = RecordingSoundSystem::voice(marker);
    const Calls started = system_.take();
    // The panel's first marker volume is 0.5, set as soon as the voice starts. The change to 0.8
    // must then reach the same voice without a new start.
    EXPECT_NE(std::find(started.begin(), started.end(), "volume " + voice + " 0.50"), started.end());
    panel_.markerVolume = 0.8f;
    sound_->Update();
    const Calls playing = system_.take();
    EXPECT_NE(std::find(playing.begin(), playing.end(), "volume " + voice + " 0.80"), playing.end());
    panel_.on = {Hooks::kMarkerAudio};
    sound_->Update();
    EXPECT_EQ(sound_->GetVoice(CPlaneSfx::kMarkerVoice), 0);
    EXPECT_FALSE(system_.isPlaying(marker));
}

TEST_F(CockpitSoundTest, TheLocatorToneOnlyOnASelectedComAtTheDistressFrequency)
{
    const struct {
        int32_t sending;
        double com1;
        double com2;
        std::set<int32_t> on;
        int32_t view;
        bool heard;
    } cases[] = {
        {1, 121.5, 0.0, {Hooks::kCom1Audio}, 0, true},
        {1, 0.0, 121.5, {Hooks::kCom2Audio}, 0, true},
        {1, 121.5, 121.5, {}, 0, false},
        {1, 121.5, 0.0, {Hooks::kCom2Audio}, 0, false},
        {1, 121.45, 121.55, {Hooks::kCom1Audio, Hooks::kCom2Audio}, 0, false},
        {0, 121.5, 121.5, {Hooks::kCom1Audio, Hooks::kCom2Audio}, 0, false},
        {1, 121.5, 0.0, {Hooks::kCom1Audio}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.com1) + " " + std::to_string(c.com2) + " view " + std::to_string(c.view));
        sound_->StopAll();
        sound_->SetView(c.view);
        system_.take();
        locator_.sending = c.sending;
        com1_.frequency = c.com1;
        com2_.frequency = c.com2;
        panel_.on = c.on;
        const std::vector<std::string> started = Started();
        // One expression covers both outcomes; the check below adds that a silent row starts
        // nothing at all, not just something other than the tone.
        EXPECT_EQ(started == std::vector<std::string>{"elt.wav"}, c.heard);
        if (!c.heard) {
            EXPECT_EQ(started, std::vector<std::string>{});
        }
    }
    // Tuned away, the tone stops; the transmission ending stops it too.
    sound_->SetView(0);
    sound_->StopAll();
    locator_.sending = 1;
    com1_.frequency = 121.5;
    panel_.on = {Hooks::kCom1Audio};
    sound_->Update();
    ASSERT_NE(sound_->GetVoice(CPlaneSfx::kLocatorVoice), 0);
    com1_.frequency = 121.6;
    sound_->Update();
    EXPECT_EQ(sound_->GetVoice(CPlaneSfx::kLocatorVoice), 0);
    // Tuning back starts the tone again, so that the end of the transmission can be tested on a
    // voice that is playing.
    com1_.frequency = 121.5;
    sound_->Update();
    ASSERT_NE(sound_->GetVoice(CPlaneSfx::kLocatorVoice), 0);
    locator_.sending = 0;
    sound_->Update();
    EXPECT_EQ(sound_->GetVoice(CPlaneSfx::kLocatorVoice), 0);
}

// The airplane answers for its warnings through the roles associated with it. The gear horn
// follows the state of its warning; the stall horn needs a warning that operates and a level above
// 0.
TEST_F(CockpitSoundTest, TheHornsSoundInsideWhileTheirWarningsAre)
{
    ScriptedGearWarning gear;
    ScriptedStallWarning stall;
    airplane_.Associate(&gear);
    airplane_.Associate(&stall);
    const struct {
        int gearActive;
        int stallOperating;
        double stallAmount;
        int32_t view;
        std::vector<std::string> started;
    } cases[] = {
        {1, 1, 0.0, 0, {"horn.wav"}},
        {0, 1, 0.4, 0, {"stall.wav"}},
        {1, 1, 0.4, 0, {"horn.wav", "stall.wav"}},
        // An operating warning without a stall, or one switched off.
        {0, 1, 0.0, 0, {}},
        {0, 0, 0.4, 0, {}},
        {1, 1, 0.4, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.gearActive) + " " + std::to_string(c.stallAmount) + " view " +
                     std::to_string(c.view));
        sound_->StopAll();
        sound_->SetView(c.view);
        system_.take();
        gear.active = c.gearActive;
        stall.operating = c.stallOperating;
        stall.amount = c.stallAmount;
        EXPECT_EQ(Started(), c.started);
    }
    // The stall horn is as loud as the stall is near; both stop with their
    // warnings.
    sound_->SetView(0);
    sound_->StopAll();
    gear.active = 1;
    stall.amount = 0.3;
    sound_->Update();
    const int32_t horn = sound_->GetVoice(CPlaneSfx::kStallVoice);
    system_.take();
    // The level rises while the horn sounds, so the volume has to follow on the voice already
    // playing, here to 0.70.
    stall.amount = 0.7;
    sound_->Update();
    const Calls calls = system_.take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "volume " + RecordingSoundSystem::voice(horn) + " 0.70"),
        calls.end());
    gear.active = 0;
    stall.amount = 0.0;
    sound_->Update();
    EXPECT_EQ(sound_->GetVoice(CPlaneSfx::kStallVoice), 0);
    EXPECT_EQ(sound_->GetVoice(CPlaneSfx::kGearHornVoice), 0);
}

// Runs 22 updates of one second and notes when something starts. NAV 1 speaks every 10 s, so at 0,
// 10 and 20; NAV 2 every 8 s, at 0, 8 and 16; the ADF every 5 s, at 0, 5, 10, 15 and 20.
TEST_F(CockpitSoundTest, EachReceiverSaysItsStationsIdentifierInItsPeriod)
{
    nav1_.ident = "SEA";
    nav2_.ident = "ab";
    adf_.ident = "Z";
    const struct {
        std::set<int32_t> on;
        int32_t period; // seconds; 0 never
        const char* first;
    } cases[] = {
        {{Hooks::kNav1Audio}, 10, "sierra.wav"},
        {{Hooks::kNav2Audio}, 8, "alpha.wav"},
        {{Hooks::kAdfAudio}, 5, "zulu.wav"},
        {{}, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first ? c.first : "none");
        // A new sound for each row starts its rounds at second 0. An old one would carry its clock
        // over and shift the expected seconds.
        sound_ = Read();
        sound_->SetRadios(&panel_, &nav1_, &nav2_, &com1_, &com2_, &adf_, &locator_);
        panel_.on = c.on;
        system_.take();
        std::vector<int> spoken;
        for (int second = 0; second < 22; ++second) {
            const std::vector<std::string> started = Started();
            if (!started.empty()) {
                spoken.push_back(second);
                // The first word is enough to tell which receiver spoke, since the three
                // identifiers begin with different letters.
                EXPECT_EQ(started[0], c.first);
            }
        }
        std::vector<int> expected;
        // The check for a period of 0 is what ends the loop in the row without a receiver; adding
        // 0 would never reach 22.
        for (int second = 0; c.period != 0 && second < 22; second += c.period) expected.push_back(second);
        EXPECT_EQ(spoken, expected);
    }
    // The words of "SEA" follow one another half a second apart.
    sound_ = Read();
    sound_->SetRadios(&panel_, &nav1_, &nav2_, &com1_, &com2_, &adf_, &locator_);
    panel_.on = {Hooks::kNav1Audio};
    system_.take();
    sound_->Update();
    std::vector<std::string> delays;
    // Keeps the last word of each delay call, the seconds, and so leaves out the handle. The
    // values include the length of each word as well as the half second between them.
    for (const std::string& call : system_.take())
        if (call.rfind("delay ", 0) == 0) delays.push_back(call.substr(call.rfind(' ') + 1));
    EXPECT_EQ(delays, (std::vector<std::string>{"0.00", "1.50", "2.80"}));
    // A cockpit switched off says nothing, and the round still passes.
    gSfxManager->SetSoundCategory(CEngineSfxManager::kCockpitSound, false);
    // Ten updates cover a whole round of NAV 1, whose audio is still selected, so an identifier
    // falling due in that time would show up as a started file.
    for (int second = 0; second < 10; ++second) EXPECT_EQ(Started(), std::vector<std::string>{});
    gSfxManager->reset();
}

} // namespace
