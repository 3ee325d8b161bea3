/*
 * Checks searching, merging, sorting and string ownership of the list, with small helpers that
 * fill a list and walk it into plain strings for comparison.
 */
#include "foundation/text/string_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/vrk_str.h"

namespace {

std::vector<std::string> texts(const StringList& list)
{
    std::vector<std::string> out;
    StringIter walk(list);
    while (!walk.isDone()) out.push_back(walk.next(true)->getText());
    return out;
}

void fill(StringList& list, std::initializer_list<const char*> values)
{
    for (const char* v : values) list.add(new VRKStr(v));
}

TEST(StringList, IndexOfComparesWithCase)
{
    StringList list;
    fill(list, { "Alpha", "beta", "alpha" });
    EXPECT_EQ(list.indexOf(VRKStr("alpha")), 3);
    EXPECT_EQ(list.indexOf(VRKStr("Alpha")), 1);
    // Positions start at 1, which leaves 0 free to mean "not found".
    EXPECT_EQ(list.indexOf(VRKStr("BETA")), 0);
    EXPECT_EQ(list.indexOf(VRKStr("")), 0);
}

TEST(StringList, MergeCopiesAndSkipsTextsAlreadyPresent)
{
    StringList a;
    StringList b;
    fill(a, { "one", "two" });
    fill(b, { "two", "three", "three", "One" });
    StringList merged = a.merge(b);
    // The second "three" is dropped because the first is in the merged list by then; "One" stays
    // because case counts.
    EXPECT_EQ(texts(merged), (std::vector<std::string> { "one", "two", "three", "One" }));
    EXPECT_NE(merged.at(1), a.at(1));  // copies, owned by the new list
    EXPECT_FALSE(merged.isReferenceList());
}

TEST(StringList, SortAlphabeticallyUsesUnsignedByteOrder)
{
    StringList list;
    fill(list, { "b", "\xE9t\xE9", "B", "ab", "a", "", "Zulu" });
    DSFilter own;
    list.setFilter(&own);
    list.sortAlphabetically();
    // As an unsigned byte 0xE9 is 233 and sorts after 'b' (98); as a signed char it would be -23
    // and sort before "B".
    EXPECT_EQ(texts(list), (std::vector<std::string> { "", "B", "Zulu", "a", "ab", "b", "\xE9t\xE9" }));
    EXPECT_EQ(list.getFilter(), &own);
}

TEST(StringList, AReferenceListLeavesItsStringsAlive)
{
    VRKStr kept("a string longer than seven");
    {
        StringList list(true);
        // The string is on the stack: a list that deleted its entries would free memory that never
        // came from the heap.
        list.add(&kept);
    }
    EXPECT_STREQ(kept.getText(), "a string longer than seven");
}

}  // namespace
