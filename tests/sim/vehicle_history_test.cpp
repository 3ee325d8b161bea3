// The call sign and the engine-time history file of the user's vehicle.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "airplane_fakes.h"
#include "engine_time_fake.h"
#include "platform/crt_random.h"
#include "sim/vehicle/vehicle.h"
#include "sim_stream.h"
#include "support/temp_folder.h"
#include "vehicle_fakes.h"

namespace {

using namespace vehicle_test;
namespace fs = std::filesystem;

// An empty tail or make leaves its item out altogether, so the vehicle reads as having none rather
// than a blank one.
std::string identity(const std::string& tail, const std::string& make)
{
    std::string items;
    if (!tail.empty()) items += "<acid>\n" + tail + "\n";
    if (!make.empty()) items += "<make>\n" + make + "\n";
    return items;
}

// A vehicle read from a vehicle file with these items.
template <class T = CVehicle> std::unique_ptr<T> vehicleWith(const std::string& items, bool user)
{
    auto vehicle = std::make_unique<T>();
    // The items are wrapped in the begin and end marks the stream reader expects, so callers pass
    // just the lines between them.
    sim_test::readObject(*vehicle, "<bgno>\n" + items + "<endo>\n", kVehicleStream);
    // Set after reading, so nothing in the items can change which kind of vehicle the test gets.
    if (user) vehicle->SetGestalt(kGestaltUserVehicle);
    return vehicle;
}

// With a make, a leading N or n is dropped from the tail and the call sign is the last three
// characters: N5512X becomes 5512X and 12X. Otherwise the first character goes before the last
// three, so G-ABCD gives GBCD. Tails too short for that, such as D7, are used whole.
TEST(CallSign, IsTheTailNumbersFirstCharacterAndLastThree)
{
    struct Case {
        const char* tail;
        const char* make;
        const char* tailAfter;
        const char* callSign;
    } cases[] = {
        {"N5512X", "Cessna", "5512X", "12X"},
        {"N5512X", "", "N5512X", "N12X"},
        {"n482kt", "Piper", "482kt", "2kt"},
        {"G-ABCD", "Piper", "G-ABCD", "GBCD"},
        {"N12", "Piper", "12", "12"},
        {"D7", "", "D7", "D7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        auto vehicle = vehicleWith(identity(c.tail, c.make), true);
        vehicle->AssignCallSign();
        EXPECT_STREQ(vehicle->GetTailNumber().getText(), c.tailAfter);
        EXPECT_STREQ(vehicle->GetCallSign().getText(), c.callSign);
    }
}

// A vehicle that is not the user's loses even a tail number it was given; the user's own draws one
// only when it has none. The drawn number follows the same rule for the make, so N859PH becomes
// 859PH for a Cessna.
TEST(CallSign, OtherVehiclesAndUnnamedOnesDrawARandomTailNumber)
{
    struct Case {
        const char* tail;
        const char* make;
        bool user;
        const char* tailAfter;
        const char* callSign;
    } cases[] = {
        {"N5512X", "", false, "N859PH", "N9PH"},
        {"N5512X", "Cessna", false, "859PH", "9PH"},
        {"", "", true, "N859PH", "N9PH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tail) + (c.user ? " user" : " other"));
        auto vehicle = vehicleWith(identity(c.tail, c.make), c.user);
        // Seeding right before the call makes the draw repeat. Done earlier, random numbers used
        // while building the vehicle could shift the result.
        platform::crtSrand(1);
        vehicle->AssignCallSign();
        EXPECT_STREQ(vehicle->GetTailNumber().getText(), c.tailAfter);
        EXPECT_STREQ(vehicle->GetCallSign().getText(), c.callSign);
    }
}

// Runs each test inside a temporary folder, because the history goes to an AIRCRAFT folder under
// the current one. temp must stay declared before current, which takes its path in the
// constructor.
class HistoryTest : public ::testing::Test {
protected:
    HistoryTest() : current(temp.path()) { }

    std::string Saved(const std::string& name) const { return temp.read("AIRCRAFT/" + name); }
    // Asks the file system, whereas Saved reads the contents.
    bool Exists(const std::string& name) const { return fs::exists(temp.path() / "AIRCRAFT" / name); }

    RecordingEquipment equipment;
    EngineTimeInstruments instruments;
    test_support::TempFolder temp;
    test_support::CurrentFolder current;
};

// One vehicle saves and a second with the same tail number loads, so the values can only have
// passed through the file.
TEST_F(HistoryTest, HoursAndPreferencesCarryOverToTheNextRun)
{
    using namespace airplane_test;
    // The engine item gives the vehicle the engine that the hour meters are asked through. With no
    // make the tail keeps its N, which is why the file is called N5512X.HST.
    auto first = vehicleWith<TestAirplane>(EngineTimeInstruments::EngineItem() + identity("N5512X", ""), true);
    FakeElevatorTrim trim;
    FakeRudder pedals;
    trim.stepSize = 0.02;
    pedals.exponential = 0.4;
    first->Associate(&trim);
    first->Associate(&pedals);
    first->SetHobbsTime(123.4);
    first->SetTachTime(98.7);
    // The vehicle's setter must reach the instrument itself, since that is where the hours are
    // kept.
    EXPECT_DOUBLE_EQ(EngineTimeInstruments::Of(*first).hobbs, 123.4);
    first->SaveHistory();
    ASSERT_TRUE(Exists("N5512X.HST"));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path() / "AIRCRAFT"), fs::directory_iterator()), 1);

    auto second = vehicleWith<TestAirplane>(EngineTimeInstruments::EngineItem() + identity("N5512X", ""), true);
    // Fresh devices that were never given 0.02 or 0.4, so finding those values later proves that
    // LoadHistory set them.
    FakeElevatorTrim otherTrim;
    FakeRudder otherPedals;
    second->Associate(&otherTrim);
    second->Associate(&otherPedals);
    second->LoadHistory();
    EXPECT_DOUBLE_EQ(second->GetHobbsTime(), 123.4);
    EXPECT_DOUBLE_EQ(second->GetTachTime(), 98.7);
    EXPECT_DOUBLE_EQ(otherTrim.stepSize, 0.02);
    EXPECT_DOUBLE_EQ(otherPedals.exponential, 0.4);
    EXPECT_EQ(EngineTimeInstruments::Of(*second).wrongHardware, 0);
}

// Compares the file to the letter, tabs included. A meter that does not answer leaves its item
// out, and with none the two marks stand alone. The tach timer is never set, so its zero is
// written as "0.".
TEST_F(HistoryTest, TheFileHoldsTheHoursBetweenItsBeginAndEndLines)
{
    struct Case {
        const char* name;
        bool hobbs;
        bool tach;
        const char* body;
    } cases[] = {
        {"both instruments", true, true,
            "\t<HOBS> ---- Hobbs Meter ----\n\t1.5\n\t<TAKT> ---- Tach Timer ----\n\t0.\n"},
        {"only the tach timer", false, true, "\t<TAKT> ---- Tach Timer ----\n\t0.\n"},
        {"no instruments", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineTimeInstruments these(c.hobbs, c.tach);
        auto vehicle = vehicleWith(EngineTimeInstruments::EngineItem() + identity("N1AB", ""), true);
        if (c.hobbs) vehicle->SetHobbsTime(1.5);
        vehicle->SaveHistory();
        EXPECT_EQ(Saved("N1AB.HST"),
            std::string("<bgno> ---- BEGIN HISTORY ----\n") + c.body + "<endo> ---- END HISTORY ----\n");
    }
}

// Dots, slashes, backslashes and colons are dropped, so a tail number cannot lead out of the
// AIRCRAFT folder: C:\Evil becomes CEvil. If nothing is left, no file is written.
TEST_F(HistoryTest, TheFileNameKeepsOnlyLettersDigitsAndDashesOfTheTailNumber)
{
    struct Case {
        const char* tail;
        const char* file; // null: no history file
    } cases[] = {
        {"..\\..\\X", "X.HST"},
        {"../N1/", "N1.HST"},
        {"C:\\Evil", "CEvil.HST"},
        {"G-ABCD", "G-ABCD.HST"},
        {"..\\..", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        // Clears the files of the case before, so the checks see just this one. A folder that is
        // not there yet is not an error.
        fs::remove_all(temp.path() / "AIRCRAFT");
        auto vehicle = vehicleWith(EngineTimeInstruments::EngineItem() + identity(c.tail, ""), true);
        vehicle->SetHobbsTime(7.0);
        vehicle->SaveHistory();
        // The tail number itself stays as it was.
        EXPECT_STREQ(vehicle->GetTailNumber().getText(), c.tail);
        if (!c.file) {
            // The folder may be missing or empty; either way no history was written.
            EXPECT_FALSE(fs::exists(temp.path() / "AIRCRAFT") && !fs::is_empty(temp.path() / "AIRCRAFT"));
            continue;
        }
        EXPECT_TRUE(Exists(c.file));
        // AIRCRAFT is the single entry in the temporary folder, so nothing was written beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
        // Loading must shorten the name in the same way as saving, or the next run would not find
        // its own file.
        auto next = vehicleWith(EngineTimeInstruments::EngineItem() + identity(c.tail, ""), true);
        next->LoadHistory();
        EXPECT_DOUBLE_EQ(next->GetHobbsTime(), 7.0);
    }
    // Two levels of ".." taken literally from AIRCRAFT would have put the file here.
    EXPECT_FALSE(fs::exists(temp.path().parent_path() / "X.HST"));
}

// The file also carries a light manager, a flight plan, another tail number and an engine manager,
// all of which must be passed over. The tach time stands after them, so reading 4.25 shows that
// the nested blocks were skipped to their ends.
TEST_F(HistoryTest, AHistoryFileSetsTheHoursAndNothingElse)
{
    // The plan really exists, so a null flight plan cannot be put down to a missing file.
    temp.write("plan.fpl", "<bgno>\n<endo>\n");
    temp.write("AIRCRAFT/N5512X.HST",
        "<bgno>\n<HOBS>\n12.5\n<ltmn>\n<bgno>\n<valu>\n3\n<endo>\n<fplf>\nplan.fpl\n<acid>\nN666\n"
        "<engm>\n<bgno>\n<endo>\n<TAKT>\n4.25\n<endo>\n");
    auto vehicle = vehicleWith(EngineTimeInstruments::EngineItem() + identity("N5512X", ""), true);
    // Kept to compare the pointer later: the engine must be the same object, not one rebuilt from
    // the file.
    CEquipment* engine = vehicle->GetEngineManager();
    vehicle->LoadHistory();
    EXPECT_DOUBLE_EQ(vehicle->GetHobbsTime(), 12.5);
    EXPECT_DOUBLE_EQ(vehicle->GetTachTime(), 4.25);
    EXPECT_EQ(vehicle->GetLightManager(), nullptr);
    EXPECT_EQ(vehicle->GetFlightPlan(), nullptr);
    EXPECT_EQ(vehicle->GetEngineManager(), engine);
    EXPECT_STREQ(vehicle->GetTailNumber().getText(), "N5512X");
}

// In both cases loading leaves the hours at 0 and saving leaves the file alone, although 3.0 was
// set in between.
TEST_F(HistoryTest, OnlyTheUsersNamedVehicleHasAHistory)
{
    temp.write("AIRCRAFT/N5512X.HST", "<bgno>\n<HOBS>\n12.5\n<endo>\n");
    struct Case {
        const char* name;
        const char* tail;
        bool user;
    } cases[] = {
        {"another vehicle", "N5512X", false},
        {"no tail number", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto vehicle = vehicleWith(EngineTimeInstruments::EngineItem() + identity(c.tail, ""), c.user);
        vehicle->LoadHistory();
        EXPECT_DOUBLE_EQ(vehicle->GetHobbsTime(), 0.0);
        vehicle->SetHobbsTime(3.0);
        vehicle->SaveHistory();
        EXPECT_EQ(Saved("N5512X.HST"), "<bgno>\n<HOBS>\n12.5\n<endo>\n");
    }
    // Still one file, so the vehicle without a tail number did not write one under some other
    // name.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path() / "AIRCRAFT"), fs::directory_iterator()), 1);
}

// Taking control writes nothing; giving it up does, without a call to SaveHistory.
TEST_F(HistoryTest, TheHoursAreSavedWhenTheUserLeavesTheVehicle)
{
    auto vehicle = vehicleWith(EngineTimeInstruments::EngineItem() + identity("N5512X", ""), true);
    vehicle->SetHobbsTime(2.0);
    vehicle->SetUserControlled(1);
    EXPECT_FALSE(Exists("N5512X.HST"));
    vehicle->SetUserControlled(0);
    EXPECT_NE(Saved("N5512X.HST").find("<HOBS>"), std::string::npos);
}

// With no engine item nothing answers the query, and -1 tells that apart from a meter that reads
// 0. Setting the hours is then lost without an error.
TEST_F(HistoryTest, UnansweredQueriesGiveMinusOne)
{
    auto vehicle = vehicleWith(identity("N5512X", ""), true);
    EXPECT_EQ(vehicle->GetHobbsTime(), -1.0);
    EXPECT_EQ(vehicle->GetTachTime(), -1.0);
    vehicle->SetHobbsTime(5.0);
    EXPECT_EQ(vehicle->GetHobbsTime(), -1.0);
}

// A plain file holds the name AIRCRAFT, so the folder cannot be created. SaveHistory must return
// quietly and leave that file untouched.
TEST_F(HistoryTest, AFolderThatCannotBeMadeWritesNothingAndKeepsGoing)
{
    temp.write("AIRCRAFT", "a file where the folder would be");
    auto vehicle = vehicleWith(EngineTimeInstruments::EngineItem() + identity("N5512X", ""), true);
    vehicle->SetHobbsTime(2.0);
    vehicle->SaveHistory();
    EXPECT_EQ(temp.read("AIRCRAFT"), "a file where the folder would be");
}

// Initialize has to assign the tail number before it loads the history, because the number names
// the file. Seed 1 draws N859PH, the name used for the file above.
TEST_F(HistoryTest, AnUnnamedUsersVehicleReadsTheHistoryOfItsRandomTailNumber)
{
    temp.write("AIRCRAFT/N859PH.HST", "<bgno>\n<HOBS>\n9.5\n<endo>\n");
    auto vehicle = vehicleWith(EngineTimeInstruments::EngineItem(), true);
    platform::crtSrand(1);
    vehicle->Initialize();
    EXPECT_STREQ(vehicle->GetTailNumber().getText(), "N859PH");
    EXPECT_DOUBLE_EQ(vehicle->GetHobbsTime(), 9.5);
}

} // namespace
