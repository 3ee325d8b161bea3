// The airport page's remark list in situation files: one object under
// 'arpt' with the count under 'bk89' and one block per remark holding
// 'data', in both forms; what a reader makes of counts that do not match
// what follows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/streams/memory_stream.h"
#include "gps/pages/gps_page_apt.h"
#include "gps/pages/gps_page_int_usr.h"
#include "gps/radio/kln89_radio.h"
#include "golden_text.h"
#include "sim/sim_stream.h"

namespace {

// Checks how remark lists are written to and read from streams, mostly through a whole receiver so
// that the items around the page's block are exercised too. Remarks are appended to the page's
// list, written, read into a second receiver and compared as flat strings; hand-made streams cover
// counts that disagree with their content. The last tests use pages on their own, to follow
// remarks between the list and the edit fields and to check the user waypoint page.
CGPSPageAPT& airportPage(CKLN89GPSRadio& receiver)
{
    return dynamic_cast<CGPSPageAPT&>(*receiver.getPage(CKLN89GPSRadio::kPageAPT));
}

// Identifier and lines of each remark, in order.
std::vector<std::string> remarksOf(CKLN89GPSRadio& receiver)
{
    std::vector<std::string> out;
    const CRemarkDataList& remarks = airportPage(receiver).GetRemarks();
    for (int32_t i = 0; i < remarks.GetCount(); ++i) {
        const CRemarkData& remark = *remarks.GetAt(i);
        out.push_back(remark.identifier + ":" + remark.lines[0] + "|" + remark.lines[1] + "|" + remark.lines[2]);
    }
    return out;
}

void addRemarks(CKLN89GPSRadio& receiver)
{
    CRemarkDataList& remarks = airportPage(receiver).GetRemarks();
    // The blank middle line is there to show what writing does with it; see the expected list
    // below.
    remarks.Append(std::make_unique<CRemarkData>("KSMP", std::array<std::string, 3> { "RWY 36 CLOSED", "", "FUEL" }));
    remarks.Append(std::make_unique<CRemarkData>("KSFO", std::array<std::string, 3> { "BIRDS", "FOG AM", "NO PPR" }));
}

// Blank lines are not kept in the stream, so KSMP's third line, FUEL, comes back as its second and
// the third is empty.
const std::vector<std::string> kTwoRemarks = { "KSMP:RWY 36 CLOSED|FUEL|", "KSFO:BIRDS|FOG AM|NO PPR" };

using gps_test::golden;

// Items that belong to the receiver and come after the page's object. Reading them correctly
// depends on the page having stopped exactly at its own end.
const std::string kLinks = "<mSpd>\n<bgno>\n<grou>\nsped\n<endo>\n";

// The inner begin and end pair encloses the page's items, the outer pair the whole receiver. An
// unbalanced pair in remarkItems would shift the end of both.
std::string withRemarkBlocks(const std::string& remarkItems)
{
    return "<bgno>\n<arpt>\n<bgno>\n" + remarkItems + "<endo>\n" + kLinks + "<endo>\n";
}

TEST(AirportPageRemarks, RoundTripInBothForms)
{
    for (const int32_t mode : sim_test::kModes) {
        SCOPED_TRACE(mode == kTextStream ? "text" : "binary");
        CKLN89GPSRadio first;
        addRemarks(first);
        const std::string written = sim_test::writeObject(first, 'levl', mode);
        CKLN89GPSRadio second;
        sim_test::readObject(second, written, 'levl', mode);
        EXPECT_EQ(remarksOf(second), kTwoRemarks);
        // The blank line was already dropped by the first writing, so from there on the text is
        // stable and a second writing must match it byte for byte.
        EXPECT_EQ(sim_test::writeObject(second, 'levl', mode), written);
    }
    // Vehicle files carry no remarks.
    CKLN89GPSRadio receiver;
    addRemarks(receiver);
    EXPECT_EQ(sim_test::writeObject(receiver, 'sveh').find("bk89"), std::string::npos);
}

TEST(AirportPageRemarks, WrittenText)
{
    CKLN89GPSRadio receiver;
    addRemarks(receiver);
    const std::string written = sim_test::writeObject(receiver, 'levl');
    if (std::getenv("ZAV_UPDATE_GOLDEN")) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is read back below. With the variable set, the comparison therefore runs
        // against the text just written.
        std::ofstream(std::string(ZAV_TEST_DATA_DIR) + "/gps/kln89_apt_remarks.levl.txt", std::ios::binary) << written;
    }
    const std::string expected = golden("kln89_apt_remarks.levl.txt");
    // A missing file reads as an empty string; stopping here reports that directly instead of as a
    // long text difference.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(written, expected);
}

TEST(AirportPageRemarks, CountsThatDoNotMatchWhatFollows)
{
    const std::string five = "<bgno>\n<data>\nKSMP\n5\nA\nB\nC\nD\nE\n<endo>\n";
    const std::string two = "<bgno>\n<data>\nKSFO\n2\nX\nY\n<endo>\n";
    struct SCase {
        const char* name;
        std::string items;
        std::vector<std::string> remarks;
    };
    // The blocks that follow decide how many remarks are read, not the number under 'bk89': 7 and
    // 1 both give two remarks for two blocks. Within a block at most three lines are kept, a
    // negative count gives none, and a count of 9 with one line given ends at the block's end.
    const SCase cases[] = {
        { "five lines: three read, the rest passed over", "<bk89>\n1\n" + five, { "KSMP:A|B|C" } },
        { "a count above the blocks", "<bk89>\n7\n" + two + five, { "KSFO:X|Y|", "KSMP:A|B|C" } },
        { "a count below the blocks", "<bk89>\n1\n" + two + five, { "KSFO:X|Y|", "KSMP:A|B|C" } },
        { "a negative line count", "<bk89>\n1\n<bgno>\n<data>\nKSMP\n-4\n<endo>\n", { "KSMP:||" } },
        { "more lines promised than given", "<bk89>\n1\n<bgno>\n<data>\nKSMP\n9\nA\n<endo>\n", { "KSMP:A||" } },
        { "a count and no blocks", "<bk89>\n3\n", {} },
        { "items the page does not know", "<list>\n<bgno>\n<rmrk>\nX\n<endo>\n<bk89>\n1\n" + two, { "KSFO:X|Y|" } },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CKLN89GPSRadio receiver;
        sim_test::readObject(receiver, withRemarkBlocks(c.items), 'levl');
        EXPECT_EQ(remarksOf(receiver), c.remarks);
        // The receiver's own items after the page are still its.
        EXPECT_NE(receiver.getAirspeedIndicatorLink(), nullptr);
    }
}

TEST(AirportPageRemarks, SavedFromTheFieldsOnlyWhenSomethingIsWritten)
{
    CGPSPageAPT page;
    for (auto& field : page.remarkFields) field.SetLength(16);
    page.LoadRemarks("KSMP");
    // The fields are blank because KSMP has no remark yet, and saving blank fields must not add an
    // empty entry.
    page.SaveRemarks();
    EXPECT_EQ(page.GetRemarks().GetCount(), 0);
    page.GetRemarks().Append(std::make_unique<CRemarkData>("KSMP", std::array<std::string, 3> { "OLD", "", "" }));
    // The lower-case identifier finds the entry stored as KSMP, so the look-up ignores case.
    page.LoadRemarks("ksmp");
    EXPECT_EQ(page.remarkFields[0].GetTrimmedText(), "OLD");
    // The list has no entry for KSFO. Loading must then blank the fields, or KSMP's text would
    // remain under another airport.
    page.LoadRemarks("KSFO");
    EXPECT_TRUE(page.remarkFields[0].IsBlank());
}

// The user waypoint page keeps its remarks the same way, under a comment
// of its own.
TEST(AirportPageRemarks, UserWaypointPageWritesItsListAlike)
{
    CGPSPageUSR page;
    page.GetRemarks().Append(std::make_unique<CRemarkData>("HOME", std::array<std::string, 3> { "GATE CODE", "", "" }));
    const std::string written = sim_test::writeObject(page, 'levl');
    EXPECT_NE(written.find("<bk89> -- Remark List --"), std::string::npos);
    EXPECT_NE(written.find("<data> -- List Item --"), std::string::npos);
    CGPSPageUSR again;
    sim_test::readObject(again, written, 'levl');
    ASSERT_EQ(again.GetRemarks().GetCount(), 1);
    EXPECT_EQ(again.GetRemarks().GetAt(0)->lines[0], "GATE CODE");
    again.LoadRemarks("home");
    EXPECT_EQ(again.remarkFields[0].GetTrimmedText(), "GATE CODE");
    EXPECT_EQ(sim_test::writeObject(page, 'sveh').find("bk89"), std::string::npos);
}

} // namespace
