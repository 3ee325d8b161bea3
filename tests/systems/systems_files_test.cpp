// The container's streams and files: the 'elec' block in vehicle and
// situation streams, the announcement catalogue and the debug log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/sim_stream.h"
#include "sim/vehicle_fakes.h"
#include "support/temp_folder.h"
#include "systems/container_fixture.h"
#include "systems/electrical/subsystem_set.h"
#include "systems/network/announcer.h"

namespace {

using container_test::entry;
using container_test::RecordingChecklists;
using container_test::VehicleWithSystems;
using vehicle_test::RecordingChecks;

using container_test::message;

// A block with every part of the electrical panel. A dependent keeps only
// whether a state is on, so a switch set that drives other values is
// written only into the vehicle stream's golden file.
std::string everyPart(const char* onValue = "")
{
    // The order fixes the numbers the tests use: the battery is 1, the two switches 2 and 3, the
    // contactor block 'cntr' 4, and so on to 'swst' at 11 and 'inds' at 12. A part added in the
    // middle shifts those after it. The extra text goes into the 'swst' block, between its sync
    // and default items.
    return entry("batt", "<unId>\nBAT1\n<annS>\n") + entry("dpnd", "<unId>\nSW01\n<hwId>\nSWITCH\n<batt>\nBAT1\n") +
        entry("dpnd", "<unId>\nSW02\n<hwId>\nSWITCH\n") +
        entry("cntr", "<clos>\n" + message("SW01", "SWITCH") + "<open>\n" + message("SW02", "SWITCH") +
                "<dlyC>\n2\n<dlyO>\n0.5\n") +
        entry("flsh", "<swch>\nSW01\n<time>\n0.5\n") +
        entry("amps", "<mMon>\n" + message("BAT1", "BATTERY") + "<chrg>\n<timK>\n2\n") +
        entry("volt", "<unId>\nVLT1\n<mMon>\n" + message("BAT1", "BATTERY") +
                "<lowV>\n24\n<cvrt>\n<bgno>\n<coef>\n1 2\n<endo>\n") +
        entry("freq", "<mMon>\n" + message("SW01", "SWITCH")) +
        entry("annr", "<info>\n<bgno>\n<anId>\nLowV\n<bgno>\n<grou>\nVLT1\n<user>\nHARDWARE,GAUGE\n<user>\nUNIT,1\n<endo>\n<endo>\n") +
        entry("anlt", "<swch>\nSW01\n<blnk>\n3\n<blpp>\n0.25\n<on_t>\n1\n<offt>\n2\n") +
        entry("swst", "<smsg>\n" + message("SW01", "SWITCH") + "<smsg>\n" + message("SW02", "SWITCH") +
                "<sync>\n" + onValue + "<dflt>\n1\n<zero>\n") +
        entry("inds", "<smsg>\n" + message("SW01", "SWITCH") + "<smsg>\n" + message("SW02", "SWITCH") + "<scal>\n0.5\n");
}

TEST(SystemsStreams, EveryPartComesBackEqualInBothKindsAndForms)
{
    for (int32_t mode : sim_test::kModes) {
        VehicleWithSystems first;
        auto& original = first.read(everyPart());
        // Made after the read, so it collects the checks that fail from the initialization
        // onwards; the last line of the loop looks at it again after the copy has been read.
        RecordingChecks checks;
        original.Initialize();
        EXPECT_EQ(checks.failed(), std::vector<std::string>{}) << mode;
        // Number 11 is the 'swst' block. The set is moved and some frames are run before writing,
        // so the situation is taken from a container that has been working.
        first.at<CSubsystemSet>(11).SetIndex(1);
        first.frames(5);
        const std::string vehicle = sim_test::writeObject(original, 'sveh', mode);
        const std::string situation = sim_test::writeObject(original, 'levl', mode);

        VehicleWithSystems second;
        auto& copy = second.create();
        // The vehicle stream goes first because it builds the subsystems in the empty container;
        // the situation is then laid over them. Equality is tested by writing the copy again and
        // comparing the text, so a value that is lost in either direction shows up as a
        // difference.
        sim_test::readObject(copy, vehicle, 'sveh', mode);
        EXPECT_EQ(sim_test::writeObject(copy, 'sveh', mode), vehicle) << mode;
        sim_test::readObject(copy, situation, 'levl', mode);
        EXPECT_EQ(sim_test::writeObject(copy, 'levl', mode), situation) << mode;
        EXPECT_EQ(copy.GetSubsystems()->count(), 12) << mode;
        EXPECT_TRUE(checks.failed().empty()) << mode;
    }
}

TEST(SystemsStreams, TheVehicleBlockIsPinnedWithItsComments)
{
    VehicleWithSystems fixture;
    auto& systems = fixture.read(everyPart("<ssOn>\n3\n<ssOf>\n-1\n"));
    const std::string written = sim_test::writeObject(systems, 'sveh');
    // Opened as binary so that line endings are compared as they stand. If the file cannot be
    // opened the expected text is empty, and the comparison fails.
    std::ifstream golden(std::string(ZAV_TEST_DATA_DIR) + "/systems/elec_block.sveh.txt", std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(golden)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, expected);
}

TEST(SystemsStreams, ASwitchSetKeepsItsSavedPosition)
{
    // The battery is 1, the switches are 2 and 3, and the set is 4. Its positions follow its
    // messages: 1 stands for SW01 and 2 for SW02, with 1 as the default.
    const std::string items = entry("batt") + entry("dpnd", "<unId>\nSW01\n<hwId>\nSWITCH\n") +
        entry("dpnd", "<unId>\nSW02\n<hwId>\nSWITCH\n") +
        entry("swst", "<smsg>\n" + message("SW01", "SWITCH") + "<smsg>\n" + message("SW02", "SWITCH") + "<dflt>\n1\n");
    std::string situation;
    {
        // The scope ends the first vehicle before the second is built, so only the situation text
        // carries the position across.
        VehicleWithSystems fixture;
        auto& systems = fixture.read(items);
        systems.Initialize();
        EXPECT_EQ(fixture.at<CSwitchSet>(4).GetIndex(), 1);
        fixture.at<CSwitchSet>(4).SetIndex(2);
        situation = sim_test::writeObject(systems, 'levl');
    }
    VehicleWithSystems fixture;
    auto& systems = fixture.read(items);
    // Has to come between building the subsystems and initializing them: the initialization that
    // follows takes up the saved position 2 in place of the default 1.
    sim_test::readObject(systems, situation, 'levl');
    systems.Initialize();
    EXPECT_EQ(fixture.at<CSwitchSet>(4).GetIndex(), 2);
    // At position 2 the first switch is off and the second on, so the set has driven its switches
    // as well as restored its own index.
    EXPECT_EQ(fixture.at<CDependent>(2).GetState(), 0);
    EXPECT_EQ(fixture.at<CDependent>(3).GetState(), 1);
    // A restart without a situation goes back to the default.
    systems.Initialize();
    EXPECT_EQ(fixture.at<CSwitchSet>(4).GetIndex(), 1);
}

TEST(SystemsStreams, ChecklistsAreKeptAsReadWithoutTheirFamily)
{
    // The tab, the unknown tag and the nested empty block are there to show that the text is kept
    // as it was read, not parsed and rebuilt.
    const std::string checklists = "<chck>\n<bgno>\n<ckls>\n\tEngineStart\n<unkn>\n<bgno>\n<endo>\n<endo>\n";
    VehicleWithSystems fixture;
    // The systems' start-up, which the fixture runs, installs the family:
    // this container is read without it.
    const SCheckSetHooks installed = gCheckSetHooks;
    gCheckSetHooks.create = nullptr;
    auto& systems = fixture.read(entry("batt") + checklists);
    EXPECT_EQ(systems.GetChecklists(), nullptr);
    const std::string written = sim_test::writeObject(systems, 'sveh');
    const size_t at = written.find("<chck>");
    ASSERT_NE(at, std::string::npos) << written;
    // Compares exactly as many characters as were read in, starting at the tag, so what the
    // container writes around the block plays no part.
    EXPECT_EQ(written.substr(at, checklists.size()), checklists) << written;
    // The situation of a vehicle without them has none.
    EXPECT_EQ(sim_test::writeObject(systems, 'levl').find("<chck>"), std::string::npos);

    // With the family built, the checklists read and write themselves.
    VehicleWithSystems built;
    // Set after the fixture is constructed, because the start-up it runs installs the family and
    // would replace this creator.
    gCheckSetHooks.create = &RecordingChecklists::create;
    auto& withChecklists = built.read(entry("batt") + "<chck>\n<bgno>\n<ckls>\nEngineStart\n<endo>\n");
    auto* manager = dynamic_cast<RecordingChecklists*>(withChecklists.GetChecklists());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->names, std::vector<std::string>{"EngineStart"});
    EXPECT_EQ(manager->bound, static_cast<CEventHandler*>(&withChecklists));
    std::unique_ptr<CSystems> clone(withChecklists.Clone());
    auto* cloned = dynamic_cast<RecordingChecklists*>(clone->GetChecklists());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->names, manager->names);
    // The clone's manager must be bound to the clone; bound to the source, it would send its work
    // to the wrong container.
    EXPECT_EQ(cloned->bound, static_cast<CEventHandler*>(clone.get()));
    // The hooks are global, so the installed family is put back for whatever runs next.
    gCheckSetHooks = installed;
}

// Collects the 'anId' items of a catalogue.
class AnnouncementCatalogue : public CStreamableObject {
public:
    // Lets an announcer read each id in its own format and keeps only the text; other tags go to
    // the base class.
    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag != 'anId') return CStreamableObject::ReadTag(tag, stream);
        CAnnouncer announcer;
        announcer.ReadTag(tag, stream);
        ids.push_back(announcer.GetId().getText());
        return kTagHandled;
    }
    std::vector<std::string> ids;
};

TEST(SystemsFiles, TellWritesTheAnnouncementCatalogue)
{
    test_support::TempFolder folder;
    // The catalogue is written under a bare file name, so the temporary folder has to be the
    // current one before the systems initialize.
    test_support::CurrentFolder current(folder.path());
    VehicleWithSystems fixture;
    auto& systems = fixture.read("<tell>\n" + entry("batt", "<unId>\nBAT1\n<annS>\n<annA>\n") +
        entry("volt", "<mMon>\n" + message("BAT1", "BATTERY")));
    systems.Initialize();
    std::string text = folder.read("announce.svh");
    ASSERT_FALSE(text.empty());
    std::string lines;
    for (char c : text) {
        if (c != '\r') lines += c;
    }
    AnnouncementCatalogue catalogue;
    // The catalogue is a plain run of items, so it is wrapped in a block for the reader, after its
    // carriage returns have been dropped.
    sim_test::readObject(catalogue, "<bgno>\n" + lines + "<endo>\n", 'sveh');
    // The battery lists its low-charge announcement when it initializes,
    // before its circuit's two.
    EXPECT_EQ(catalogue.ids, (std::vector<std::string>{"lowB", "st8t", "actv", "LowV"})) << lines;
}

TEST(SystemsFiles, AnnouncementCatalogueThatCannotBeWrittenIsReported)
{
    test_support::TempFolder folder;
    test_support::CurrentFolder current(folder.path());
    // A folder that already has the catalogue's name makes opening it for writing fail.
    std::filesystem::create_directory(folder.path() / "announce.svh");
    VehicleWithSystems fixture;
    auto& systems = fixture.read("<tell>\n" + entry("batt"));
    RecordingChecks checks;
    systems.Initialize();
    // Exactly one check may fail, and initialization must still return; the string is the text of
    // that check.
    EXPECT_EQ(checks.failed(), std::vector<std::string>{"f"});
}

TEST(SystemsFiles, DebugLogTakesTheDenials)
{
    struct Case {
        const char* name;
        bool logBlocked;
    } cases[] = {{"log", false}, {"log that does not open", true}};
    for (const Case& c : cases) {
        test_support::TempFolder folder;
        test_support::CurrentFolder current(folder.path());
        // Must be done before the read, since the log is opened while the block is read: its
        // pointer is tested below before anything is initialized.
        if (c.logBlocked) std::filesystem::create_directory(folder.path() / "subsystem.log");
        VehicleWithSystems fixture;
        auto& systems = fixture.read("<dbug>\n" + entry("batt") + entry("dpnd", "<unId>\nLAMP\n<eBus>\nNONE\n"));
        EXPECT_EQ(systems.GetLogFilePointer() == nullptr, c.logBlocked) << c.name;
        RecordingChecks checks;
        systems.Initialize();
        if (c.logBlocked) {
            // The recorder was made after the read, so these failures come from the initialization
            // that runs without a log.
            EXPECT_FALSE(checks.failed().empty()) << c.name;
            continue;
        }
        EXPECT_TRUE(checks.failed().empty()) << c.name;
        // The container still has the log open, so buffered lines must be flushed before the file
        // is read by name.
        std::fflush(systems.GetLogFilePointer());
        const std::string log = folder.read("subsystem.log");
        // No unit has the address NONE, so the lamp's request for that bus is the one denied.
        EXPECT_NE(log.find("\nAddress Request Denied\nAddress Id: NONE\nAddress Hardware: BUS\n"), std::string::npos)
            << log;
    }
}

} // namespace
