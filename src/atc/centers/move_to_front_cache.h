#pragma once
// CMoveToFrontCache: a handful of items looked up by a 32-bit key. A hit
// moves its entry one place toward the front, so often-used items are met
// early in the search; when every entry is in use the least recently used
// one is recycled. The centre database keeps its polygon groups in one of 8.
#include <array>
#include <cstdint>
#include <memory>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"

template <class Item, int Capacity>
class CMoveToFrontCache {
public:
    CMoveToFrontCache() { Init(); }

    // Counts and clock back to 0, auto-create on, every entry allocated and
    // empty.
    void Init()
    {
        used = 0;
        hits = 0;
        misses = 0;
        clock = 0;
        autoCreate = true;
        for (SEntry& entry : entries) {
            entry.item.reset(new (std::nothrow) Item);
            if (!entry.item)
                VRK_RAISE("No memory for CMoveToFrontCache",
                    "Application memory is running low.  Please quit the application and free some memory.");
            entry.key = 0;
            entry.stamp = 0;
        }
    }

    // The item of the key; null on a miss, unless auto-create is on: then a
    // fresh item carrying the key, in the entry Insert would have taken.
    Item* Find(uint32_t key)
    {
        ++clock;
        for (int32_t i = 0; i < used; ++i) {
            if (entries[static_cast<size_t>(i)].key != key) continue;
            ++hits;
            entries[static_cast<size_t>(i)].stamp = clock;
            if (i == 0) return entries[0].item.get();
            std::swap(entries[static_cast<size_t>(i)], entries[static_cast<size_t>(i - 1)]);
            return entries[static_cast<size_t>(i - 1)].item.get();
        }
        ++misses;
        if (!autoCreate) return nullptr;
        SEntry& entry = TakeEntry();
        *entry.item = Item();
        entry.key = key;
        entry.stamp = clock;
        return entry.item.get();
    }

    // The group goes into a free entry, or into the least recently used
    // one, under the key.
    Item* Insert(Item&& group, uint32_t key)
    {
        SEntry& entry = TakeEntry();
        *entry.item = std::move(group);
        entry.key = key;
        entry.stamp = clock;
        return entry.item.get();
    }

    // Every entry emptied.
    void Clear()
    {
        for (SEntry& entry : entries) {
            if (entry.item) *entry.item = Item();
            entry.key = 0;
            entry.stamp = 0;
        }
        used = 0;
    }

    // Whether the key is held, without counting or stamping.
    bool Holds(uint32_t key) const
    {
        for (int32_t i = 0; i < used; ++i)
            if (entries[static_cast<size_t>(i)].key == key) return true;
        return false;
    }

    void SetAutoCreate(bool on) { autoCreate = on; }
    int32_t GetUsedCount() const { return used; }
    uint32_t GetHits() const { return hits; }
    uint32_t GetMisses() const { return misses; }

private:
    struct SEntry {
        std::unique_ptr<Item> item;
        uint32_t key = 0;
        uint32_t stamp = 0;
    };

    SEntry& TakeEntry()
    {
        if (used < Capacity) return entries[static_cast<size_t>(used++)];
        SEntry* oldest = nullptr;
        for (SEntry& entry : entries)
            if (!oldest || clock - entry.stamp > clock - oldest->stamp) oldest = &entry;
        VRK_ASSERT(oldest != nullptr);
        return *oldest;
    }

    int32_t used = 0;
    std::array<SEntry, Capacity> entries;
    bool autoCreate = true;
    uint32_t hits = 0;
    uint32_t misses = 0;
    uint32_t clock = 0;
};
