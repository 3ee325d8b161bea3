/*
 * Keeps, for each owner in use, two lists that split the other world objects by nearness, so that
 * asking again for an object's neighbours is a lookup. GetNearObjects finds the owner's entry or
 * has Build fill one by testing the whole world list. Refresh advances the clock and re-tests a
 * share of both lists, moving objects across, so a list can lag behind the real positions until an
 * object's turn comes. The lists hold plain pointers, so RemoveObject has to run before a world
 * object is destroyed.
 */
#include "scenery/navigation/nearby_list.h"

#include <algorithm>

#include "foundation/time/frame_time.h"
#include "platform/assertion.h"
#include "scenery/objects/model_object.h"

namespace {

// Objects with models have a size for nearness; others are points.
constexpr uint32_t kGestaltNearSize = kGestaltHasModels;
constexpr const char* kSourceName = "core/nearlist";

}  // namespace

CNearListCache::CNearListCache(NearListWorldSource worldObjects) : mWorldObjects(worldObjects)
{
    for (SEntry& entry : mEntries) {
        // Each cursor points at a list in its own entry, so entries must stay where they are in
        // memory.
        entry.nearCursor.attach(&entry.nearObjects);
        entry.farCursor.attach(&entry.farObjects);
    }
    Reset();
}

CNearListCache::~CNearListCache() { Reset(); }

void CNearListCache::Clear(SEntry& entry)
{
    entry.owner = nullptr;
    entry.nearObjects.removeAll();
    entry.farObjects.removeAll();
    entry.nearCursor.reset();
    entry.farCursor.reset();
    entry.lastUse = 0;
}

void CNearListCache::Reset()
{
    for (SEntry& entry : mEntries) Clear(entry);
    mClock = 0;
}

float CNearListCache::NearSize(const CWorldObject* object)
{
    if (!object->TestGestalt(kGestaltNearSize)) return 0.0f;
    const auto* model = dynamic_cast<const CModelObject*>(object);
    if (!model) return 256.0f;
    int32_t minimum[3] = {};
    int32_t maximum[3] = {};
    model->GetBoundingBox(minimum, maximum);
    int64_t largest = 0;
    // Widened to 64 bits before subtracting, since the difference of two int32 values can
    // overflow.
    for (int i = 0; i < 3; ++i) largest = std::max<int64_t>(largest, int64_t{maximum[i]} - minimum[i]);
    return static_cast<float>(largest);
}

bool CNearListCache::IsNear(const CWorldObject* a, const CWorldObject* b)
{
    const SVector v = b->GetPosition().VectorFrom(a->GetPosition());
    const float x = static_cast<float>(v.x);
    const float y = static_cast<float>(v.y);
    const float z = static_cast<float>(v.z);
    const float distanceSquared = x * x + y * y + z * z;
    const float reach = (NearSize(a) + NearSize(b)) / 256.0f;
    // The 1000 is added to the squared reach, not to the reach: two points are near within about
    // 31.6 ft, while a reach of 100 ft extends only to about 104.9 ft.
    return reach * reach + 1000.0f > distanceSquared;
}

int32_t CNearListCache::Age(int32_t lastUse) const
{
    // The clock wraps after about 9.1 hours; the difference wraps with it.
    return static_cast<int32_t>(static_cast<uint32_t>(mClock) - static_cast<uint32_t>(lastUse));
}

int CNearListCache::FindEntry(const CWorldObject* owner) const
{
    // Free entries have a null owner, so a null argument would otherwise match one of them.
    if (!owner) return -1;
    for (int i = 0; i < kEntryCount; ++i) {
        if (mEntries[i].owner == owner) return i;
    }
    return -1;
}

CNearListCache::SEntry& CNearListCache::Build(CWorldObject* owner)
{
    SEntry* chosen = nullptr;
    for (SEntry& entry : mEntries) {
        if (!entry.owner) {
            chosen = &entry;
            break;
        }
    }
    if (!chosen) {
        // The least recently used: the largest age, the last of equal ones.
        chosen = &mEntries[0];
        for (SEntry& entry : mEntries) {
            if (Age(entry.lastUse) >= Age(chosen->lastUse)) chosen = &entry;
        }
        // The evicted owner's near list is refilled for the new owner, so a reference from
        // GetNearObjects must not be kept across calls for other owners.
        Clear(*chosen);
    }
    if (chosen->owner != nullptr) platform::assertionFailed("list->owner == NULL", kSourceName, __LINE__);
    chosen->owner = owner;
    chosen->lastUse = mClock;

    int worldObjectCount = 0;
    int mehere = 0;
    const CWorldObjectList* world = mWorldObjects ? mWorldObjects() : nullptr;
    if (world) {
        CWorldObjectIter walk(*world);
        while (CWorldObject* object = walk.next()) {
            ++worldObjectCount;
            if (object == owner) {
                ++mehere;
                continue;
            }
            if (IsNear(owner, object))
                chosen->nearObjects.add(object);
            else
                chosen->farObjects.add(object);
        }
    }
    if (worldObjectCount != chosen->nearObjects.count() + chosen->farObjects.count() + mehere) {
        platform::assertionFailed(
            "worldObjectCount == list->nearObjects.GetCount() + list->farObjects.GetCount() + mehere",
            kSourceName, __LINE__);
    }
    chosen->nearCursor.reset();
    chosen->farCursor.reset();
    return *chosen;
}

CWorldObjectList& CNearListCache::GetNearObjects(CWorldObject* owner)
{
    const int index = FindEntry(owner);
    if (index >= 0) {
        // Being asked for is what keeps an entry alive; Refresh does not renew lastUse.
        mEntries[index].lastUse = mClock;
        return mEntries[index].nearObjects;
    }
    return Build(owner).nearObjects;
}

void CNearListCache::RefreshList(CWorldObject* owner, CWorldObjectList& from, CWorldObjectIter& cursor,
                                 CWorldObjectList& to, bool wantNear, float f)
{
    const int count = from.count();
    // With f at 0.25, 2 of 10 objects are re-checked. For 3 objects the share truncates to 0 and
    // the whole list is walked instead, so short lists are not skipped.
    int k = static_cast<int>(f * static_cast<float>(count));
    if (k == 0) k = count;
    for (int i = 0; i < k && !from.isEmpty(); ++i) {
        if (cursor.isDone()) cursor.reset();
        CWorldObject* object = cursor.next();
        if (!object) break;
        if (IsNear(owner, object) != wantNear) {
            // Taking the element under the cursor steps the cursor back, so
            // the walk goes on with the one after it.
            from.remove(object);
            to.add(object);
        }
    }
}

void CNearListCache::Refresh()
{
    float f = static_cast<float>(gFrameTime) / 65536.0f;
    // Capped at one second, where the share is the whole list; one long frame therefore ages an
    // entry by no more than 65536 ticks.
    if (f > 1.0f) f = 1.0f;
    if (!(f > 0.0f)) return;
    mClock = static_cast<int32_t>(static_cast<uint32_t>(mClock) +
                                  static_cast<uint32_t>(static_cast<int32_t>(65536.0f * f)));
    for (SEntry& entry : mEntries) {
        if (!entry.owner) continue;
        if (Age(entry.lastUse) > kIdleLimit) {
            Clear(entry);
            continue;
        }
        RefreshList(entry.owner, entry.nearObjects, entry.nearCursor, entry.farObjects, true, f);
        RefreshList(entry.owner, entry.farObjects, entry.farCursor, entry.nearObjects, false, f);
    }
}

void CNearListCache::RemoveObject(CWorldObject* object)
{
    for (SEntry& entry : mEntries) {
        if (!entry.owner) continue;
        if (entry.owner == object) {
            // The loop goes on after this, because the object can also be in the lists of other
            // owners.
            Clear(entry);
            continue;
        }
        entry.nearObjects.remove(object);
        entry.farObjects.remove(object);
    }
}
