// The near-object cache: splits, refresh shares, replacement, the idle limit
// and the wrapping clock.
#include "scenery/navigation/nearby_list.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "foundation/time/frame_time.h"

namespace {

// The cache takes a plain function as the source of its world list, so the fixture's list is
// reached through this global. mCache is built before the constructor body sets the pointer, so
// the list is there only from that body until the destructor clears it.
CWorldObjectList* gTestWorld = nullptr;
const CWorldObjectList* testWorld() { return gTestWorld; }

class NearListTest : public ::testing::Test {
protected:
    // gFrameTime is a global that Frame() overwrites. Its value is kept here and put back by the
    // destructor, or the last frame length of one test would reach the next.
    NearListTest() : mPreviousFrameTime(gFrameTime) { gTestWorld = &mWorld; }
    ~NearListTest() override
    {
        gFrameTime = mPreviousFrameTime;
        gTestWorld = nullptr;
    }

    // A world object east of the origin by feet.
    CWorldObject* Add(double eastFeet, uint32_t gestalt = 0)
    {
        mObjects.push_back(std::make_unique<CWorldObject>());
        // mObjects owns the object through a pointer, so the address handed to the world and to
        // the test stays good when the vector grows.
        CWorldObject* object = mObjects.back().get();
        object->SetPosition(kOrigin.OffsetBy(SVector(eastFeet, 0.0, 0.0)));
        if (gestalt) object->SetGestalt(gestalt);
        mWorld.add(object);
        return object;
    }
    void MoveTo(CWorldObject* object, double eastFeet)
    {
        object->SetPosition(kOrigin.OffsetBy(SVector(eastFeet, 0.0, 0.0)));
    }
    // Runs one refresh with a frame length in units of 1/65536 second, so 65536 is one second.
    void Frame(int32_t frameTime)
    {
        gFrameTime = frameTime;
        mCache.Refresh();
    }

    const SPosition kOrigin{3600.0 * 40.0, 3600.0 * 10.0, 0.0};
    int32_t mPreviousFrameTime;
    CWorldObjectList mWorld;
    // Declared before mCache and so destroyed after it: the objects outlive the cache whose lists
    // point at them.
    std::vector<std::unique_ptr<CWorldObject>> mObjects;
    CNearListCache mCache{testWorld};
};

struct NearCase {
    double feet;
    uint32_t gestalt;
    bool near;
};

TEST_F(NearListTest, NearnessBySizeAndDistance)
{
    // The squared distance is held against a limit. Without a gestalt it is 1000: 31.6^2 = 998.56
    // is near, 31.65^2 = 1001.7 is not. With models it is 1004, which lies between 31.68^2 =
    // 1003.6 and 31.7^2 = 1004.9.
    const NearCase cases[] = {
        {31.6, 0, true},
        {31.65, 0, false},
        {0.0, 0, true},
        // Two plain objects with models measure 256/256 ft each: 2^2 + 1000.
        {31.68, kGestaltHasModels, true},
        {31.7, kGestaltHasModels, false},
    };
    for (const NearCase& c : cases) {
        CWorldObject* a = Add(0.0, c.gestalt);
        CWorldObject* b = Add(c.feet, c.gestalt);
        EXPECT_EQ(CNearListCache::IsNear(a, b), c.near) << c.feet << " ft, gestalt " << c.gestalt;
    }
}

TEST_F(NearListTest, BuildSplitsEveryOtherObject)
{
    CWorldObject* owner = Add(0.0);
    CWorldObject* close = Add(10.0);
    CWorldObject* farAway = Add(500.0);
    CWorldObject* alsoClose = Add(-20.0);
    CWorldObjectList& nearObjects = mCache.GetNearObjects(owner);
    ASSERT_EQ(nearObjects.count(), 2);
    // Positions in the lists start at 1 and follow the order in which the objects joined the
    // world. The owner itself is in neither list.
    EXPECT_EQ(nearObjects.at(1), close);
    EXPECT_EQ(nearObjects.at(2), alsoClose);
    const int entry = mCache.FindEntry(owner);
    ASSERT_EQ(entry, 0);
    ASSERT_EQ(mCache.GetFarObjects(entry).count(), 1);
    EXPECT_EQ(mCache.GetFarObjects(entry).at(1), farAway);
    // A second lookup gives the same list object, so a caller may hold the reference while the
    // entry lives.
    EXPECT_EQ(&mCache.GetNearObjects(owner), &nearObjects);
}

TEST_F(NearListTest, SixtyFifthOwnerReusesTheOldestEntry)
{
    std::vector<CWorldObject*> owners;
    for (int i = 0; i < CNearListCache::kEntryCount + 1; ++i) owners.push_back(Add(100.0 * i));
    for (int i = 0; i < CNearListCache::kEntryCount; ++i) {
        // A lookup stamps the entry with the clock, so the 64 entries get the distinct stamps 1000
        // to 1063.
        mCache.SetClock(1000 + i);
        mCache.GetNearObjects(owners[i]);
    }
    // Owner 0 is looked up again last, so owner 1 is now the oldest.
    mCache.SetClock(5000);
    mCache.GetNearObjects(owners[0]);
    // All 64 entries are taken. Entry 0 now carries 5000, which leaves entry 1 with the oldest
    // stamp, 1001, and the new owner gets that index.
    mCache.GetNearObjects(owners[64]);
    EXPECT_EQ(mCache.FindEntry(owners[1]), -1);
    EXPECT_EQ(mCache.FindEntry(owners[64]), 1);
    EXPECT_EQ(mCache.FindEntry(owners[0]), 0);
}

TEST_F(NearListTest, IdleEntryIsReleasedAndRebuilt)
{
    CWorldObject* owner = Add(0.0);
    CWorldObject* other = Add(10.0);
    mCache.GetNearObjects(owner);
    // Ten separate frames, because one frame moves the clock by a second at most.
    for (int i = 0; i < 10; ++i) Frame(65536);
    // FindEntry must not count as a use: if it renewed the stamp, the single unit added next could
    // not push the entry over the limit.
    EXPECT_EQ(mCache.FindEntry(owner), 0) << "exactly ten seconds keeps it";
    Frame(1);
    EXPECT_EQ(mCache.FindEntry(owner), -1);
    CWorldObjectList& rebuilt = mCache.GetNearObjects(owner);
    EXPECT_EQ(mCache.FindEntry(owner), 0);
    ASSERT_EQ(rebuilt.count(), 1);
    EXPECT_EQ(rebuilt.first(), other);
}

TEST_F(NearListTest, ZeroFrameTimeDoesNothing)
{
    CWorldObject* owner = Add(0.0);
    CWorldObject* other = Add(10.0);
    CWorldObjectList& nearObjects = mCache.GetNearObjects(owner);
    // The lists do not follow a moved object by themselves; only a refresh that checks it moves it
    // across.
    MoveTo(other, 900.0);
    mCache.SetClock(77);
    Frame(0);
    EXPECT_EQ(mCache.GetClock(), 77);
    EXPECT_EQ(nearObjects.count(), 1);
    Frame(65536 * 5);  // capped at one second
    EXPECT_EQ(mCache.GetClock(), 77 + 65536);
    EXPECT_EQ(nearObjects.count(), 0);
}

// Three far objects that all come near: how many move per frame.
struct ShareCase {
    int32_t frameTime;
    int movedAfterFirstFrame;
};

TEST_F(NearListTest, RefreshShareFollowsFrameTime)
{
    const ShareCase cases[] = {
        {static_cast<int32_t>(0.2 * 65536), 3},  // 0.6 truncates to 0: whole list
        {static_cast<int32_t>(0.4 * 65536), 1},  // 1.2 truncates to 1
    };
    for (const ShareCase& c : cases) {
        // The cache is emptied along with the world. Otherwise the objects left 5 ft from the
        // origin by the previous row would be listed too. They stay alive in mObjects.
        mCache.Reset();
        mWorld.removeAll();
        CWorldObject* owner = Add(0.0);
        CWorldObject* objects[3] = {Add(500.0), Add(600.0), Add(700.0)};
        CWorldObjectList& nearObjects = mCache.GetNearObjects(owner);
        for (CWorldObject* object : objects) MoveTo(object, 5.0);
        Frame(c.frameTime);
        EXPECT_EQ(nearObjects.count(), c.movedAfterFirstFrame) << c.frameTime;
        Frame(c.frameTime);
        Frame(c.frameTime);
        EXPECT_EQ(nearObjects.count(), 3) << c.frameTime;
        // The far list is checked from its front, so the first object to cross is the first in the
        // near list.
        EXPECT_EQ(nearObjects.first(), objects[0]);
    }
}

TEST_F(NearListTest, RemoveObjectFreesOwnersAndLeavesLists)
{
    CWorldObject* a = Add(0.0);
    CWorldObject* b = Add(10.0);
    CWorldObject* c = Add(900.0);
    CWorldObjectList& nearA = mCache.GetNearObjects(a);
    mCache.GetNearObjects(c);
    // The object leaves the near list of one owner and the far list of another, which drops from
    // two to one.
    mCache.RemoveObject(b);
    EXPECT_EQ(nearA.count(), 0);
    EXPECT_EQ(mCache.GetFarObjects(mCache.FindEntry(c)).count(), 1);
    // The removed object is an owner as well: its entry is freed and it leaves the other owner's
    // list. nearA belonged to that entry and is not read again.
    mCache.RemoveObject(a);
    EXPECT_EQ(mCache.FindEntry(a), -1);
    const int entryC = mCache.FindEntry(c);
    ASSERT_GE(entryC, 0);
    EXPECT_EQ(mCache.GetFarObjects(entryC).count(), 0);
}

TEST_F(NearListTest, CursorSurvivesRemovalOfItsElement)
{
    CWorldObject* owner = Add(0.0);
    CWorldObject* objects[3] = {Add(500.0), Add(600.0), Add(700.0)};
    CWorldObjectList& nearObjects = mCache.GetNearObjects(owner);
    // With three far objects this step checks one a frame: 3 * 0.4 = 1.2, cut to 1.
    const int32_t step = static_cast<int32_t>(0.4 * 65536);
    Frame(step);  // checks objects[0], the cursor now on it
    // Takes away the very element the cursor stands on. The cursor has to move to a neighbour, or
    // the next refresh would start from a removed element.
    mCache.RemoveObject(objects[0]);
    MoveTo(objects[1], 5.0);
    Frame(step);  // goes on with objects[1]
    ASSERT_EQ(nearObjects.count(), 1);
    EXPECT_EQ(nearObjects.first(), objects[1]);
    MoveTo(objects[2], 5.0);
    Frame(step);
    EXPECT_EQ(nearObjects.count(), 2);
}

TEST_F(NearListTest, ClockWrapsPastTwoToTheThirtyOne)
{
    CWorldObject* owner = Add(0.0);
    Add(10.0);
    // Three one-second frames bring the clock to INT32_MAX and the fourth turns it negative. The
    // entry's age must come from a wrapping difference, which is still exactly ten seconds after
    // ten frames.
    mCache.SetClock(INT32_MAX - 3 * 65536);
    mCache.GetNearObjects(owner);
    for (int i = 0; i < 10; ++i) Frame(65536);
    EXPECT_LT(mCache.GetClock(), 0) << "the clock went past 2^31";
    EXPECT_EQ(mCache.FindEntry(owner), 0);
    Frame(1);
    EXPECT_EQ(mCache.FindEntry(owner), -1);

    // Least recently used across the wrap: the entry used before the wrap.
    std::vector<CWorldObject*> owners;
    for (int i = 0; i < CNearListCache::kEntryCount + 1; ++i) owners.push_back(Add(100.0 * (i + 2)));
    for (int i = 0; i < CNearListCache::kEntryCount; ++i) {
        // The sum is made in unsigned arithmetic because signed overflow is undefined. Owners 0 to
        // 10 get stamps up to INT32_MAX, and owner 11 gets INT32_MIN.
        mCache.SetClock(static_cast<int32_t>(static_cast<uint32_t>(INT32_MAX) - 10u + static_cast<uint32_t>(i)));
        mCache.GetNearObjects(owners[i]);
    }
    // The clock still stands at the last stamp, so owner 0 has the greatest age, 63 units. Picking
    // the smallest stamp as a signed number would drop owner 11 instead.
    mCache.GetNearObjects(owners[64]);
    EXPECT_EQ(mCache.FindEntry(owners[0]), -1);
    EXPECT_EQ(mCache.FindEntry(owners[64]), 0);
}

}  // namespace
