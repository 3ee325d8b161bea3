#pragma once
// Which world objects are close enough to touch a given object. Testing every
// pair every frame costs too much, so the cache keeps, for up to 64 owners at
// a time, the split of all world objects into those near the owner and those
// far from it. Each frame re-checks a frame-time-proportional share of every
// split; a split nobody asked for during ten seconds is dropped.
#include <cstdint>

#include "scenery/objects/world_object.h"

// The world's objects the splits are made of (the situation's world-object
// list); null or an empty list while there is none.
using NearListWorldSource = const CWorldObjectList* (*)();

class CNearListCache {
public:
    static constexpr int kEntryCount = 64;
    // Ten seconds of clock.
    static constexpr int32_t kIdleLimit = 655360;

    explicit CNearListCache(NearListWorldSource worldObjects);
    ~CNearListCache();
    CNearListCache(const CNearListCache&) = delete;
    CNearListCache& operator=(const CNearListCache&) = delete;

    // Frees every entry and sets the clock to 0.
    void Reset();
    // The objects near owner. The list belongs to the cache: later refreshes
    // change it and it goes with the owner's entry.
    CWorldObjectList& GetNearObjects(CWorldObject* owner);
    // The per-frame update by the frame time (gFrameTime).
    void Refresh();
    // The object leaves the world: its own entry is freed, and it leaves the
    // lists of every other entry.
    void RemoveObject(CWorldObject* object);

    // Whether b is near a: closer than the sum of their sizes (for objects
    // with gestalt flag 4) plus about 31.6 feet.
    static bool IsNear(const CWorldObject* a, const CWorldObject* b);
    // 1/256 ft: the largest extent of a model object's bounding box, 256 for
    // other objects; 0 without gestalt flag 4.
    static float NearSize(const CWorldObject* object);

    // Wrapping count of 1/65536 s.
    int32_t GetClock() const { return mClock; }
    void SetClock(int32_t clock) { mClock = clock; }
    // The entry index of owner, -1 when it has none.
    int FindEntry(const CWorldObject* owner) const;
    const CWorldObjectList& GetFarObjects(int entry) const { return mEntries[entry].farObjects; }

private:
    struct SEntry {
        CWorldObject* owner = nullptr;
        CWorldObjectList nearObjects;
        CWorldObjectIter nearCursor;
        CWorldObjectList farObjects;
        CWorldObjectIter farCursor;
        int32_t lastUse = 0;
    };

    void Clear(SEntry& entry);
    SEntry& Build(CWorldObject* owner);
    // Re-checks k objects of from (from the cursor on, wrapping), moving those
    // whose nearness is no longer wantNear to the end of to.
    static void RefreshList(CWorldObject* owner, CWorldObjectList& from, CWorldObjectIter& cursor,
                            CWorldObjectList& to, bool wantNear, float f);
    int32_t Age(int32_t lastUse) const;

    NearListWorldSource mWorldObjects;
    SEntry mEntries[kEntryCount];
    int32_t mClock = 0;
};
