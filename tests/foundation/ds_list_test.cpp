/*
 * Checks a list of element pointers whose positions start at 1, and the iterators that walk it
 * while it changes. The list tells its attached iterators of insertions and removals, and they
 * move their cursor so that a walk neither repeats an element nor skips one still ahead. After a
 * step the cursor stands on the element returned; it is 0 before the first and one past the count
 * after the end. Sorting and searching go through a DSFilter. An owning list deletes its elements,
 * while a reference list leaves them to their owner, here often the fixture.
 */
#include "foundation/containers/ds_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/containers/ds_pointer_array.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"

namespace {

// An element that counts its own destruction.
struct Item {
    explicit Item(int v, int* deaths = nullptr) : value(v), deaths(deaths) { }
    // Virtual because SelfRemoving objects are deleted through an Item pointer.
    virtual ~Item()
    {
        if (deaths) ++*deaths;
    }
    int value;
    int* deaths;
};

class ItemList : public DSTypedList<Item> {
public:
    explicit ItemList(bool referenceList = false) : DSTypedList<Item>(referenceList) { }
};
using ItemIter = DSTypedIterator<Item>;

class ByValue : public DSFilter {
public:
    int compare(void* a, void* b) override
    {
        const int x = static_cast<Item*>(a)->value;
        const int y = static_cast<Item*>(b)->value;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    void onSwap(DSList*, uint16_t, uint16_t) override { ++swaps; }
    int swaps = 0;
};

// Items 0..n-1 owned by the fixture; lists made from them are reference lists.
class ListTest : public ::testing::Test {
protected:
    // The fixture owns the element; the raw pointer stays good while the vector grows, since only
    // the unique_ptr moves. Give it to reference lists only: an owning list would delete it a
    // second time.
    Item* make(int value)
    {
        items.push_back(std::make_unique<Item>(value));
        return items.back().get();
    }
    void fill(ItemList& list, std::initializer_list<int> values)
    {
        for (int v : values) list.add(make(v));
    }
    static std::vector<int> values(const DSList& list)
    {
        std::vector<int> out;
        for (uint16_t i = 1; i <= list.count(); ++i) out.push_back(static_cast<Item*>(list.at(i))->value);
        return out;
    }
    std::vector<std::unique_ptr<Item>> items;
};

template <class F> std::string raisedMessage(F f)
{
    try {
        f();
    } catch (const VRK_WinException& e) {
        return e.getMessage();
    }
    return "(nothing raised)";
}

// After returning 2 the cursor is at 2. Removing that element pulls it back to 1, so the next step
// lands on position 2, where 3 has moved in.
TEST_F(ListTest, RemovingTheElementJustReturnedDoesNotSkipTheNext)
{
    ItemList list(true);
    fill(list, {1, 2, 3, 4, 5});
    std::vector<int> seen;
    ItemIter walk(list);
    while (!walk.isDone()) {
        Item* item = walk.next(true);
        seen.push_back(item->value);
        if (item->value % 2 == 0) list.remove(item);
    }
    EXPECT_EQ(seen, (std::vector<int> {1, 2, 3, 4, 5}));
    EXPECT_EQ(values(list), (std::vector<int> {1, 3, 5}));
}

TEST_F(ListTest, RemovalsAroundTheCursorDuringAForwardWalk)
{
    ItemList list(true);
    fill(list, {1, 2, 3, 4, 5, 6});
    std::vector<int> seen;
    ItemIter walk(list);
    while (!walk.isDone()) {
        Item* item = walk.next(true);
        seen.push_back(item->value);
        // The cursor starts at 3. The first removal moves it to 2 along with its element, so
        // find(item) + 1 is 3, where 4 now stands; with 4 gone, the next step gives 5.
        if (item->value == 3) {
            list.removeAt(1);                           // behind the cursor
            list.remove(list.at(list.find(item) + 1));  // the element after: 4 is never seen
        }
    }
    EXPECT_EQ(seen, (std::vector<int> {1, 2, 3, 5, 6}));
    EXPECT_EQ(values(list), (std::vector<int> {2, 3, 5, 6}));
}

// Going backward, the cursor has to stay at 4 when the element there is removed: the next step
// then goes to 3. Pulled back to 3 as in a forward walk, it would skip that element.
TEST_F(ListTest, RemovingDuringABackwardWalkKeepsTheOrder)
{
    ItemList list(true);
    fill(list, {1, 2, 3, 4, 5});
    std::vector<int> seen;
    ItemIter walk(list);
    walk.resetToEnd();
    while (!walk.isDoneBackward()) {
        Item* item = walk.previous(true);
        seen.push_back(item->value);
        if (item->value == 4 || item->value == 2) list.remove(item);
    }
    EXPECT_EQ(seen, (std::vector<int> {5, 4, 3, 2, 1}));
    EXPECT_EQ(values(list), (std::vector<int> {1, 3, 5}));
}

TEST_F(ListTest, AddDuringABackwardWalkKeepsTheCursorAfterTheEnd)
{
    ItemList list(true);
    fill(list, {1, 2, 3});
    ItemIter walk(list);
    walk.resetToEnd();
    // Three elements put the end cursor at 4. The add moves it to 5, so the new element is the
    // first one returned.
    EXPECT_EQ(walk.getPosition(), 4);
    list.add(make(4));
    EXPECT_EQ(walk.getPosition(), 5);
    EXPECT_EQ(walk.previous(true)->value, 4);
}

TEST_F(ListTest, AddDuringAForwardWalkIsSeenByTheWalk)
{
    ItemList list(true);
    fill(list, {1, 2});
    std::vector<int> seen;
    ItemIter walk(list);
    while (!walk.isDone()) {
        Item* item = walk.next(true);
        seen.push_back(item->value);
        if (item->value == 2) list.add(make(3));
    }
    EXPECT_EQ(seen, (std::vector<int> {1, 2, 3}));
}

// After 10 the cursor is at 1. Putting 5 in front moves it to 2 with its element; position 3 is
// then just ahead, so 15 comes next.
TEST_F(ListTest, InsertionsDuringAWalkNeitherSkipNorRepeat)
{
    ItemList list(true);
    fill(list, {10, 20, 30});
    std::vector<int> seen;
    ItemIter walk(list);
    while (!walk.isDone()) {
        Item* item = walk.next(true);
        seen.push_back(item->value);
        if (item->value == 10) {
            list.insertBefore(1, make(5));   // before the cursor: not seen
            list.insertBefore(3, make(15));  // right after the cursor: seen next
        }
        if (item->value == 20) list.insertAfter(list.find(item), make(25));
    }
    EXPECT_EQ(seen, (std::vector<int> {10, 15, 20, 25, 30}));
    EXPECT_EQ(values(list), (std::vector<int> {5, 10, 15, 20, 25, 30}));
}

// A cursor at 0 is not moved by an insertion at 1, or the walk would start after the new element.
TEST_F(ListTest, InsertBeforeTheFirstElementIsSeenByAWalkNotYetStarted)
{
    ItemList list(true);
    fill(list, {2, 3});
    ItemIter walk(list);
    list.insertBefore(1, make(1));
    EXPECT_EQ(walk.next(true)->value, 1);
}

TEST_F(ListTest, NextPastTheEndReturnsNullAndStillAdvances)
{
    ItemList list(true);
    fill(list, {1, 2});
    ItemIter walk(list);
    walk.next(true);
    walk.next(true);
    EXPECT_TRUE(walk.isDone());
    // The step past the end still moves the cursor to 3, one past the count, while the peek with
    // false leaves it where it is.
    EXPECT_EQ(walk.next(true), nullptr);
    EXPECT_EQ(walk.getPosition(), 3);
    EXPECT_TRUE(walk.isDone());
    EXPECT_EQ(walk.next(false), nullptr);
    EXPECT_EQ(walk.getPosition(), 3);
}

TEST_F(ListTest, PeekingDoesNotMoveTheCursor)
{
    ItemList list(true);
    fill(list, {1, 2});
    ItemIter walk(list);
    EXPECT_EQ(walk.next(false)->value, 1);
    EXPECT_EQ(walk.next(true)->value, 1);
    EXPECT_EQ(walk.next(true)->value, 2);
    EXPECT_EQ(walk.previous(false)->value, 1);
    EXPECT_EQ(walk.getPosition(), 2);
    // At 0 there is nothing before the cursor, and stepping back must leave it at 0.
    walk.setPosition(0);
    EXPECT_EQ(walk.previous(true), nullptr);
    EXPECT_EQ(walk.getPosition(), 0);
}

TEST_F(ListTest, RemoveAllResetsTheIterators)
{
    ItemList list(true);
    fill(list, {1, 2, 3});
    ItemIter walk(list);
    walk.next(true);
    walk.next(true);
    // The cursor goes from 2 to 0. Left at 2 it would pass over the 7 added afterwards.
    list.removeAll();
    EXPECT_EQ(walk.getPosition(), 0);
    EXPECT_TRUE(walk.isDone());
    list.add(make(7));
    EXPECT_EQ(walk.next(true)->value, 7);
}

TEST_F(ListTest, AnIteratorForgetsAListThatDies)
{
    // The iterator is made outside the block so that it outlives the list, whose destructor has to
    // detach it; otherwise it would hold a dead pointer.
    ItemIter walk;
    {
        ItemList list(true);
        fill(list, {1});
        walk.attach(&list);
        walk.next(true);
    }
    EXPECT_EQ(walk.getList(), nullptr);
    EXPECT_EQ(walk.getPosition(), 0);
    EXPECT_TRUE(walk.isDone());
    EXPECT_EQ(walk.next(true), nullptr);
}

TEST_F(ListTest, AttachingElsewhereLeavesTheFirstList)
{
    ItemList a(true);
    ItemList b(true);
    fill(a, {1, 2, 3});
    fill(b, {9});
    ItemIter walk(a);
    walk.next(true);
    walk.attach(&b);
    EXPECT_EQ(walk.getPosition(), 0);
    a.removeAt(1);  // no longer told
    EXPECT_EQ(walk.getPosition(), 0);
    EXPECT_EQ(walk.next(true)->value, 9);
    walk.detach();
    EXPECT_EQ(walk.getList(), nullptr);
    EXPECT_TRUE(walk.isDone());
}

TEST_F(ListTest, MoveToFindsTheElement)
{
    ItemList list(true);
    fill(list, {1, 2, 3});
    ItemIter walk(list);
    EXPECT_TRUE(walk.moveTo(list.at(2)));
    EXPECT_EQ(walk.getPosition(), 2);
    Item stranger(9);
    EXPECT_FALSE(walk.moveTo(&stranger));
    EXPECT_EQ(walk.getPosition(), 2);
    EXPECT_EQ(walk.next(true)->value, 3);
}

TEST_F(ListTest, DetachedIteratorRaises)
{
    // Unlike next(), which just returns null without a list, these two calls throw.
    ItemIter walk;
    EXPECT_EQ(raisedMessage([&] { walk.moveTo(nullptr); }), "DList - Invalid List");
    EXPECT_EQ(raisedMessage([&] { walk.registerWith(); }), "ListError_InvalidList");
}

// The search stops at the first equal, at position 2, and places the new one at 3, ahead of the
// older equal that stood there. Equal elements therefore do not keep the order of their insertion.
TEST_F(ListTest, InsertSortedPlacesANewEqualAfterTheFirstEqual)
{
    ItemList list(true);
    fill(list, {1, 2, 2, 3});
    ByValue filter;
    Item* two = make(2);
    EXPECT_EQ(list.insertSorted(two, &filter), 3);
    EXPECT_EQ(list.at(3), two);
    EXPECT_EQ(values(list), (std::vector<int> {1, 2, 2, 2, 3}));
}

TEST_F(ListTest, InsertSortedCases)
{
    struct Case {
        std::vector<int> before;
        int value;
        uint16_t position;
    };
    const Case cases[] = {
            {{}, 5, 1},         // empty list: appended
            {{1, 3}, 0, 1},     // smaller than all: first
            {{1, 3}, 2, 2},     // between
            {{1, 3}, 4, 3},     // greater than all: appended
            {{1, 3}, 3, 3},     // equal to the last: right after it
            {{1, 1, 1}, 1, 2},  // after the first of the equals
    };
    ByValue filter;
    for (const Case& c : cases) {
        ItemList list(true);
        for (int v : c.before) list.add(make(v));
        EXPECT_EQ(list.insertSorted(make(c.value), &filter), c.position) << c.value;
        const std::vector<int> after = values(list);
        EXPECT_TRUE(std::is_sorted(after.begin(), after.end()));
    }
}

// The filter argument can be left out when the list has a filter of its own; with neither, the
// element goes to the end, unsorted. takeFilter() gives the filter back and leaves the list
// without one.
TEST_F(ListTest, InsertSortedUsesTheListsFilterOrAppends)
{
    ItemList list(true);
    fill(list, {1, 5});
    EXPECT_EQ(list.insertSorted(make(3)), 3);  // no filter: appended
    ByValue filter;
    list.removeAt(3);
    list.setFilter(&filter);
    EXPECT_EQ(list.insertSorted(make(3)), 2);
    EXPECT_EQ(list.takeFilter(), &filter);
    EXPECT_EQ(list.getFilter(), nullptr);
}

TEST_F(ListTest, InsertSortedTellsTheIterators)
{
    ItemList list(true);
    fill(list, {1, 3});
    ByValue filter;
    ItemIter walk(list);
    walk.next(true);
    walk.next(true);  // on 3
    // The 2 goes in at position 2, so the cursor moves from 2 to 3 and stays on the 3, still the
    // last element.
    list.insertSorted(make(2), &filter);
    EXPECT_EQ(walk.getPosition(), 3);
    EXPECT_TRUE(walk.isDone());
}

TEST_F(ListTest, SortOrdersEveryArrangement)
{
    const std::vector<std::vector<int>> cases = {
            {},
            {1},
            {2, 1},
            {1, 2},
            {3, 1, 2},
            {5, 4, 3, 2, 1},
            {1, 2, 3, 4, 5},
            {2, 2, 2},
            {3, 1, 3, 1, 3, 1},
            {9, 0, 8, 1, 7, 2, 6, 3, 5, 4, 4, 5},
    };
    ByValue filter;
    for (const auto& c : cases) {
        ItemList list(true);
        for (int v : c) list.add(make(v));
        list.setFilter(&filter);
        list.sort();
        std::vector<int> expected = c;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(values(list), expected);
        EXPECT_TRUE(list.isSorted());
    }
}

TEST_F(ListTest, SortOfALongListAndTheSwapHook)
{
    ItemList list(true);
    list.getArray()->setGrowStep(1000);
    std::vector<int> expected;
    for (int i = 0; i < 3000; ++i) {
        // Spreads the values over 0 to 1008: 0, 856, 703 and so on. 1009 is prime, so they start
        // over only after 1009 steps, and among 3000 elements each value occurs two or three
        // times.
        const int v = (i * 7919) % 1009;
        list.add(make(v));
        expected.push_back(v);
    }
    ByValue filter;
    list.setFilter(&filter);
    list.sort();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(values(list), expected);
    EXPECT_GT(filter.swaps, 0);
}

TEST_F(ListTest, IsSortedLooksAtEveryPair)
{
    ByValue filter;
    struct Case {
        std::vector<int> values;
        bool sorted;
    };
    // {1, 3, 2} is wrong only in its last pair and {2, 1, 3} only in its first, so a check that
    // missed either end would show.
    const Case cases[] = {{{}, true}, {{1}, true}, {{1, 3, 2}, false}, {{2, 1, 3}, false}, {{1, 1, 2}, true}};
    for (const Case& c : cases) {
        ItemList list(true);
        for (int v : c.values) list.add(make(v));
        list.setFilter(&filter);
        EXPECT_EQ(list.isSorted(), c.sorted);
    }
}

TEST_F(ListTest, SortingWithoutAFilterRaises)
{
    ItemList list(true);
    fill(list, {2, 1});
    EXPECT_EQ(raisedMessage([&] { list.sort(); }), "Filter required to sort");
    EXPECT_EQ(raisedMessage([&] { (void)list.isSorted(); }), "Filter required");
    try {
        list.sort();
    } catch (const VRK_WinException& e) {
        VRKStr user;
        e.getUserMessage(user);
        EXPECT_STREQ(user.getText(),
                "An unexpected error has occurred.  The requested action cannot be completed.");
    }
}

TEST_F(ListTest, ReverseAndFindFirst)
{
    ItemList list(true);
    fill(list, {1, 2, 3, 4});
    list.reverse();
    EXPECT_EQ(values(list), (std::vector<int> {4, 3, 2, 1}));
    class Odd : public DSFilter {
    public:
        // Elements for which reject() answers true are passed over. In 4, 3, 2, 1 the first odd
        // one is at position 2; a result of 0 means that none was found.
        bool reject(void* e) override { return static_cast<Item*>(e)->value % 2 == 0; }
    } odd;
    EXPECT_EQ(list.findFirst(&odd), 2);
    class None : public DSFilter {
    public:
        bool reject(void*) override { return true; }
    } none;
    EXPECT_EQ(list.findFirst(&none), 0);
}

TEST_F(ListTest, SetOperationsShareTheElementPointers)
{
    ItemList a(true);
    ItemList b(true);
    fill(a, {1, 2, 3});
    // b shares the elements 2 and 3 with a, as the same pointers. Joining keeps both entries,
    // uniting keeps one, lackedBy() gives what b has and a has not, and without() the reverse.
    b.add(a.at(2));
    b.add(make(4));
    b.add(a.at(3));

    DSList both = a.concatenated(b);
    EXPECT_EQ(values(both), (std::vector<int> {1, 2, 3, 2, 4, 3}));
    EXPECT_EQ(both.at(4), a.at(2));
    EXPECT_EQ(values(a.united(b)), (std::vector<int> {1, 2, 3, 4}));
    EXPECT_EQ(values(a.lackedBy(b)), (std::vector<int> {4}));
    EXPECT_EQ(values(a.without(b)), (std::vector<int> {1}));

    a.removeItems(b);
    EXPECT_EQ(values(a), (std::vector<int> {1}));
    // A list joined to itself must take its length before it grows, or it would not end, and
    // assigning it to itself must not empty it first.
    a.appendAll(a);
    EXPECT_EQ(values(a), (std::vector<int> {1, 1}));
    a.assign(a);
    EXPECT_EQ(values(a), (std::vector<int> {1, 1}));
    a.assign(b);
    EXPECT_EQ(values(a), (std::vector<int> {2, 4, 3}));
    DSList copy(a, true);
    EXPECT_EQ(values(copy), values(a));
}

TEST_F(ListTest, OutOfRangePositionsGiveNull)
{
    ItemList list(true);
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.last(), nullptr);
    EXPECT_EQ(list.removeAt(1), nullptr);
    fill(list, {1});
    EXPECT_EQ(list.at(0), nullptr);
    EXPECT_EQ(list.at(2), nullptr);
    EXPECT_EQ(list.remove(nullptr), nullptr);
    EXPECT_EQ(list.first(), list.last());
}

TEST(TypedList, AnOwningListDeletesItsElementsAReferenceListDoesNot)
{
    int deaths = 0;
    Item* kept[3];
    {
        ItemList owning;
        ItemList reference(true);
        for (int i = 0; i < 3; ++i) {
            owning.add(new Item(i, &deaths));
            kept[i] = new Item(i, &deaths);
            reference.add(kept[i]);
        }
        owning.add(nullptr);  // passed over
    }
    EXPECT_EQ(deaths, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(kept[i]->value, i);  // still alive
    for (Item* item : kept) delete item;
    EXPECT_EQ(deaths, 6);
}

TEST(TypedList, DeleteAllEmptiesEvenAReferenceList)
{
    int deaths = 0;
    ItemList list(true);
    list.add(new Item(1, &deaths));
    list.add(new Item(2, &deaths));
    // deleteAll() ignores the reference flag, so use it on such a list only when nobody else will
    // delete the elements.
    deleteAll(list);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(list.count(), 0);
}

// An element that takes itself out of its list as it dies.
struct SelfRemoving : Item {
    SelfRemoving(int v, int* deaths, DSList* list) : Item(v, deaths), list(list) { }
    // Changes the list while the list is deleting its elements, so the list must outlive each
    // element.
    ~SelfRemoving() override { list->remove(this); }
    DSList* list;
};

TEST(TypedList, ElementsThatLeaveTheListAsTheyDieAreEachDeletedOnce)
{
    int deaths = 0;
    {
        ItemList list;
        // Each deletion calls back into remove() and shortens the list midway. Five deaths show
        // that none is left out or deleted twice.
        for (int i = 0; i < 5; ++i) list.add(new SelfRemoving(i, &deaths, &list));
    }
    EXPECT_EQ(deaths, 5);
}

TEST(TypedList, MovedListKeepsItsElements)
{
    int deaths = 0;
    {
        ItemList source;
        source.add(new Item(1, &deaths));
        ItemIter walk(source);
        walk.next(true);
        // The elements change owner with the move, so one death is counted, not two. The iterator
        // on the source is set back to 0.
        ItemList moved(std::move(source));
        EXPECT_EQ(moved.count(), 1);
        EXPECT_EQ(source.count(), 0);
        EXPECT_EQ(walk.getPosition(), 0);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(TypedList, SetArrayHandsTheOldArrayBack)
{
    ItemList list(true);
    Item a(1);
    list.add(&a);
    // A null array is refused and the list keeps the one it has. A real swap gives the old array,
    // with its pointers, to the caller, who deletes it.
    EXPECT_EQ(list.setArray(nullptr), nullptr);
    EXPECT_EQ(list.count(), 1);
    DSPointerArray* old = list.setArray(new DSPointerArray);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->at(1), &a);
    EXPECT_EQ(list.count(), 0);
    delete old;
}

}  // namespace
