/*
 * Checks the growable array of untyped pointers through its public calls. Positions run from 1 to
 * the count, so 0 is free to mean "no such element" in the results of find and replaceAt. The
 * tests fill an array with addresses taken from gItems, change it, and compare the remaining order
 * through contents(), keeping count (elements held) apart from capacity (slots reserved).
 */
#include "foundation/containers/ds_pointer_array.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Only the addresses matter: they are distinct and non-null, and the values behind them are not
// read.
int gItems[200];

void* item(int i) { return &gItems[i]; }

// Needs a count below 65535. At 65535 the 16-bit index would wrap to 0 before passing the count,
// and the loop would not end.
std::vector<void*> contents(const DSPointerArray& a)
{
    std::vector<void*> out;
    for (uint16_t i = 1; i <= a.count(); ++i) out.push_back(a.at(i));
    return out;
}

TEST(DSPointerArray, StartsEmptyWithTenSlotsAndStepTen)
{
    DSPointerArray a;
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.capacity(), 10);
    EXPECT_EQ(a.growStep(), 10);
    EXPECT_EQ(a.at(0), nullptr);
    EXPECT_EQ(a.at(1), nullptr);
}

TEST(DSPointerArray, GrowsByTheStepWhenFullAndKeepsElements)
{
    DSPointerArray a;
    for (int i = 0; i < 10; ++i) a.add(item(i));
    EXPECT_EQ(a.capacity(), 10);
    a.add(item(10));
    EXPECT_EQ(a.capacity(), 20);
    // The new step takes effect at the next growth. Eleven elements sit in 20 slots, the next nine
    // fill them, and the 21st brings the capacity to 20 + 3 = 23.
    a.setGrowStep(3);
    for (int i = 11; i < 21; ++i) a.add(item(i));
    EXPECT_EQ(a.capacity(), 23);
    ASSERT_EQ(a.count(), 21);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(a.at(static_cast<uint16_t>(i + 1)), item(i));
    a.removeAll();
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.capacity(), 23);  // removing never shrinks
}

TEST(DSPointerArray, AZeroGrowStepStillMakesRoom)
{
    DSPointerArray a;
    a.setGrowStep(0);
    // Twelve elements exceed the ten initial slots, so room must be made although the step is 0.
    for (int i = 0; i < 12; ++i) a.add(item(i));
    EXPECT_EQ(a.count(), 12);
    EXPECT_EQ(a.at(12), item(11));
}

TEST(DSPointerArray, InsertionsAndRemovalsShiftTheRightSlots)
{
    DSPointerArray a;
    a.add(item(1));
    a.add(item(3));
    a.insertBefore(2, item(2));  // 1 2 3
    a.insertAfter(3, item(4));   // 1 2 3 4
    a.insertAfter(0, item(0));   // 0 1 2 3 4
    a.insertBefore(6, item(5));  // position count + 1 appends
    EXPECT_EQ(contents(a), (std::vector<void*> {item(0), item(1), item(2), item(3), item(4), item(5)}));
    EXPECT_EQ(a.removeAt(1), item(0));
    // Five elements remain after the first removal, so position 5 is the last one. Once it is gone
    // the count is 4 and the same position gives null.
    EXPECT_EQ(a.removeAt(5), item(5));
    EXPECT_EQ(a.removeAt(5), nullptr);  // beyond the count: nothing removed
    EXPECT_EQ(a.removeAt(0), nullptr);
    a.removeElement(item(3));
    EXPECT_EQ(contents(a), (std::vector<void*> {item(1), item(2), item(4)}));
    // Success answers with the position itself. With three elements left, position 4 is refused
    // with 0 and the contents stay as they were.
    EXPECT_EQ(a.replaceAt(2, item(9)), 2);
    EXPECT_EQ(a.replaceAt(4, item(9)), 0);
    EXPECT_EQ(contents(a), (std::vector<void*> {item(1), item(9), item(4)}));
}

TEST(DSPointerArray, InsertAfterZeroOnEmptyStoresTheFirstElement)
{
    DSPointerArray a;
    a.insertAfter(0, item(7));
    EXPECT_EQ(a.count(), 1);
    EXPECT_EQ(a.at(1), item(7));
}

TEST(DSPointerArray, FindGivesThePositionOfTheFirstOccurrence)
{
    DSPointerArray a;
    a.add(item(1));
    a.add(item(2));
    a.add(item(1));
    EXPECT_EQ(a.find(item(1)), 1);
    EXPECT_EQ(a.find(item(2)), 2);
    EXPECT_EQ(a.find(item(3)), 0);
    // Ten slots hold three elements here, and the unused slots must not count as a match for null.
    EXPECT_EQ(a.find(nullptr), 0);
}

TEST(DSPointerArray, CopyHasTheSameSlotsAndIsIndependent)
{
    DSPointerArray a;
    a.setGrowStep(4);
    for (int i = 0; i < 12; ++i) a.add(item(i));
    DSPointerArray b(a);
    EXPECT_EQ(b.capacity(), a.capacity());
    EXPECT_EQ(b.growStep(), 4);
    EXPECT_EQ(contents(b), contents(a));
    b.removeAt(1);
    EXPECT_EQ(a.count(), 12);
    EXPECT_EQ(a.at(1), item(0));
}

TEST(DSPointerArray, SetCapacityKeepsElementsAndMayTruncate)
{
    DSPointerArray a;
    for (int i = 0; i < 5; ++i) a.add(item(i));
    a.setCapacity(100);
    EXPECT_EQ(a.capacity(), 100);
    EXPECT_EQ(contents(a), (std::vector<void*> {item(0), item(1), item(2), item(3), item(4)}));
    // Shrinking below the count drops elements from the end: five become three, and item(2) is now
    // the last.
    a.setCapacity(3);
    EXPECT_EQ(a.count(), 3);
    EXPECT_EQ(a.at(3), item(2));
}

TEST(DSPointerArray, HoldsAtMost65535Elements)
{
    DSPointerArray a;
    a.setCapacity(0xFFFF);
    // The pointers repeat every 200 elements, so item(199) first appears at index 199, which is
    // position 200.
    for (int i = 0; i < 0xFFFF; ++i) a.add(item(i % 200));
    EXPECT_EQ(a.count(), 0xFFFF);
    EXPECT_EQ(a.find(item(199)), 200);
    EXPECT_EQ(a.find(&gItems[0] + 200), 0);  // the whole array searched without wrapping
    // One more element would not fit a 16-bit count. The call must throw and leave the count
    // untouched.
    EXPECT_ANY_THROW(a.add(item(0)));
    EXPECT_EQ(a.count(), 0xFFFF);
}

}  // namespace
