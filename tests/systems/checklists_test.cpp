// The checklist manager: item timing, queued and nested checklists, the
// cycles a file may hold, and the vehicle stream round trip.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/streams/memory_stream.h"
#include "foundation/text/string_list.h"
#include "support/temp_folder.h"
#include "systems/checklists/checklists.h"

namespace checklists_test {

// The container's stand-in: records what the checklists broadcast.
class RecordingOwner : public CEventHandler {
public:
    // The broadcast's fields copied out as plain numbers, so a test can look at them after the
    // call without holding on to the message.
    struct SHeard {
        int32_t id, group, value, datatag, unit;
    };
    int Broadcast(int32_t id, int32_t group, EventMessage* message) override
    {
        // Zero is what gets recorded when the message yields no integer. The message itself must
        // not be null, as it is used without a check.
        int32_t value = 0;
        message->GetInt(value);
        heard.push_back({id, group, value, message->GetUser(EventMessage::DATATAG),
            message->GetUser(EventMessage::UNIT)});
        return 1;
    }
    // The values of the 'setd' broadcasts, in order.
    std::vector<int32_t> sets() const
    {
        std::vector<int32_t> values;
        // An item's message in these texts names no id of its own; it arrives here as 'setd'.
        // Highlights and the end arrive as 'cock' and are left out.
        for (const SHeard& h : heard)
            if (h.id == 'setd') values.push_back(h.value);
        return values;
    }
    int ends() const
    {
        int count = 0;
        // The comparisons yield 0 or 1, which is added to the count. The value separates the two
        // 'cock' messages to 'aCam': 1 is the end of a run, 0 a highlight.
        for (const SHeard& h : heard) count += h.id == 'cock' && h.group == 'aCam' && h.value == 1;
        return count;
    }
    std::vector<SHeard> heard;
};

// An item whose message sets the value v.
std::string item(int v, const char* extra = "")
{
    // The number serves as both name and value: item(7) is listed as "item 7" and broadcasts 7.
    // The extra text goes among the item's own fields, so it must be whole tag lines, each ending
    // in a newline.
    return std::string("<item>\n<bgno>\n<name>\nitem ") + std::to_string(v) + "\n" + extra +
        "<emsg>\n<bgno>\n<grou>\nBAT1\n<type>\nINT," + std::to_string(v) + "\n<endo>\n<endo>\n";
}
// An item with neither name nor message, only the type of the checklist to run in its place.
std::string link(const char* type) { return std::string("<item>\n<bgno>\n<link>\n") + type + "\n<endo>\n"; }
std::string checklist(const char* type, const std::string& items, const char* extra = "")
{
    // The type doubles as the name. The extra text stands before the items, as a field of the
    // checklist itself, such as its default delay.
    return std::string("<list>\n<bgno>\n<name>\n") + type + "\n<type>\n" + type + "\n" + extra + items + "<endo>\n";
}

// Reads checklists into one manager and binds it to the recording owner. The owner is declared
// first, so it is destroyed after the manager that points to it.
class ChecklistsTest : public ::testing::Test {
protected:
    void read(const std::string& lists, STag kind = STag('sveh'))
    {
        std::string text = "<bgno>\n" + lists + "<endo>\n";
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), kind, false, kTextStream);
        manager.ReadObject(stream, true);
        manager.Bind(&owner);
    }
    RecordingOwner owner;
    CChecklistManager manager;
};

TEST_F(ChecklistsTest, ItemsWaitTheirDelaysAndTheEndIsAnnouncedOnce)
{
    read(checklist("A", item(1) + item(2, "<dlay>\n2\n") + item(3, "<dlay>\n-1\n"), "<dlay>\n1\n"));
    manager.Run("A");
    std::vector<int> ranAt;
    for (int update = 1; update <= 20; ++update) {
        const size_t before = owner.sets().size();
        manager.Advance(0.25);
        if (owner.sets().size() > before) ranAt.push_back(update);
        if (update == 13) { EXPECT_TRUE(manager.IsRunning()); }
        if (update == 14) { EXPECT_FALSE(manager.IsRunning()); }
    }
    // A delay is waited after its item. Item 1 runs in the first update and takes the checklist's
    // 1 s, four updates of 0.25, so item 2 runs in update 5. Its own 2 s are eight more, giving
    // 13. The -1 of item 3 adds no wait, so the run is over in update 14; the default of 1 s would
    // have lasted until 17.
    EXPECT_EQ(ranAt, (std::vector<int>{1, 5, 13}));
    EXPECT_EQ(owner.ends(), 1);
}

TEST_F(ChecklistsTest, RunToEndRunsEverythingSilently)
{
    // The panel on item 1 would bring a highlight when run step by step, and the 5 s delays would
    // hold the items back. Running to the end with no time given skips both.
    read(checklist("A", item(1, "<cpnl>\nPNL1\n") + item(2) + item(3), "<dlay>\n5\n"));
    manager.Run("A");
    manager.RunToEnd(0.0);
    EXPECT_EQ(owner.sets(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(owner.heard.size(), 3u) << "no highlight and no end";
}

TEST_F(ChecklistsTest, QueuedAndNestedChecklistsRunInTurn)
{
    read(checklist("A", item(1)) + checklist("B", item(2)) + checklist("C", item(3)) +
        checklist("P", item(10) + link("taxi") + item(12)) + checklist("taxi", item(11)));
    struct Case {
        std::vector<const char*> starts;
        // The first one started runs at once and the waiting ones come off last in, first out: B,
        // A, C runs as 2, 3, 1. A linked checklist runs whole before its parent continues.
        std::vector<int32_t> order;
    } cases[] = {{{"B", "A"}, {2, 1}}, {{"B", "A", "C"}, {2, 3, 1}}, {{"P"}, {10, 11, 12}}};
    // The same manager serves all cases, so each must have finished before the next starts; 50
    // updates of half a second leave ample time for that.
    for (const Case& c : cases) {
        owner.heard.clear();
        for (const char* type : c.starts) manager.Run(type);
        for (int update = 0; update < 50; ++update) manager.Advance(0.5);
        EXPECT_EQ(owner.sets(), c.order) << c.starts[0];
    }
    StringList items;
    manager.GetChecklistItems("P", items);
    ASSERT_EQ(items.count(), 3);
    // The link is listed as the items of its checklist, not as an entry of its own. Entries count
    // from 1, so the second one is item 11.
    EXPECT_STREQ(items.at(2)->getText(), "item 11");
}

TEST_F(ChecklistsTest, CyclesAndMissingLinksAreReportedAndTheParentGoesOn)
{
    struct Case {
        // A link to a checklist already under way is skipped, at any depth. In the second case S
        // runs 1, B runs 3, passes over its link back to S and runs 4, then S ends with 2.
        std::string lists;
        std::vector<int32_t> order;
        int listed;
    } cases[] = {
        {checklist("S", item(1) + link("S") + item(2)), {1, 2}, 2},
        {checklist("S", item(1) + link("B") + item(2)) + checklist("B", item(3) + link("S") + item(4)), {1, 3, 4, 2}, 4},
        {checklist("S", item(1) + link("none") + item(2)), {1, 2}, 2},
    };
    for (const Case& c : cases) {
        RecordingOwner own;
        // Each case defines S anew, so it needs a manager that holds no earlier S.
        CChecklistManager fresh;
        std::string text = "<bgno>\n" + c.lists + "<endo>\n";
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
        fresh.ReadObject(stream, true);
        fresh.Bind(&own);
        fresh.Run("S");
        EXPECT_EQ(fresh.RunToEnd(0.0), 1);
        EXPECT_EQ(own.sets(), c.order);
        StringList items;
        fresh.GetChecklistItems("S", items);
        EXPECT_EQ(items.count(), c.listed);
    }
}

TEST_F(ChecklistsTest, AVehicleTemplateKeepsItsChecklistsBothWays)
{
    read(checklist("A", item(1, "<cpnl>\nPNL1\n<gage>\nGAG1\n")) + checklist("B", item(2)));
    for (int32_t mode : {kTextStream, kBinaryStream}) {
        CMemoryStream out(1 << 16, STag('sveh'), true, mode);
        manager.WriteObject(out);
        // Built from the length, not as a C string, because the binary form may contain zero
        // bytes.
        std::string bytes(out.GetBuffer(), static_cast<size_t>(out.GetPosition()));
        CChecklistManager back;
        CMemoryStream in(bytes.data(), static_cast<int32_t>(bytes.size()), STag('sveh'), false, mode);
        back.ReadObject(in, true);
        EXPECT_EQ(back.GetChecklistCount(), 2) << mode;
        ASSERT_NE(back.FindByType("A"), nullptr);
        // The items still set what they set.
        RecordingOwner own;
        back.Bind(&own);
        back.Run("A");
        back.Run("B");
        back.RunToEnd(0.0);
        // A is started first and B waits behind it; one call to run to the end empties the queue
        // as well.
        EXPECT_EQ(own.sets(), (std::vector<int32_t>{1, 2})) << mode;
    }
}

// A template with every field of a checklist and of an item is written
// with its comments, in the order of the fields; it reads back to the same
// text.
TEST_F(ChecklistsTest, TheVehicleTextKeepsItsCommentsAndOrder)
{
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/systems/checklists.sveh.txt", std::ios::binary);
    const std::string golden((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as empty text, so this stops the test before it compares
    // nothing with nothing.
    ASSERT_FALSE(golden.empty());
    CChecklistManager fromGolden;
    std::string text = golden;
    CMemoryStream in(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), true, kTextStream);
    fromGolden.ReadObject(in, true);
    ASSERT_EQ(fromGolden.GetChecklistCount(), 2);
    CMemoryStream out(1 << 16, STag('sveh'), true, kTextStream);
    fromGolden.WriteObject(out);
    // Compared byte for byte, which is why the file is opened in binary mode: line ends and
    // comment text count too.
    EXPECT_EQ(std::string(out.GetBuffer(), static_cast<size_t>(out.GetPosition())), golden);
}

TEST_F(ChecklistsTest, UnsafeFileNamesAreKeptButNotOpened)
{
    for (const char* name : {"..\\x", "/etc/passwd", "../x"}) {
        CChecklistManager fresh;
        std::string text = std::string("<bgno>\n<file>\n") + name + "\n<endo>\n";
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('levl'), false, kTextStream);
        fresh.ReadObject(stream, true);
        // The name stays as it was read, although no checklist comes from it.
        EXPECT_STREQ(fresh.GetFileName().getText(), name);
        EXPECT_EQ(fresh.GetChecklistCount(), 0);
    }
}

TEST_F(ChecklistsTest, AFileNamedTwiceIsReadOnce)
{
    test_support::TempFolder temp;
    std::filesystem::create_directories(temp.path() / "world");
    temp.write("world/lists.txt", "<bgno>\n" + checklist("EngineStart", item(1)) + checklist("B", item(2)) + "<endo>\n");
    test_support::CurrentFolder current(temp.path());
    // The vehicle names the file, and so does the situation loaded later.
    for (const char* kind : {"sveh", "levl"}) {
        std::string text = "<bgno>\n<file>\nlists.txt\n<endo>\n";
        // Packs the four letters with the first in the highest byte, the same number the literal
        // 'sveh' has elsewhere in these tests.
        const uint32_t code = static_cast<uint32_t>(kind[0]) << 24 | static_cast<uint32_t>(kind[1]) << 16 |
            static_cast<uint32_t>(kind[2]) << 8 | static_cast<uint32_t>(kind[3]);
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag(code), false, kTextStream);
        manager.ReadObject(stream, true);
    }
    // Two, not four: the second reading of the same name adds nothing.
    EXPECT_EQ(manager.GetChecklistCount(), 2);
    // A situation carries the name only.
    CMemoryStream out(1 << 12, STag('levl'), true, kTextStream);
    manager.WriteObject(out);
    const std::string written(out.GetBuffer(), static_cast<size_t>(out.GetPosition()));
    EXPECT_NE(written.find("lists.txt"), std::string::npos) << written;
    EXPECT_EQ(written.find("<list>"), std::string::npos) << written;
}

TEST_F(ChecklistsTest, AHighlightCarriesThePanelAndTheGaugeUnlessNotLogged)
{
    read(checklist("A", item(1, "<cpnl>\nPNL1\n<gage>\nGAG1\n") + item(2, "<cpnl>\nPNL2\n<nLog>\n")));
    manager.Run("A");
    for (int update = 0; update < 10; ++update) manager.Advance(1.0);
    int highlights = 0;
    for (const auto& h : owner.heard) {
        // Value 0 picks the highlights; the end of the run has the same id with value 1.
        if (h.id != 'cock' || h.value != 0) continue;
        ++highlights;
        EXPECT_EQ(h.group, static_cast<int32_t>('aCam'));
        EXPECT_EQ(h.datatag, static_cast<int32_t>('PNL1'));
        EXPECT_EQ(h.unit, static_cast<int32_t>('GAG1'));
    }
    // Item 2 names a panel too, but its <nLog> keeps it from being announced, so only PNL1 is
    // heard.
    EXPECT_EQ(highlights, 1);
}

} // namespace checklists_test
