// Dependents in vehicle and situation streams: round trips in both forms,
// the golden text, and what a situation may not bring.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sim/sim_stream.h"
#include "sim/vehicle_fakes.h"
#include "support/thrown_message.h"
#include "systems/network/dependent.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;
using vehicle_test::RecordingChecks;

// Moves dependents through the vehicle stream ('sveh') and the situation stream ('levl') and
// compares what comes back with what went in. everyItem supplies the shared vehicle text, and
// readObject and writeObject do the transfer in the forms listed in kModes. The remaining cases
// feed misplaced, short or broken items and look at what the dependent keeps and which checks
// fail. Expected text is loaded here in binary, so line ends stay as stored; a file that cannot be
// opened gives an empty string, which fails the comparison.
std::string readFixture(const char* name)
{
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/systems/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A dependent with every item of a vehicle file: two plain wires, an
// inverted and a passive one, both announcers, the designations, both
// proxies; the gate comes from the case.
std::string everyItem(const char* gate)
{
    // The wires come in two spellings. <wire> opens an object that names its independent and type
    // itself, while <swch>, <lite> and <fuse> take one line and imply the type: "~MAST" under
    // <swch> becomes an inverted wire to a SWITCH. The gate is put between angle brackets here, so
    // it is passed as a bare tag.
    return std::string("<bgno>\n<uNum>\n2\n<unId>\nPUMP\n<timK>\n0.5\n<updt>\n0.25\n<fWAV>\npump.wav\n") +
        "<volt>\n28\n<load>\n4.5\n<FreQ>\n400\n<hwId>\nSWITCH\n" +
        "<wire>\n<bgno>\n<wrId>\nBUS1\n<wrHw>\nBUS\n<endo>\n" + "<swch>\n~MAST\n<lite>\n:BCN1\n<fuse>\nFUS1\n" +
        "<annS>\n<annA>\n<" + gate + ">\n<LAND>\n<NAVI>\n" +
        "<pxy1>\n<bgno>\n<grou>\nLEAD\n<type>\nint \n<endo>\n<pxy0>\n<bgno>\n<grou>\nTAIL\n<endo>\n<endo>\n";
}

TEST(DependentStream, EveryItemRoundTripsThroughBothStreamsAndForms)
{
    struct Case {
        const char* gate;
        int32_t value;
    } gates[] = {{"_OR_", CDependent::kOr}, {"_AND", CDependent::kAnd}, {"_NOR", CDependent::kNor},
        {"NAND", CDependent::kNand}};
    for (const Case& g : gates) {
        CDependent source;
        readObject(source, everyItem(g.gate), 'sveh');
        ASSERT_EQ(source.GetGate(), g.value) << g.gate;
        ASSERT_EQ(source.GetWires()->count(), 4) << g.gate;
        // A SWITCH is off by default, so a state of 1 after the round trip cannot be that default.
        source.SetState(1);
        for (int32_t mode : sim_test::kModes) {
            const std::string vehicle = writeObject(source, 'sveh', mode);
            const std::string situation = writeObject(source, 'levl', mode);
            CDependent back;
            readObject(back, vehicle, 'sveh', mode);
            readObject(back, situation, 'levl', mode);
            // Writing the copy again must give the same text. An item lost before the first
            // writing would go unnoticed that way, which is why the getters below compare the
            // values themselves.
            EXPECT_EQ(writeObject(back, 'sveh', mode), vehicle) << g.gate << " " << mode;
            EXPECT_EQ(writeObject(back, 'levl', mode), situation) << g.gate << " " << mode;
            EXPECT_EQ(back.GetGate(), g.value);
            EXPECT_EQ(back.GetState(), 1);
            EXPECT_EQ(back.GetUnitNumber(), 2);
            EXPECT_DOUBLE_EQ(back.GetOwnLoad(), 4.5);
            EXPECT_DOUBLE_EQ(back.GetOwnFrequency(), 400.0);
            EXPECT_EQ(back.GetHardwareType(), HW::SWITCH);
            EXPECT_TRUE(back.HasFlag('LAND') && back.HasFlag('NAVI'));
            EXPECT_NE(back.GetStateAnnouncer(), nullptr);
            EXPECT_NE(back.GetActiveAnnouncer(), nullptr);
            ASSERT_NE(back.GetLeadingProxy(), nullptr);
            EXPECT_EQ(back.GetLeadingProxy()->GetGroup(), static_cast<int32_t>('LEAD'));
            ASSERT_NE(back.GetTrailingProxy(), nullptr);
            EXPECT_EQ(back.GetTrailingProxy()->GetGroup(), static_cast<int32_t>('TAIL'));
            // Each wire keeps its independent, its type and its flags.
            struct Wire {
                uint32_t tag;
                HardwareType hardware;
                int32_t inverted;
                int32_t passive;
            } wires[] = {{'BUS1', HW::BUS, 0, 0}, {'MAST', HW::SWITCH, 1, 0}, {'BCN1', HW::LIGHT, 0, 1},
                {'FUS1', HW::FUSE, 0, 0}};
            ASSERT_EQ(back.GetWires()->count(), 4);
            for (uint16_t i = 0; i < 4; ++i) {
                // at() counts from 1 and the table from 0. The order of the wires in the stream is
                // part of what is checked.
                const CWireInfo* wire = back.GetWires()->at(static_cast<uint16_t>(i + 1));
                EXPECT_EQ(wire->independentTag, STag(wires[i].tag)) << i << " " << mode;
                EXPECT_EQ(wire->independentHardware, wires[i].hardware) << i << " " << mode;
                EXPECT_EQ(wire->inverted, wires[i].inverted) << i << " " << mode;
                EXPECT_EQ(wire->passive, wires[i].passive) << i << " " << mode;
            }
        }
    }
}

TEST(DependentStream, GoldenTextPinsTheComments)
{
    CDependent dependent;
    readObject(dependent, everyItem("_AND"), 'sveh');
    // The comparison is exact, so a change to the order, spacing or comments of the written text
    // needs a new fixture.
    EXPECT_EQ(writeObject(dependent, 'sveh'), readFixture("dependent.sveh.txt"));
}

TEST(DependentStream, CloneCopiesEverythingThatIsWritten)
{
    CDependent source;
    readObject(source, everyItem("NAND"), 'sveh');
    // Clone returns a plain pointer that belongs to the caller, so it goes into a unique_ptr at
    // once.
    std::unique_ptr<CSubsystem> copy(source.Clone());
    auto* dependent = dynamic_cast<CDependent*>(copy.get());
    ASSERT_NE(dependent, nullptr);
    EXPECT_EQ(writeObject(*dependent, 'sveh'), writeObject(source, 'sveh'));
    // Traffic keeps its light roles; the sound is the file, not the voice.
    EXPECT_TRUE(dependent->HasFlag('LAND'));
    EXPECT_TRUE(dependent->HasFlag('NAVI'));
    ASSERT_NE(dependent->GetSound(), nullptr);
    EXPECT_EQ(dependent->GetSound()->handle, 0);
    EXPECT_NE(dependent->GetStateAnnouncer(), source.GetStateAnnouncer());
}

TEST(DependentStream, SituationBringsNoConfiguration)
{
    RecordingChecks checks;
    CDependent dependent;
    readObject(dependent, "<bgno>\n<unId>\nPUMP\n<st8t>\n1\n<endo>\n", 'sveh');
    readObject(dependent,
        "<bgno>\n<annS>\n<annA>\n<wire>\n<bgno>\n<wrId>\nBUS1\n<endo>\n<st8t>\n1\n<Indn>\n2.5\n<endo>\n", 'levl');
    // One failed check for each of <annS>, <annA> and <wire>. The wire's object has to be skipped
    // up to its own <endo>, or that tag would end the dependent before <st8t> and <Indn> are read.
    EXPECT_EQ(checks.failed(), (std::vector<std::string>{"0", "0", "0"}));
    EXPECT_EQ(dependent.GetWires(), nullptr);
    EXPECT_EQ(dependent.GetStateAnnouncer(), nullptr);
    EXPECT_EQ(dependent.GetActiveAnnouncer(), nullptr);
    // The items after them are still read.
    EXPECT_EQ(dependent.GetState(), 1);
    EXPECT_DOUBLE_EQ(dependent.GetIndication(), 2.5);
}

TEST(DependentStream, ShortWireLinesAddNoWire)
{
    RecordingChecks checks;
    struct Case {
        // After a leading ~ or : at least four characters must remain. "~BUS1" leaves four and
        // makes a wire; ":BUS" is four characters long but leaves three, so it is refused with one
        // failed check. A longer name such as "BUS12" is accepted.
        const char* line;
        bool wire;
    } cases[] = {{"BUS1", true}, {"~BUS1", true}, {":BUS", false}, {"~", false}, {"", false}, {"BUS12", true}};
    for (const Case& c : cases) {
        // The record is shared by all cases, so it has to be emptied before each one.
        checks.failed().clear();
        CDependent dependent;
        readObject(dependent, std::string("<bgno>\n<unId>\nPUMP\n<eBus>\n") + c.line + "\n<endo>\n", 'sveh');
        EXPECT_EQ(dependent.GetWires() != nullptr, c.wire) << c.line;
        EXPECT_EQ(checks.failed().size(), c.wire ? 0u : 1u) << c.line;
    }
}

TEST(DependentStream, AWireCutOffRaisesAndLeavesNoWireBehind)
{
    // Found by fuzzing: the wire's object breaks off in the middle, and the
    // wire begun for it must be freed (the leak checker of the sanitizer
    // build sees one that is not), not added half read.
    const char* cuts[] = {"<bgno>\n<\n4.5\n<hwId>\nSWITCP\n<wire>\n<bgno>\n<wrId>\nBUS1\n<endo>gn\n<o", "<bgno>\n<w"};
    for (const char* cut : cuts) {
        CDependent dependent;
        const std::string stream = std::string("<bgno>\n<unId>\nPUMP\n<hwId>\nSWITCH\n<wire>\n") + cut;
        // thrownBy gives the message of the exception, so an empty string would mean that nothing
        // was thrown.
        EXPECT_NE(test_support::thrownBy([&] { readObject(dependent, stream, 'sveh'); }), "") << cut;
        EXPECT_EQ(dependent.GetWires(), nullptr) << cut;
        // What was read before the broken wire stays. The SWITCP further on in the first cut does
        // not replace it.
        EXPECT_EQ(dependent.GetHardwareType(), HW::SWITCH) << cut;
    }
}

TEST(DependentStream, OutOfTableHardwareHasNoStreamForm)
{
    CDependent dependent;
    readObject(dependent, "<bgno>\n<unId>\nELEV\n<endo>\n", 'sveh');
    dependent.SetHardwareType(101);
    dependent.AddWire('AXIS', 102);
    // A type without a name in the table is left out as a whole item, for the unit and for the
    // wire. The wire itself is still written with its <wrId>.
    const std::string written = writeObject(dependent, 'sveh');
    EXPECT_EQ(written.find("<hwId>"), std::string::npos);
    EXPECT_EQ(written.find("<wrHw>"), std::string::npos);
    EXPECT_NE(written.find("<wrId>"), std::string::npos);
}

} // namespace
