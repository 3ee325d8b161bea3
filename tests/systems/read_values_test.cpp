// Values that the subsystems read from vehicle and situation files and that
// would be used as they stand: a value out of its range (or, in the binary
// form, not a number) keeps the default and is reported once, however often
// it comes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/sim_stream.h"
#include "sim/vehicle_fakes.h"
#include "subsystem_types_fixture.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;
using vehicle_test::RecordingChecks;

class ReadValues : public container_test::SubsystemTypesTest { };

TEST_F(ReadValues, AValueOutOfItsRangeKeepsTheDefaultAndIsReportedOnce)
{
    struct Case {
        const char* type;
        STag kind;
        const char* item; // read twice
        const char* report;
    } cases[] = {
        {"elvr", 'sveh', "<bend>\n2\n", "bend within 0 to 1"},
        {"elvr", 'sveh', "<bend>\n1.5\n", "bend within 0 to 1"},
        {"ailr", 'sveh', "<bend>\n-0.2\n", "bend within 0 to 1"},
        {"elvr", 'levl', "<posn>\n-3\n", "posn within -1 to 1"},
        {"rudr", 'levl', "<posn>\n7\n", "posn within -1 to 1"},
        {"mixt", 'sveh', "<prmr>\n-1\n", "prmr not below 0"},
        {"mixt", 'sveh', "<prff>\n-36\n", "prff not below 0"},
        {"oxyg", 'levl', "<fill>\n-5\n", "fill not below 0"},
        {"oxyg", 'sveh', "<full>\n-20\n", "full not below 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.item);
        RecordingChecks checks;
        // The same object read without the item: what the defaults give.
        std::unique_ptr<CSubsystem> fresh = make(c.type);
        readObject(*fresh, "<bgno>\n<endo>\n", c.kind);
        std::unique_ptr<CSubsystem> read = make(c.type);
        readObject(*read, std::string("<bgno>\n") + c.item + c.item + "<endo>\n", c.kind);
        EXPECT_EQ(RecordingChecks::failed(), std::vector<std::string>{c.report});
        for (STag kind : {STag('sveh'), STag('levl')}) EXPECT_EQ(writeObject(*read, kind), writeObject(*fresh, kind));
    }
}

TEST_F(ReadValues, ValuesWithinTheirRangeAreTaken)
{
    struct Case {
        const char* type;
        STag kind;
        const char* items;
    } cases[] = {
        {"elvr", 'sveh', "<bend>\n1\n"},
        {"elvr", 'levl', "<posn>\n-1\n"},
        {"mixt", 'sveh', "<prmr>\n2\n<prff>\n36\n"},
        {"oxyg", 'sveh', "<full>\n12\n"},
        {"oxyg", 'levl', "<fill>\n5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.items);
        RecordingChecks checks;
        std::unique_ptr<CSubsystem> fresh = make(c.type);
        readObject(*fresh, "<bgno>\n<endo>\n", c.kind);
        std::unique_ptr<CSubsystem> read = make(c.type);
        readObject(*read, std::string("<bgno>\n") + c.items + "<endo>\n", c.kind);
        EXPECT_TRUE(RecordingChecks::failed().empty());
        EXPECT_NE(writeObject(*read, c.kind), writeObject(*fresh, c.kind));
    }
}

} // namespace
